#pragma once
// The fields of GameState owned by partner play before the match: the peer link,
// the waiting list and the selection screen's flags.
#include <array>
#include <cstdint>
#include <string>

#include "game/audio/sound.h"
#include "game/partner/partner_sound_table.h"

namespace platform {
struct PeerSocket;
}

inline constexpr int kPeerChannels = 8;  // ports peerPortBase + 0 .. 7
inline constexpr int kPartnerListRoom = 1100;
inline constexpr int kControlCandidates = 8;  // connections on the control port not yet known

// One record of the waiting list: login, first name, last name, and a fourth text
// (entry 0 only: the choose reply's address while an invitation is out).
struct PartnerEntry {
  std::string login;
  std::string firstName;
  std::string lastName;
  std::string fourth;
};

// The name clang-tidy reports here is the compiler's own loop index of the implicit copy.
struct PartnerFields {  // NOLINT(bugprone-reserved-identifier)
  // The peer link: for channel k its listening, accepted (host) and connecting
  // (guest) socket objects.
  platform::PeerSocket* serverSockets[kPeerChannels] = {};
  platform::PeerSocket* receiveSockets[kPeerChannels] = {};
  platform::PeerSocket* clientSockets[kPeerChannels] = {};
  uint8_t channelConnected[kPeerChannels] = {};
  uint8_t partnerLinkActive = 0;
  uint8_t isHost = 0;
  std::string partnerLogin;
  // The host's Y: from then on only the inviter's address may open the match ports.
  uint8_t matchPortsOpen = 0;
  std::string inviterAddress;
  std::string inviterLogin;  // host: from the accepted invitation; the handshake must match it
  // Bytes of a message not yet whole, by port, on the connections this side reads.
  std::string peerPending[kPeerChannels];
  // The partner's game heard from in the match: ticks since its last byte, whether it sends
  // the beat that says it still runs (one that never did is never timed out), ticks to the
  // next beat of this side's. endedPorts: the match's connections the partner has ended,
  // by bit; endingTicks counts from the first until his leave message may still come.
  int32_t partnerSilentTicks = 0;
  uint8_t partnerBeats = 0;
  int32_t beatTicks = 0;
  uint32_t endedPorts = 0;
  int32_t endingTicks = 0;
  // Connections on the control port that have not yet shown a valid invitation: each is
  // closed when it shows anything else or stays silent too long. parked: the invitation of
  // the player this side invited at the same moment, kept until he withdraws it.
  struct ControlCandidate {
    platform::PeerSocket* socket = nullptr;
    std::string bytes;
    int32_t ticks = 0;
    uint8_t quiet = 0;  // a tick has passed without new bytes
    uint8_t parked = 0;
  };
  ControlCandidate controlCandidates[kControlCandidates];

  // The waiting list of the last show reply.
  std::array<PartnerEntry, kPartnerListRoom> partnerList;
  int32_t partnerCount = 0;
  int32_t partnerIndex = -1;
  int32_t previousCount = -1;

  // The selection screen.
  uint8_t inviteSent = 0;
  uint8_t questionPending = 0;
  uint8_t invitationOpen = 0;
  uint8_t declinePending = 0;
  uint8_t announcePending = 0;
  int32_t spellActive = 0;
  int32_t refreshTicks = 0;
  SoundHandle partnerSounds[kPartnerSoundCount] = {};
  SoundHandle checkConnectedSound = nullptr;
  SoundListener partnerListener = nullptr;
};
