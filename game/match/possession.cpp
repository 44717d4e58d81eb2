// GiveBall, the one place where the ball changes hands, and the sounds that tell
// the player where the ball is.
#include "game/match/match_internal.h"
#include "game/shell/game_state.h"
#include "game/shell/random.h"
#include "platform/clock.h"

namespace {

constexpr int32_t kPassCueVolume = -300;
constexpr int32_t kCpuBallVolume = -800;
constexpr int32_t kCpuBallPan = 2000;       // the other team's ball a column or more to one side
constexpr int32_t kCalmerExcitement = 800;  // the crowd stirred, not yet excited, this much quieter
constexpr int32_t kCpuPassWaitLevels = 11;  // the computer's players wait (11 - difficulty) x 2 steps
// The controlled player's own sounds beside the listener: steps and breath behind him, a
// run in front; the other team's holder straight ahead when in the same column.
constexpr float kPlayerSideX = 3.0f;
constexpr float kBehindZ = -3.0f;
constexpr float kInFrontZ = 3.0f;
constexpr float kStepNear = 3.5f;
constexpr float kBreathNear = 3.0f;
constexpr float kRunNear = 2.0f;
constexpr float kCpuHolderAheadZ = 5.0f;
// The sweep's speed: 30 a level over 100.
constexpr int32_t kSweepSpeedBase = 100;
constexpr int32_t kSweepSpeedPerLevel = 30;
constexpr int32_t kVariedSweepBase = kSweepSpeedBase + kSweepSpeedPerLevel;
constexpr int32_t kVariedSweepLevels = 5;

void ChooseDirectionCode() {
  const int column = FindCell(game.ballHolder) % kPitchCols;
  int k = Random() % 3 + 1;
  if (k == 1 && column < 2) k = 2;
  if (k == 3 && column > 4) k = 2;
  if (game.ballHolder == kLeftForward && k < 3) k = 3;
  if (game.ballHolder == kRightForward && k > 1) k = 1;
  static constexpr int32_t kCodes[4] = {0, kFacingLeft, kFacingForward, kFacingRight};  // by k, left to right
  game.directionCode = kCodes[k];
}

void PassCue() {
  static constexpr int kCues[3] = {kMatchPass1, kMatchPass2, kMatchPass3};
  const int k = Random() % 3;
  const int h = game.ballHolder;
  if (IsForward(h)) {
    StopPassCues();  // the forwards get no cue
    return;
  }
  const int pan = game.directionCode == kFacingRight ? kPanFar : (game.directionCode == kFacingLeft ? -kPanFar : 0);
  SoundLoop(Snd(kCues[k]), pan, kPassCueVolume);
}

void Footsteps(bool moving) {
  const int b = Random() % 2;
  const int s = Random() % 3;
  const int t = Random() % 6;
  const float x = b == 1 ? kPlayerSideX : -kPlayerSideX;
  if (moving) {
    const int step = kMatchStep1 + s;
    const int breath = kMatchBreath1 + t;
    SoundSetMinDistance(Snd3D(step), kStepNear);
    SoundSetMinDistance(Snd3D(breath), kBreathNear);
    SoundSetPosition(Snd3D(step), x, 0.0f, kBehindZ);
    SoundSetPosition(Snd3D(breath), x, 0.0f, kBehindZ);
    // The player's own steps and breath: the crowd keys leave them where they are.
    SoundLoop(Snd(step), 0, 0);
    SoundLoop(Snd(breath), 0, 0);
  } else {
    const int run = kMatchRun1 + s;
    SoundSetMinDistance(Snd3D(run), kRunNear);
    SoundSetPosition(Snd3D(run), x, 0.0f, kInFrontZ);
    SoundPlay(Snd(run), 0, 0);
  }
  CpuBallSound();
}

void CrowdExcitement(int level) {
  const int32_t volume = level == 1 ? game.crowdVolume - kCalmerExcitement : game.crowdVolume;
  SoundPlay(Snd(kMatchExcitedCrowd), -kPanFar, volume);
  platform::ClockSleep(kCrowdCopyDelayMs);
  SoundLoop(Snd(kMatchExcitedCrowd + 1), kPanFar, volume);
}

// The crowd follows the holder's number on either team: 1 to 5 calm it, 6 and 7
// stir it, 8 to 10 (nearest the goal) excite it; a goalkeeper leaves it as it is.
void CrowdFollows(int number) {
  if (number < kFirstMidfielder) StopExcitedCrowd();
  else if (number == kFirstMidfielder || number == kLastMidfielder) CrowdExcitement(1);
  else if (IsForward(number)) CrowdExcitement(2);
}

}  // namespace

void ResetPossession() {
  for (OwnPlayer& p : game.ownPlayers) p.hasBall = 0;
  for (CpuPlayer& c : game.cpuPlayers) {
    c.hasBall = 0;
    c.counter = 0;
    c.period = (kCpuPassWaitLevels - game.difficulty) * 2;
  }
}

int AdvanceSweep(OwnPlayer& p) {
  if (!p.moving) {
    p.ballPos = 0;
    return 0;
  }
  const int old = p.ballPos;
  int pos = p.sweepSide == 1 ? old + p.speed : (p.sweepSide == 2 ? old - p.speed : old);
  // The ball stops exactly on the centre for one step.
  if ((old < 0 && pos > 0) || (old > 0 && pos < 0)) pos = 0;
  p.ballPos = pos;
  return pos;
}

void AnnounceHolder() {
  for (const OwnPlayer& p : game.ownPlayers) {
    if (!p.hasBall) continue;
    StopCommentary();
    SoundPlay(Snd(kMatchOwnHolder1 + p.id - 1), 0, 0);
    return;
  }
  for (const CpuPlayer& c : game.cpuPlayers) {
    if (!c.hasBall) continue;
    StopCommentary();
    SoundPlay(Snd(kMatchCpuHolder1 + c.id - kCpuFirst), 0, 0);
    return;
  }
}

void CpuBallSound() {
  if (OurSideHolds(game.ballHolder)) return;
  if (CurrentMatchMode().otherBallNeedsSelection && game.selectedIndex < 0) return;  // nobody to place it from yet
  int controlledColumn = 0;
  int holderColumn = 0;
  for (int i = 0; i < kPitchCells; ++i) {
    const int v = PitchValue(i);
    if (IsOwnId(v) && Own(v).controlled) controlledColumn = i % kPitchCols;
    if (v == game.ballHolder) holderColumn = i % kPitchCols;
  }
  int pan = 0;
  if (controlledColumn > holderColumn) pan = -kCpuBallPan;  // the ball is to the player's left
  else if (controlledColumn < holderColumn) pan = kCpuBallPan;
  else SoundSetPosition(Snd3D(kMatchBreath1 + 1), 0.0f, 0.0f, kCpuHolderAheadZ);
  SoundLoop(Snd(kMatchBall), pan, kCpuBallVolume);
  SoundLoop(Snd(kMatchBreath1 + 1), 0, 0);
  game.ballPan = pan;
}

void HolderSounds() {
  OwnPlayer* p = ControlledPlayer();
  if (p && p->hasBall) {
    AdvanceSweep(*p);
    SoundLoop(Snd(kMatchBall), p->ballPos, 0);
    if (!p->fallen) SoundLoop(Snd(kMatchSteps), 0, 0);
    PassCue();
    Footsteps(p->moving != 0);
  } else if (p) {
    Footsteps(false);
  }
}

void CrowdShout() {
  static constexpr float kPlaces[6][3] = {{-3, 3, 5}, {3, 3, 5}, {-5, 3, 0}, {5, 3, 0}, {-3, 3, -5}, {3, 3, -5}};
  const int k = Random() % 10;
  const int p = Random() % 6;
  const int shout = kMatchShout1 + k;
  SoundSetMinDistance(Snd3D(shout), kCrowdNear);
  SoundSetPosition(Snd3D(shout), kPlaces[p][0], kPlaces[p][1], kPlaces[p][2]);
  SoundPlay(Snd(shout), 0, game.crowdVolume);
}

namespace {

// The ball starts its sweep from a random side of the new holder's timing window.
void StartSweep(OwnPlayer& p, const MatchMode& mode) {
  if (Random() % 2 == 0) {
    p.ballPos = -kSweepEdge;
    p.sweepSide = 1;
  } else {
    p.ballPos = kSweepEdge;
    p.sweepSide = 2;
  }
  // Or, where the mode says so, at the pace of one of the levels 1..5, drawn for each pass.
  p.speed = mode.variedSweep ? kVariedSweepBase + kSweepSpeedPerLevel * (Random() % kVariedSweepLevels)
                             : kSweepSpeedPerLevel * game.difficulty + kSweepSpeedBase;
}

void OwnTakes(int id, bool openPlay, const MatchMode& mode) {
  OwnPlayer& p = Own(id);
  p.hasBall = 1;
  if (!p.controlled) SoundStop(Snd(kMatchBall));  // the opponent's ball cue must not linger
  ChooseDirectionCode();
  if (!openPlay) SoundPlayWait(Snd(kMatchWhistle1), 0, 0);
  p.moving = openPlay ? 1 : 0;
  if (openPlay) StartSweep(p, mode);
  else p.ballPos = 0;
  CrowdFollows(id);
  HolderSounds();
  if (mode.handOverAnnounces) AnnounceHolder();
}

void CpuTakes(int id, const MatchMode& mode) {
  CpuPlayer& c = Cpu(id);
  c.hasBall = 1;  // a mode names the other team's holder from it too
  c.counter = 0;
  c.mode = 1;
  CrowdFollows(id - kCpuIdOffset);
  if (mode.handOverAnnounces) {
    AnnounceHolder();
    CpuBallSound();
  }
}

}  // namespace

// Steps shared by GiveBall and by a hand-over decided elsewhere: the ball changes hands
// and the sounds say where it is. A mode may name the holder itself, afterwards.
void TakeOver(int id, bool openPlay) {
  const MatchMode& mode = CurrentMatchMode();
  ResetPossession();
  const int old = game.ballHolder;
  if (openPlay && id != kOwnKeeper && id != kCpuKeeper) {
    if (OurSideHolds(old) && !OurSideHolds(id)) SoundPlayWait(Snd(kMatchOwnLost), 0, 0);
    if (!OurSideHolds(old) && OurSideHolds(id)) SoundPlayWait(Snd(kMatchCpuLost), 0, 0);
  }
  game.ballHolder = id;
  // A throw-in not taken is over once the ball moves on: a later tackle is no throw-in.
  if (openPlay || IsCpuId(id)) game.throwInPending = 0;
  if (IsOwnId(id)) OwnTakes(id, openPlay, mode);
  else if (IsCpuId(id)) CpuTakes(id, mode);
}

void GiveBall(int id, bool openPlay) {
  const MatchMode& mode = CurrentMatchMode();
  if (MatchOver()) return;
  game.possessionSteps = 0;
  game.tackleMade = 0;
  if (mode.beforeHandOver) {
    mode.beforeHandOver(id);
  } else if (id != kCpuNine) {
    game.actionLock = 0;
    if (game.ctrlAllowance < 0) game.ctrlAllowance = DrawCtrlAllowance();
  }
  StopFootsteps();
  TakeOver(id, openPlay);
  if (mode.afterHandOver) mode.afterHandOver(id, openPlay);
}
