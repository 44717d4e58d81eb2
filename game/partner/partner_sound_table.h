#pragma once
// Sounds of partner play before the match: the partner menu's prompt and the
// partner selection set (index order).
#include <span>
#include <string>

inline constexpr const char* kCheckConnectedSoundName = "game\\check_connected.vgz";

inline constexpr int kPartnerSoundCount = 17;

enum PartnerSoundIndex : int {
  kPartnerKeys = 0,
  kPartnerNobody = 1,
  kPartnerEntry = 2,
  kPartnerReturn = 3,
  kPartnerCantConnect = 4,
  kPartnerNotUrl = 5,
  kPartnerUnreadable = 6,
  kPartnerError = 7,
  kPartnerCantConnectToPartner = 8,
  kPartnerYourSelf = 9,
  kPartnerBackground = 10,
  kPartnerWaitAnswer = 11,
  kPartnerQuestion = 12,
  kPartnerNo = 13,
  kPartnerLostConnection = 14,
  kPartnerWithdrawn = 15,
  kPartnerPortsTaken = 16,
};

[[nodiscard]] std::span<const std::string> PartnerSoundNames();
