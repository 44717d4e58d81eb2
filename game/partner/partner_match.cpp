// The networked match: its start, tick and keys, the guest's clock that the host
// follows, pause, the ways out and the result. The play itself is the match's own
// (game/match), run under the partner's rules while partnerMatchOn is set.
#include "game/partner/partner_match.h"

#include <string>

#include "game/match/match.h"
#include "game/partner/chat.h"
#include "game/partner/partner_match_sound_table.h"
#include "game/partner/peer_link.h"
#include "game/screens/screens.h"
#include "game/shell/game_state.h"
#include "game/shell/random.h"
#include "game/shell/shell.h"
#include "platform/keys.h"
#include "platform/trace.h"

namespace {

constexpr int32_t kPartnerHalfMinutes = 20;
constexpr int32_t kPartnerDifficulty = 6;

// The match runs and has not been left; after full time (half 3) messages do nothing.
void ClearPartnerFlags() {
  game.matchLeft = 0;
  game.outFollow = {};
  game.refereeFollow = {};
  game.restartFollow = {};
  game.restartPending = 0;
  game.tackleBlocked = 0;
  game.conceded = 0;
  game.heldBall = 0;
}

// Every way out: the game-over screen with outcomeCode as it stands, the link closed.
void Leave() {
  game.tickEnabled = 0;
  CloseChatForMatchEnd();
  game.matchLeft = 1;
  platform::TraceEvent("partner_match_left")
      .Int("goalsPlayer", game.goalsPlayer)
      .Int("goalsPartner", game.goalsComputer)
      .Int("half", game.half)
      .Int("clockMinutes", game.clockMinutes)
      .Int("outcomeCode", game.outcomeCode);
  LeaveMatch();
  game.partnerMatchOn = 0;
  SetComputerMatchMode();
  PartnerLinkClose();
}

void TraceHalfOver() {
  platform::TraceEvent("partner_half_over")
      .Int("half", game.half)
      .Int("clockMinutes", game.clockMinutes)
      .Int("goalsPlayer", game.goalsPlayer)
      .Int("goalsPartner", game.goalsComputer);
}

void SayConnectionLost() {
  // The chat's screen has no match sounds: the phrase is said from the match.
  if (game.screen == SCREEN_VOICE_CHAT) {
    CloseChatForMatchEnd();
    SwitchScreen(SCREEN_PARTNER_MATCH);
  }
  SoundPlayWait(Snd(kPartnerMatchLostConnection), 0, 0);
}

// Sends the player's request; false when it could not go out, and the match is then
// over. A connection found reset by the send is closed within it, ending the match there.
bool SendRequest(PartnerChannel channel, std::string_view text) {
  const bool sent = PartnerSend(channel, text);
  if (game.matchLeft) return false;
  if (!sent) PartnerMatchLost();
  return sent;
}

void Pause() {
  game.tickEnabled = 0;
  StopMatchSounds();
  StopNumberSounds();
  game.paused = 1;
  SoundPlay(Snd(kPartnerMatchPausePhrase), 0, 0);
  SoundLoop(Snd(kMatchPause), 0, 0);
}

void Resume() {
  PartnerMatchResume();
  SoundStop(Snd(kMatchPause));
}

// The first active sequence runs its next step: true when one ran.
bool SequenceStep() {
  if (game.outEvent.active) OutEvent(game.outEvent.cell);
  else if (game.outFollow.active) OutFollowStep();
  else if (game.refereeEvent.active) RefereeEvent(static_cast<RefereeKind>(game.refereeEvent.kind));
  else if (game.refereeFollow.active) RefereeFollow(static_cast<RefereeKind>(game.refereeFollow.kind));
  else if (game.restartEvent.active) RestartEvent(static_cast<RestartKind>(game.restartEvent.kind));
  else if (game.restartFollow.active) RestartFollow(static_cast<RestartKind>(game.restartFollow.kind));
  else return false;
  return true;
}

}  // namespace

bool PartnerMatchLive() { return game.partnerMatchOn && !game.matchLeft && game.half <= 2; }

bool PartnerMatchStart() {
  if (!LoadMatchSoundTable(PartnerMatchSoundEntries())) return false;
  StartCrowd(0);
  SoundPlay(Snd(kMatchTime1), 0, 0);
  ClearTransientFlags();
  ClearPartnerFlags();
  game.partnerMatchOn = 1;
  SetMatchMode(PartnerMatchMode());
  game.kickoffPending = 1;
  ResetPlayers();
  game.goalsPlayer = 0;
  game.goalsComputer = 0;
  game.clockSeconds = 0;
  game.half = 1;
  game.possessionSteps = 0;
  game.matchMinutes = kPartnerHalfMinutes;
  game.clockMinutes = kPartnerHalfMinutes;
  game.saveLocked = 1;
  game.savingSuspended = 1;
  game.loadInProgress = 0;
  game.clockTicks = game.stepTicks = game.shoutTicks = 0;
  // Drawn with the difficulty last chosen, then the match plays at the hardest pace.
  game.ctrlAllowance = DrawCtrlAllowance();
  game.reactionCountdown = DrawReactionCountdown();
  game.fallCountdown = DrawFallCountdown();
  game.catchCountdown = Random() % 3 + 3;
  game.difficulty = kPartnerDifficulty;
  // The kind of game, sent with the score: a match against a partner.
  game.level = 2;
  game.selectedIndex = -1;
  game.matchPoints = 0;
  game.outcomeCode = kOutcomeGameOver;
  // The guest tosses the coin; off the match screen yet, so only the message goes out.
  if (!game.isHost) GiveBall(Random() % 2 == 0 ? kOwnFirst : kCpuFirst, false);
  platform::TraceEvent("partner_match_start").Int("host", game.isHost).Int("ballHolder", game.ballHolder);
  return true;
}

void PartnerMatchTick() {
  if (game.kickoffPending) {
    if (SoundIsPlaying(Snd(kMatchTime1)) || SoundIsPlaying(Snd(kMatchTime2))) return;
    game.kickoffPending = 0;
    if (!game.isHost) GiveBall(game.ballHolder, false);  // repeats who kicks off
    return;
  }
  if (game.matchLeft || game.paused) return;
  if (game.speaking) game.speaking = AdvanceSpeech() ? 1 : 0;
  if (CelebrationTick()) return;
  if (SequenceStep()) return;
  if (game.halfOver && !game.isHost) {
    HalfTransition();
    return;
  }
  game.clockTicks += 1;
  if (game.clockTicks > kClockTickLast) {
    game.clockTicks = 0;
    // Only the guest ends a half; the host's clock runs on until the guest says so.
    if (!AdvanceClock() && !game.isHost) {
      if (game.halfOver) return;
      PartnerSendControl("@");
      TraceHalfOver();
      EndOfHalf();
      return;
    }
  }
  // The host's players stand still in the break: a pass there would reach a partner
  // who is not playing.
  if (game.halfOver) return;
  StepAndCrowd();
}

namespace {

// The keys of open play that only the networked match has; true when key was one of them
// (Space only when nobody is selected yet: there is nobody to tackle or kick with).
bool OwnPlayKey(uint32_t key, int repeat) {
  switch (key) {
    case kKeyP: PartnerPauseKey(); return true;
    case kKeyHome:
      if (!game.isHost) GiveBall(game.ballHolder, false);  // repeats who holds it
      return true;
    case kKeyF2: return true;  // the networked match saves itself
    case kKeyF3:
      if (repeat == 0 && !game.isHost) PartnerMatchLoadAndSend();
      return true;
    case kKeyF4:
      if (repeat == 0 && OpenChatFromMatch()) (void)PartnerSendEventChecked("#");
      return true;
    case kKeySpace: return game.selectedIndex < 0;
    default: return false;
  }
}

}  // namespace

// The networked match's own keys first; the rest are the match's.
bool PartnerMatchKey(uint32_t key, int repeat, int leftHand) {
  if (game.matchLeft) return true;
  if (game.paused) {
    if (key == kKeyP) PartnerResumeKey();
    // A partner who never resumes must not hold this player in the pause.
    if (key == kKeyEscape) PartnerQuit();
    return true;
  }
  // The host's break ends only when the guest says so: Escape must still leave a partner
  // who never does.
  if (game.halfOver && key != kKeyEscape) return true;
  if (key == kKeyEscape) {
    PartnerQuit();
    return true;
  }
  if (!SelectsPlayer(key) && (SequenceRunning() || OwnPlayKey(key, repeat))) return true;
  MatchKeyDown(key, repeat, leftHand);
  if (key == kKeyA) {
    const OwnPlayer* p = ControlledPlayer();
    game.selectedIndex = p ? p->id - 1 : -1;
  }
  return true;
}

void PartnerMatchKeyUp(uint32_t key) { MatchKeyUp(key); }

void PartnerMatchResume() {
  if (!PartnerMatchLive()) return;
  if (game.screen != SCREEN_PARTNER_MATCH) SwitchScreen(SCREEN_PARTNER_MATCH);
  game.paused = 0;
  StartCrowd(game.crowdVolume);
  // The guest repeats who holds the ball; the host gives nothing.
  if (!game.isHost) GiveBall(game.ballHolder, false);
  game.tickEnabled = 1;
}

void PartnerMatchEnd() {
  game.tickEnabled = 0;
  if (!game.partnerMatchOn || game.matchLeft) return;
  if (game.goalsPlayer > game.goalsComputer) {
    game.matchPoints = 2;
    game.outcomeCode = kOutcomeWon;
  } else if (game.goalsPlayer == game.goalsComputer) {
    game.matchPoints = 1;
    game.outcomeCode = kOutcomeDrawnWithPartner;
  } else {
    game.matchPoints = 0;
    game.outcomeCode = kOutcomeLostToPartner;
  }
  Leave();
}

void PartnerMatchAbort() {
  if (!game.partnerMatchOn || game.matchLeft) return;
  Leave();
}

void PartnerMatchLost() {
  if (!game.partnerMatchOn || game.matchLeft) return;
  // Left from here on: the partner's other connections, ending while the phrase plays,
  // find nothing more to end.
  game.matchLeft = 1;
  game.tickEnabled = 0;
  platform::TraceMark("partner_lost_said");
  SoundStop(Snd(kMatchPause));
  SayConnectionLost();
  Leave();
}

void PartnerQuit() {
  if (!game.partnerMatchOn || game.matchLeft) return;
  PartnerSend(PartnerChannel::Main, "&");
  StopCommentary();
  Leave();
}

void PartnerMatchClock(int32_t minutes) {
  if (!PartnerMatchLive() || !game.isHost) return;
  game.clockMinutes = minutes;
  game.clockSeconds = kLastSecond;
}

void PartnerHalfOver() {
  if (!PartnerMatchLive() || !game.isHost) return;
  game.restartPending = 0;
  game.actionLock = 0;
  game.heldBall = 0;
  game.ctrlAllowance = 1;
  // The half ends when the guest's clock has run out: the host's stands there too,
  // whatever a late minute message left it at.
  game.clockMinutes = -1;
  game.clockSeconds = kLastSecond;
  TraceHalfOver();
  EndOfHalf();
  if (game.half == 1) game.half = 2;
}

void PartnerMatchPause() {
  // The chat already holds the match still on both sides; the partner who paused while
  // this side opened it follows into the chat (OpenChatFromMatch).
  if (!PartnerMatchLive() || game.paused || game.screen == SCREEN_VOICE_CHAT) return;
  Pause();
}

void PartnerMatchResumeMessage() {
  if (!PartnerMatchLive() || !game.paused) return;
  Resume();
}

void PartnerScored() {
  if (!PartnerMatchLive()) return;
  GoalScored(Team::Player);
}

void PartnerOutOfPlay(int32_t code) {
  if (!PartnerMatchLive()) return;
  // Only an offside (cell + kOutCallOffside) or an out (cell + kOutCallOut) starts the sequence.
  if (code <= kOutCallOffside || code == kOutCallOut || code > kOutCallOut + kOutCallBand) return;
  OutFollow(code);
}

void PartnerRefereeFollow(int32_t kind) {
  if (!PartnerMatchLive() || game.refereeFollow.active) return;
  RefereeFollow(static_cast<RefereeKind>(kind));
}

void PartnerRestartFollow(int32_t kind) {
  if (!PartnerMatchLive() || game.restartFollow.active) return;
  RestartFollow(static_cast<RestartKind>(kind));
}

void PartnerTackleWon() {
  if (!PartnerMatchLive()) return;
  game.tackleMade = 1;
}

void PartnerTakeBall(int32_t id, bool openPlay) {
  if (!PartnerMatchLive()) return;
  game.possessionSteps = 0;
  game.tackleMade = 0;
  // A ball message that crosses this side's goalkeeper action waits: the keeper's kick
  // makes it stale, a call of the partner's that takes the ball from him makes it true.
  if (game.actionLock) {
    game.heldBall = id;
    game.heldBallOpenPlay = openPlay ? 1 : 0;
    platform::TraceEvent("ball_held").Int("id", id);
    return;
  }
  game.heldBall = 0;
  // After this side's foul only the restarts: the partner's 9 (his penalty), his kick-off
  // to this side's 1, this side's 9 and goalkeeper (the sender's 9, 101, 109 and 111).
  const bool restart = id == kCpuNine || id == kOwnFirst || id == kOwnNine || id == kOwnKeeper;
  if ((game.restartPending || game.ctrlAllowance < 0) && !restart) return;
  game.tackleBlocked = 0;
  game.restartPending = 0;
  if (id != kCpuNine && game.ctrlAllowance < 0) game.ctrlAllowance = DrawCtrlAllowance();
  TakeOver(id, openPlay);
  AnnounceHolder();
  PartnerMatchSave();
}

void PartnerFollowTookBall() {
  if (!game.actionLock) return;
  game.actionLock = 0;
  const int32_t held = game.heldBall;
  game.heldBall = 0;
  if (held != 0) PartnerTakeBall(held, game.heldBallOpenPlay != 0);
}

void ResetPartnerMatchFlags() {
  ClearTransientFlags();
  ClearPartnerFlags();
  game.partnerMatchOn = 1;
  SetMatchMode(PartnerMatchMode());
}

std::string PeerTagged(char lead, int32_t number) {
  std::string text(1, lead);
  text += std::to_string(number);
  return text;
}

void PartnerSendBall(int id, bool openPlay) {
  std::string text = PeerTagged('!', id);
  text += openPlay ? ",1" : ",0";
  PartnerSend(PartnerChannel::Ball, text);
}
void PartnerSendMain(std::string_view text) { PartnerSend(PartnerChannel::Main, text); }
void PartnerSendEvent(std::string_view text) { PartnerSend(PartnerChannel::Event, text); }
void PartnerSendAnnounce(std::string_view text) { PartnerSend(PartnerChannel::Announce, text); }
void PartnerSendControl(std::string_view text) { PartnerSend(PartnerChannel::Control, text); }

bool PartnerSendEventChecked(std::string_view text) { return SendRequest(PartnerChannel::Event, text); }

void PartnerPauseKey() {
  if (SendRequest(PartnerChannel::Ball, "*1")) Pause();
}

void PartnerResumeKey() {
  if (SendRequest(PartnerChannel::Ball, "*2")) Resume();
}

bool OpenChatFromMatch() {
  if (!PartnerMatchLive()) return false;
  // Both pressed F4 at once: the partner's "#" finds this side in the chat already.
  if (game.screen == SCREEN_VOICE_CHAT) return true;
  if (!EnterChat()) {
    game.tickEnabled = game.paused ? 0 : 1;
    return false;
  }
  // The partner opened the chat while this side paused: the chat takes over the pause,
  // and leaving it resumes both.
  if (game.paused) {
    game.paused = 0;
    SoundStop(Snd(kMatchPause));
  }
  StopMatchSounds();
  SwitchScreen(SCREEN_VOICE_CHAT);
  return true;
}
