#pragma once
// The networked match's own fields of GameState. It plays on the match's record
// (MatchFields: the two matches never run together), with the partner's team as the
// ids 101..111 and goalsComputer counting the partner's goals; these fields add what
// only the networked match has.
#include <cstdint>

#include "game/match/match_fields.h"
#include "game/screens/saved_game_format.h"

struct PartnerMatchState {
  uint8_t partnerMatchOn = 0;   // the match's operations follow the partner's rules
  uint8_t matchLeft = 0;        // ended or left: later quit and close events do nothing
  uint8_t kickoffPending = 0;   // time_1 or time_2 plays; then the guest repeats the ball message
  OutSequence outFollow;        // this side plays the partner's out event
  MatchSequence refereeFollow;  // ... its referee event
  MatchSequence restartFollow;  // ... its restart event
  uint8_t restartPending = 0;   // this side's foul: only restart ball messages are taken
  uint8_t tackleBlocked = 0;    // this side's tackle was a foul: Space does nothing
  // The last ball message dropped during this side's goalkeeper action (this side's
  // numbering, 0 for none): taken when a partner's call ends that action instead of a kick.
  int32_t heldBall = 0;
  uint8_t heldBallOpenPlay = 0;
  uint8_t conceded = 0;  // the last goal was against this side (its restart follows)
  uint8_t savingSuspended = 0;
  uint8_t loadInProgress = 0;  // a transfer is being prepared, sent or applied on this side
  SavedMatch beforeTransfer;   // the guest's match before F3, back if the host refuses
};
