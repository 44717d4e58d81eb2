// The key handler of the match: selection, turning, tackles, the goalkeeper,
// the spoken clock and score, the crowd volume, pause, save and abandon.
#include "game/match/match.h"
#include "game/match/match_internal.h"
#include "game/screens/screens.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "game/shell/random.h"
#include "platform/clock.h"
#include "platform/keys.h"

namespace {

// Turns key presses into match actions. MatchKeyDown passes a key through a row of gates (help,
// pause, half over, Esc, selection, running sequence), and what is left goes to PlayKey.
// SelectPlayer sets the controlled flag that turning, tackling and catching look up, while
// game.ballHolder decides what Space, Ctrl and Down lead to. Those actions end in Kick,
// RefereeEvent, RestartEvent or GoalScored, which carry the play on.
constexpr int32_t kCrowdVolumeFloor = -3000;
constexpr int kCrowdVolumeStep = 100;  // Page Up and Page Down

// The number sounds lie in a row from kMatchNumber1, so id 9 gives kMatchNumber1 + 8; the
// goalkeeper has a sound of his own.
int NumberSound(int id) { return id == kOwnKeeper ? kMatchGoalkeeper : kMatchNumber1 + id - 1; }

// The phrase that names a facing, or -1 for none of the three.
int FacingPhrase(int32_t facing) {
  switch (facing) {
    case kFacingForward: return kMatchForward;
    case kFacingRight: return kMatchRight;
    case kFacingLeft: return kMatchLeft;
    default: return -1;
  }
}

void CrowdVolume(int change) {
  // The volume stays within kCrowdVolumeFloor..0: -2950 less a step of 100 gives -3050, held at
  // -3000.
  game.crowdVolume += change;
  if (game.crowdVolume > 0) game.crowdVolume = 0;
  if (game.crowdVolume < kCrowdVolumeFloor) game.crowdVolume = kCrowdVolumeFloor;
  SoundResumeLoop(Snd(kMatchCrowd), 0, game.crowdVolume);
  SoundResumeLoop(Snd(kMatchCrowd + 1), 0, game.crowdVolume);
  SoundResumeLoop(Snd(kMatchBack), 0, game.crowdVolume);
  SoundResumeLoop(Snd(kMatchBack + 1), 0, game.crowdVolume);
}

// side 1 left, 2 right: right -> forward -> left and back, stopping at the ends.
void Turn(int side) {
  OwnPlayer* p = ControlledPlayer();
  if (!p) return;
  if (p->id == kOwnKeeper) {
    p->facing = kFacingForward;
  } else if (side == 1) {
    // Only 8, 1 and 2 are facings: 2 gives 1, 1 gives 0 and wraps to 8, and 8 gives 7, which is
    // pulled back to 8.
    int f = p->facing - 1;
    if (f == 0) f = kDirUpLeft;
    if (f >= kDirRight && f <= kDirLeft) f = kFacingLeft;
    p->facing = f;
  } else {
    // The mirror case: 8 gives 9 and wraps to 1, 1 gives 2, and 2 gives 3, which is pulled back to
    // 2.
    int f = p->facing + 1;
    if (f == kDirUpLeft + 1) f = kDirUp;
    if (f >= kDirRight && f <= kDirLeft) f = kFacingRight;
    p->facing = f;
  }
  StopCommentary();
  // Anything but right or left is spoken as forward.
  const int phrase = FacingPhrase(p->facing);
  SoundPlay(Snd(phrase >= 0 ? phrase : kMatchForward), 0, 0);
}

void GetUp() {
  for (OwnPlayer& p : game.ownPlayers) {
    if (!p.controlled || !p.fallen) continue;
    p.fallen = 0;
    SoundPlayWait(Snd(kMatchUp), 0, 0);
    SoundLoop(Snd(kMatchSteps), 0, 0);
    return;
  }
}

void GoalkeeperCatch() {
  if (game.actionLock || !Own(kOwnKeeper).controlled) return;
  // Pressing Down while the goalkeeper already holds the ball costs a goal.
  if (game.ballHolder == kOwnKeeper) {
    GoalScored(Team::Computer);
  } else if (game.ballHolder == kCpuNine && game.ctrlAllowance >= 0) {
    game.actionLock = 1;
    StopBallAndSteps();
    StopPassCues();
    SoundPlayWait(Snd(kMatchCatch), 0, 0);
    // Each catch spends one: a count of 2 lets two catches pass, at 1 and 0, and the third, at -1,
    // is the foul.
    game.catchCountdown -= 1;
    const MatchMode& mode = CurrentMatchMode();
    if (game.catchCountdown < 0) {
      // With a spread of 0..2 and difficulty 4 the new count is 2..4, so a higher difficulty
      // brings the next foul sooner.
      game.catchCountdown = mode.catchCountdownAfterFoul ? mode.catchCountdownAfterFoul()
                                                         : Random() % 3 - game.difficulty + kCatchCountdownBase;
      if (mode.keeperCaught) mode.keeperCaught(true);
      RefereeEvent(RefereeKind::CatchFoul);
    } else {
      RestartEvent(RestartKind::GoalKick);
      if (mode.keeperCaught) mode.keeperCaught(false);
    }
  }
}

// True when Space goes on to a kick. A mode may keep a won tackle for the other side to
// hear, and have a foul block only Space until the ball changes hands.
bool Tackle() {
  const MatchMode& mode = CurrentMatchMode();
  // While a tackle stands won or an action runs, Space goes on to Kick without a new tackle being
  // judged.
  if (mode.tackleBlocked ? mode.tackleBlocked() : (game.tackleMade || game.actionLock)) return true;
  if (IsOwnId(game.ballHolder) && Own(game.ballHolder).hasBall) return true;
  const OwnPlayer* p = ControlledPlayer();
  if (p && p->id == kOwnKeeper) return true;
  SoundPlay(Snd(kMatchKick), 0, 0);
  // Player 3 wins the tackle only while 105 holds the ball (100 + 8 - 3). With nobody controlled,
  // or with one of 8 to 10, the test fails and Space is a foul.
  if (p && HasOpponentAbove(p->id) && game.ballHolder == OpponentAbove(p->id)) {
    if (mode.tackleWon) mode.tackleWon();
    else game.tackleMade = 1;
    return true;
  }
  if (mode.tackleFouled) {
    for (OwnPlayer& o : game.ownPlayers) o.hasBall = 0;
    mode.tackleFouled();
  } else {
    ResetPossession();
    game.actionLock = 1;
  }
  RefereeEvent(RefereeKind::TackleFoul);
  return false;
}

bool CtrlCheck(int leftHand) {
  // Spent before the test: from 1 the kick goes on with 0 left, from 0 it drops to -1 and is the
  // foul.
  game.ctrlAllowance -= 1;
  if (game.ctrlAllowance < 0) {
    StopBallAndSteps();
    StopPassCues();
    RefereeEvent(RefereeKind::CtrlFoul);
    return false;
  }
  OwnPlayer& p = Own(game.ballHolder);
  // The hand must match the ball's side: at ballPos -1200 left Ctrl centres the ball, right Ctrl
  // leaves it there.
  if ((p.ballPos < 0 && leftHand == 1) || (p.ballPos > 0 && leftHand == 0)) p.ballPos = 0;  // trapped in the centre
  return true;
}

void CtrlKick(int leftHand) {
  if (!IsOwnId(game.ballHolder) || !Own(game.ballHolder).controlled) return;
  if (game.ballHolder == kOwnKeeper) Own(kOwnKeeper).facing = leftHand ? kFacingRight : kFacingLeft;
  // The goalkeeper's kicks and a pending throw-in spend no allowance. throwInPending must be read
  // here, before the next line clears it.
  if (game.ballHolder < kOwnKeeper && game.throwInPending == 0 && !CtrlCheck(leftHand)) return;
  game.throwInPending = 0;
  Kick();
  // ballHolder is read afresh after Kick, so the player of this team who holds the ball by then is
  // the one turned forward.
  if (IsOwnId(game.ballHolder)) Own(game.ballHolder).facing = kFacingForward;
}

void Pause() {
  game.tickEnabled = 0;
  StopMatchSounds();
  StopNumberSounds();
  game.paused = 1;
  // Started after StopMatchSounds, which would silence this loop too.
  SoundLoop(Snd(kMatchPause), 0, 0);
}

void PlayKey(uint32_t key, int leftHand) {
  switch (key) {
    case kKeyTab:
      StopNumberSounds();
      StopCommentary();
      SayTwoNumbers(game.clockMinutes, game.clockSeconds);
      game.speaking = 1;
      break;
    case kKeyShift:
      StopNumberSounds();
      StopCommentary();
      SayNumber(leftHand ? game.goalsPlayer : game.goalsComputer);
      game.speaking = 1;
      break;
    case kKeyCtrl: CtrlKick(leftHand); break;
    case kKeySpace:
      if (Tackle()) Kick();
      break;
    case kKeyPageUp: CrowdVolume(kCrowdVolumeStep); break;
    case kKeyPageDown: CrowdVolume(-kCrowdVolumeStep); break;
    case kKeyLeft: Turn(1); break;
    case kKeyUp:
      GetUp();
      game.upHeld = 1;
      break;
    case kKeyRight: Turn(2); break;
    case kKeyDown: GoalkeeperCatch(); break;
    case kKeyA: {
      StopCommentary();
      const OwnPlayer* p = ControlledPlayer();
      if (p) SoundPlay(Snd(NumberSound(p->id)), 0, 0);
      break;
    }
    case kKeyB: AnnounceHolder(); break;
    case kKeyD: {
      StopCommentary();
      if (const OwnPlayer* p = ControlledPlayer()) {
        if (const int phrase = FacingPhrase(p->facing); phrase >= 0) SoundPlay(Snd(phrase), 0, 0);
      }
      break;
    }
    case kKeyP: Pause(); break;
    case kKeyF2: SaveGame(); break;
    default: break;
  }
}

}  // namespace

bool SelectsPlayer(uint32_t key) {
  return key == kKeyEnter || (key >= kKey0 && key <= kKey9) || (key >= kKeyNumpad0 && key <= kKeyNumpad9);
}

void SelectPlayer(uint32_t key) {
  for (OwnPlayer& p : game.ownPlayers) {
    p.controlled = 0;
    p.facing = kFacingForward;
  }
  int id = 0;
  if (key == kKeyEnter) id = kOwnKeeper;
  else if (key == kKey0) id = kRightForward;  // 0 stands for 10
  else if (key >= kKey1 && key <= kKey9) id = static_cast<int>(key - kKey0);
  if (id) Own(id).controlled = 1;
  game.selectedIndex = id ? id - 1 : -1;
  bool announcing = false;
  // While a holder is being announced, the announcement is left to finish and the selected number
  // is not spoken.
  for (int i = kMatchOwnHolder1; i <= kMatchCpuHolderGoal; ++i) announcing = announcing || SoundIsPlaying(Snd(i));
  if (!announcing) {
    StopCommentary();
    if (id) SoundPlay(Snd(NumberSound(id)), 0, 0);
  }
  StopBallAndSteps();
  StopPassCues();
  StopFootsteps();
  HolderSounds();
}

void ResumeMatch() {
  game.paused = 0;
  StartCrowd(game.crowdVolume);
  GiveBall(game.ballHolder, false);
  // Ticks come on last, so that no step runs before the crowd and the holder are back.
  game.tickEnabled = 1;
}

bool MatchKeyDown(uint32_t key, int /*repeat*/, int leftHand) {
  if (game.helpShown) {
    HelpKey(key);
    return true;
  }
  if (game.paused) {
    if (key == kKeyP) {
      game.paused = 0;
      ResumeMatch();
      SoundStop(Snd(kMatchPause));
    }
    return true;
  }
  if (game.halfOver) return true;
  if (key == kKeyEscape) {
    LeaveMatch();  // outcomeCode is still kOutcomeGameOver and matchPoints 0: plain game over
    return true;
  }
  // Tested before SequenceRunning, so a player can be selected while a referee's call or a
  // celebration runs.
  if (SelectsPlayer(key)) {
    // SelectPlayer knows only the main digits and Enter, so keypad 7 becomes kKey7 first.
    if (key >= kKeyNumpad0 && key <= kKeyNumpad9) key = kKey0 + (key - kKeyNumpad0);
    SelectPlayer(key);
    return true;
  }
  if (SequenceRunning()) return true;
  PlayKey(key, leftHand);
  return true;
}

void MatchKeyUp(uint32_t key) {
  // No gate here: a release of Up during help or pause still clears upHeld, which would otherwise
  // stay set.
  if (key == kKeyUp) game.upHeld = 0;
}
