// A stand-in for the game in the relay tests: a window titled "Kickvox" that runs the
// game's side of the relay protocol on commands read from standard input, one a line:
//   start | speak <text> | silence | stop | quit | copy <text> (the player copies) | clipboard
// and reports on standard output: "ready", "started known|none", "notify <code> known|none",
// "spoke", "silenced", "stopped", "copied", "clipboard <text>".
#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "game/shell/game_state.h"
#include "game/speech/relay.h"
#include "platform/clipboard.h"
#include "platform/registry.h"

namespace {

const char* Known() { return game.speechWindow != 0 ? "known" : "none"; }

void Command(const std::string& line) {
  if (line == "start") {
    RelayStart();
    std::printf("started %s\n", Known());
  } else if (line.rfind("speak ", 0) == 0) {
    RelaySpeak(line.substr(6));
    std::printf("spoke\n");
  } else if (line == "silence") {
    RelaySilence();
    std::printf("silenced\n");
  } else if (line == "stop") {
    RelayStop();
    std::printf("stopped\n");
  } else if (line.rfind("copy ", 0) == 0) {
    platform::ClipboardSetText(line.substr(5));
    std::printf("copied\n");
  } else if (line == "clipboard") {
    std::printf("clipboard %s\n", platform::ClipboardText().c_str());
  } else if (line == "quit") {
    QCoreApplication::quit();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QApplication app(argc, argv);
  game.gameDir = argv[1];
  game.helperDir = argv[1];
  RelayRegister();
  platform::WindowHandle self = platform::RegistryPublish("Kickvox", [](uint32_t message, uintptr_t wparam, intptr_t) {
    RelayNotify(message, wparam);
    if (message == game.speechMessage) std::printf("notify %lu %s\n", static_cast<unsigned long>(wparam), Known());
  });
  if (self == 0) return 1;

  std::string pending;
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[512];
    ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n <= 0) return QCoreApplication::quit();
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      Command(line);
    }
  });
  std::printf("ready\n");
  int code = app.exec();
  platform::RegistryWithdraw(self);
  return code;
}
