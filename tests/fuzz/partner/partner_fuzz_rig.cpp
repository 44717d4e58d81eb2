// The fuzz rig: the start states, what must hold after every step, and the way out.
#include "tests/fuzz/partner/partner_fuzz_rig.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/partner/partner_match.h"
#include "game/shell/game_state.h"
#include "tests/fuzz/partner/fake_service.h"
#include "tests/fuzz/partner/partner_fuzz_internal.h"
#include "tools/sim/script.h"

namespace fuzzrig {
namespace {

constexpr int kMaxSteps = 300;

bool InRange(int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; }

std::string Num(int64_t v) { return std::to_string(v); }

}  // namespace

Run::Run(const Start& start, Focus focus, FuzzedDataProvider& data) : start_(start), focus_(focus), data_(data) {}

// A line that does not parse aborts like a finding, and lines for a simulation that has ended are
// dropped. No Check runs here, so callers add their own.
void Run::Do(std::string_view line) {
  ScriptCommand c;
  std::string error;
  if (!ParseScriptLine(line, c, error)) Fail("rig: bad script line " + std::string(line));
  if (!sim_->Ended()) sim_->Run(c);
}

// Goes tick by tick instead of through a script line, so that Check sees the state after each one.
void Run::Ticks(int n) {
  for (int i = 0; i < n && !sim_->Ended(); ++i) {
    sim_->Tick();
    Check("a tick");
  }
}

// As host, the partner's connections are those dialled in Begin; as guest, the game did the
// connecting and the latest one it opened to the port counts.
fakepeer::Conn* Run::Partner(int port) const {
  return start_.role == Role::Host ? dialed_[port] : fakepeer::Outgoing(static_cast<uint16_t>(kPortBase + port));
}

// The tables are named for the partner's role, the opposite of start_.role: when this game hosts,
// the partner sends Ball (3) on port offset 5, otherwise on 6.
int Run::PartnerSendPort(int channel) const {
  static constexpr int kGuestSends[] = {0, 2, 3, 5, 7}, kHostSends[] = {0, 1, 4, 6, 7};
  return start_.role == Role::Host ? kGuestSends[channel] : kHostSends[channel];
}

// The fake peer may be reset only while no game holds sockets, so this happens before sim_ is
// built, and after ResetRecords, whose first call runs a game of its own. Each stage returns once
// its state is reached; later stages pass through the earlier ones.
void Run::Begin() {
  ResetRecords(start_.savedRecord);
  fakepeer::Reset();
  fakeservice::Reset();
  fakeservice::Replies& replies = fakeservice::Current();
  replies.show = start_.role == Role::Guest ? "0|bert^Bert^Brown|carl^Carl^Cole" : "0|";
  replies.choose = std::string("0|anna|17|bert|") + kPartnerAddress;
  SimOptions options;
  options.dir = GameDirPath();
  options.seed = start_.seed;
  options.noRender = true;
  sim_.emplace(options, [](const std::string& line) { KeepTrace(line); });
  for (const char* line : {"key Ctrl", "tick 2", "key Down", "key Down", "key Down", "key Enter", "key Y"}) Do(line);
  Ticks(8);
  if (game.screen != SCREEN_PARTNER_SELECT) Fail("rig: not on the selection screen");
  if (start_.stage == Stage::Browsing) return;
  if (start_.role == Role::Host) {
    dialed_[7] = fakepeer::Dial(kPartnerAddress, kPortBase + 7);
    fakepeer::Say(dialed_[7], "!bert|Bert|Brown");
    Ticks(3);
    if (!game.invitationOpen) Fail("rig: the invitation was not asked");
    if (start_.stage == Stage::Invitation) return;
    Do("key Y");
    // Port offset 7 stays connected from the invitation, so 0 to 6 are missing. The first "net 0"
    // serves the new connections before the handshake is sent, the second serves the handshake.
    for (int k = 0; k < 7; ++k) dialed_[k] = fakepeer::Dial(kPartnerAddress, static_cast<uint16_t>(kPortBase + k));
    Do("net 0");
    fakepeer::Say(dialed_[0], "!bert|17");
    Do("net 0");
  } else {
    Do("key Enter");
    if (!game.inviteSent) Fail("rig: no invitation went out");
    if (start_.stage == Stage::Invitation) return;
    fakepeer::Say(Partner(7), "1");
    Do("net 0");
  }
  if (!PartnerMatchLive()) Fail("rig: the match did not start");
  // The guest's toss reaches the host as the first ball message.
  if (start_.role == Role::Host) fakepeer::Say(Partner(PartnerSendPort(3)), start_.seed % 2 ? "!1,0" : "!101,0");
  // Gives the kick-off at most 20 ticks; a match still waiting then is played on as it is.
  for (int i = 0; i < 20 && game.kickoffPending; ++i) Ticks(1);
  if (start_.stage != Stage::Chat) return;
  if (start_.partnerOpens) {
    fakepeer::Say(Partner(PartnerSendPort(1)), "#");
    Do("net 0");
  } else {
    Do("key F4");
  }
  Ticks(1);
  if (game.screen != SCREEN_VOICE_CHAT || !game.chatMode) Fail("rig: the chat did not open");
}

// The partner menu counts even with the link down, so WayOut goes on until that is left too.
bool Run::InPartnerPlay() const {
  if (sim_->Ended()) return false;
  return game.partnerLinkActive || game.screen == SCREEN_PARTNER_SELECT || game.screen == SCREEN_PARTNER_MATCH ||
         game.screen == SCREEN_VOICE_CHAT || game.screen == SCREEN_PARTNER_MENU;
}

void Run::Check(std::string_view after) {
  // KV_PARTNER_FUZZ_STEPS=1 (running one input) lists its steps on standard error.
  static const bool listSteps = std::getenv("KV_PARTNER_FUZZ_STEPS") != nullptr;
  if (listSteps) std::fprintf(stderr, "step: %.*s\n", static_cast<int>(after.size()), after.data());
  if (sim_->Ended()) return;
  const std::string where = " (after " + std::string(after) + ")";
  const int32_t screen = game.screen;
  const bool partnerScreen =
      screen == SCREEN_PARTNER_SELECT || screen == SCREEN_PARTNER_MATCH || screen == SCREEN_VOICE_CHAT;
  if (!partnerScreen && screen != SCREEN_PARTNER_MENU && game.partnerLinkActive)
    Fail("the link stays open on screen " + Num(screen) + where);
  if (partnerScreen && !game.partnerLinkActive) Fail("screen " + Num(screen) + " without a link" + where);
  if ((screen == SCREEN_PARTNER_MATCH || screen == SCREEN_VOICE_CHAT) && !PartnerMatchLive())
    Fail("screen " + Num(screen) + " without a live match" + where);
  if (screen == SCREEN_VOICE_CHAT && !game.chatSoundsLoaded) Fail("the chat without its sounds" + where);
  if (screen == SCREEN_PARTNER_MATCH && PartnerMatchLive() && !game.paused && !game.tickEnabled)
    Fail("the match stands still: no tick and no pause" + where);
  if (game.partnerMatchOn && !game.matchLeft) {
    const int32_t h = game.ballHolder;
    if (!(h == 0 || InRange(h, 1, 11) || InRange(h, 101, 111))) Fail("ball holder " + Num(h) + where);
    if (!InRange(game.selectedIndex, -1, 10)) Fail("selected index " + Num(game.selectedIndex) + where);
    if (!InRange(game.half, 1, 3)) Fail("half " + Num(game.half) + where);
    if (!InRange(game.goalsPlayer, 0, 99) || !InRange(game.goalsComputer, 0, 99))
      Fail("score " + Num(game.goalsPlayer) + ":" + Num(game.goalsComputer) + where);
    if (!InRange(game.matchMinutes, 1, 99)) Fail("match minutes " + Num(game.matchMinutes) + where);
    int controlled = 0;
    for (int i = 0; i < kTeamSize; ++i) {
      const OwnPlayer& p = game.ownPlayers[i];
      if (p.id != i + 1) Fail("player " + Num(i) + " has id " + Num(p.id) + where);
      controlled += p.controlled ? 1 : 0;
    }
    if (controlled > 1) Fail(Num(controlled) + " players controlled" + where);
  }
  if (!InRange(game.matchPoints, 0, 2)) Fail("match points " + Num(game.matchPoints) + where);
  if (!InRange(game.chatLineCount, 0, kChatLineRoom)) Fail("chat lines " + Num(game.chatLineCount) + where);
  // With no lines the range would be 0 to -1 and hold nothing, so index 0 is allowed apart; with 3
  // lines, 0 to 2 pass.
  if (!(game.chatLineIndex == 0 || InRange(game.chatLineIndex, 0, game.chatLineCount - 1)))
    Fail("chat line index " + Num(game.chatLineIndex) + " of " + Num(game.chatLineCount) + where);
  if (!InRange(game.partnerCount, 0, kPartnerListRoom)) Fail("partner count " + Num(game.partnerCount) + where);
  // Both one before and one past the list pass: with 2 partners, -1 to 2.
  if (!InRange(game.partnerIndex, -1, game.partnerCount))
    Fail("partner index " + Num(game.partnerIndex) + " of " + Num(game.partnerCount) + where);
  if (fakepeer::LongestSend() > 999) Fail("a send of " + Num(static_cast<int64_t>(fakepeer::LongestSend())) + where);
  // Folder stamps show files made, renamed or removed; a file rewritten in place shows only in
  // End's full comparison.
  if (const std::string changed = FoldersChanged(); !changed.empty()) Fail("written outside from: " + changed + where);
}

// An exhausted provider returns the low end of each range, so steps beyond the input would only
// repeat one another.
void Run::Steps() {
  for (int i = 0; i < kMaxSteps && data_.remaining_bytes() > 0 && InPartnerPlay(); ++i) Step();
}

// Each round presses at most one key for the screen shown and then gives the game 20 ticks, so a
// state that needs more than 12 rounds is a finding.
void Run::WayOut() {
  for (int round = 0; round < 12 && InPartnerPlay(); ++round) {
    fakepeer::DuringNextWait(false);
    switch (game.screen) {
      case SCREEN_PARTNER_MATCH:
        // A paused match is resumed first; Esc follows in a later round.
        if (game.paused) Do("key P");
        else Do("key Esc");
        break;
      case SCREEN_VOICE_CHAT:
        if (game.chatMode) Do("key F3");
        break;
      case SCREEN_PARTNER_SELECT:
        // While a decline is pending no key is pressed, and the round only lets its ticks pass.
        if (!game.declinePending) Do("key Esc");
        break;
      case SCREEN_PARTNER_MENU: Do("key N"); break;
      default: break;
    }
    Check("a key of the way out");
    Ticks(20);
  }
  if (InPartnerPlay())
    Fail("partner play cannot be left: screen " + Num(game.screen) + ", half over " + Num(game.halfOver) + ", paused " +
         Num(game.paused) + ", link " + Num(game.partnerLinkActive));
  if (fakepeer::LiveSockets() != 0) Fail(Num(fakepeer::LiveSockets()) + " sockets outlive the link");
}

// The game goes first, since it must have destroyed its sockets before the fake peer forgets them;
// comparing the files last also catches what is written on shutdown.
void Run::End() {
  sim_.reset();
  fakepeer::Reset();
  if (const std::string changed = FilesChanged(); !changed.empty()) Fail("written outside from: " + changed);
}

// Every draw uses up input, so changing the order or number of draws changes what a stored input
// plays.
Start PickStart(FuzzedDataProvider& data, Focus focus) {
  Start s;
  s.role = data.ConsumeBool() ? Role::Guest : Role::Host;
  switch (focus) {
    case Focus::Match: s.stage = Stage::Match; break;
    case Focus::Select: s.stage = data.ConsumeBool() ? Stage::Browsing : Stage::Invitation; break;
    case Focus::Chat: s.stage = Stage::Chat; break;
  }
  // The seed also decides the host's toss in Begin: 1 and 3 send "!1,0", 2 and 4 send "!101,0".
  s.seed = data.ConsumeIntegralInRange<uint32_t>(1, 4);
  s.savedRecord = data.ConsumeBool();
  s.partnerOpens = data.ConsumeBool();
  return s;
}

void RunInput(const Start& start, Focus focus, FuzzedDataProvider& data) {
  Run run(start, focus, data);
  run.Begin();
  run.Steps();
  run.WayOut();
  run.End();
}

}  // namespace fuzzrig
