#include "tools/sim/driver.h"

#include <istream>
#include <ostream>
#include <string>

#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "platform/keys.h"
#include "platform/trace.h"
#include "platform/virtual/virtual_time.h"
#include "tools/sim/script.h"
#include "tools/sim/state_json.h"
#include "tools/sim/wav_writer.h"

namespace {

constexpr int kTickMs = 50;

class Sim {
 public:
  explicit Sim(std::ostream& trace) : trace_(trace) {}

  void NoteScreen() {
    if (game.screen == lastScreen_) return;
    lastScreen_ = game.screen;
    platform::TraceEvent("screen").Int("screen", game.screen);
  }

  bool Ended() const { return platform::VirtualWindowClosed(); }

  void Tick() {
    if (platform::VirtualTimerRunning()) OnTimer(platform::kGameTimerId);
    NoteScreen();
    platform::VirtualAdvance(kTickMs);
  }

  void KeyDown(const KeyInfo& k, bool repeat) {
    WindowMessage m;
    m.kind = MessageKind::KeyDown;
    m.key = k.vk;
    m.keyDataHigh = platform::KeyDataHighWord(k.scan, k.extended, repeat);
    PreTranslateMessage(m);
    NoteScreen();
  }

  void KeyUp(const KeyInfo& k) {
    WindowMessage m;
    m.kind = MessageKind::KeyUp;
    m.key = k.vk;
    m.keyDataHigh = platform::KeyDataHighWord(k.scan, k.extended, true) | 0x8000u;
    PreTranslateMessage(m);
    NoteScreen();
  }

  void Run(const ScriptCommand& c) {
    switch (c.kind) {
      case CommandKind::None: break;
      case CommandKind::Tick:
        for (int64_t i = 0; i < c.count && !Ended(); ++i) Tick();
        break;
      case CommandKind::Wait:
        for (int64_t i = 0; i < c.count / kTickMs && !Ended(); ++i) Tick();
        break;
      case CommandKind::UntilQuiet:
        for (int64_t waited = 0; waited < c.count && !Ended() && platform::AudioAnyPlayingOnce(); waited += kTickMs)
          Tick();
        break;
      case CommandKind::Down: KeyDown(c.key, c.repeat); break;
      case CommandKind::Up: KeyUp(c.key); break;
      case CommandKind::Key:
        KeyDown(c.key, false);
        if (!Ended()) KeyUp(c.key);
        break;
      case CommandKind::Dump:
        platform::TraceEvent("state").Raw("state", '{' + GameStateJsonFields() + '}');
        break;
    }
  }

 private:
  std::ostream& trace_;
  uint32_t lastScreen_ = 0;
};

}  // namespace

int RunSim(const SimOptions& options, std::istream& script, std::ostream& trace, std::ostream& errors) {
  ResetGameState();
  platform::VirtualReset(options.dir, options.seed);
  platform::AudioUseLowRateLoopback(options.lowRateAudio && options.wavPath.empty());
  platform::TraceSetSink([&trace](const std::string& line) { trace << line << '\n'; });
  WavWriter wav;
  if (!options.wavPath.empty()) {
    if (!wav.Open(options.wavPath)) {
      errors << "cannot write " << options.wavPath << "\n";
      platform::TraceSetSink({});
      return 1;
    }
    platform::VirtualSetAudioTap([&wav](const int16_t* s, int frames) { wav.Write(s, frames); });
  }

  Sim sim(trace);
  int status = 0;
  OnInitDialog();
  sim.NoteScreen();
  if (!sim.Ended()) {
    OnPaint();
    sim.NoteScreen();
  }
  std::string line;
  while (!sim.Ended() && std::getline(script, line)) {
    ScriptCommand command;
    std::string error;
    if (!ParseScriptLine(line, command, error)) {
      errors << "kickvox-sim: " << error << "\n";
      status = 1;
      break;
    }
    sim.Run(command);
  }
  OnDestroy();
  platform::VirtualSetAudioTap({});
  wav.Close();
  platform::TraceSetSink({});
  trace.flush();
  return status;
}
