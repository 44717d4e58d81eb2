#pragma once
// The relay's voice. Speak cuts off whatever is being spoken and starts the new text
// without waiting for it to be heard.
#include <memory>
#include <string>

class SpeechEngine {
 public:
  virtual ~SpeechEngine() = default;
  virtual void Speak(const std::string& text) = 0;
};

// speech-dispatcher when it can be reached, else espeak-ng playing to the sound card;
// null when neither can speak. For tests, KICKVOX_TEST_SPEECH_LOG=file selects an engine
// that records what it is asked to say, and KICKVOX_TEST_SPEECH_WAV=file makes espeak-ng
// render into a WAV file instead of the sound card.
[[nodiscard]] std::unique_ptr<SpeechEngine> SpeechEngineCreate();

[[nodiscard]] std::unique_ptr<SpeechEngine> SpeechDispatcherCreate();
[[nodiscard]] std::unique_ptr<SpeechEngine> EspeakCreate(const char* wavPath);  // null: sound card
[[nodiscard]] std::unique_ptr<SpeechEngine> RecordingEngineCreate(const char* logPath);
