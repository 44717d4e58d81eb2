/*
 * Builds JSON text field by field, and with it the record that the driver's dump command prints.
 * Each adder formats its value and hands it to Add, which appends to one string; the adders return
 * the object so that calls can be chained. The text has no outer braces, so several sections can
 * add to the same JsonFields and the caller wraps the result once.
 */
#include "tools/sim/state_json.h"

#include <vector>

#include "game/shell/game_state.h"
#include "platform/trace.h"

JsonFields& JsonFields::Int(const char* key, int64_t v) {
  Add(key, std::to_string(v));
  return *this;
}

JsonFields& JsonFields::Str(const char* key, const std::string& v) {
  Add(key, platform::JsonQuote(v));
  return *this;
}

JsonFields& JsonFields::Ints(const char* key, std::span<const int32_t> values) {
  std::vector<std::string> texts;
  for (int32_t v : values) texts.push_back(std::to_string(v));
  Add(key, JsonList(texts));
  return *this;
}

std::string JsonList(std::span<const std::string> values) {
  std::string list = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) list += ',';
    list += values[i];
  }
  list += ']';
  return list;
}

JsonFields& JsonFields::Raw(const char* key, const std::string& json) {
  Add(key, json);
  return *this;
}

// Only the key is quoted here; the value must already be JSON. After Int("a", 1) and Int("b", 2)
// the text is "a":1,"b":2.
void JsonFields::Add(const char* key, const std::string& value) {
  if (!text_.empty()) text_ += ',';
  text_ += platform::JsonQuote(key);
  text_ += ':';
  text_ += value;
}

std::string GameStateJsonFields() {
  const GameState& g = game;
  JsonFields f;
  f.Int("screen", g.screen)
      .Int("tickEnabled", g.tickEnabled)
      .Int("difficulty", g.difficulty)
      .Int("level", g.level)
      .Int("matchPoints", g.matchPoints)
      .Int("outcomeCode", g.outcomeCode)
      .Int("matchMinutes", g.matchMinutes)
      .Int("saveLocked", g.saveLocked)
      .Int("helpShown", g.helpShown)
      .Int("chatMode", g.chatMode)
      .Int("mainWindow", static_cast<int64_t>(g.mainWindow))
      .Int("speechWindow", static_cast<int64_t>(g.speechWindow))
      .Int("speechMessage", g.speechMessage)
      .Str("gameDir", g.gameDir)
      .Str("playerFirstName", g.playerFirstName)
      .Str("playerLastName", g.playerLastName)
      .Str("playerLogin", g.playerLogin)
      .Int("initOk", g.initOk)
      .Int("introStarted", g.introStarted);
  // These add to the same flat object, so a key used in one section must not recur in another.
  AppendScreenState(f);
  AppendMatchState(f);
  AppendPartnerMatchState(f);
  return f.Take();
}
