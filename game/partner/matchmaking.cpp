/*
 * Builds the request URLs and runs each step of finding a partner as a blocking call whose result
 * goes straight into the shared game state. Registering sends the player's details, hands the
 * reply to the peer relay and then loads the waiting list. Choosing an entry asks the service for
 * that player's details, then either leaves an invitation open or connects at once. Apart from
 * removal, the steps share one helper that turns a bad reply into a sound and an exit from partner
 * play.
 */
#include "game/partner/matchmaking.h"

#include "common/text/trim.h"
#include "game/partner/partner.h"
#include "game/partner/peer_link.h"
#include "game/partner/peer_messages.h"
#include "game/shell/game_state.h"
#include "game/shell/service_request.h"
#include "game/shell/settings.h"
#include "platform/peer.h"

namespace {

using platform::PercentEncode;

// Sends one request; on a failure plays its sound, leaves partner play and gives false.
bool Request(const std::string& url, std::string& body) {
  platform::HttpReply reply;
  const bool answered = ServiceGet(url, kServiceReplyMax, reply);
  // Tested before the reply is judged: partner play has already been left here, so a failure sound
  // or a second leave would be wrong.
  if (PartnerWaitAbandoned()) return false;
  int failure = -1;
  // The order matters: body[0] may be read once the body is known not to be empty. A good reply
  // starts with '0', and that character stays in the body for the parsers.
  if (!answered) failure = kPartnerNotUrl;
  else if (reply.body.empty()) failure = kPartnerUnreadable;
  else if (reply.body[0] != '0') failure = kPartnerError;
  if (failure >= 0) {
    SoundPlayWait(game.partnerSounds[failure], 0, 0);
    LeavePartnerPlay();
    return false;
  }
  body = std::move(reply.body);
  return true;
}

}  // namespace

std::string ServiceWaitUrl(std::string_view base, std::string_view login, std::string_view installationId,
                           std::string_view firstName, std::string_view lastName) {
  std::string url(base);
  url.append("/kickvox/wait2.php?login=").append(PercentEncode(login));
  url.append("%20&%20user_id=").append(PercentEncode(installationId));
  url.append("%20&f_name=").append(PercentEncode(firstName));
  url.append("%20&l_name=").append(PercentEncode(lastName));
  return url;
}

std::string ServiceShowUrl(std::string_view base, std::string_view login) {
  std::string url(base);
  url.append("/kickvox/show2.php?login=").append(PercentEncode(login));
  return url;
}

std::string ServiceChooseUrl(std::string_view base, std::string_view login, std::string_view chosen) {
  std::string url(base);
  url.append("/kickvox/choose2.php?login=").append(PercentEncode(login));
  // ServiceChoose passes the login untrimmed, so padding would otherwise be encoded into the
  // value.
  url.append("&login2=").append(PercentEncode(text::Trim(chosen)));
  return url;
}

std::string ServiceRemoveUrl(std::string_view base, std::string_view login) {
  std::string url(base);
  url.append("/kickvox/rem2.php?login=").append(PercentEncode(login));
  return url;
}

bool ServiceWait() {
  const Settings& s = GameSettings();
  std::string body;
  if (!Request(
          ServiceWaitUrl(s.serviceUrl, game.playerLogin, s.installationId, game.playerFirstName, game.playerLastName),
          body))
    return false;
  platform::PeerRelayOffer(s.serviceUrl, body, game.playerLogin, static_cast<uint16_t>(s.peerPortBase));
  return ServiceShow();
}

bool ServiceShow() {
  std::string body;
  if (!Request(ServiceShowUrl(GameSettings().serviceUrl, game.playerLogin), body)) return false;
  game.partnerCount = ParseShowReply(body, game.partnerList);
  game.partnerIndex = -1;
  // A previousCount of -1 means no list was loaded before, so the first load is silent. Going from
  // 3 entries to 5 plays the wave; going from 5 to 4 does not.
  if (game.previousCount != -1 && game.previousCount < game.partnerCount) {
    PlayWaveFile("%slevel3\\new_list.wav");
  }
  game.previousCount = game.partnerCount;
  SoundPlay(game.partnerSounds[kPartnerKeys], 0, 0);
  return true;
}

// partnerIndex must point at an entry first, since ServiceShow resets it to -1.
bool ServiceChoose() {
  const PartnerEntry& entry = game.partnerList[static_cast<std::size_t>(game.partnerIndex)];
  // This false comes without a sound and without leaving partner play.
  if (text::Trim(entry.login) == "0") return false;
  std::string body;
  if (!Request(ServiceChooseUrl(GameSettings().serviceUrl, game.playerLogin, entry.login), body)) return false;
  std::array<std::string, 4> f = ParseChooseReply(body);
  // The player chose himself: the list is reloaded and the selection starts over.
  if (f[2] == f[0]) {
    SoundPlayWait(game.partnerSounds[kPartnerYourSelf], 0, 0);
    return ServiceShow();
  }
  // The partner's login later names his saved match: nothing else is taken from him.
  if (!ValidPartnerLogin(f[2])) {
    SoundPlayWait(game.partnerSounds[kPartnerError], 0, 0);
    LeavePartnerPlay();
    return false;
  }
  const bool invited = PartnerInvite(f[3], f[0]);
  if (PartnerWaitAbandoned()) return false;
  if (invited) {
    game.inviteSent = 1;
    StopPartnerSoundsButBackground();
    // Entry 0 keeps the four texts until the answer: PartnerConnect needs them then.
    PartnerEntry& e0 = game.partnerList[0];
    // The fields serve as plain slots here: lastName holds f[2], the partner's login, and fourth
    // holds his address.
    e0 = PartnerEntry{f[0], f[1], f[2], f[3]};
    SoundPlay(game.partnerSounds[kPartnerWaitAnswer], 0, 0);
    return true;
  }
  ConnectToPartner(f[2], f[3], f[0], f[1]);
  return true;
}

void ServiceRemove() {
  platform::HttpReply reply;
  (void)ServiceGet(ServiceRemoveUrl(GameSettings().serviceUrl, game.playerLogin), kServiceReplyMax, reply);
}
