#pragma once
// The seam between the match's rules and another way of playing them. The match reads
// the values and calls the hooks below at the moments they name, without knowing who
// filled them in; a match against the computer runs with every value at its default and
// every hook empty. The other team is then the computer's; under another mode it is
// whatever that mode makes of it (its holder moved elsewhere, its calls heard here).
#include <cstdint>

enum class Team : int { Player = 0, Computer = 1 };

// The fall countdown against the computer (MatchMode::fallLevels, fallStep).
inline constexpr int32_t kComputerFallLevels = 10;
inline constexpr int32_t kComputerFallStep = 100;

struct MatchMode {
  // Sounds.
  uint32_t soundScreen = 0;              // the match's sounds play only while this screen is current (0: always)
  bool commentaryIsNumbersOnly = false;  // StopCommentary leaves the referee's calls alone

  // Rules as values.
  int32_t fallLevels = kComputerFallLevels;  // the fall countdown: (fallLevels - difficulty) * fallStep - r % 100
  int32_t fallStep = kComputerFallStep;
  bool centreBell = true;                // the easiest level rings when the ball reaches the centre
  bool otherTeamMovesItself = false;     // the other team's holder is not moved here
  bool keeperWalksDuringAction = false;  // the goalkeeper sweeps at 50 while his action runs
  bool variedSweep = false;              // the sweep goes at 130 + 30 * r % 5, not by difficulty
  bool handOverAnnounces = true;         // the hand-over names the holder itself
  bool otherBallNeedsSelection = false;  // no ball cue of the other team before a player is selected
  bool tackledPassMayGoAstray = false;   // after the other team's won tackle a pass may reach the tackler
  bool nineMisdirectsRight = true;       // player 9's misdirected pass goes right
  bool callsStopBallSounds = false;      // a referee's call found here stops ball, steps and cues
  bool catchFoulEndsAction = false;      // the catch judged a foul ends the goalkeeper's action
  bool ownGoalKickOffGiven = true;       // after this team's goal its kick-off is given here
  bool otherThrowInsHere = true;         // the other team's out gives this team a throw-in here
  bool ownGoalsFoundElsewhere = false;   // this team's goals are found by the other side's game
  bool goalsAtFullVolume = false;        // every goal's calls and roar at volume 0

  // Moments; empty against the computer.
  bool (*over)() = nullptr;                                // true: nothing moves the ball any more
  void (*beforeHandOver)(int id) = nullptr;                // replaces the action and allowance bookkeeping
  void (*afterHandOver)(int id, bool openPlay) = nullptr;  // this side gave the ball
  void (*actionEnded)() = nullptr;                         // the goalkeeper's action ended by a kick or a goal
  void (*kickStarts)() = nullptr;
  void (*minuteChanged)() = nullptr;
  void (*secondHalfStarts)() = nullptr;  // the half transition's restart began
  void (*secondHalfCalled)() = nullptr;  // that restart's phrase plays
  bool (*fullTime)() = nullptr;          // true: the mode ends the match itself
  int32_t (*catchCountdownAfterFoul)() = nullptr;
  void (*keeperCaught)(bool foul) = nullptr;
  bool (*tackleBlocked)() = nullptr;           // replaces: a won tackle or an action blocks Space
  void (*tackleWon)() = nullptr;               // replaces: tackleMade set here
  void (*tackleFouled)() = nullptr;            // replaces: possession reset and the action locked
  void (*callStarts)(int32_t kind) = nullptr;  // a referee's call found here begins
  void (*outCalled)(int32_t value) = nullptr;  // an out found here: cell + 10000 offside, + 20000 out
  void (*goalScored)(Team scorer) = nullptr;
  bool (*concededLast)() = nullptr;     // replaces: the holder says who conceded
  void (*ballTakenByCall)() = nullptr;  // a call heard from the other side took the ball
};

// The mode in force. The match against the computer sets the default one.
[[nodiscard]] const MatchMode& CurrentMatchMode();
void SetMatchMode(const MatchMode& mode);
void SetComputerMatchMode();
