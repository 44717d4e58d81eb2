/*
 * Picks the voice by order: test variables first, an empty one counting as unset, then
 * speech-dispatcher, with espeak-ng last.
 */
#include <cstdlib>

#include "relay/speech_engine.h"

std::unique_ptr<SpeechEngine> SpeechEngineCreate() {
  if (const char* log = std::getenv("KICKVOX_TEST_SPEECH_LOG"); log && *log) return RecordingEngineCreate(log);
  if (const char* wav = std::getenv("KICKVOX_TEST_SPEECH_WAV"); wav && *wav) return EspeakCreate(wav);
  if (auto engine = SpeechDispatcherCreate()) return engine;
  return EspeakCreate(nullptr);
}
