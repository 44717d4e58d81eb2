#pragma once
// The match's fields of GameState (the pitch, both teams, the ball, the clock,
// the sequences, the match sounds). Filled in by the match.
struct MatchFields {};
