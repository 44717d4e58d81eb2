#include "game/screens/saved_game_format.h"
#include "game/shell/game_state.h"
#include "platform/chat_controls.h"
#include "tools/sim/state_json.h"

// The networked match's own fields; goalsPartner is the match's goalsComputer, which
// counts the partner's goals while a networked match runs.
void AppendPartnerMatchState(JsonFields& f) {
  const GameState& g = game;
  JsonFields out;
  out.Int("active", g.outFollow.active)
      .Int("step", g.outFollow.step)
      .Int("cell", g.outFollow.cell)
      .Int("offsideChoice", g.outFollow.offsideChoice);
  f.Int("partnerMatchOn", g.partnerMatchOn)
      .Int("goalsPartner", g.goalsComputer)
      .Int("matchLeft", g.matchLeft)
      .Int("kickoffPending", g.kickoffPending)
      .Int("selectedIndex", g.selectedIndex)
      .Raw("outFollow", out.TakeObject())
      .Raw("refereeFollow", SequenceJson(g.refereeFollow))
      .Raw("restartFollow", SequenceJson(g.restartFollow))
      .Int("restartPending", g.restartPending)
      .Int("tackleBlocked", g.tackleBlocked)
      .Int("conceded", g.conceded)
      .Int("savingSuspended", g.savingSuspended)
      .Int("loadInProgress", g.loadInProgress)
      .Str("beforeTransfer", SavedMatchFieldsText(g.beforeTransfer))
      .Int("isHost", g.isHost);
  // The selection screen's invitation flags and the link.
  f.Int("partnerLinkActive", g.partnerLinkActive)
      .Int("inviteSent", g.inviteSent)
      .Int("questionPending", g.questionPending)
      .Int("invitationOpen", g.invitationOpen)
      .Int("matchPortsOpen", g.matchPortsOpen);
  // The chat: its counters and what its two boxes hold (chatMode is a shared field).
  f.Int("chatLineCount", g.chatLineCount)
      .Int("chatLineIndex", g.chatLineIndex)
      .Str("chatInput", platform::ChatBoxText(platform::ChatBox::Input))
      .Str("chatHistory", platform::ChatBoxText(platform::ChatBox::History));
}
