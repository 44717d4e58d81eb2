#pragma once
// The networked match: its screen handlers, the operations the peer link's messages
// call, and the sends the match's shared operations make under the partner's rules.
// The match itself plays on the match's record and operations (game/match), which
// follow the partner's rules while partnerMatchOn is set.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/partner/partner.h"

// Loads the 114 sounds, starts the crowd and time_1, resets the match; the guest
// tosses the coin. False when a sound is missing. The caller sets the screen.
[[nodiscard]] bool PartnerMatchStart();
// The match is on and in a half: not left, not past full time.
[[nodiscard]] bool PartnerMatchLive();

void PartnerMatchAbort();  // the partner quit
// The partner's game is gone without a word (a connection ended, a dead path, a game that
// stopped): the lost-connection phrase once, then the match is left without result.
void PartnerMatchLost();
void PartnerMatchClock(int32_t minutes);  // guest's clock
void PartnerHalfOver();
void PartnerMatchEnd();  // full time
void PartnerMatchPause();
// The end of a pause or of the chat: play goes on (the guest repeats the ball message).
void PartnerMatchResume();
void PartnerMatchResumeMessage();  // the partner's "*2"
void PartnerScored();              // the partner conceded
void PartnerOutOfPlay(int32_t code);
void PartnerRefereeFollow(int32_t kind);
void PartnerRestartFollow(int32_t kind);
void PartnerTackleWon();
// A ball message; id already in this side's numbering.
void PartnerTakeBall(int32_t id, bool openPlay);
// A partner's call took the ball from this side's players: a goalkeeper action that was
// running is over, and the ball message it held back is taken.
void PartnerFollowTookBall();
// The rules the match follows while a networked match runs.
struct MatchMode;
[[nodiscard]] const MatchMode& PartnerMatchMode();
// Every flag of a match in progress cleared, but loadInProgress: for a continued match.
void ResetPartnerMatchFlags();

// The saved partner match, one record per partner login in the folder "from".
void StartSaving();                                       // the first kick on either side ("#1"): saving begins
void PartnerMatchSave();                                  // after every change of holder; nothing before StartSaving
void PartnerMatchLoadAndSend();                           // F3 on the guest
void PartnerMatchApplyTransfer(const std::string& text);  // "#2|..." on the host
void PartnerTransferAnswered(bool applied);               // "#3" / "#4" on the guest

// A message of one leading character and a number ("@12", "&1").
[[nodiscard]] std::string PeerTagged(char lead, int32_t number);
// Sends of the match's shared operations; their results are ignored.
void PartnerSendBall(int id, bool openPlay);
void PartnerSendMain(std::string_view text);
void PartnerSendEvent(std::string_view text);
void PartnerSendAnnounce(std::string_view text);
void PartnerSendControl(std::string_view text);
// Keys whose send must reach the partner: a failed send is a lost connection (the
// phrase is heard and the match is left; false).
bool PartnerSendEventChecked(std::string_view text);
void PartnerPauseKey();
void PartnerResumeKey();
void PartnerQuit();  // Esc

// F4 or the partner's "#": the chat screen (game/partner/chat.h). False refuses the
// partner's request (the link answers "~").
[[nodiscard]] bool OpenChatFromMatch();
