#pragma once
// The networked match and the partner chat as the peer link sees them: the operations
// its messages call. Until the match exists these are stand-ins that do nothing (and
// the match cannot start).
#include <cstdint>
#include <string>

[[nodiscard]] bool PartnerMatchStart();
void PartnerMatchAbort();                 // partner quit, a match connection lost
void PartnerMatchClock(int32_t minutes);  // guest's clock
void PartnerHalfOver();
void PartnerMatchEnd();                   // full time
void PartnerMatchPause();
void PartnerMatchResume();
void PartnerScored();                     // the partner conceded
void PartnerOutOfPlay(int32_t code);
void PartnerRefereeFollow(int32_t kind);
void PartnerRestartFollow(int32_t kind);
void PartnerTackleWon();
void PartnerTakeBall(int32_t id, bool openPlay);
void StartSaving();
void PartnerMatchApplyTransfer(const std::string& text);
void PartnerTransferAnswered(bool applied);
// Chat: false refuses the partner's request (the link answers "~").
[[nodiscard]] bool OpenChatFromMatch();
void LeaveChat();
void PartnerWritingStarted();
void PartnerWritingStopped();
void ChatLineArrived(const std::string& text);
