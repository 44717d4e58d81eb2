#pragma once
// The virtual side of the platform, for the headless driver and the tests: a clock
// that moves only when told, rendering the loopback audio for the time that passes,
// and a windowless main window. Only programs that link the virtual library call these.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/chat_controls.h"

namespace platform {

inline constexpr int kRenderRate = 44100;  // the loopback device and the driver's WAV
// When nobody listens to the output (a driver run without a WAV), the loopback devices
// run at kLowRenderRate without HRTF or limiter, each 2D sound one mono source, for a
// fraction of the cost. The mixer's coarser step can move a sound's end, and what
// follows it, by a tick (AudioUseNoRender keeps the full-rate trace).
inline constexpr int kLowRenderRate = 8000;

using AudioTap = std::function<void(const int16_t* stereo, int frames)>;

// A new run: clock at 0, window open, timer stopped, no tap, full-rate audio.
void VirtualReset(const std::string& programDir, uint32_t seed);
// The player's config and data folders of this run (after VirtualReset); "" keeps them
// in the game directory.
void VirtualSetPlayerFolders(const std::string& config, const std::string& data);
void VirtualSetAudioTap(AudioTap tap);
// Moves the clock by ms, rendering exactly that much audio.
void VirtualAdvance(int ms);

[[nodiscard]] bool VirtualTimerRunning();
[[nodiscard]] bool VirtualWindowClosed();
// Makes the next WindowStartTimer fail (to test start-up failures).
void VirtualFailTimer(bool fail);
// Typed characters: into the focused chat box while the chat controls show; the box that
// had the focus (the read-only history keeps its text), none when no box had it.
std::optional<ChatBox> VirtualChatType(std::string_view text);

// Set after VirtualReset and before the sound device opens.
void AudioUseLowRateLoopback(bool lowRate);
// Nothing is mixed: each sound's play state, end and loop position follow from its length,
// rate, position and looping, exactly as the full-rate render moves them, so the trace is
// the same; the audio handed on is silence. Wins over the low rate.
void AudioUseNoRender(bool noRender);
[[nodiscard]] bool AudioRendering();
// The rate the loopback devices render at: kRenderRate, or kLowRenderRate.
[[nodiscard]] int AudioLoopbackRate();
// Renders frames of the loopback device (and any plain wave being played) into out
// (stereo 16-bit), silence when no device is open, and reports one-shot sounds that
// reached their end. Without rendering, out may be null: the sounds move on, nothing is written.
void AudioRender(int16_t* out, int frames);
// True while any sound plays once (loops do not count): the driver's until-quiet.
[[nodiscard]] bool AudioAnyPlayingOnce();
// Sounds playing now, by kind (the benchmarks' average voices).
struct AudioVoices {
  int flat = 0;     // 2D: two sources each
  int spatial = 0;  // 3D: one mono source each
};
[[nodiscard]] AudioVoices AudioPlayingVoices();

}  // namespace platform
