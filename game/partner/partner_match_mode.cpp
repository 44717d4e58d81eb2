// The networked match's rules, as the match reads them: values, and the moments at which
// this side tells its partner or saves.
#include "game/match/match.h"
#include "game/partner/partner_match.h"
#include "game/shell/game_state.h"
#include "game/shell/random.h"

namespace {

// The fall countdown of a networked match: more levels, smaller steps.
constexpr int32_t kPartnerFallLevels = 20;
constexpr int32_t kPartnerFallStep = 50;

// Every operation does nothing after full time.
bool Over() { return game.half > 2; }

void BeforeHandOver(int id) {
  game.tackleBlocked = 0;
  // This side hands the ball on: its own foul's restart is given, a held message is stale.
  game.restartPending = 0;
  game.heldBall = 0;
  if (id == kOwnKeeper && game.ctrlAllowance < 0) game.ctrlAllowance = DrawCtrlAllowance();
}

// The partner learns the holder, then this side hears it, then the match is saved.
void AfterHandOver(int id, bool openPlay) {
  PartnerSendBall(id, openPlay);
  AnnounceHolder();
  CpuBallSound();
  PartnerMatchSave();
}

void ActionEnded() {
  game.heldBall = 0;
  game.tackleBlocked = 0;
}

// The first kick on either side starts the saving on both.
void KickStarts() {
  if (!game.savingSuspended) return;
  PartnerSendControl("#1");
  StartSaving();
}

// The guest keeps the time: each new minute sets the host's clock.
void MinuteChanged() {
  if (!game.isHost && game.clockMinutes >= 0) PartnerSendMain(PeerTagged('@', game.clockMinutes));
}

void SecondHalfStarts() { PartnerSendAnnounce("@2"); }
void SecondHalfCalled() { game.kickoffPending = 1; }

bool FullTime() {
  PartnerSendControl("&");
  PartnerMatchEnd();
  return true;
}

// The count starts again at 3 to 5, as at the kick-off.
int32_t CatchCountdownAfterFoul() { return Random() % 3 + 3; }

void KeeperCaught(bool foul) {
  if (foul) game.restartPending = 1;
  else PartnerSendAnnounce("@1");
}

bool TackleBlocked() { return game.tackleBlocked != 0; }
// A won tackle is the partner's to hear: he sets tackleMade.
void TackleWon() { PartnerSendAnnounce("#"); }
// A foul blocks only Space until the ball changes hands, and only restarts are taken.
void TackleFouled() {
  game.tackleBlocked = 1;
  game.restartPending = 1;
}

void CallStarts(int32_t kind) { PartnerSendEvent(PeerTagged('&', kind)); }
void OutCalled(int32_t value) { PartnerSendEvent(PeerTagged('*', value)); }

void GoalScored(Team scorer) {
  game.conceded = scorer == Team::Computer ? 1 : 0;
  if (game.conceded) PartnerSendEvent("^");
}
// By who conceded, not by the holder: the partner's kick-off message may have arrived.
bool ConcededLast() { return game.conceded != 0; }

MatchMode MakePartnerMode() {
  MatchMode m;
  m.soundScreen = SCREEN_PARTNER_MATCH;
  m.commentaryIsNumbersOnly = true;
  m.fallLevels = kPartnerFallLevels;
  m.fallStep = kPartnerFallStep;
  m.centreBell = false;
  m.otherTeamMovesItself = true;
  m.keeperWalksDuringAction = true;
  m.variedSweep = true;
  m.handOverAnnounces = false;
  m.otherBallNeedsSelection = true;
  m.tackledPassMayGoAstray = true;
  m.nineMisdirectsRight = false;
  m.callsStopBallSounds = true;
  m.catchFoulEndsAction = true;
  m.ownGoalKickOffGiven = false;
  m.otherThrowInsHere = false;
  m.ownGoalsFoundElsewhere = true;
  m.goalsAtFullVolume = true;
  m.over = Over;
  m.beforeHandOver = BeforeHandOver;
  m.afterHandOver = AfterHandOver;
  m.actionEnded = ActionEnded;
  m.kickStarts = KickStarts;
  m.minuteChanged = MinuteChanged;
  m.secondHalfStarts = SecondHalfStarts;
  m.secondHalfCalled = SecondHalfCalled;
  m.fullTime = FullTime;
  m.catchCountdownAfterFoul = CatchCountdownAfterFoul;
  m.keeperCaught = KeeperCaught;
  m.tackleBlocked = TackleBlocked;
  m.tackleWon = TackleWon;
  m.tackleFouled = TackleFouled;
  m.callStarts = CallStarts;
  m.outCalled = OutCalled;
  m.goalScored = GoalScored;
  m.concededLast = ConcededLast;
  m.ballTakenByCall = PartnerFollowTookBall;
  return m;
}

}  // namespace

const MatchMode& PartnerMatchMode() {
  static const MatchMode mode = MakePartnerMode();
  return mode;
}
