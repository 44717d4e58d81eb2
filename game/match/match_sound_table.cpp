/*
 * Lists the sound files of a match so that an entry's position is the number by which the match
 * code plays it. LoadMatchSoundTable copies the 3D flags and passes the names on in this order, so
 * entry i describes game.matchSounds[i]. The order must agree with MatchSoundIndex, and numbered
 * runs must stay unbroken because callers add to a base: own player 3 is announced by 11 + 3 - 1 =
 * 13, which is w3.vgz. A file listed twice fills two slots, which lets StartCrowd loop both copies
 * of bgrn1 together, panned to opposite sides.
 */
#include "game/match/match_sound_table.h"

#include <array>

namespace {

// Index order; 55..66 (back, e1..e10) and 86..97 (stp, br, run) are placed in 3D.
const std::array<MatchSoundEntry, kMatchSoundCount> kMatchSounds = {{
    {"level1\\1.vgz", 0},             // 0
    {"level1\\2.vgz", 0},             // 1
    {"level1\\3.vgz", 0},             // 2
    {"level1\\4.vgz", 0},             // 3
    {"level1\\5.vgz", 0},             // 4
    {"level1\\6.vgz", 0},             // 5
    {"level1\\7.vgz", 0},             // 6
    {"level1\\8.vgz", 0},             // 7
    {"level1\\9.vgz", 0},             // 8
    {"level1\\10.vgz", 0},            // 9
    {"level1\\goalkeeper.vgz", 0},    // 10
    {"level1\\w1.vgz", 0},            // 11
    {"level1\\w2.vgz", 0},            // 12
    {"level1\\w3.vgz", 0},            // 13
    {"level1\\w4.vgz", 0},            // 14
    {"level1\\w5.vgz", 0},            // 15
    {"level1\\w6.vgz", 0},            // 16
    {"level1\\w7.vgz", 0},            // 17
    {"level1\\w8.vgz", 0},            // 18
    {"level1\\w9.vgz", 0},            // 19
    {"level1\\w10.vgz", 0},           // 20
    {"level1\\wgoal.vgz", 0},         // 21
    {"level1\\r1.vgz", 0},            // 22
    {"level1\\r2.vgz", 0},            // 23
    {"level1\\r3.vgz", 0},            // 24
    {"level1\\r4.vgz", 0},            // 25
    {"level1\\r5.vgz", 0},            // 26
    {"level1\\r6.vgz", 0},            // 27
    {"level1\\r7.vgz", 0},            // 28
    {"level1\\r8.vgz", 0},            // 29
    {"level1\\r9.vgz", 0},            // 30
    {"level1\\r10.vgz", 0},           // 31
    {"level1\\rgoal.vgz", 0},         // 32
    {"level1\\forward.vgz", 0},       // 33
    {"level1\\right.vgz", 0},         // 34
    {"level1\\w_continue.vgz", 0},    // 35
    {"level1\\r_continue.vgz", 0},    // 36
    {"level1\\w_lost.vgz", 0},        // 37
    {"level1\\r_lost.vgz", 0},        // 38
    {"level1\\throw_in.vgz", 0},      // 39
    {"level1\\left.vgz", 0},          // 40
    {"level1\\off_side.vgz", 0},      // 41
    {"level1\\hit_the_post.vgz", 0},  // 42
    {"level1\\bgrn1.vgz", 0},         // 43
    {"level1\\bgrn1.vgz", 0},         // 44
    {"level1\\bgrn2.vgz", 0},         // 45
    {"level1\\bgrn2.vgz", 0},         // 46
    {"level1\\bgrn3.vgz", 0},         // 47
    {"level1\\bgrn3.vgz", 0},         // 48
    {"level1\\miss.vgz", 0},          // 49
    {"level1\\miss.vgz", 0},          // 50
    {"level1\\ball.vgz", 0},          // 51
    {"level1\\hook.vgz", 0},          // 52
    {"level1\\steps.vgz", 0},         // 53
    {"level1\\pass1.vgz", 0},         // 54
    {"level1\\back.vgz", 1},          // 55
    {"level1\\back.vgz", 1},          // 56
    {"level1\\e1.vgz", 1},            // 57
    {"level1\\e2.vgz", 1},            // 58
    {"level1\\e3.vgz", 1},            // 59
    {"level1\\e4.vgz", 1},            // 60
    {"level1\\e5.vgz", 1},            // 61
    {"level1\\e6.vgz", 1},            // 62
    {"level1\\e7.vgz", 1},            // 63
    {"level1\\e8.vgz", 1},            // 64
    {"level1\\e9.vgz", 1},            // 65
    {"level1\\e10.vgz", 1},           // 66
    {"level1\\whistle1.vgz", 0},      // 67
    {"level1\\whistle2.vgz", 0},      // 68
    {"level1\\fall.vgz", 0},          // 69
    {"level1\\up.vgz", 0},            // 70
    {"level1\\goal1.vgz", 0},         // 71
    {"level1\\goal2.vgz", 0},         // 72
    {"level1\\time_1.vgz", 0},        // 73
    {"level1\\time_2.vgz", 0},        // 74
    {"level1\\time_over.vgz", 0},     // 75
    {"level1\\time_over2.vgz", 0},    // 76
    {"level1\\apl1.vgz", 0},          // 77
    {"level1\\apl2.vgz", 0},          // 78
    {"game\\pause.vgz", 0},           // 79
    {"level1\\penalty.vgz", 0},       // 80
    {"level1\\free.vgz", 0},          // 81
    {"level1\\catch_w.vgz", 0},       // 82
    {"level1\\catch_r.vgz", 0},       // 83
    {"level1\\kick.vgz", 0},          // 84
    {"level1\\ake.vgz", 0},           // 85
    {"level1\\stp1.vgz", 1},          // 86
    {"level1\\stp2.vgz", 1},          // 87
    {"level1\\stp3.vgz", 1},          // 88
    {"level1\\br1.vgz", 1},           // 89
    {"level1\\br2.vgz", 1},           // 90
    {"level1\\br3.vgz", 1},           // 91
    {"level1\\br4.vgz", 1},           // 92
    {"level1\\br5.vgz", 1},           // 93
    {"level1\\br6.vgz", 1},           // 94
    {"level1\\run1.vgz", 1},          // 95
    {"level1\\run2.vgz", 1},          // 96
    {"level1\\run3.vgz", 1},          // 97
    {"level1\\kick1.vgz", 0},         // 98
    {"level1\\kick2.vgz", 0},         // 99
    {"level1\\kick3.vgz", 0},         // 100
    {"level1\\kick4.vgz", 0},         // 101
    {"level1\\hit_the_bar.vgz", 0},   // 102
    {"level1\\out.vgz", 0},           // 103
    {"level1\\corner.vgz", 0},        // 104
    {"level1\\catch.vgz", 0},         // 105
    {"level1\\pass2.vgz", 0},         // 106
    {"level1\\pass3.vgz", 0},         // 107
    {"level1\\goal_kick.vgz", 0},     // 108
    {"level1\\middle.vgz", 0},        // 109
}};

}  // namespace

// Gives a read-only view of the whole table without copying it; the array has static storage, so
// the span stays valid while the program runs. LoadMatchSounds uses it twice, to look for the
// files before the menus' sounds are released and then to load. The length is kMatchSoundCount
// whatever the table lists: one entry too many does not compile, but with one left out the array
// still compiles, later entries move down an index and the last has an empty name. Entries hold
// std::string, so static initialisers in other source files must not rely on them.
std::span<const MatchSoundEntry> MatchSoundEntries() { return kMatchSounds; }
