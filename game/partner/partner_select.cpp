// Partner play before the match: entering it, the selection screen's tick and keys,
// the invitation on both sides, and the way out.
#include <span>
#include <string_view>

#include "common/text/trim.h"
#include "game/partner/chat.h"
#include "game/partner/matchmaking.h"
#include "game/partner/partner.h"
#include "game/partner/partner_match.h"
#include "game/partner/peer_link.h"
#include "game/partner/peer_messages.h"
#include "game/screens/screens.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "game/speech/relay.h"
#include "platform/keys.h"
#include "platform/network_wait.h"
#include "platform/trace.h"

namespace {

constexpr int32_t kRefreshTicks = 900;  // 45 seconds

std::span<SoundHandle> Sounds() { return game.partnerSounds; }

const PartnerEntry& Current() { return game.partnerList[static_cast<std::size_t>(game.partnerIndex)]; }

bool InvitationPending() { return game.inviteSent || game.questionPending || game.invitationOpen; }

void ClearInvitation() {
  game.questionPending = 0;
  game.invitationOpen = 0;
  game.inviteSent = 0;
}

// The way out of partner play when the partner has gone: index says how.
void LeaveSaying(int index) {
  // The partner's other connections may end while the phrase plays: said once.
  static bool saying = false;
  if (saying) return;
  saying = true;
  StopPartnerSoundsButBackground();
  StopNumberSounds();
  platform::TraceEvent("partner_gone").Str("name", PartnerSoundNames()[static_cast<std::size_t>(index)]);
  SoundPlayWait(game.partnerSounds[index], 0, 0);
  ClearInvitation();
  if (game.partnerLinkActive) LeavePartnerPlay();
  saying = false;
}

void AskQuestionAgain() {
  RelaySilence();
  StopPartnerSoundsButBackground();
  SoundPlay(game.partnerSounds[kPartnerQuestion], 0, 0);
  game.questionPending = 1;
}

// While an invitation is out or open, Enter and the arrows repeat where things stand.
bool RepeatInvitationState() {
  if (game.inviteSent) {
    SoundPlay(game.partnerSounds[kPartnerWaitAnswer], 0, 0);
    return true;
  }
  if (game.questionPending || game.invitationOpen) {
    AskQuestionAgain();
    return true;
  }
  return false;
}

// Up and Down: the return position sits between the last entry and the first.
void Step(int32_t by) {
  if (RepeatInvitationState()) return;
  game.partnerIndex += by;
  if (game.partnerIndex < 0) game.partnerIndex = game.partnerCount;
  if (game.partnerIndex > game.partnerCount) game.partnerIndex = 0;
  AnnounceEntry();
}

void Enter() {
  if (RepeatInvitationState()) return;
  if (game.partnerIndex == -1) game.partnerIndex = 0;
  if (game.partnerIndex == game.partnerCount) {
    LeavePartnerPlay();
    return;
  }
  (void)ServiceChoose();
}

}  // namespace

void StopPartnerSoundsButBackground() {
  for (int i = 0; i < kPartnerSoundCount; ++i)
    if (i != kPartnerBackground) SoundStop(game.partnerSounds[i]);
}

bool EnterPartnerPlay() {
  if (!game.partnerSoundsLoaded) {
    uint8_t released = 0;
    if (!SoundSetLoad(Sounds(), PartnerSoundNames(), released)) return false;
    game.partnerListener = SoundCreateListener();
    game.partnerSoundsLoaded = 1;
  }
  for (uint8_t& connected : game.channelConnected) connected = 0;
  game.partnerLinkActive = 1;
  if (!PartnerLinkOpen()) {
    SoundSetStopAll(Sounds());
    PartnerLinkClose();
    SoundPlayWait(game.partnerSounds[kPartnerPortsTaken], 0, 0);
    return false;
  }
  game.partnerIndex = -1;
  game.previousCount = -1;
  game.announcePending = 0;
  game.spellActive = 0;
  game.isHost = 0;
  game.declinePending = 0;
  game.refreshTicks = 0;
  ClearInvitation();
  RelayStart();
  SoundLoop(game.partnerSounds[kPartnerBackground], 0, 0);
  game.tickEnabled = 1;
  return ServiceWait();
}

void AnnounceEntry() {
  RelaySilence();
  StopPartnerSoundsButBackground();
  game.spellActive = 0;
  StopNumberSounds();
  // A full list has no entry behind its last one: the return position is an index only.
  static const std::string kReturnPosition;
  const std::string& login = game.partnerIndex == game.partnerCount ? kReturnPosition : Current().login;
  game.announcePending = 0;
  if (login == "0") {
    SoundPlay(game.partnerSounds[kPartnerNobody], 0, 0);
  } else if (login.empty()) {
    SoundPlay(game.partnerSounds[kPartnerReturn], 0, 0);
  } else {
    SoundPlay(game.partnerSounds[kPartnerEntry], 0, 0);
    game.announcePending = 1;
  }
}

void SpeakEntry() {
  if (game.partnerIndex == -1 || game.partnerIndex == game.partnerCount) return;
  const PartnerEntry& e = Current();
  if (text::Trim(e.login) == "0") return;
  RelaySilence();
  StopPartnerSoundsButBackground();
  // The relay speaks what reaches the clipboard; without a relay nothing is heard.
  const std::string text = e.login + ", " + e.firstName + " " + e.lastName;
  if (game.speechWindow != 0) RelaySpeak(text);
}

void PartnerSelectTick() {
  if (game.declinePending) {
    if (SoundIsPlaying(game.partnerSounds[kPartnerNo])) return;
    game.declinePending = 0;
    ClearInvitation();
    LeavePartnerPlay();
    return;
  }
  if (game.partnerIndex == -1) {
    if (SoundIsPlaying(game.partnerSounds[kPartnerKeys])) return;
    game.partnerIndex = 0;
    AnnounceEntry();
    return;
  }
  if (game.questionPending) {
    if (SoundIsPlaying(game.partnerSounds[kPartnerQuestion])) return;
    game.questionPending = 0;
    game.invitationOpen = 1;
    game.partnerIndex = 0;
    AnnounceEntry();
  }
  if (game.announcePending) {
    if (SoundIsPlaying(game.partnerSounds[kPartnerEntry])) return;
    game.announcePending = 0;
    SpellText(Current().login);
    game.spellActive = 1;
    return;
  }
  if (game.spellActive) game.spellActive = AdvanceSpeech() ? 1 : 0;
  if (!game.inviteSent && !game.questionPending && !game.invitationOpen && ++game.refreshTicks > kRefreshTicks) {
    game.refreshTicks = 0;
    (void)ServiceWait();
  }
}

bool PartnerSelectKey(uint32_t key, int, int) {
  if (game.declinePending) return true;
  switch (key) {
    case kKeyEnter: Enter(); break;
    case kKeyEscape:
      // An invitation out or asked is answered before leaving, so the other player hears
      // it taken back or declined instead of a lost connection.
      if (InvitationPending() && !game.matchPortsOpen) PartnerSend(PartnerChannel::Control, "2");
      ClearInvitation();
      LeavePartnerPlay();
      break;
    case kKeySpace:
      if (game.inviteSent) SoundPlay(game.partnerSounds[kPartnerWaitAnswer], 0, 0);
      else SpeakEntry();
      break;
    case kKeyUp: Step(-1); break;
    case kKeyDown: Step(1); break;
    case kKeyN:
      if (!game.invitationOpen) break;
      PartnerSend(PartnerChannel::Control, "2");
      ClearInvitation();
      LeavePartnerPlay();
      break;
    case kKeyY:
      // Once: a second Y (or the key's repeat) would send the answer again.
      if (!game.invitationOpen || game.matchPortsOpen) break;
      PartnerOpenMatchPorts();
      PartnerSend(PartnerChannel::Control, "1");
      break;
    case kKeyF3:
      // The list is read again only while no invitation is out or open: entry 0 holds it.
      if (!RepeatInvitationState()) (void)ServiceWait();
      break;
    default: break;
  }
  return true;
}

void InvitationArrived(const Invitation& invitation) {
  game.partnerList[0] = PartnerEntry{invitation.login, invitation.firstName, invitation.lastName, {}};
  SoundPlay(game.partnerSounds[kPartnerQuestion], 0, 0);
  game.questionPending = 1;
  game.invitationOpen = 1;
  game.partnerIndex = 0;
}

void InvitationAccepted() {
  // Only the answer to this side's invitation, once: another "1" (in the match, or while
  // the match ports connect) would connect and start the match again.
  static bool connecting = false;
  if (!game.inviteSent || connecting) return;
  connecting = true;
  const PartnerEntry e = game.partnerList[0];  // the list may change during the connect
  ConnectToPartner(e.lastName, e.fourth, e.login, e.firstName);
  connecting = false;
}

void InvitationDeclined() {
  if (!game.inviteSent) return;  // no invitation of this side's to decline
  ClearInvitation();
  SoundPlay(game.partnerSounds[kPartnerNo], 0, 0);
  game.declinePending = 1;
}

void InvitationWithdrawn() {
  if (game.screen != SCREEN_PARTNER_SELECT || !(game.questionPending || game.invitationOpen)) return;
  LeaveSaying(kPartnerWithdrawn);
}

void ControlChannelClosed() {
  // The host closes right after his "no": the phrase plays out, then the tick leaves.
  if (game.screen != SCREEN_PARTNER_SELECT || game.declinePending) return;
  // Gone without an answer or a withdrawal: his game or the path to it has died.
  if (InvitationPending() || game.matchPortsOpen) {
    LeaveSaying(kPartnerLostConnection);
    return;
  }
  ClearInvitation();
  LeavePartnerPlay();
}

void PartnerLostBeforeMatch() {
  if (game.screen != SCREEN_PARTNER_SELECT) return;
  LeaveSaying(kPartnerLostConnection);
}

void ConnectToPartner(const std::string& login, const std::string& address, const std::string& textA,
                      const std::string& textB) {
  const bool connected = PartnerConnect(login, address, textA, textB);
  if (PartnerWaitAbandoned()) return;
  if (!connected) {
    SoundPlayWait(game.partnerSounds[kPartnerCantConnectToPartner], 0, 0);
    LeavePartnerPlay();
    return;
  }
  if (!BeginPartnerMatch()) LeavePartnerPlay();
}

bool BeginPartnerMatch() {
  platform::TraceEvent("partner_match_begin").Str("partner", game.partnerLogin).Int("host", game.isHost);
  if (!PartnerMatchStart()) {
    PartnerSend(PartnerChannel::Main, "&");
    return false;
  }
  SwitchScreen(SCREEN_PARTNER_MATCH);
  game.tickEnabled = 1;
  SoundSetStopAll(Sounds());
  game.spellActive = 0;
  ClearInvitation();
  game.announcePending = 0;
  StopNumberSounds();
  return true;
}

void ReleasePartnerPlay() {
  // Leaving the program leaves the waiting list and frees the peer ports.
  PartnerLinkClose();
  SoundSetStopAll(Sounds());
  for (SoundHandle& h : game.partnerSounds) {
    SoundRelease(h);
    h = nullptr;
  }
  SoundRelease(game.checkConnectedSound);
  game.checkConnectedSound = nullptr;
  SoundReleaseListener(game.partnerListener);
  game.partnerListener = nullptr;
  game.partnerSoundsLoaded = 0;
  // Closing the window in a match or in the chat: their sounds go with the rest.
  ReleaseChatSounds();
}

bool PartnerWaitAbandoned() {
  if (platform::TakeHeldEscape()) {
    platform::TraceMark("wait_abandoned");
    if (game.partnerLinkActive) LeavePartnerPlay();
    return true;
  }
  return !game.partnerLinkActive;
}

void LeavePartnerPlay() {
  SoundSetStopAll(Sounds());
  game.spellActive = 0;
  StopNumberSounds();
  ReturnToMainMenu();
  PartnerLinkClose();
}
