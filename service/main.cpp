// kickvox-service: the matchmaking and high-score service of Kickvox, and the relay
// for partner play between players nobody can reach. Options: see kUsage (0: no limit).
// The score key comes from the environment variable KICKVOX_SCORE_KEY (six bytes).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "service/http_server.h"
#include "service/relay.h"
#include "service/requests.h"
#include "service/score_writer.h"
#include "service/scores_page.h"
#include "service/values.h"

namespace {

constexpr int kDefaultPort = 8457;
// At that pace one lost refresh does no harm: the next comes after 90 s, with 30 s to spare.
constexpr int64_t kDefaultWaitTimeoutSeconds = 120;  // the game refreshes every 45 s
// The first of eight ports in a row, 2300 to 2307.
constexpr int kDefaultRelayPorts = 2300;             // the games' own peer ports

constexpr const char* kUsage =
    "usage: kickvox-service [--listen ADDRESS:PORT] [--db FILE] [--wait-timeout SECONDS]\n"
    "                       [--login-scores-per-minute N] [--address-scores-per-minute N]\n"
    "                       [--prefix-scores-per-minute N] [--new-logins-per-address-hour N]\n"
    "                       [--new-logins-per-prefix-hour N] [--login-expiry-days N]\n"
    "                       [--relay-ports BASE|off] [--relay-address ADDRESS]\n"
    "                       [--relay-bytes-per-second N] [--relay-idle-seconds N]\n";

// Holds the defaults until ParseArgs overwrites them; an option given twice keeps its last value.
struct Options {
  std::string host = "127.0.0.1";
  int port = kDefaultPort;
  std::string db = "kickvox.db";
  int64_t waitTimeoutSeconds = kDefaultWaitTimeoutSeconds;
  int loginScoresPerMinute = service::kLoginScoresPerMinute;
  int addressScoresPerMinute = service::kAddressScoresPerMinute;
  int prefixScoresPerMinute = service::kPrefixScoresPerMinute;
  int newLoginsPerAddressHour = service::kNewLoginsPerAddressHour;
  int newLoginsPerPrefixHour = service::kNewLoginsPerPrefixHour;
  int loginExpiryDays = 365;
  int relayPorts = kDefaultRelayPorts;  // 0: no relay
  std::string relayAddress;
  service::RelayLimits relay;
};

// A count of 0 to 999999.
bool ParseCount(const std::string& v, int& out) {
  // Six digits at most keep stoi from overflowing or throwing. Signs and spaces are refused, while
  // leading zeros pass: "007" gives 7.
  if (v.empty() || v.size() > 6 || v.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stoi(v);
  return true;
}

bool ParseListen(const std::string& text, Options& o) {
  // The last colon is the separator, since an IPv6 host has colons of its own: "[::1]:8457" splits
  // into "[::1]" and "8457", and the host then loses its brackets.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 == text.size()) return false;
  std::string host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string port = text.substr(colon + 1);
  // Five digits at most fit an int, so stoi cannot throw; 99999 gets through here and fails the
  // range check below.
  if (host.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
  const int p = std::stoi(port);
  if (p > 65535) return false;
  // Stored only after every check has passed, so a refused text leaves both host and port as they
  // were.
  o.host = host;
  o.port = p;
  return true;
}

// A count option stored in field, refused below least.
template <auto Field, int kLeast = 0>
bool TakeCount(const std::string& v, Options& o) {
  int n = 0;
  if (!ParseCount(v, n) || n < kLeast) return false;
  // Field is a member pointer fixed at compile time, so each instance is an ordinary function that
  // fits OptionRule::take.
  o.*Field = n;
  return true;
}

bool TakeDb(const std::string& v, Options& o) {
  o.db = v;
  return true;
}

bool TakeRelayPorts(const std::string& v, Options& o) {
  if (v == "off") {
    o.relayPorts = 0;
    return true;
  }
  // All eight ports must be valid, so the highest base is 65528, whose last port is 65535. A base
  // of 0 is refused because 0 stands for no relay; that is spelled "off".
  return ParseCount(v, o.relayPorts) && o.relayPorts >= 1 && o.relayPorts <= 65535 - 7;
}

bool TakeRelayAddress(const std::string& v, Options& o) {
  if (v.empty() || v.size() > 253 || v.find_first_of(" |\r\n") != std::string::npos) return false;
  o.relayAddress = v;
  return true;
}

bool TakeRelayBytes(const std::string& v, Options& o) {
  return ParseCount(v, o.relay.bytesPerSecond) && o.relay.bytesPerSecond >= 1;
}

bool TakeRelayIdle(const std::string& v, Options& o) {
  // Parsed into a local first, so a refused value does not reach the options.
  int idle = 0;
  if (!ParseCount(v, idle) || idle < 1) return false;
  o.relay.idleSeconds = idle;
  return true;
}

// Every option takes one value; take says whether the value is good and stores it.
struct OptionRule {
  std::string_view name;
  bool (*take)(const std::string& value, Options& o);
};
// A new option needs an entry here and a line in kUsage. The second argument of TakeCount is the
// least value accepted: a wait timeout of 0 is refused, while 0 scores per minute is taken.
constexpr OptionRule kOptionRules[] = {
    {"--listen", ParseListen},
    {"--db", TakeDb},
    {"--wait-timeout", TakeCount<&Options::waitTimeoutSeconds, 1>},
    {"--login-scores-per-minute", TakeCount<&Options::loginScoresPerMinute>},
    {"--address-scores-per-minute", TakeCount<&Options::addressScoresPerMinute>},
    {"--prefix-scores-per-minute", TakeCount<&Options::prefixScoresPerMinute>},
    {"--new-logins-per-address-hour", TakeCount<&Options::newLoginsPerAddressHour>},
    {"--new-logins-per-prefix-hour", TakeCount<&Options::newLoginsPerPrefixHour>},
    {"--login-expiry-days", TakeCount<&Options::loginExpiryDays, 1>},
    {"--relay-ports", TakeRelayPorts},
    {"--relay-address", TakeRelayAddress},
    {"--relay-bytes-per-second", TakeRelayBytes},
    {"--relay-idle-seconds", TakeRelayIdle},
};

bool ParseArgs(int argc, char** argv, Options& o) {
  // Names are at argv[1], argv[3] and so on, each followed by its value. A last name without a
  // value fails, as does an unknown name or a refused value.
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) return false;
    const std::string_view name = argv[i];
    const auto* rule = std::find_if(std::begin(kOptionRules), std::end(kOptionRules),
                                    [&](const OptionRule& r) { return r.name == name; });
    if (rule == std::end(kOptionRules) || !rule->take(argv[i + 1], o)) return false;
  }
  return true;
}

service::Clock Now() {
  using namespace std::chrono;
  // Two times in one: steady milliseconds, which do not jump when the system time is set, and
  // seconds since 1970, which keep their meaning across restarts.
  return {duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count(),
          duration_cast<seconds>(system_clock::now().time_since_epoch()).count()};
}

std::string UtcStamp() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  // gmtime_r fills the caller's own tm, unlike gmtime, whose shared buffer would clash between the
  // threads that log.
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// The decoded path as one safe log field: control bytes could forge log lines.
std::string LogField(const std::string& text) {
  // Cut to 200 bytes so that a long path cannot swell the log. Spaces are replaced too, as they
  // separate the fields of a line: "/a b" is logged as "/a?b".
  std::string out = text.substr(0, 200);
  for (char& c : out) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // replaced as control bytes.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ' ') c = '?';
  }
  return out;
}

using Handler = service::Reply (*)(service::ServiceState&, const service::Params&, std::string_view, service::Clock);

struct Route {
  const char* path;
  Handler handler;
};
// Paths are compared whole, case included. "/kickvox/top1.php" is not listed, because its reply
// has to wait for the disk and Answer sends it to Submit instead.
constexpr Route kRoutes[] = {
    {"/kickvox/wait2.php", service::HandleWait},     {"/kickvox/show2.php", service::HandleShow},
    {"/kickvox/choose2.php", service::HandleChoose}, {"/kickvox/rem2.php", service::HandleRemove},
    {"/kickvox/top2.php", service::HandleResult},
};

// The address the request being answered reached, for the relay's address in a choose
// reply: each request is answered whole on one thread.
thread_local std::string reachedAddress;

// The content type keeps HttpReply's default, plain text in windows-1252.
service::HttpReply FromReply(service::Reply r) {
  service::HttpReply out;
  out.status = r.status;
  out.body = std::move(r.body);
  out.note = std::move(r.note);
  return out;
}

// A score is answered once the writer has it on disk, grouped with the others that came
// while the previous group was being synced.
service::HttpReply Submit(service::ServiceState& state, service::ScoreWriter& scores, const service::HttpRequest& req) {
  service::Admission admitted = service::AdmitScore(state, req.params, req.address, Now());
  // A refused score is answered at once and never reaches the writer.
  if (admitted.refusal) return FromReply(std::move(*admitted.refusal));
  service::HttpReply out;
  // Runs after Submit has returned, so it owns its entry, while scores is held by reference and
  // must outlive it. It is mutable because the entry is moved out, which is why it can be called
  // only once.
  out.later = [&scores, entry = std::move(admitted.entry)](service::Deliver deliver) mutable {
    // Copied before the entry is moved away, as the reply still needs the login once the writer is
    // done.
    std::string login = entry.login;
    scores.Submit(std::move(entry), [login = std::move(login), deliver = std::move(deliver)](bool stored) {
      deliver(FromReply(service::StoredReply(login, stored)));
    });
  };
  return out;
}

service::HttpReply Answer(service::ServiceState& state, service::ScoreWriter& scores, const service::HttpRequest& req) {
  service::HttpReply out;
  // Must be set before a handler runs: state.relayFor reads it further down the same call, on this
  // thread.
  reachedAddress = req.reached;
  if (req.path == "/kickvox/top1.php") return Submit(state, scores, req);
  for (const Route& route : kRoutes) {
    if (req.path != route.path) continue;
    return FromReply(route.handler(state, req.params, req.address, Now()));
  }
  if (req.path == "/kickvox/scores") {
    std::vector<service::TableRow> rows;
    {
      // The lock covers only the query; the page is built from the fetched rows after it is
      // released, so other requests need not wait for that.
      std::lock_guard lock(state.mutex);
      rows = state.store.BestPlayers(service::kTableSize);
    }
    out.body = service::ScoresPage(rows);
    out.contentType = "text/html; charset=utf-8";
    out.note = std::to_string(rows.size()) + " players";
    return out;
  }
  // The note stays empty, which the log line shows as "-".
  out.status = 404;
  out.body = "error: 404";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!ParseArgs(argc, argv, opt)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The option is in seconds and the state takes milliseconds: the default 120 becomes 120000.
  service::ServiceState state(opt.waitTimeoutSeconds * 1000);
  state.loginScores.SetLimit(opt.loginScoresPerMinute);
  state.addressScores.SetLimit(opt.addressScoresPerMinute);
  state.prefixScores.SetLimit(opt.prefixScoresPerMinute);
  state.addressNewLogins.SetLimit(opt.newLoginsPerAddressHour);
  state.prefixNewLogins.SetLimit(opt.newLoginsPerPrefixHour);
  // Widened before multiplying: the largest accepted value, 999999 days, is about 86 billion
  // seconds, too many for a 32-bit int.
  state.loginExpirySeconds = int64_t{opt.loginExpiryDays} * 24 * 60 * 60;
  const char* key = std::getenv("KICKVOX_SCORE_KEY");
  state.scoreKey = key ? key : std::string(service::kDefaultScoreKey);
  // Bad settings end with status 2, like bad arguments; a database, relay or port that cannot be
  // used ends with 1.
  if (state.scoreKey.size() != service::kScoreKeyBytes) {
    std::fprintf(stderr, "kickvox-service: KICKVOX_SCORE_KEY must be %zu bytes\n", service::kScoreKeyBytes);
    return 2;
  }
  std::string error;
  // Opened without state.mutex, since the server whose handlers share the store starts only later.
  if (!state.store.Open(opt.db, error)) {
    std::fprintf(stderr, "kickvox-service: cannot use %s: %s\n", opt.db.c_str(), error.c_str());
    return 1;
  }

  // SIGTERM and SIGINT are taken by the main thread with sigwait, so the stop runs outside
  // a signal handler; every thread started after this inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed must fail with an error and not end the whole
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  // Shared by the relay's lines and the request lines, which come from different threads. Declared
  // before relay, scores and server, so it is destroyed after them.
  std::mutex logMutex;
  service::Relay relay;
  relay.log = [&logMutex](const std::string& line) {
    std::lock_guard lock(logMutex);
    std::printf("%s %s\n", UtcStamp().c_str(), line.c_str());
    std::fflush(stdout);
  };
  if (opt.relayPorts > 0) {
    if (!relay.Start(opt.host, opt.relayPorts, opt.relayAddress, opt.relay, error)) {
      std::fprintf(stderr, "kickvox-service: relay: %s (--relay-ports off runs without it)\n", error.c_str());
      return 1;
    }
    // Both hooks are set before the server starts, because request threads use them from then on.
    // With the relay off they are left unset.
    state.relayOnWait = [&relay](const std::string& login, const std::string& address) {
      return relay.OnWait(login, address);
    };
    state.relayFor = [&relay](const std::string& guest, const std::string& guestAddress, const std::string& host) {
      return relay.For(guest, guestAddress, host, reachedAddress);
    };
  }

  // Declared before server, so that on an early return the server, whose handlers use the writer,
  // is destroyed first.
  service::ScoreWriter scores;
  if (!scores.Start(opt.db, error)) {
    std::fprintf(stderr, "kickvox-service: cannot use %s: %s\n", opt.db.c_str(), error.c_str());
    return 1;
  }
  service::HttpServer server;
  const bool started = server.Start(
      opt.host, opt.port, service::HttpLimits{},
      [&](const service::HttpRequest& req) { return Answer(state, scores, req); },
      [&](const service::HttpRequest& req, const service::HttpReply& reply) {
        // One line a request: path without its query (it may hold the installation id).
        std::lock_guard lock(logMutex);
        // A request for the score page with 12 players logs the time, the client's address and
        // then "GET /kickvox/scores 200 12 players".
        std::printf("%s %s GET %s %d %s\n", UtcStamp().c_str(), req.address.c_str(), LogField(req.path).c_str(),
                    reply.status, reply.note.empty() ? "-" : reply.note.c_str());
        std::fflush(stdout);
      });
  if (!started) {
    std::fprintf(stderr, "kickvox-service: cannot listen on %s:%d\n", opt.host.c_str(), opt.port);
    return 1;
  }
  const std::string relayText =
      opt.relayPorts > 0 ? "relay on ports " + std::to_string(opt.relayPorts) + "-" + std::to_string(opt.relayPorts + 7)
                         : std::string("no relay");
  // An IPv6 host gets back the brackets ParseListen removed, so "::1" is shown as "[::1]:8457".
  const std::string where = opt.host.find(':') != std::string::npos ? "[" + opt.host + "]" : opt.host;
  std::printf("%s kickvox-service listening on %s:%d, data in %s, %s\n", UtcStamp().c_str(), where.c_str(),
              server.port(), opt.db.c_str(), relayText.c_str());
  std::fflush(stdout);

  int sig = 0;
  // The main thread sleeps here while the other threads do the work. Both signals are blocked, so
  // one that came during the start is still pending and ends the wait at once.
  sigwait(&stopSignals, &sig);
  // Every score handed over is stored and answered before the connections go.
  scores.Stop();
  // Comes after the writer's stop because the server's Stop requires that waiting requests have
  // been delivered.
  server.Stop();
  // Stopped after the server, as request handlers may call relay.OnWait and relay.For until then.
  relay.Stop();
  {
    std::lock_guard lock(state.mutex);
    state.store.Close();
  }
  std::printf("%s kickvox-service stopped\n", UtcStamp().c_str());
  return 0;
}
