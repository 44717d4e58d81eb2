// For tests: writes each request to a log instead of speaking. Each text "lasts"
// 60 ms a character, so a request arriving before that is over logs the cut-off.
#include <chrono>
#include <cstdio>

#include "relay/speech_engine.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPerCharacter = std::chrono::milliseconds(60);

class RecordingEngine final : public SpeechEngine {
 public:
  explicit RecordingEngine(std::FILE* log) : log_(log) {}
  ~RecordingEngine() override { std::fclose(log_); }
  RecordingEngine(const RecordingEngine&) = delete;
  RecordingEngine& operator=(const RecordingEngine&) = delete;

  void Speak(const std::string& text) override {
    const Clock::time_point now = Clock::now();
    if (now < endsAt_) std::fprintf(log_, "cut %s\n", speaking_.c_str());
    std::fprintf(log_, "say %s\n", text.c_str());
    std::fflush(log_);
    speaking_ = text;
    endsAt_ = now + kPerCharacter * static_cast<long>(text.size());
  }

 private:
  std::FILE* log_;
  std::string speaking_;
  Clock::time_point endsAt_{};
};

}  // namespace

std::unique_ptr<SpeechEngine> RecordingEngineCreate(const char* logPath) {
  std::FILE* log = std::fopen(logPath, "a");
  if (!log) return nullptr;
  return std::make_unique<RecordingEngine>(log);
}
