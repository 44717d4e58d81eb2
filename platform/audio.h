#pragma once
// The sound device on OpenAL Soft. A 2D buffer is a pair of direct-channel sources
// (left-only and right-only copies) so pan follows the exact law; a 3D buffer is
// one mono source placed around the listener (HRTF when the device has it); a sound heard
// only at the centre is one source with both channels. Where nobody
// hears the output (the driver's low rate and no render) a 2D buffer is one mono source.
// Real: the sound card (platform/real). Driver and tests: the loopback device
// rendered as virtual time passes (platform/virtual).
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct AudioBuffer;    // one loaded sound, named for the trace
struct AudioListener;  // the listener of one 3D sound set

struct WaveFormat {  // the WAV "fmt " record at offset 20
  uint16_t formatTag;
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
};

// What the game asks of the library; a key the player's own OpenAL Soft configuration sets
// (`hrtf` or `stereo-encoding`, `output-limiter`) wins over the request on the sound card.
struct AudioOptions {
  bool hrtf = true;
  bool limiter = false;  // the mix stays below full scale by itself
};

// Buffering in force on the open device: rate, period and output latency as the device
// reports them; periods as the configuration the library read says (it has no query).
struct AudioBuffering {
  int frequency = 0;
  int periodFrames = 0;
  int periods = 0;
  double deviceLatencyMs = 0;  // what the device says is queued ahead of the ear
  bool realTimeMixer = false;  // the library's mixer thread runs at real-time priority
  bool hrtf = false;
  std::string hrtfName;
  bool limiter = false;
  std::string library;  // the library's version string ("1.1 ALSOFT 1.19.1")
};

// Before the first OpenAL call of the process (the library reads its configuration
// once): 2 periods of 256 frames and a real-time mixer, 3 periods when real-time
// priority is refused (said once on standard error); what the player's OpenAL
// configuration sets wins key by key. Writes a configuration file into configDir (the
// player's runtime folder); where it cannot, says so and the library keeps its own buffering.
void AudioPrepareLowLatency(const std::string& configDir);
[[nodiscard]] bool AudioOpen(const AudioOptions& options);
void AudioClose();
[[nodiscard]] bool AudioIsOpen();
[[nodiscard]] AudioBuffering AudioBufferingInForce();

// Copies the samples; nullptr when the device refuses (format, length, no device).
[[nodiscard]] AudioBuffer* AudioCreate(std::string_view name, const WaveFormat& format, const uint8_t* samples,
                                       uint32_t bytes, bool spatial);
// A 2D sound heard at the centre only and one at a time (the help pages): made without its
// samples, which AudioFill gives it before it plays and AudioEmptyIdle takes back. One
// source, so half the pair's samples where the library has no exact pan of one source;
// AudioSetPan does nothing to it, and it does not start while empty. nullptr on the
// refusals of AudioCreate.
[[nodiscard]] AudioBuffer* AudioCreateFilledOnPlay(std::string_view name, const WaveFormat& format, uint32_t bytes);
[[nodiscard]] bool AudioNeedsSamples(const AudioBuffer* buffer);
// False, and the buffer stays empty, unless format and length are those it was made with.
[[nodiscard]] bool AudioFill(AudioBuffer* buffer, const WaveFormat& format, const uint8_t* samples, uint32_t bytes);
// Every filled-on-play buffer that is not playing gives its samples back (its next
// start is from the beginning).
void AudioEmptyIdle();
void AudioRelease(AudioBuffer* buffer);
[[nodiscard]] const std::string& AudioName(const AudioBuffer* buffer);

void AudioStop(AudioBuffer* buffer);                       // pause: the position stays
void AudioRewind(AudioBuffer* buffer);                     // position 0
void AudioSetPan(AudioBuffer* buffer, int32_t pan);        // no effect on 3D buffers
void AudioSetVolume(AudioBuffer* buffer, int32_t volume);  // hundredths of a dB, <= 0
void AudioStart(AudioBuffer* buffer, bool looping);        // from the current position
// 0 idle, 1 playing once, 5 playing and looping.
[[nodiscard]] uint32_t AudioStatus(AudioBuffer* buffer);
void AudioSetPosition(AudioBuffer* buffer, float x, float y, float z);  // z in front
void AudioSetMinDistance(AudioBuffer* buffer, float distance);

// The master's headroom: what every sound is lowered by on its way to the output.
inline constexpr double kAudioMasterDb = -7.0;
// Speech stands above the game: while a speech buffer plays, every buffer of the game
// (kDucked) is lowered by kAudioDuckDb (at once), and comes back over kAudioDuckReleaseMs
// once the last phrase has ended and kAudioDuckHoldMs have passed. Cues (the pass chime,
// the bell, the whistles) keep their level: they are timed signals, well below the speech.
enum class AudioMix { kDucked, kSpeech, kCue };
inline constexpr double kAudioDuckDb = -9.0;
inline constexpr double kAudioDuckHoldMs = 120.0;
inline constexpr double kAudioDuckReleaseMs = 350.0;
void AudioSetMix(AudioBuffer* buffer, AudioMix mix);  // kDucked when never set
// The player's own level of one sound in dB (0 when never set), on top of its volume
// and the duck; up to +6 dB fits in the master's headroom.
void AudioSetLevel(AudioBuffer* buffer, double db);
// The gain (linear) the device applies now to the kDucked buffers.
[[nodiscard]] float AudioDuckGain();

[[nodiscard]] AudioListener* AudioCreateListener();
void AudioReleaseListener(AudioListener* listener);

// Plays a plain WAV file to its end on a short-lived device of its own.
// Works before AudioOpen. False when the file cannot be played.
bool AudioPlayWaveFile(const std::string& path);

// One-shot sounds that have ended are reported (for the trace): the programs poll
// the sound card; under virtual time the render reports them and this does nothing.
void AudioPoll();

}  // namespace platform
