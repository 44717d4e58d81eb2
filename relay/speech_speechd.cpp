// speech-dispatcher: the speech service Linux screen-reader users already configure.
#include <libspeechd.h>

#include "relay/speech_engine.h"

namespace {

// Owns the connection: SpeechDispatcherCreate opens it and the destructor closes it.
class SpeechDispatcher final : public SpeechEngine {
 public:
  explicit SpeechDispatcher(SPDConnection* connection) : connection_(connection) {}
  ~SpeechDispatcher() override { spd_close(connection_); }
  SpeechDispatcher(const SpeechDispatcher&) = delete;
  SpeechDispatcher& operator=(const SpeechDispatcher&) = delete;

  void Speak(const std::string& text) override {
    // The cancel must come before the say, or it would cut off the new text itself.
    spd_cancel(connection_);
    spd_say(connection_, SPD_TEXT, text.c_str());
  }

 private:
  SPDConnection* connection_;
};

}  // namespace

std::unique_ptr<SpeechEngine> SpeechDispatcherCreate() {
  char* error = nullptr;
  SPDConnection* connection = spd_open2("Voxlink", "main", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
  // The error text is dropped unread, as a failure only makes SpeechEngineCreate turn to
  // espeak-ng; freeing null does nothing.
  std::free(error);
  if (!connection) return nullptr;
  return std::make_unique<SpeechDispatcher>(connection);
}
