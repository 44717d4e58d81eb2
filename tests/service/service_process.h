#pragma once
// The real kickvox-service started from a test on a free loopback port, and a
// minimal HTTP client that can choose its source address (127.0.0.2 is a second player).
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

// A fresh directory under the temporary directory, removed with its files.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class ServiceProcess {
 public:
  ServiceProcess() = default;
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  // Starts the service on 127.0.0.1 (or listen, "ADDRESS:PORT") with the database db,
  // without its relay unless extraArgs name --relay-ports; false when it did not report
  // listening within ten seconds.
  [[nodiscard]] bool Start(const std::string& db, const std::vector<std::string>& extraArgs = {},
                           const std::vector<std::pair<std::string, std::string>>& env = {});
  // SIGTERM and wait: the exit status, or -1 when it did not end by itself.
  int Stop();
  void Kill();  // SIGKILL and wait
  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string BaseUrl() const;
  [[nodiscard]] std::string Log() const;
  [[nodiscard]] const std::string& db() const { return db_; }
  std::string listen = "127.0.0.1:0";
  // When above 0: the largest file the service may write, in bytes (a full disk, as a
  // write fails with EFBIG past it).
  long fileSizeLimit = 0;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string logPath_;
  std::string db_;
};

// For tests that register many logins from one address about something else.
inline const std::vector<std::string> kManyLogins = {"--new-logins-per-address-hour", "0",
                                                     "--new-logins-per-prefix-hour", "0"};
// For tests of load from one address: no limit of scores or new logins at all.
inline const std::vector<std::string> kNoLimits = {
    "--login-scores-per-minute",     "0", "--address-scores-per-minute",  "0", "--prefix-scores-per-minute", "0",
    "--new-logins-per-address-hour", "0", "--new-logins-per-prefix-hour", "0"};

// Runs body(0) ... body(n - 1) on n threads at once and waits for them all.
void AllAtOnce(int n, const std::function<void(int)>& body);

struct RawReply {
  bool ok = false;  // an HTTP reply arrived
  int status = 0;
  std::string body;
};

// GET target (path and query, sent exactly as given) from source to 127.0.0.1:port.
[[nodiscard]] RawReply RawGet(int port, const std::string& target, const std::string& source = "127.0.0.1");

// Percent-encodes every byte but A-Z a-z 0-9 - . _ ~ (the test's own copy).
[[nodiscard]] std::string Encode(const std::string& bytes);
// The score as the game scrambles it with key, percent-encoded.
[[nodiscard]] std::string ScrambledScore(const std::string& text, const std::string& key = "kvx917");
// The wait request of the game, with its literal spaces.
[[nodiscard]] std::string WaitTarget(const std::string& login, const std::string& installation,
                                     const std::string& first, const std::string& last);
// A top1 (or top2) request with the given score text (scrambled here).
[[nodiscard]] std::string ScoreTarget(const std::string& page, const std::string& login, const std::string& scoreText,
                                      const std::string& first = "Ann", const std::string& last = "Lee");

}  // namespace kvtest
