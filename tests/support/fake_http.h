#pragma once
// A stand-in web service on a free loopback port: each request's target (path and
// query) is recorded and answered by the test's function with a status and a body.
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kvtest {

class FakeHttp {
 public:
  using Answer = std::function<std::pair<int, std::string>(const std::string& target)>;
  explicit FakeHttp(Answer answer);
  ~FakeHttp();
  FakeHttp(const FakeHttp&) = delete;
  FakeHttp& operator=(const FakeHttp&) = delete;

  [[nodiscard]] std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The targets of the requests so far, in arrival order.
  [[nodiscard]] std::vector<std::string> Targets();

 private:
  void Serve();
  Answer answer_;
  int fd_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> targets_;
  std::thread thread_;
};

}  // namespace kvtest
