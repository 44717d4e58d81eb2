/*
 * Copies the menu positions, lesson progress and speech queue from the one global game state into
 * the caller's JSON fields, each under its member name.
 */
#include "game/shell/game_state.h"
#include "tools/sim/state_json.h"

void AppendScreenState(JsonFields& f) {
  f.Int("mainMenuIndex", game.mainMenuIndex)
      .Int("difficultyIndex", game.difficultyIndex)
      .Int("lessonsIndex", game.lessonsIndex)
      .Int("activeLesson", game.activeLesson)
      .Int("lessonIndex", game.lessonIndex)
      .Int("lessonChimeStep", game.lessonChimeStep)
      .Int("matchTimeIndex", game.matchTimeIndex)
      .Int("speechPos", game.speechPos)
      .Ints("speechQueue", game.speechQueue);
}
