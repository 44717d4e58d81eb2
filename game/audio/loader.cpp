// The sound device and the ".vgz" loader.
#include <cstdio>
#include <cstring>

#include "game/audio/sound.h"
#include "game/audio/sound_image.h"
#include "game/audio/mix_roles.h"
#include "game/audio/vgz_format.h"
#include "game/shell/game_state.h"
#include "game/shell/settings.h"
#include "platform/files.h"
#include "platform/trace.h"

namespace {

// The image of the file being loaded: taken from the system by the read and given back
// once the sound (or the whole set, under a SoundFileBufferHold) holds its samples, so that
// its pages are not kept between loads.
uint8_t* soundFileBuffer = nullptr;
std::size_t soundFileBytes = 0;
int soundFileHolds = 0;

void ReleaseUnlessHeld() {
  if (soundFileHolds == 0) SoundFileBufferRelease();
}

double PlayerLevel(std::string_view name) {
  const Settings& s = GameSettings();
  switch (SoundLevelOf(name)) {
    case SoundLevel::kSpeech: return s.speechLevel;
    case SoundLevel::kCrowd: return s.crowdLevel;
    case SoundLevel::kMusic: return s.musicLevel;
    default: return s.gameLevel;
  }
}

enum class Keep { kFlat, kSpatial, kOnPlay };

SoundHandle Load(std::string_view name, Keep keep) {
  SoundHandle h = nullptr;
  SoundImage image;
  if (ReadSoundFile(name) && SoundImageParse(soundFileBuffer, soundFileBytes, image))
    h = keep == Keep::kOnPlay
            ? platform::AudioCreateFilledOnPlay(name, image.format, image.bytes)
            : platform::AudioCreate(name, image.format, image.samples, image.bytes, keep == Keep::kSpatial);
  ReleaseUnlessHeld();
  if (h) {
    platform::AudioSetMix(h, MixRoleOf(name));
    platform::AudioSetLevel(h, PlayerLevel(name));
  }
  platform::TraceEvent("load").Str("name", name).Int("ok", h ? 1 : 0);
  return h;
}

}  // namespace

bool SoundInit() {
  platform::AudioOptions options;
  options.hrtf = GameSettings().hrtf;
  options.limiter = GameSettings().outputLimiter;
  platform::AudioPrepareLowLatency(game.runtimeDir);
  return platform::AudioOpen(options);
}

void SoundShutdown() { platform::AudioClose(); }

bool ReadSoundFile(std::string_view name) {
  soundFileBytes = 0;
  const std::string path = platform::ResolveGamePath(game.gameDir, name);
  if (path.empty()) return false;
  if (!soundFileBuffer) soundFileBuffer = platform::AllocateFileImage(kSoundFileBufferSize);
  if (!soundFileBuffer) return false;
  const int64_t n = platform::ReadFileInto(path, soundFileBuffer, kSoundFileBufferSize);
  if (n <= 0) return false;
  soundFileBytes = static_cast<std::size_t>(n);
  vgz::ScrambleHeader(soundFileBuffer, soundFileBytes);
  return true;
}

void SoundFileBufferRelease() {
  platform::FreeFileImage(soundFileBuffer, kSoundFileBufferSize);
  soundFileBuffer = nullptr;
  soundFileBytes = 0;
}

SoundFileBufferHold::SoundFileBufferHold() { ++soundFileHolds; }

SoundFileBufferHold::~SoundFileBufferHold() {
  --soundFileHolds;
  ReleaseUnlessHeld();
}

const uint8_t* SoundFileBuffer() { return soundFileBuffer; }
std::size_t SoundFileBytes() { return soundFileBytes; }

SoundHandle SoundLoad(std::string_view name) { return Load(name, Keep::kFlat); }
SoundHandle SoundLoad3D(std::string_view name) { return Load(name, Keep::kSpatial); }
SoundHandle SoundLoadOnPlay(std::string_view name) { return Load(name, Keep::kOnPlay); }

void SoundFillForPlay(SoundHandle h) {
  if (!platform::AudioNeedsSamples(h)) return;
  // The others heard one at a time give theirs back first: one set of samples held at once.
  platform::AudioEmptyIdle();
  SoundImage image;
  // A file gone or changed since the load leaves the sound silent.
  if (ReadSoundFile(platform::AudioName(h)) && SoundImageParse(soundFileBuffer, soundFileBytes, image))
    (void)platform::AudioFill(h, image.format, image.samples, image.bytes);
  ReleaseUnlessHeld();
}

bool PlayWaveFile(const char* format) {
  // The format's "%s" is the game directory; the rest is a game-relative name.
  char relative[1000];
  const int n = std::snprintf(relative, sizeof relative, format, "");
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof relative) return false;
  const std::string path = platform::ResolveGamePath(game.gameDir, relative);
  if (path.empty() || !platform::AudioPlayWaveFile(path)) return false;
  platform::TraceEvent("wave").Str("name", relative);
  return true;
}
