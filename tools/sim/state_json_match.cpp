/*
 * Turns the match part of the game state into JSON. Each player record and event becomes a small
 * object of its own, built in a separate JsonFields and closed with TakeObject. AppendMatchState
 * nests these as raw values among the plain numbers it adds to the caller's fields, which stay
 * open for the section that follows. The global game record is only read.
 */
#include <vector>

#include "game/shell/game_state.h"
#include "tools/sim/state_json.h"

namespace {

std::string OwnPlayerJson(const OwnPlayer& p) {
  JsonFields f;
  f.Int("controlled", p.controlled)
      .Int("id", p.id)
      .Int("ballPos", p.ballPos)
      .Int("moving", p.moving)
      .Int("facing", p.facing)
      .Int("kickDir", p.kickDir)
      .Int("hasBall", p.hasBall)
      .Int("speed", p.speed)
      .Int("sweepSide", p.sweepSide)
      .Int("strength", p.strength)
      .Int("fallen", p.fallen)
      .Int("windowLow", p.windowLow)
      .Int("windowHigh", p.windowHigh);
  return f.TakeObject();
}

std::string CpuPlayerJson(const CpuPlayer& c) {
  JsonFields f;
  f.Int("hasBall", c.hasBall)
      .Int("id", c.id)
      .Int("dir", c.dir)
      .Int("counter", c.counter)
      .Int("period", c.period)
      .Int("mode", c.mode)
      .Int("savesLeft", c.savesLeft);
  return f.TakeObject();
}

// Takes the array by reference with its length fixed at kTeamSize, so an array of another size
// fails to compile instead of being cut short. The output keeps the array's order, so an entry's
// place in the list is its index.
template <typename Record, typename ToJson>
std::string JsonArray(const Record (&records)[kTeamSize], ToJson toJson) {
  std::vector<std::string> texts;
  for (const Record& r : records) texts.push_back(toJson(r));
  return JsonList(texts);
}

}  // namespace

// Fits events reported with just these three fields; outEvent also has a cell and an offside
// choice, so AppendMatchState builds that object itself.
std::string SequenceJson(const MatchSequence& s) {
  JsonFields f;
  f.Int("active", s.active).Int("step", s.step).Int("kind", s.kind);
  return f.TakeObject();
}

// The match's fields; controlledPlayer is the id of the player's controlled player, 0 when none.
void AppendMatchState(JsonFields& f) {
  const GameState& g = game;
  int controlled = 0;
  // The first match in array order wins; if a second player were marked as well, it would show
  // only in its own ownPlayers entry.
  for (const OwnPlayer& p : g.ownPlayers)
    if (p.controlled) {
      controlled = p.id;
      break;
    }
  // Needs a JsonFields of its own: added straight to f, "active" and "step" would land at the top
  // level among the match's fields.
  JsonFields out;
  out.Int("active", g.outEvent.active)
      .Int("step", g.outEvent.step)
      .Int("cell", g.outEvent.cell)
      .Int("offsideChoice", g.outEvent.offsideChoice);
  // The listener goes out as 1 or 0, for set or not set, and not as its value.
  f.Int("controlledPlayer", controlled)
      .Raw("ownPlayers", JsonArray(g.ownPlayers, OwnPlayerJson))
      .Raw("cpuPlayers", JsonArray(g.cpuPlayers, CpuPlayerJson))
      .Int("ballHolder", g.ballHolder)
      .Int("passDir", g.passDir)
      .Int("directionCode", g.directionCode)
      .Int("goalsPlayer", g.goalsPlayer)
      .Int("goalsComputer", g.goalsComputer)
      .Int("clockMinutes", g.clockMinutes)
      .Int("clockSeconds", g.clockSeconds)
      .Int("half", g.half)
      .Int("halfOver", g.halfOver)
      .Int("paused", g.paused)
      .Int("crowdVolume", g.crowdVolume)
      .Int("fallCountdown", g.fallCountdown)
      .Int("ctrlAllowance", g.ctrlAllowance)
      .Int("cpuFoulCountdown", g.cpuFoulCountdown)
      .Int("catchCountdown", g.catchCountdown)
      .Int("reactionCountdown", g.reactionCountdown)
      .Int("possessionSteps", g.possessionSteps)
      .Int("ballPan", g.ballPan)
      .Int("tackleMade", g.tackleMade)
      .Int("actionLock", g.actionLock)
      .Int("throwInPending", g.throwInPending)
      .Int("upHeld", g.upHeld)
      .Int("speaking", g.speaking)
      .Int("goalCelebration", g.goalCelebration)
      .Raw("outEvent", out.TakeObject())
      .Raw("refereeEvent", SequenceJson(g.refereeEvent))
      .Raw("restartEvent", SequenceJson(g.restartEvent))
      .Int("cornerStep", g.cornerStep)
      .Int("clockTicks", g.clockTicks)
      .Int("stepTicks", g.stepTicks)
      .Int("shoutTicks", g.shoutTicks)
      .Int("soundsReleased", g.soundsReleased)
      .Int("listener", g.listener ? 1 : 0)
      .Int("helpIndex", g.helpIndex)
      .Int("helpCount", g.helpCount);
}
