/*
 * Turns the text of the keys file into moves per section, and rewrites key messages by those
 * moves. Reader checks each line by itself and gathers candidates; Resolve then drops those that
 * would put two actions of a section on one key. The outcome sits in `current`, which
 * TranslateBoundKey consults for each key message, choosing the section from the game record. A
 * key with no move passes through unchanged, so empty bindings mean the defaults.
 */
#include "game/shell/key_bindings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "common/text/trim.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "platform/files.h"
#include "platform/keys.h"

namespace {

KeyBindings current;

// Far beyond any real keys file.
constexpr std::size_t kMaxKeysBytes = std::size_t{64} * 1024;

// Indexed by the value of KeySection, so the order must follow that enum.
constexpr std::array<std::string_view, kKeySectionCount> kSectionNames = {"menus", "match", "chat"};

std::vector<BoundKey> KeysNamed(std::initializer_list<std::string_view> names) {
  std::vector<BoundKey> keys;
  // The result is used unchecked, so every name listed in AllDefaults must be one BoundKeyByName
  // knows: "LeftShift" works, plain "Shift" yields nothing.
  for (std::string_view n : names) keys.push_back(*BoundKeyByName(n));
  return keys;
}

// What each screen reads today. The menus: every voice menu, the help pages, the intro's
// Ctrl, the partner screens' Y, N, Space and F3. The match: the networked match's Home,
// F3 and F4 beside the match's own. The chat: its keys but Esc, which only keeps the
// window from closing.
const std::array<std::vector<BoundKey>, kKeySectionCount>& AllDefaults() {
  // Built on the first call and kept for the rest of the run, so the references handed out by
  // KeySectionDefaults stay valid.
  static const std::array<std::vector<BoundKey>, kKeySectionCount> defaults = {
      KeysNamed({"Up", "Down", "Enter", "Esc", "Space", "Y", "N", "F3", "LeftCtrl", "RightCtrl"}),
      KeysNamed({"1",     "2",      "3",        "4",    "5",    "6",         "7",          "8",        "9",
                 "0",     "Num1",   "Num2",     "Num3", "Num4", "Num5",      "Num6",       "Num7",     "Num8",
                 "Num9",  "Num0",   "Enter",    "Esc",  "Tab",  "LeftShift", "RightShift", "LeftCtrl", "RightCtrl",
                 "Space", "PageUp", "PageDown", "Left", "Up",   "Right",     "Down",       "A",        "B",
                 "D",     "P",      "F1",       "F2",   "Home", "F3",        "F4"}),
      KeysNamed({"Enter", "PageUp", "PageDown", "F3", "F5", "F6", "F7", "F8", "F9"}),
  };
  return defaults;
}

// Keys that type or move the caret in the chat's input box: the box keeps them.
bool TypesInChat(BoundKey k) {
  const uint32_t v = k.vk;
  // The span from End to Down takes in Home and the four arrows. PageUp and PageDown lie outside
  // it, as they are keys of the chat itself.
  return (v >= kKeyA && v <= kKeyZ) || (v >= kKey0 && v <= kKey9) || (v >= kKeyNumpad0 && v <= kKeyNumpad9) ||
         v == kKeySpace || v == kKeyBackspace || v == kKeyDelete || (v >= kKeyEnd && v <= kKeyDown);
}

bool IsDefaultOf(KeySection s, BoundKey k) {
  const std::vector<BoundKey>& d = KeySectionDefaults(s);
  return std::find(d.begin(), d.end(), k) != d.end();
}

// A line that passed the checks made on it alone. Its number and text are kept because Resolve may
// still refuse it and must quote it.
struct Candidate {
  KeyMove move;
  int line;
  std::string text;
};

// The start of every message about a line: line N: "its text".
std::string LineSaid(int line, std::string_view text) {
  return "line " + std::to_string(line) + ": \"" + std::string(text) + "\"";
}

// Needs move.from to be set already, since the message names the default that stays.
std::string Refused(const Candidate& c, const std::string& why) {
  return LineSaid(c.line, c.text) + " refused: " + why + "; " + BoundKeyName(c.move.from) + " stays";
}

// The default key whose key (moved or not) is already `to`, if any but the candidate's own.
std::optional<BoundKey> Holder(KeySection s, const std::vector<Candidate>& kept, std::size_t self) {
  // Compares where each default key sits after all kept moves, not where it began. So a swap
  // passes: with "Up = Down" and "Down = Up", Down now sits on Up and leaves its own place free.
  for (BoundKey d : KeySectionDefaults(s)) {
    if (d == kept[self].move.from) continue;
    BoundKey now = d;
    for (const Candidate& c : kept)
      if (c.move.from == d) now = c.move.to;
    if (now == kept[self].move.to) return d;
  }
  return std::nullopt;
}

// Later lines give way: the last line that takes a key another key holds is refused,
// then the rest is looked at again (its own default may now be back in its way).
std::vector<KeyMove> Resolve(KeySection s, std::vector<Candidate> kept, std::vector<std::string>& refusals) {
  for (bool again = true; again;) {
    again = false;
    for (std::size_t i = kept.size(); i-- > 0 && !again;) {
      const std::optional<BoundKey> holder = Holder(s, kept, i);
      if (!holder) continue;
      std::string why = BoundKeyName(kept[i].move.to);
      why.append(" is already a key of the ").append(KeySectionName(s));
      // Holder returns the default key, which differs from the wanted key only when it was moved
      // there. With "A = K" and then "B = K", the second line is told that K was moved there for
      // A.
      if (*holder != kept[i].move.to) why.append(" (moved there for ").append(BoundKeyName(*holder)).append(")");
      refusals.push_back(Refused(kept[i], why));
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
      again = true;
    }
  }
  std::vector<KeyMove> moves;
  moves.reserve(kept.size());
  for (const Candidate& c : kept) moves.push_back(c.move);
  return moves;
}

// Carries the section from line to line. `section` is empty before the first header and after an
// unknown one; inUnknownSection tells these two cases apart. `refusals` is the caller's own list.
struct Reader {
  std::optional<KeySection> section;
  bool inUnknownSection = false;
  std::array<std::vector<Candidate>, kKeySectionCount> candidates;
  std::vector<std::string>& refusals;

  void Line(int number, std::string_view t);
  void Section(int number, std::string_view t);
  void Move(int number, std::string_view t, std::size_t eq);
};

void Reader::Section(int number, std::string_view t) {
  // Line has seen both brackets, so t has at least two characters and the length cannot wrap. The
  // name must match in exact case, unlike key names.
  const std::string_view name = text::Trim(t.substr(1, t.size() - 2));
  section.reset();
  for (std::size_t i = 0; i < kKeySectionCount; ++i)
    if (name == kSectionNames[i]) section = static_cast<KeySection>(i);
  // An unknown header is reported once; the flag then keeps Line silent about the entries below
  // it.
  inUnknownSection = !section;
  if (inUnknownSection)
    refusals.push_back("line " + std::to_string(number) + ": [" + std::string(name) +
                       "] is not a section of keys (menus, match, chat); its lines are left out");
}

void Reader::Move(int number, std::string_view t, std::size_t eq) {
  const std::string_view fromName = text::Trim(t.substr(0, eq));
  const std::string_view toName = text::Trim(t.substr(eq + 1));
  const KeySection s = *section;
  Candidate c{{}, number, std::string(t)};
  const std::optional<BoundKey> from = BoundKeyByName(fromName);
  // The left side is checked first, because the later refusals name it as the key that stays.
  if (!from || !IsDefaultOf(s, *from)) {
    refusals.push_back(LineSaid(number, t) + " refused: " + std::string(fromName) + " is not a key of the " +
                       std::string(KeySectionName(s)) + "; nothing moved");
    return;
  }
  c.move.from = *from;
  const std::optional<BoundKey> to = BoundKeyByName(toName);
  if (!to) return refusals.push_back(Refused(c, std::string(toName) + " is not a key name"));
  c.move.to = *to;
  if (s == KeySection::kChat && TypesInChat(*to))
    return refusals.push_back(Refused(c, BoundKeyName(*to) + " types or moves in the chat box"));
  // The first accepted line for a key wins. Lines refused above never entered the list, so they do
  // not block a later line for the same key.
  for (const Candidate& earlier : candidates[static_cast<std::size_t>(s)])
    if (earlier.move.from == *from)
      return refusals.push_back(LineSaid(number, t) + " refused: " + BoundKeyName(*from) +
                                " is already moved on line " + std::to_string(earlier.line) + ", which holds");
  candidates[static_cast<std::size_t>(s)].push_back(c);
}

void Reader::Line(int number, std::string_view t) {
  // The empty test must come first: the tests after it read the first and last character.
  if (t.empty() || t[0] == '#' || t[0] == ';') return;
  if (t.front() == '[' && t.back() == ']') return Section(number, t);
  // Splits at the first '='. In "A = B = C" the right side is "B = C", which is refused as no key
  // name.
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) {
    refusals.push_back(LineSaid(number, t) + " is not \"key = key\"; left out");
  } else if (!section) {
    if (!inUnknownSection)
      refusals.push_back(LineSaid(number, t) + " stands before [menus], [match] or [chat]; left out");
  } else {
    Move(number, t, eq);
  }
}

// The keys of the screen the player is on now; none where no key does anything.
std::optional<KeySection> SectionNow() {
  // Chat mode is asked before the screen, so it decides whichever screen is current.
  if (game.chatMode) return KeySection::kChat;
  switch (game.screen) {
    case SCREEN_MATCH:
    case SCREEN_PARTNER_MATCH: return game.helpShown ? KeySection::kMenus : KeySection::kMatch;
    case SCREEN_INTRO:
    case SCREEN_MAIN_MENU:
    case SCREEN_DIFFICULTY:
    case SCREEN_LESSONS:
    case SCREEN_SEND_SCORE:
    case SCREEN_PARTNER_SELECT:
    case SCREEN_PARTNER_MENU:
    case SCREEN_MATCH_TIME: return KeySection::kMenus;
    default: return std::nullopt;
  }
}

}  // namespace

std::string_view KeySectionName(KeySection section) { return kSectionNames[static_cast<std::size_t>(section)]; }

const std::vector<BoundKey>& KeySectionDefaults(KeySection section) {
  return AllDefaults()[static_cast<std::size_t>(section)];
}

KeyBindings KeyBindingsParse(const std::string& text, std::vector<std::string>& refusals) {
  // Messages already in the caller's list stay in front, untouched by the sort below.
  const std::size_t first = refusals.size();
  Reader reader{{}, false, {}, refusals};
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) reader.Line(number, text::Trim(line));
  KeyBindings b;
  // Conflicts are settled only after the whole text is read, since a later line may free a key
  // that an earlier one takes.
  for (std::size_t i = 0; i < kKeySectionCount; ++i)
    b.moves[i] = Resolve(static_cast<KeySection>(i), reader.candidates[i], refusals);
  // Said in the file's order: every message starts "line N:".
  auto lineOf = [](const std::string& r) { return std::atoi(r.c_str() + 5); };
  std::stable_sort(refusals.begin() + static_cast<std::ptrdiff_t>(first), refusals.end(),
                   [&](const std::string& x, const std::string& y) { return lineOf(x) < lineOf(y); });
  return b;
}

void KeyBindingsLoad(const std::string& dir) {
  // Cleared first, so a missing or unreadable file leaves the defaults and not the moves of an
  // earlier load. `dir` must end with its separator, as the file name is appended directly.
  current = KeyBindings{};
  const std::string path = dir + kKeysFileName;
  if (!platform::FileExists(path)) return;
  std::string text(kMaxKeysBytes + 1, '\0');
  const int64_t n = platform::ReadFileInto(path, reinterpret_cast<uint8_t*>(text.data()), text.size());
  // Only a zero byte within the n bytes read counts against the file; the zeros after them are the
  // buffer's own filling, cut off below before parsing.
  if (n < 0 || static_cast<std::size_t>(n) > kMaxKeysBytes || text.find('\0') < static_cast<std::size_t>(n)) {
    std::fprintf(stderr, "kickvox: %s cannot be read as keys; every key is the default\n", path.c_str());
    return;
  }
  text.resize(static_cast<std::size_t>(n));
  std::vector<std::string> refusals;
  current = KeyBindingsParse(text, refusals);
  for (const std::string& r : refusals) std::fprintf(stderr, "kickvox: %s %s\n", path.c_str(), r.c_str());
}

void KeyBindingsSet(const KeyBindings& bindings) { current = bindings; }

bool TranslateBoundKey(WindowMessage& m) {
  // Messages other than keys, and screens without a section, pass unchanged and count as bound.
  if (m.kind != MessageKind::KeyDown && m.kind != MessageKind::KeyUp) return true;
  const std::optional<KeySection> section = SectionNow();
  if (!section) return true;
  const std::vector<KeyMove>& moves = current.moves[static_cast<std::size_t>(*section)];
  const BoundKey pressed = BoundKeyOf(m.key, m.keyDataHigh);
  for (const KeyMove& mv : moves) {
    if (mv.to != pressed) continue;
    // The default key's own code, scan code and side; repeat and release bits stay.
    const KeyInfo k = KeyInfoOf(mv.from);
    m.key = mv.from.vk;
    // The low nine bits are the scan code and the extended flag. With "RightCtrl = K", a repeated
    // K arrives as 0x4025 and leaves as 0x411D: scan 37 becomes 29, the extended flag is set and
    // the repeat bit 0x4000 survives.
    m.keyDataHigh = (m.keyDataHigh & ~0x1FFu) | platform::KeyDataHighWord(k.scan, k.extended, false);
    return true;
  }
  // Reached only when no move leads to the pressed key. That order matters for swaps, where a key
  // is both moved away and the target of another move.
  return std::none_of(moves.begin(), moves.end(), [&](const KeyMove& mv) { return mv.from == pressed; });
}
