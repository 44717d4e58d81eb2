#pragma once
// The driver's "state" line: every named field of GameState, each room adding its own.
#include <cstdint>
#include <span>
#include <string>

#include "game/match/match_fields.h"

class JsonFields {
 public:
  JsonFields& Int(const char* key, int64_t v);
  JsonFields& Str(const char* key, const std::string& v);
  JsonFields& Ints(const char* key, std::span<const int32_t> values);
  JsonFields& Raw(const char* key, const std::string& json);  // value already JSON
  [[nodiscard]] std::string Take() { return text_; }
  // The fields as one JSON object.
  [[nodiscard]] std::string TakeObject() { return '{' + text_ + '}'; }

 private:
  void Add(const char* key, const std::string& value);
  std::string text_;
};

[[nodiscard]] std::string GameStateJsonFields();
// A JSON list of already formatted values.
[[nodiscard]] std::string JsonList(std::span<const std::string> values);

// Each room's fields (state_json_<room>.cpp).
void AppendScreenState(JsonFields& f);
void AppendMatchState(JsonFields& f);
void AppendPartnerMatchState(JsonFields& f);
// A running announcement sequence: {"active","step","kind"}.
[[nodiscard]] std::string SequenceJson(const MatchSequence& s);
