#pragma once
// The 110 sounds of the match against the computer, in index order, with the
// entries that are placed in 3D. The networked match builds its table on this one.
#include <span>
#include <string>

struct MatchSoundEntry {
  std::string name;
  int is3D = 0;
};

inline constexpr int kMatchSoundCount = 110;
// What a mode may load in all: the match's sounds, then its own.
inline constexpr int kMatchSoundRoom = 114;

// Indices of the sounds that the match addresses by name. Copies: the first of a
// pair is the left (or first) copy, the next index the right (or second).
enum MatchSoundIndex : int {
  kMatchNumber1 = 0,  // "1" .. "10": 0..9
  kMatchGoalkeeper = 10,
  kMatchOwnHolder1 = 11,  // "w1" .. "w10": 11..20
  kMatchOwnHolderGoal = 21,
  kMatchCpuHolder1 = 22,  // "r1" .. "r10": 22..31
  kMatchCpuHolderGoal = 32,
  kMatchForward = 33,
  kMatchRight = 34,
  kMatchOwnContinue = 35,
  kMatchCpuContinue = 36,
  kMatchOwnLost = 37,
  kMatchCpuLost = 38,
  kMatchThrowIn = 39,
  kMatchLeft = 40,
  kMatchOffSide = 41,
  kMatchHitThePost = 42,
  kMatchCrowd = 43,         // bgrn1, copies 43 and 44
  kMatchExcitedCrowd = 45,  // bgrn2, copies 45 and 46
  kMatchGoalRoar = 47,      // bgrn3, copies 47 and 48
  kMatchMiss = 49,          // copies 49 and 50
  kMatchBall = 51,
  kMatchHook = 52,
  kMatchSteps = 53,
  kMatchPass1 = 54,
  kMatchBack = 55,    // 3D crowd bed, copies 55 and 56
  kMatchShout1 = 57,  // "e1" .. "e10": 57..66, 3D
  kMatchWhistle1 = 67,
  kMatchWhistle2 = 68,
  kMatchFall = 69,
  kMatchUp = 70,
  kMatchGoal1 = 71,
  kMatchGoal2 = 72,
  kMatchTime1 = 73,
  kMatchTime2 = 74,
  kMatchTimeOver = 75,
  kMatchTimeOver2 = 76,
  kMatchApplause1 = 77,
  kMatchApplause2 = 78,
  kMatchPause = 79,
  kMatchPenalty = 80,
  kMatchFree = 81,
  kMatchCatchOwn = 82,
  kMatchCatchCpu = 83,
  kMatchKick = 84,
  kMatchFoulCall = 85,  // "ake"
  kMatchStep1 = 86,     // "stp1" .. "stp3": 86..88, 3D
  kMatchBreath1 = 89,   // "br1" .. "br6": 89..94, 3D
  kMatchRun1 = 95,      // "run1" .. "run3": 95..97, 3D
  kMatchKick1 = 98,     // "kick1" .. "kick4": 98..101
  kMatchHitTheBar = 102,
  kMatchOut = 103,
  kMatchCorner = 104,
  kMatchCatch = 105,
  kMatchPass2 = 106,
  kMatchPass3 = 107,
  kMatchGoalKick = 108,
  kMatchMiddle = 109,
};

[[nodiscard]] std::span<const MatchSoundEntry> MatchSoundEntries();
