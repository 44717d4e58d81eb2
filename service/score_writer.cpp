/*
 * Queues scores from any caller and lets one thread store them in groups, answering each through
 * its callback. mutex_ guards queue_ and stopping_. store_ is opened before the thread starts and
 * closed after it is joined, so the thread has it to itself while running. Stop only raises a
 * flag; Run returns once the queue is empty as well.
 */
#include "service/score_writer.h"

#include <algorithm>
#include <iterator>

namespace service {

ScoreWriter::~ScoreWriter() { Stop(); }

bool ScoreWriter::Start(const std::string& path, std::string& error) {
  Stop();
  if (!store_.Open(path, error)) return false;
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

void ScoreWriter::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_one();
  // The thread is not joinable before the first Start or after an earlier Stop, so Stop may be
  // called repeatedly.
  if (thread_.joinable()) thread_.join();
  store_.Close();
}

void ScoreWriter::Submit(ScoreEntry entry, Done done) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      queue_.push_back(Item{std::move(entry), std::move(done)});
      ready_.notify_one();
      return;
    }
  }
  // The lock is released by now, so the callback may call Submit again without a deadlock.
  done(false);
}

void ScoreWriter::Run() {
  std::vector<Item> group;
  std::vector<ScoreEntry> entries;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return !queue_.empty() || stopping_; });
      if (queue_.empty()) return;  // stopping, and every submission answered
      // Everything that arrived while the last group was syncing, oldest first.
      const auto end = queue_.begin() + static_cast<std::ptrdiff_t>(std::min(queue_.size(), kMaxScoresPerCommit));
      group.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(end));
      // With 600 waiting, 512 go now and 88 stay for the next round, which does not sleep because
      // the queue is not empty.
      queue_.erase(queue_.begin(), end);
    }
    entries.clear();
    for (Item& item : group) entries.push_back(std::move(item.entry));
    const std::vector<bool> stored = store_.AddScores(entries);
    // AddScores answers in the order of entries, so index i is the same submission in both. No
    // lock is held during the callbacks.
    for (std::size_t i = 0; i < group.size(); ++i) group[i].done(stored[i]);
    group.clear();
  }
}

}  // namespace service
