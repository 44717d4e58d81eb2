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

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!ParseArgs(argc, argv, opt)) {
    std::fprintf(stderr, "usage: kickvox-soundgen --manifest FILE --out GAME_DIR [--jobs N] [--force] [--report]\n");
    return 2;
  }
  const std::string text = ReadAll(opt.manifest);
  if (text.empty()) {
    std::fprintf(stderr, "soundgen: cannot read %s\n", opt.manifest.c_str());
    return 1;
  }
  Manifest manifest = ParseManifest(text);
  for (const std::string& e : CheckNames(manifest.entries)) manifest.errors.push_back(e);
  if (!manifest.errors.empty()) {
    for (const std::string& e : manifest.errors) {
      std::fprintf(stderr, "%s: %s\n", opt.manifest.c_str(), e.c_str());
    }
    return 1;
  }

  if (opt.report) return ReportSounds(manifest, opt.out);

  const fs::path outDir = opt.out;
  const fs::path workRoot = outDir / ".soundgen-work";
  std::error_code ec;
  fs::create_directories(workRoot, ec);
  // A rebuilt generator renders everything again: its own image is part of every key.
  const uint64_t toolHash = Fnv1a(ReadAll("/proc/self/exe"));
  std::map<std::string, std::string> cache =
      opt.force ? std::map<std::string, std::string>{} : ReadCache(outDir / kCacheName);

  std::vector<std::size_t> todo;
  std::map<std::string, std::string> fresh;
  std::set<std::string> wanted;
  for (std::size_t i = 0; i < manifest.entries.size(); ++i) {
    const Entry& e = manifest.entries[i];
    const std::string key = std::to_string(Fnv1a(e.recipe, toolHash));
    fresh[ToPath(e.name)] = key;
    wanted.insert(ToPath(e.name));
    auto it = cache.find(ToPath(e.name));
    if (it == cache.end() || it->second != key || !fs::exists(outDir / ToPath(e.name))) {
      todo.push_back(i);
    }
  }
  // Files of entries that left the manifest go too.
  for (const auto& [name, key] : cache) {
    if (!wanted.count(name)) fs::remove(outDir / name, ec);
  }

  const auto start = std::chrono::steady_clock::now();
  std::printf("soundgen: %zu of %zu sounds to render with %u jobs into %s\n", todo.size(), manifest.entries.size(),
              opt.jobs, outDir.c_str());
  std::fflush(stdout);

  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::mutex lock;
  std::vector<std::string> failures;
  std::set<std::string> failed;
  auto worker = [&]() {
    for (std::size_t k; (k = next++) < todo.size();) {
      std::error_code jobEc;  // one per job: the workers run at once
      const Entry& e = manifest.entries[todo[k]];
      const fs::path work = workRoot / std::to_string(todo[k]);
      fs::remove_all(work, jobEc);
      fs::create_directories(work, jobEc);
      std::vector<float> samples;
      std::string error;
      bool ok = RenderEntry(e, work.string(), samples, error);
      // A busy machine can make one espeak-ng or sox run fail: try that entry once more.
      if (!ok) ok = RenderEntry(e, work.string(), samples, error);
      if (ok) {
        const auto image = MakeWaveImage(samples, !IsPlainWave(e.name));
        const fs::path target = outDir / ToPath(e.name);
        fs::create_directories(target.parent_path(), jobEc);
        const fs::path temp = target.string() + ".part";
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        out.close();
        ok = out.good() && (fs::rename(temp, target, jobEc), !jobEc);
        if (!ok) error = "cannot write " + target.string();
      }
      if (ok) fs::remove_all(work, jobEc);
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
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::min<std::size_t>(opt.jobs, std::max<std::size_t>(1, todo.size())); ++t) {
    threads.emplace_back(worker);
  }
  for (auto& t : threads) t.join();

  // Record what is now on disk; failed entries render again next time.
  std::ofstream cacheOut(outDir / kCacheName, std::ios::trunc);
  for (const auto& [name, key] : fresh) {
    if (!failed.count(name)) cacheOut << name << ' ' << key << '\n';
  }
  cacheOut.close();

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const std::string& f : failures) std::fprintf(stderr, "soundgen: %s\n", f.c_str());
  std::printf("soundgen: %zu rendered, %zu failed, %.1f s\n", todo.size() - failures.size(), failures.size(), seconds);
  if (failures.empty()) fs::remove_all(workRoot, ec);
  return failures.empty() ? 0 : 1;
}
