// kickvox-service: the matchmaking and high-score service of Kickvox.
//   kickvox-service [--listen ADDRESS:PORT] [--db FILE] [--wait-timeout SECONDS]
// The score key comes from the environment variable KICKVOX_SCORE_KEY (six bytes).
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "service/requests.h"
#include "service/scores_page.h"
#include "service/values.h"

namespace {

constexpr int kDefaultPort = 8457;
constexpr int64_t kDefaultWaitTimeoutSeconds = 120;  // the game refreshes every 45 s

struct Options {
  std::string host = "127.0.0.1";
  int port = kDefaultPort;
  std::string db = "kickvox.db";
  int64_t waitTimeoutSeconds = kDefaultWaitTimeoutSeconds;
};

bool ParseListen(const std::string& text, Options& o) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 == text.size()) return false;
  std::string host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string port = text.substr(colon + 1);
  if (host.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
  const int p = std::stoi(port);
  if (p > 65535) return false;
  o.host = host;
  o.port = p;
  return true;
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    const std::string v = argv[++i];
    if (a == "--listen") {
      if (!ParseListen(v, o)) return false;
    } else if (a == "--db") {
      o.db = v;
    } else if (a == "--wait-timeout") {
      if (v.empty() || v.size() > 6 || v.find_first_not_of("0123456789") != std::string::npos) return false;
      o.waitTimeoutSeconds = std::stoll(v);
      if (o.waitTimeoutSeconds < 1) return false;
    } else {
      return false;
    }
  }
  return true;
}

service::Clock Now() {
  using namespace std::chrono;
  return {duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count(),
          duration_cast<seconds>(system_clock::now().time_since_epoch()).count()};
}

std::string UtcStamp() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// The decoded path as one safe log field: control bytes could forge log lines.
std::string LogField(const std::string& text) {
  std::string out = text.substr(0, 200);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ' ') c = '?';
  }
  return out;
}

// The handler's note for the log line; the logger runs on the same thread after it.
thread_local std::string requestNote;

using Handler = service::Reply (*)(service::ServiceState&, const service::Params&, std::string_view,
                                   service::Clock);

void Route(httplib::Server& svr, service::ServiceState& state, const char* path, Handler h) {
  svr.Get(path, [&state, h](const httplib::Request& req, httplib::Response& res) {
    service::Reply r = h(state, req.params, service::PeerAddress(req.remote_addr), Now());
    res.status = r.status;
    res.set_content(r.body, "text/plain; charset=windows-1252");
    requestNote = std::move(r.note);
  });
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!ParseArgs(argc, argv, opt)) {
    std::fprintf(stderr, "usage: kickvox-service [--listen ADDRESS:PORT] [--db FILE] [--wait-timeout SECONDS]\n");
    return 2;
  }
  service::ServiceState state(opt.waitTimeoutSeconds * 1000);
  const char* key = std::getenv("KICKVOX_SCORE_KEY");
  state.scoreKey = key ? key : std::string(service::kDefaultScoreKey);
  if (state.scoreKey.size() != service::kScoreKeyBytes) {
    std::fprintf(stderr, "kickvox-service: KICKVOX_SCORE_KEY must be %zu bytes\n", service::kScoreKeyBytes);
    return 2;
  }
  std::string error;
  if (!state.store.Open(opt.db, error)) {
    std::fprintf(stderr, "kickvox-service: cannot open %s: %s\n", opt.db.c_str(), error.c_str());
    return 1;
  }

  // SIGTERM and SIGINT are taken by one thread with sigwait, so the stop runs outside
  // a signal handler; every thread started after this inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  httplib::Server svr;
  // Replies are small and written in pieces: without this, Nagle and delayed ACKs add 40 ms.
  svr.set_tcp_nodelay(true);
  Route(svr, state, "/kickvox/wait2.php", service::HandleWait);
  Route(svr, state, "/kickvox/show2.php", service::HandleShow);
  Route(svr, state, "/kickvox/choose2.php", service::HandleChoose);
  Route(svr, state, "/kickvox/rem2.php", service::HandleRemove);
  Route(svr, state, "/kickvox/top1.php", service::HandleSubmit);
  Route(svr, state, "/kickvox/top2.php", service::HandleResult);
  svr.Get("/kickvox/scores", [&state](const httplib::Request&, httplib::Response& res) {
    std::vector<service::TableRow> rows;
    {
      std::lock_guard lock(state.mutex);
      rows = state.store.BestPlayers(service::kTableSize);
    }
    res.set_content(service::ScoresPage(rows), "text/html; charset=utf-8");
    requestNote = std::to_string(rows.size()) + " players";
  });
  svr.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content("error: " + std::to_string(res.status), "text/plain");
  });
  // One line a request: path without its query (it may hold the installation id).
  svr.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::printf("%s %s %s %s %d %s\n", UtcStamp().c_str(), service::PeerAddress(req.remote_addr).c_str(),
                LogField(req.method).c_str(), LogField(req.path).c_str(), res.status,
                requestNote.empty() ? "-" : requestNote.c_str());
    std::fflush(stdout);
    requestNote.clear();
  });

  const int port = opt.port == 0 ? svr.bind_to_any_port(opt.host) : (svr.bind_to_port(opt.host, opt.port) ? opt.port : -1);
  if (port < 0) {
    std::fprintf(stderr, "kickvox-service: cannot listen on %s:%d\n", opt.host.c_str(), opt.port);
    return 1;
  }
  std::printf("%s kickvox-service listening on %s:%d, data in %s\n", UtcStamp().c_str(), opt.host.c_str(),
              port, opt.db.c_str());
  std::fflush(stdout);

  std::thread stopper([&svr, stopSignals] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    svr.stop();
  });
  const bool served = svr.listen_after_bind();
  if (!served) {
    // listen ended without a stop signal: wake the stopper so it can be joined.
    pthread_kill(stopper.native_handle(), SIGTERM);
  }
  stopper.join();
  {
    std::lock_guard lock(state.mutex);
    state.store.Close();
  }
  std::printf("%s kickvox-service stopped\n", UtcStamp().c_str());
  return served ? 0 : 1;
}
