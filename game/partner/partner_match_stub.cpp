// Stand-ins until the networked match and the chat arrive: the match cannot start,
// the chat cannot open, and messages about them change nothing.
#include "game/partner/partner_match.h"

bool PartnerMatchStart() { return false; }
void PartnerMatchAbort() {}
void PartnerMatchClock(int32_t) {}
void PartnerHalfOver() {}
void PartnerMatchEnd() {}
void PartnerMatchPause() {}
void PartnerMatchResume() {}
void PartnerScored() {}
void PartnerOutOfPlay(int32_t) {}
void PartnerRefereeFollow(int32_t) {}
void PartnerRestartFollow(int32_t) {}
void PartnerTackleWon() {}
void PartnerTakeBall(int32_t, bool) {}
void StartSaving() {}
void PartnerMatchApplyTransfer(const std::string&) {}
void PartnerTransferAnswered(bool) {}
bool OpenChatFromMatch() { return false; }
void LeaveChat() {}
void PartnerWritingStarted() {}
void PartnerWritingStopped() {}
void ChatLineArrived(const std::string&) {}
