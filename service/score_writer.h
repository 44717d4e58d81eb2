#pragma once
// Score submissions grouped into synced commits on a thread of their own: while one group
// is being synced, the next gathers, so many posts share one flush and the event loop never
// waits for the disk. Each submission is answered only once its group is on disk.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "service/store.h"

namespace service {

// At most this many submissions in one commit: a bound on the time one group holds the file.
inline constexpr std::size_t kMaxScoresPerCommit = 512;

class ScoreWriter {
 public:
  // Called once per submission on the writer's thread (or on the caller's, when the
  // writer has stopped): true when the score is on disk.
  using Done = std::function<void(bool stored)>;

  ScoreWriter() = default;
  ~ScoreWriter();
  ScoreWriter(const ScoreWriter&) = delete;
  ScoreWriter& operator=(const ScoreWriter&) = delete;

  // Opens its own connection to the file at path and starts the thread.
  [[nodiscard]] bool Start(const std::string& path, std::string& error);
  // Stores every submission already handed over, answers them, and ends the thread;
  // later submissions are answered false at once.
  void Stop();
  // Hands one submission over; done follows once it is on disk or has failed.
  void Submit(ScoreEntry entry, Done done);

 private:
  struct Item {
    ScoreEntry entry;
    Done done;
  };
  void Run();

  Store store_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<Item> queue_;
  bool stopping_ = true;
  std::thread thread_;
};

}  // namespace service
