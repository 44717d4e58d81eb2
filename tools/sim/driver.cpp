#include "tools/sim/driver.h"

#include <istream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "platform/keys.h"
#include "platform/network_wait.h"
#include "platform/peer.h"
#include "tools/sim/state_json.h"
#include "tools/sim/wav_writer.h"

namespace {
constexpr int kTickMs = 50;
// A relay window no process owns: the game takes the relay as known, and what it posts
// there is lost; the trace's "speak" shows what the relay was asked to say.
constexpr platform::WindowHandle kStandInRelay = 0xFFFFFF;

// Keys of "hold" lines: pressed during the next network wait.
std::vector<KeyInfo> armed;

void PressArmedKeys() {
  for (const KeyInfo& k : armed) {
    const uint32_t high = platform::KeyDataHighWord(k.scan, k.extended, false);
    platform::HoldKey({k.vk, high});
    platform::HoldKey({k.vk, platform::KeyDataHighWord(k.scan, k.extended, true) | 0x8000u});
    platform::TraceEvent("key_held").Int("key", k.vk);
  }
  armed.clear();
}
}  // namespace

Sim::Sim(const SimOptions& options, platform::TraceSink sink, platform::AudioTap tap) {
  ResetGameState();
  platform::VirtualReset(options.dir, options.seed);
  platform::VirtualSetPlayerFolders(options.configDir, options.dataDir);
  platform::AudioUseLowRateLoopback(options.lowRateAudio && options.wavPath.empty());
  platform::AudioUseNoRender(options.noRender && options.wavPath.empty());
  platform::TraceSetSink(std::move(sink));
  platform::VirtualSetAudioTap(std::move(tap));
  armed.clear();
  (void)platform::TakeHeldKeys();
  platform::SetWaitStartHook(PressArmedKeys);
  OnInitDialog();
  if (!Ended()) OnPaint();
}

Sim::~Sim() {
  platform::SetWaitStartHook({});
  OnDestroy();
  platform::PeerServeEvents(0);  // sockets closed by OnDestroy go now
  platform::VirtualSetAudioTap({});
  platform::TraceSetSink({});
}

bool Sim::Ended() const { return platform::VirtualWindowClosed(); }

void Sim::Tick() {
  // Socket and service events come between ticks, as on the real thread.
  platform::PeerServeEvents(0);
  if (platform::VirtualTimerRunning()) OnTimer(platform::kGameTimerId);
  platform::VirtualAdvance(kTickMs);
}

void Sim::KeyDown(const KeyInfo& k, bool repeat) {
  WindowMessage m;
  m.kind = MessageKind::KeyDown;
  m.key = k.vk;
  m.keyDataHigh = platform::KeyDataHighWord(k.scan, k.extended, repeat);
  PreTranslateMessage(m);
}

void Sim::KeyUp(const KeyInfo& k) {
  WindowMessage m;
  m.kind = MessageKind::KeyUp;
  m.key = k.vk;
  m.keyDataHigh = platform::KeyDataHighWord(k.scan, k.extended, true) | 0x8000u;
  PreTranslateMessage(m);
}

// As the window does once a wait is over: what was held, then what was armed and found
// no wait, reach the game in order.
void Sim::DeliverHeldKeys() {
  for (const platform::HeldKey& k : platform::TakeHeldKeys()) {
    if (Ended()) return;
    WindowMessage m;
    m.kind = (k.keyDataHigh & 0x8000u) ? MessageKind::KeyUp : MessageKind::KeyDown;
    m.key = k.key;
    m.keyDataHigh = k.keyDataHigh;
    PreTranslateMessage(m);
  }
  const std::vector<KeyInfo> unused = std::exchange(armed, {});
  for (const KeyInfo& k : unused) {
    if (Ended()) return;
    KeyDown(k, false);
    if (!Ended()) KeyUp(k);
  }
}

void Sim::Run(const ScriptCommand& c) {
  if (c.kind == CommandKind::Hold) {
    armed.push_back(c.key);
    return;
  }
  RunCommand(c);
  if (c.kind != CommandKind::None && !Ended()) DeliverHeldKeys();
}

void Sim::RunCommand(const ScriptCommand& c) {
  switch (c.kind) {
    case CommandKind::None:
    case CommandKind::Hold: break;  // a held key waits in Run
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
    case CommandKind::Net: platform::PeerServeEvents(static_cast<int>(c.count)); break;
    case CommandKind::Type: {
      const std::optional<platform::ChatBox> box = platform::VirtualChatType(c.text);
      platform::TraceEvent("typed")
          .Str("text", c.text)
          .Str("box", !box                               ? "none"
                      : *box == platform::ChatBox::Input ? "input"
                                                         : "history");
      break;
    }
    case CommandKind::Relay:
      game.speechWindow = c.text == "on" ? kStandInRelay : 0;
      platform::TraceEvent("relay_stand_in").Int("known", game.speechWindow != 0 ? 1 : 0);
      break;
    case CommandKind::Dump: platform::TraceEvent("state").Raw("state", '{' + GameStateJsonFields() + '}'); break;
  }
}

int RunSim(const SimOptions& options, std::istream& script, std::ostream& trace, std::ostream& errors) {
  WavWriter wav;
  if (!options.wavPath.empty() && !wav.Open(options.wavPath)) {
    errors << "cannot write " << options.wavPath << "\n";
    return 1;
  }
  platform::AudioTap tap;
  if (wav.IsOpen()) tap = [&wav](const int16_t* s, int frames) { wav.Write(s, frames); };
  int status = 0;
  {
    Sim sim(
        options, [&trace](const std::string& line) { trace << line << '\n'; }, std::move(tap));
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
      // A test may drive two games side by side and wait for each one's answer.
      trace.flush();
    }
  }
  wav.Close();
  trace.flush();
  return status;
}
