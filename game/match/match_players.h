#pragma once
// The records of the two teams. Player id k of the player's team is entry k - 1;
// the computer's player id 101 + j is entry j.
#include <cstdint>

struct OwnPlayer {
  uint8_t controlled = 0;  // the keyboard controls this player (one after kick-off)
  int32_t id = 0;          // 1..11
  int32_t ballPos = 0;     // -5000 (far left) .. 5000 (far right); also the pan of the ball
  uint8_t moving = 0;      // the ball sweeps across (open-play reception)
  int32_t facing = 0;      // kFacingForward, kFacingRight or kFacingLeft (match_fields.h)
  int32_t kickDir = 0;     // Direction of the kick in progress
  uint8_t hasBall = 0;
  int32_t speed = 0;      // sweep per step: 30 x difficulty + 100
  int32_t sweepSide = 0;  // 1 towards +5000, 2 towards -5000
  int32_t strength = 0;   // 1 short kick, 2 long kick
  uint8_t fallen = 0;     // must get up with Up
  int32_t windowLow = 0;  // the centre window -W .. +W of the last kick
  int32_t windowHigh = 0;
};

struct CpuPlayer {
  uint8_t hasBall = 0;
  int32_t id = 0;         // 101..111
  int32_t dir = 0;        // Direction of its next pass
  int32_t counter = 0;    // steps since it received the ball
  int32_t period = 0;     // steps it waits before passing: (11 - difficulty) x 2
  int32_t mode = 0;       // 1 forward play, 2 random play
  int32_t savesLeft = 0;  // goalkeeper 111 only
};
