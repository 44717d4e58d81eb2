/*
 * Runs the service binary as a child process, learns its port from its log, ends it again and
 * sends it hand-built HTTP requests. Start forks, sends the child's output to a log beside the
 * database and polls that log for the port, so it must succeed before BaseUrl or a RawGet to the
 * service makes sense. The child's pid is the shared state: it goes back to -1 once the child has
 * been waited for. The builders at the end make percent-encoded targets for RawGet.
 */
#include "tests/service/service_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kvtest {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/kvsvc-XXXXXX";
  // mkdtemp fills in the six X in place and creates the directory; if it fails, path_ stays empty
  // and the destructor removes nothing.
  if (mkdtemp(tmpl.data())) path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

ServiceProcess::~ServiceProcess() { Kill(); }

bool ServiceProcess::Start(const std::string& db, const std::vector<std::string>& extraArgs,
                           const std::vector<std::pair<std::string, std::string>>& env) {
  db_ = db;
  logPath_ = db + ".log";
  // Without this offset a restart would find the port of the earlier run, whose line is still in
  // the log.
  const std::size_t logStart = Log().size();  // a restart appends to the same log
  std::vector<std::string> args = {KV_SERVICE_BIN, "--listen", listen, "--db", db};
  // Tests run side by side: the relay's fixed ports only where a test asks for them.
  if (std::find(extraArgs.begin(), extraArgs.end(), "--relay-ports") == extraArgs.end())
    args.insert(args.end(), {"--relay-ports", "off"});
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  pid_ = fork();
  if (pid_ == 0) {
    const int fd = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    // The limit and the ignored signal both survive execv, so they hold in the service itself.
    if (fileSizeLimit > 0) {
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails: _exit skips the exit handlers and stream buffers copied from
    // the test, and the poll below sees the child end and returns false.
    _exit(127);
  }
  if (pid_ < 0) return false;
  // The "listening on" line of this run names the port.
  for (int i = 0; i < 200; ++i) {
    const std::string log = Log();
    const auto at = log.find("listening on ", logStart);
    // The text up to ", data in" must be there, so a half-written line is read again on the next
    // round. In "[::]:40123, data in" the last colon before the comma gives 40123.
    const auto colon = at == std::string::npos ? at : log.find(", data in", at);
    if (colon != std::string::npos) {
      port_ = std::atoi(log.c_str() + log.rfind(':', colon) + 1);
      if (port_ > 0) return true;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // After 200 rounds of 50 ms the child may still run with pid_ set, so Kill or the destructor can
  // end it.
  return false;
}

int ServiceProcess::Stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Kill();
  return -1;
}

void ServiceProcess::Kill() {
  // This guard must come first: kill with pid -1 would signal every process the user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string ServiceProcess::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string ServiceProcess::Log() const {
  std::ifstream in(logPath_);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void AllAtOnce(int n, const std::function<void(int)>& body) {
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) threads.emplace_back(body, i);
  for (auto& t : threads) t.join();
}

RawReply RawGet(int port, const std::string& target, const std::string& source) {
  RawReply reply;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return reply;
  timeval tv{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return reply;
  }
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    close(fd);
    return reply;
  }
  // Read up to the end of the body by Content-Length: a server may keep the connection.
  std::string raw;
  char buf[4096];
  std::size_t headerEnd = std::string::npos;
  std::size_t want = std::string::npos;
  for (ssize_t n; (want == std::string::npos || raw.size() < want) && (n = recv(fd, buf, sizeof buf, 0)) > 0;) {
    raw.append(buf, static_cast<std::size_t>(n));
    if (headerEnd == std::string::npos && (headerEnd = raw.find("\r\n\r\n")) != std::string::npos) {
      // With the header's end at 120 and a length of 5, want is 120 + 4 + 5 = 129. Without a
      // Content-Length want stays npos, and reading goes on until the server closes or the
      // time-out.
      const auto at = raw.find("Content-Length: ");
      if (at != std::string::npos && at < headerEnd)
        want = headerEnd + 4 + std::strtoul(raw.c_str() + at + 16, nullptr, 10);
    }
  }
  close(fd);
  if (!raw.starts_with("HTTP/1.1 ") || headerEnd == std::string::npos) return reply;
  reply.ok = true;
  reply.status = std::atoi(raw.c_str() + 9);
  reply.body = raw.substr(headerEnd + 4);
  return reply;
}

std::string Encode(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that a byte above 127 gives valid indexes: 0xEB becomes %EB, from 14 and 11.
  for (unsigned char c : bytes) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string ScrambledScore(const std::string& text, const std::string& key) {
  std::string s = text;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Adds the key's bytes in turn, modulo 256; key needs at least six characters. With a key
    // starting with k, "2" is 50 + 107 = 157, sent as %9D.
    s[i] = static_cast<char>((static_cast<unsigned char>(s[i]) + static_cast<unsigned char>(key[i % 6])) & 0xff);
  }
  return Encode(s);
}

std::string WaitTarget(const std::string& login, const std::string& installation, const std::string& first,
                       const std::string& last) {
  // The service refuses this request without the %20 around the &, so they are not to be tidied
  // away.
  return "/kickvox/wait2.php?login=" + Encode(login) + "%20&%20user_id=" + Encode(installation) +
         "%20&f_name=" + Encode(first) + "%20&l_name=" + Encode(last);
}

std::string ScoreTarget(const std::string& page, const std::string& login, const std::string& scoreText,
                        const std::string& first, const std::string& last) {
  return "/kickvox/" + page + "?id=" + Encode(login) + "&first_name=" + Encode(first) + "&last_name=" + Encode(last) +
         "&addr=" + Encode(login + "@example.org") + "&country=" + Encode(login) +
         "&level=1&d_level=3&score=" + ScrambledScore(scoreText);
}

}  // namespace kvtest
