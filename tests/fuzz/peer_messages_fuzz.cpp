// libFuzzer target: arbitrary bytes as one read of every peer channel, on both sides,
// on and off the chat screen, and as the service's show and choose replies. Nothing
// may read past the input; each message of a read stands alone (parsed again by
// itself it is the same message); a ball id is a player's; no list field holds a "|";
// a saved-match transfer that the host accepts writes back to the same values.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "game/partner/peer_messages.h"
#include "game/partner/service_replies.h"
#include "game/screens/saved_game_format.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The host's reading of a transfer's fields, as they follow "#2|".
void ReadAsTransfer(std::string_view fields) {
  SavedMatch m;
  if (!DecodeSavedMatchFields(fields, m, SavedRecordKind::Partner)) return;
  const std::string again = SavedMatchFieldsText(m);
  SavedMatch back;
  Check(DecodeSavedMatchFields(again, back, SavedRecordKind::Partner));
  const int32_t* a = &m.passDir;
  const int32_t* b = &back.passDir;
  for (std::size_t i = 0; i < kSavedFieldCount; ++i) Check(a[i] == b[i]);
}

void ReadOnEveryChannel(std::string_view read) {
  for (PartnerChannel channel : {PartnerChannel::Main, PartnerChannel::Event, PartnerChannel::Announce,
                                 PartnerChannel::Ball, PartnerChannel::Control})
    for (bool hostSide : {false, true})
      for (bool chatScreen : {false, true}) {
        const std::string_view bounded = read.substr(0, PartnerChannelReadBytes(channel));
        std::size_t total = 0;
        for (const PeerMessage& m : ParsePeerRead(channel, hostSide, chatScreen, bounded)) {
          Check(!m.text.empty() && m.text.find('\0') == std::string::npos);
          total += m.text.size();
          if (m.op == PeerOp::Ball) Check((m.number >= 1 && m.number <= 11) || (m.number >= 101 && m.number <= 111));
          if (m.op == PeerOp::ChatLine || m.op == PeerOp::TypingFocus) Check(chatScreen);
          if (m.op == PeerOp::Handshake || m.op == PeerOp::Invitation) Check(hostSide);
          if (m.op == PeerOp::Transfer) {
            Check(hostSide);
            ReadAsTransfer(std::string_view(m.text).substr(m.text.size() >= 3 ? 3 : m.text.size()));
          }
          const auto again = ParsePeerRead(channel, hostSide, chatScreen, m.text);
          Check(again.size() == 1 && again[0].op == m.op && again[0].number == m.number && again[0].flag == m.flag &&
                again[0].text == m.text);
        }
        Check(total <= bounded.size());
      }
}

void ReadAsReplies(std::string_view reply) {
  static auto list = std::make_unique<std::array<PartnerEntry, kPartnerListRoom>>();
  const int32_t count = ParseShowReply(reply, *list);
  Check(count >= 1 && count <= kPartnerListRoom);
  for (int32_t i = 0; i < count; ++i) {
    const PartnerEntry& e = (*list)[static_cast<std::size_t>(i)];
    Check(e.login.find_first_of("|^") == std::string::npos && e.firstName.find_first_of("|^") == std::string::npos &&
          e.lastName.find('|') == std::string::npos);
  }
  for (const std::string& field : ParseChooseReply(reply)) Check(field.find('|') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReadOnEveryChannel(bytes);
  ReadAsReplies(bytes);
  ReadAsTransfer(bytes);
  return 0;
}
