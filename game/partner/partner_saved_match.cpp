// The networked match saves itself, from this side's point of view, after every change
// of holder once either side has kicked: one record per partner in the folder "from".
// The guest's F3 reads its record, continues it at once and sends it to the host, which
// adopts it with the goals the other way round and answers "#3", or "#4" when it refuses.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "game/match/match.h"
#include "game/partner/partner_match.h"
#include "game/partner/partner_match_sound_table.h"
#include "game/partner/peer_messages.h"
#include "game/screens/saved_game_format.h"
#include "game/screens/screens.h"
#include "game/shell/game_state.h"
#include "game/shell/random.h"
#include "game/shell/shell.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/trace.h"

namespace {

constexpr std::string_view kFolder = "from";
constexpr std::string_view kTransferLead = "#2|";
constexpr int kContinuePauseMs = 600;

std::string RecordName() { return game.partnerLogin + ".dat"; }

// The partner's record; "" when his login cannot name a file. create: make the folder
// when it is missing (a fresh installation has none).
std::string RecordPath(bool create) {
  if (!ValidPartnerLogin(game.partnerLogin)) return {};
  const std::string folder = platform::ResolveGamePath(game.dataDir, kFolder);
  if (folder.empty()) return {};
  if (create && !platform::FileExists(folder) && !platform::MakeFolder(folder)) return {};
  return platform::ResolveGamePath(game.dataDir, std::string(kFolder) + "\\" + RecordName());
}

void TraceTransfer(std::string_view step) {
  platform::TraceEvent("partner_transfer").Str("step", step).Int("host", game.isHost);
}

// Both sides from here: the match goes on with the record's values, the holder given
// (in this side's numbering), fresh draws, the crowd back and the player selected.
void Continue(int32_t holder, uint32_t selectionKey) {
  game.ballHolder = holder;
  game.ctrlAllowance = DrawCtrlAllowance();
  game.catchCountdown = Random() % 3 + 3;
  PartnerMatchResume();  // the guest gives the ball here, the host does not
  platform::ClockSleep(kContinuePauseMs);
  SelectPlayer(holder == kOwnFirst ? kKey1 : selectionKey);
}

// The screen and the flags of a running match; saving may start again at once.
void ClearForContinuing() {
  if (game.screen != SCREEN_PARTNER_MATCH) SwitchScreen(SCREEN_PARTNER_MATCH);
  ResetPartnerMatchFlags();
  game.kickoffPending = 0;
  game.saveLocked = 0;
}

}  // namespace

void StartSaving() {
  if (!game.partnerMatchOn || !game.savingSuspended) return;
  game.saveLocked = 0;
  game.savingSuspended = 0;
  // A save cut short by a crash leaves its temporary beside the record.
  if (const std::string path = RecordPath(false); !path.empty())
    (void)platform::RemoveStaleTemporaries(path.substr(0, path.rfind('/') + 1), RecordName());
  PartnerMatchSave();
}

void PartnerMatchSave() {
  if (!game.partnerMatchOn || game.savingSuspended || game.saveLocked) return;
  game.saveLocked = 1;
  std::array<uint8_t, kSavedGameBytes> bytes;
  const std::string path = RecordPath(true);
  // Through a temporary file, flushed and renamed: a crash leaves the old record or the new.
  const bool saved = !path.empty() && EncodeSavedMatch(CaptureSavedMatch(), bytes) &&
                     platform::WriteFileReplacing(path, bytes.data(), bytes.size());
  platform::TraceEvent("partner_save").Str("file", path).Int("ok", saved).Int("ballHolder", game.ballHolder);
  // A record that cannot be written stays locked: no more saves in this match.
  if (saved) game.saveLocked = 0;
}

void PartnerMatchLoadAndSend() {
  if (game.loadInProgress || game.isHost || !PartnerMatchLive()) return;
  game.loadInProgress = 1;
  const std::string path = RecordPath(false);
  std::array<uint8_t, kSavedGameBytes + 1> bytes{};  // one more: a longer file is told apart
  const int64_t read = path.empty() ? -1 : platform::ReadFileInto(path, bytes.data(), bytes.size());
  SavedMatch m;
  // No record, or one that fails the checks of game.dat: the match goes on unchanged.
  if (read < 0 || !DecodeSavedMatch(bytes.data(), static_cast<std::size_t>(read), m, SavedRecordKind::Partner)) {
    TraceTransfer(read < 0 ? "no_record" : "refused");
    SoundPlay(Snd(kPartnerMatchCantLoad), 0, 0);
    game.loadInProgress = 0;
    return;
  }
  game.beforeTransfer = CaptureSavedMatch();
  ResetPlayers();
  const uint32_t selectionKey = RestoreSavedMatch(m);
  // Used up from here, whether or not the host ever answers.
  (void)platform::RemoveFile(path);
  ClearForContinuing();
  TraceTransfer("sent");
  Continue(OurSideHolds(m.ballHolder) ? kOwnFirst : kCpuFirst, selectionKey);
  PartnerSendControl(std::string(kTransferLead) + SavedMatchFieldsText(m));
}

void PartnerMatchApplyTransfer(const std::string& text) {
  if (!game.isHost || !PartnerMatchLive()) return;
  if (game.loadInProgress) {
    TraceTransfer("ignored");
    return;
  }
  game.loadInProgress = 1;
  SavedMatch m;
  const bool lead = text.compare(0, kTransferLead.size(), kTransferLead) == 0;
  // Refused as game.dat is; nothing of it is used and this match goes on. Refused too
  // while this side is in the chat (the partner's F4 crossed his F3): continuing would
  // leave the chat's keys and controls on over the match; and while this side is paused
  // (its P crossed his F3): the partner pauses on its "*1" and both stay paused together.
  const bool readable =
      lead && DecodeSavedMatchFields(std::string_view(text).substr(kTransferLead.size()), m, SavedRecordKind::Partner);
  if (game.screen == SCREEN_VOICE_CHAT || game.paused || !readable) {
    TraceTransfer("refused");
    SoundPlay(Snd(kPartnerMatchCantLoad), 0, 0);
    PartnerSendControl("#4");
    game.loadInProgress = 0;
    return;
  }
  ResetPlayers();
  const uint32_t selectionKey = RestoreSavedMatch(m);
  std::swap(game.goalsPlayer, game.goalsComputer);  // the guest's goals are the partner's here
  ClearForContinuing();
  PartnerSendControl("#3");
  TraceTransfer("applied");
  SoundPlay(Snd(kPartnerMatchGameLoaded), 0, 0);
  game.loadInProgress = 0;
  // The guest's team had the ball (ids up to 11 in his numbering): the partner's 1 here.
  Continue(OurSideHolds(m.ballHolder) ? kCpuFirst : kOwnFirst, selectionKey);
  StopPassCues();
  PartnerTakeBall(game.ballHolder, false);
}

void PartnerTransferAnswered(bool applied) {
  if (game.isHost || !game.partnerMatchOn || game.matchLeft) return;
  const bool waiting = game.loadInProgress != 0;
  game.loadInProgress = 0;
  SoundPlay(Snd(applied ? kPartnerMatchGameLoaded : kPartnerMatchCantLoad), 0, 0);
  TraceTransfer(applied ? "answer_applied" : "answer_refused");
  if (applied || !waiting) return;
  // The host kept the new match: so does this side, with the goals, clock and half it
  // had before F3; the holder both already agree on from the ball message.
  const SavedMatch& b = game.beforeTransfer;
  game.goalsPlayer = b.goalsPlayer;
  game.goalsComputer = b.goalsComputer;
  game.matchMinutes = b.matchMinutes;
  game.clockMinutes = b.clockMinutes;
  game.clockSeconds = b.clockSeconds;
  game.half = b.half;
}
