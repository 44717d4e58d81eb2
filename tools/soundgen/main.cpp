// kickvox-soundgen: renders every sound of the assets manifest into the game directory.
//   kickvox-soundgen --manifest FILE --out GAME_DIR [--jobs N] [--force] [--report]
// Entries whose recipe and generator are unchanged since the last run are kept.
// --report measures the files already in GAME_DIR instead (length, level, clipping, loops).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/audio/plain_waves.h"
#include "tools/soundgen/manifest.h"
#include "tools/soundgen/render.h"
#include "tools/soundgen/report.h"
#include "tools/soundgen/wav_file.h"

namespace fs = std::filesystem;
using namespace soundgen;

namespace {

constexpr const char* kCacheName = ".soundgen-cache";

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

uint64_t Fnv1a(const std::string& data, uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : data) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The three plain waves are played directly by the platform and stay unscrambled.
bool IsPlainWave(const std::string& name) {
  for (const char* format : kPlainWaves) {
    if (Lower(name) == Lower(std::string(format).substr(2))) return true;
  }
  return false;
}

std::map<std::string, std::string> ReadCache(const fs::path& file) {
  std::map<std::string, std::string> cache;
  std::ifstream in(file);
  for (std::string name, hash; in >> name >> hash;) cache[name] = hash;
  return cache;
}

struct Options {
  std::string manifest;
  std::string out;
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  bool force = false;
  bool report = false;
};

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--force") {
      o.force = true;
    } else if (a == "--report") {
      o.report = true;
    } else if (i + 1 < argc && a == "--manifest") {
      o.manifest = argv[++i];
    } else if (i + 1 < argc && a == "--out") {
      o.out = argv[++i];
    } else if (i + 1 < argc && a == "--jobs") {
      o.jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
    } else {
      return false;
    }
  }
  return !o.manifest.empty() && !o.out.empty();
}

// The entries to render: those whose key (recipe and generator) changed or whose file is
// gone. fresh gets every entry's key; files of entries that left the manifest are removed.
std::vector<std::size_t> Stale(const Manifest& manifest, const fs::path& outDir, bool force,
                               std::map<std::string, std::string>& fresh) {
  // A rebuilt generator renders everything again: its own image is part of every key.
  const uint64_t toolHash = Fnv1a(ReadAll("/proc/self/exe"));
  const std::map<std::string, std::string> cache =
      force ? std::map<std::string, std::string>{} : ReadCache(outDir / kCacheName);
  std::vector<std::size_t> todo;
  for (std::size_t i = 0; i < manifest.entries.size(); ++i) {
    const std::string path = ToPath(manifest.entries[i].name);
    const std::string key = std::to_string(Fnv1a(manifest.entries[i].recipe, toolHash));
    fresh[path] = key;
    auto it = cache.find(path);
    if (it == cache.end() || it->second != key || !fs::exists(outDir / path)) todo.push_back(i);
  }
  std::error_code ec;
  for (const auto& [name, key] : cache) {
    if (!fresh.count(name)) fs::remove(outDir / name, ec);
  }
  return todo;
}

// One entry rendered in its own work folder and written in place; false with error.
bool RenderToFile(const Entry& e, const fs::path& work, const fs::path& outDir, std::vector<float>& samples,
                  std::string& error) {
  std::error_code ec;  // one per job: the workers run at once
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  bool ok = RenderEntry(e, work.string(), samples, error);
  // A busy machine can make one espeak-ng or sox run fail: try that entry once more.
  if (!ok) ok = RenderEntry(e, work.string(), samples, error);
  if (!ok) return false;
  const auto image = MakeWaveImage(samples, !IsPlainWave(e.name));
  const fs::path target = outDir / ToPath(e.name);
  fs::create_directories(target.parent_path(), ec);
  const fs::path temp = target.string() + ".part";
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  out.close();
  ok = out.good() && (fs::rename(temp, target, ec), !ec);
  if (!ok) error = "cannot write " + target.string();
  if (ok) fs::remove_all(work, ec);
  return ok;
}

// The rendering of todo on jobs threads, one progress line per entry.
struct RenderRun {
  const Manifest& manifest;
  const std::vector<std::size_t>& todo;
  fs::path outDir, workRoot;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::mutex lock;
  std::vector<std::string> failures;
  std::set<std::string> failed;

  RenderRun(const Manifest& m, const std::vector<std::size_t>& entries, fs::path out, fs::path work)
      : manifest(m), todo(entries), outDir(std::move(out)), workRoot(std::move(work)) {}

  void Worker() {
    for (std::size_t k; (k = next++) < todo.size();) {
      const Entry& e = manifest.entries[todo[k]];
      std::vector<float> samples;
      std::string error;
      const bool ok = RenderToFile(e, workRoot / std::to_string(todo[k]), outDir, samples, error);
      std::lock_guard<std::mutex> g(lock);
      const std::size_t n = ++done;
      if (ok) {
        std::printf("[%3zu/%zu] %s (%.1f s)\n", n, todo.size(), e.name.c_str(),
                    static_cast<double>(samples.size()) / kSampleRate);
      } else {
        failures.push_back("line " + std::to_string(e.line) + ": " + e.name + ": " + error);
        failed.insert(ToPath(e.name));
        std::printf("[%3zu/%zu] %s FAILED\n", n, todo.size(), e.name.c_str());
      }
      std::fflush(stdout);
    }
  }

  void Run(unsigned jobs) {
    std::vector<std::thread> threads;
    const std::size_t count = std::min<std::size_t>(jobs, std::max<std::size_t>(1, todo.size()));
    threads.reserve(count);
    for (std::size_t t = 0; t < count; ++t) threads.emplace_back([this] { Worker(); });
    for (auto& t : threads) t.join();
  }
};

// Records what is now on disk; failed entries render again next time.
void WriteCache(const fs::path& file, const std::map<std::string, std::string>& fresh,
                const std::set<std::string>& failed) {
  std::ofstream cacheOut(file, std::ios::trunc);
  for (const auto& [name, key] : fresh) {
    if (!failed.count(name)) cacheOut << name << ' ' << key << '\n';
  }
}

// The manifest with its names checked; false when it cannot be read or has errors.
bool LoadManifest(const std::string& path, Manifest& manifest) {
  const std::string text = ReadAll(path);
  if (text.empty()) {
    std::fprintf(stderr, "soundgen: cannot read %s\n", path.c_str());
    return false;
  }
  manifest = ParseManifest(text);
  for (const std::string& e : CheckNames(manifest.entries)) manifest.errors.push_back(e);
  for (const std::string& e : manifest.errors) std::fprintf(stderr, "%s: %s\n", path.c_str(), e.c_str());
  return manifest.errors.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!ParseArgs(argc, argv, opt)) {
    std::fprintf(stderr, "usage: kickvox-soundgen --manifest FILE --out GAME_DIR [--jobs N] [--force] [--report]\n");
    return 2;
  }
  Manifest manifest;
  if (!LoadManifest(opt.manifest, manifest)) return 1;
  if (opt.report) return ReportSounds(manifest, opt.out);

  const fs::path outDir = opt.out;
  const fs::path workRoot = outDir / ".soundgen-work";
  std::error_code ec;
  fs::create_directories(workRoot, ec);
  std::map<std::string, std::string> fresh;
  const std::vector<std::size_t> todo = Stale(manifest, outDir, opt.force, fresh);

  const auto start = std::chrono::steady_clock::now();
  std::printf("soundgen: %zu of %zu sounds to render with %u jobs into %s\n", todo.size(), manifest.entries.size(),
              opt.jobs, outDir.c_str());
  std::fflush(stdout);
  RenderRun run{manifest, todo, outDir, workRoot};
  run.Run(opt.jobs);
  WriteCache(outDir / kCacheName, fresh, run.failed);

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const std::string& f : run.failures) std::fprintf(stderr, "soundgen: %s\n", f.c_str());
  std::printf("soundgen: %zu rendered, %zu failed, %.1f s\n", todo.size() - run.failures.size(), run.failures.size(),
              seconds);
  if (run.failures.empty()) fs::remove_all(workRoot, ec);
  return run.failures.empty() ? 0 : 1;
}
