/*
 * Turns decoded query values into plain-text replies for waiting, listing, choosing, leaving and
 * scoring. An accepted wait binds a login to an address in the store; show, choose and remove then
 * answer only a request from that address, so a wait has to come first. The store, the waiting
 * list and the rate limits are used under s.mutex, which each handler takes itself. A score takes
 * two steps with the caller's storing between them: AdmitScore gives a refusal or an entry, and
 * StoredReply words the outcome.
 */
#include "service/requests.h"

#include <openssl/evp.h>

#include <optional>

#include "service/values.h"

namespace service {

namespace {

// The view points into p and is good only while p is unchanged. A missing key gives nullopt, while
// a key with no text gives an empty view. When a key is repeated, find gives one of its values
// without promising which.
std::optional<std::string_view> Value(const Params& p, const std::string& key) {
  const auto it = p.find(key);
  if (it == p.end()) return std::nullopt;
  return std::string_view(it->second);
}

// The same reason goes to the client and to the log note. AdmitScore replaces the note where the
// two must differ.
Reply Refuse(int status, std::string_view why) {
  Reply r;
  r.status = status;
  r.body = "error: " + std::string(why);
  r.note = "refused: " + std::string(why);
  return r;
}

Reply Ok(std::string body, std::string note) {
  Reply r;
  r.body = std::move(body);
  r.note = std::move(note);
  return r;
}

// The requester of show, choose and remove: a registered login asking from the
// address of its latest wait. Gives a refusal, or nothing when the request may go on.
std::optional<Reply> CheckRequester(ServiceState& s, const Params& p, std::string_view address, std::string& login) {
  const auto v = Value(p, "login");
  if (!v || !IsLogin(*v)) return Refuse(400, "bad login");
  // login is filled before the store is asked, so the caller may rely on it only when no refusal
  // comes back. The store is read here, so the caller must already hold s.mutex.
  login = *v;
  const auto bound = s.store.LoginAddress(login);
  if (!bound) return Refuse(404, "unknown login " + login);
  if (*bound != address) return Refuse(403, "login " + login + " is bound to another address");
  return std::nullopt;
}

// entry holds a submission only while refusal is empty.
struct Submission {
  ScoreEntry entry;
  std::optional<Reply> refusal;
};

// The first failing check decides the refusal. The time of the entry is left unset for AdmitScore
// to fill in, and nothing here needs the mutex except that scoreKey must not change meanwhile.
Submission ReadSubmission(const ServiceState& s, const Params& p, std::string_view address) {
  Submission out;
  const auto id = Value(p, "id");
  const auto first = Value(p, "first_name");
  const auto last = Value(p, "last_name");
  const auto email = Value(p, "addr");
  const auto country = Value(p, "country");
  const auto level = Value(p, "level");
  const auto difficulty = Value(p, "d_level");
  const auto score = Value(p, "score");
  if (!id || !first || !last || !email || !country || !level || !difficulty || !score) {
    out.refusal = Refuse(400, "missing value");
  } else if (!IsLogin(*id)) {
    out.refusal = Refuse(400, "bad id");
  } else if (!IsProfileText(*first) || !IsProfileText(*last) || !IsProfileText(*email) || !IsProfileText(*country)) {
    out.refusal = Refuse(400, "bad profile text");
  } else if (!SmallNumber(*level) || !SmallNumber(*difficulty)) {
    out.refusal = Refuse(400, "bad level");
  } else if (const auto points = UnscramblePoints(*score, s.scoreKey); !points) {
    out.refusal = Refuse(400, "bad score");
  } else {
    // Both SmallNumber results can be dereferenced because the branch above has refused the values
    // that give none. points was declared in the last condition and is still in scope here.
    out.entry = ScoreEntry{std::string(*id),     std::string(*first),       std::string(*last),
                           std::string(*email),  std::string(*country),     std::string(address),
                           *SmallNumber(*level), *SmallNumber(*difficulty), *points};
  }
  return out;
}

}  // namespace

std::string PeerAddress(std::string_view remote) {
  constexpr std::string_view kMapped = "::ffff:";
  // The dot is required too, so a mapped address written wholly in hex groups stays as it is.
  if (remote.starts_with(kMapped) && remote.find('.') != std::string_view::npos) {
    remote.remove_prefix(kMapped.size());
  }
  return std::string(remote);
}

std::string InstallationHash(std::string_view installationId) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  // A failed digest gives an empty string, which HandleWait answers with status 500 instead of
  // binding a login to it.
  if (EVP_Digest(installationId.data(), installationId.size(), digest, &n, EVP_sha256(), nullptr) != 1) {
    return {};
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < n; ++i) {
    // The high half of the byte comes first, so 0xaf becomes "af" and the 32 bytes of SHA-256
    // become 64 characters.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

Reply HandleWait(ServiceState& s, const Params& p, std::string_view address, Clock now) {
  const auto login = Value(p, "login");
  // The leading space is part of the key: a value sent under user_id without it is not found, and
  // the wait is refused.
  const auto installation = Value(p, " user_id");
  const auto first = Value(p, "f_name");
  const auto last = Value(p, "l_name");
  if (!login || !installation || !first || !last) return Refuse(400, "missing value");
  // The trimmed values are still views into p, so they are copied into strings where they have to
  // outlive the request.
  const std::string_view l = DropTemplateSpace(*login);
  const std::string_view id = DropTemplateSpace(*installation);
  const std::string_view f = DropTemplateSpace(*first);
  if (!IsLogin(l)) return Refuse(400, "bad login");
  if (!IsInstallationId(id)) return Refuse(400, "bad installation");
  if (!IsListName(f) || !IsListName(*last)) return Refuse(400, "bad name");
  // Hashing needs no shared state, so it is done before the lock and does not hold up other
  // requests.
  const std::string hash = InstallationHash(id);
  if (hash.empty()) return Refuse(500, "hash failed");

  std::lock_guard lock(s.mutex);
  // A new binding is a row for good: refused, without a write, beyond the hour's share.
  const std::string prefix = AddressPrefix(address);
  // This has to be asked before BindLogin, which would make the login known. The mutex is held
  // across both calls, so another handler cannot bind the same name in between.
  const bool anew = s.store.WouldBindAnew(l, hash, now.unixSeconds, s.loginExpirySeconds);
  if (anew &&
      (!s.addressNewLogins.Allows(address, now.monotonicMs) || !s.prefixNewLogins.Allows(prefix, now.monotonicMs)))
    return Refuse(429, "too many new logins from this address");
  // An established login skips the limits above and comes straight here, so its regular refreshes
  // are not refused for a busy address or prefix.
  switch (s.store.BindLogin(l, hash, address, now.unixSeconds, s.loginExpirySeconds)) {
    case BindResult::kTaken: return Refuse(403, "login " + std::string(l) + " belongs to another installation");
    case BindResult::kFailed: return Refuse(500, "storage failed");
    case BindResult::kBound: break;
  }
  // Only a binding that succeeded is counted. A name that is taken or a failed write returns
  // earlier and uses up no share.
  if (anew) {
    (void)s.addressNewLogins.Take(address, now.monotonicMs);
    (void)s.prefixNewLogins.Take(prefix, now.monotonicMs);
  }
  s.waiting.Expire(now.monotonicMs);
  s.waiting.Wait(
      WaitingEntry{std::string(l), std::string(f), std::string(*last), std::string(address), now.monotonicMs});
  // Without a relay the string is empty and the reply is a bare "0". The callback runs with
  // s.mutex held, so it must not call a handler that takes the same mutex.
  const std::string relay = s.relayOnWait ? s.relayOnWait(std::string(l), std::string(address)) : std::string();
  return Ok("0" + relay, "login=" + std::string(l) + " waiting" + (anew ? " (new login)" : ""));
}

Reply HandleShow(ServiceState& s, const Params& p, std::string_view address, Clock now) {
  std::string login;
  // The lock comes before the check, because CheckRequester reads the store.
  std::lock_guard lock(s.mutex);
  if (auto refusal = CheckRequester(s, p, address, login)) return *refusal;
  // Lapsed entries are dropped first, so the reply is built from the players still waiting.
  s.waiting.Expire(now.monotonicMs);
  return Ok(s.waiting.ShowReply(login), "login=" + login + " shown");
}

Reply HandleChoose(ServiceState& s, const Params& p, std::string_view address, Clock now) {
  const auto partner = Value(p, "login2");
  if (!partner || !IsLogin(*partner)) return Refuse(400, "bad login2");
  std::string login;
  std::lock_guard lock(s.mutex);
  if (auto refusal = CheckRequester(s, p, address, login)) return *refusal;
  s.waiting.Expire(now.monotonicMs);
  // chosen is read until the last line, so the waiting list must not be changed between here and
  // the return. Expire has therefore run already.
  const WaitingEntry* chosen = s.waiting.Find(*partner);
  if (!chosen) return Refuse(404, "partner " + std::string(*partner) + " is not waiting");
  // The pairing number is the handshake text; choosing oneself pairs nobody.
  std::string pairing = "0";
  // The comparison keeps a player who chose himself from adding a row; his reply carries the
  // number 0.
  if (chosen->login != login) {
    const auto id = s.store.AddPairing(login, chosen->login, now.unixSeconds);
    if (!id) return Refuse(500, "storage failed");
    pairing = std::to_string(*id);
  }
  // A host the service cannot reach is met through the relay, at the relay's address.
  std::optional<std::string> relay;
  if (chosen->login != login && s.relayFor) relay = s.relayFor(login, std::string(address), chosen->login);
  // If ann chooses ben and the new row has id 17, the body is 0|ann|17|ben| and then the address.
  // That is the relay's when relayFor gave one, otherwise the one ben waited from.
  return Ok("0|" + login + "|" + pairing + "|" + chosen->login + "|" + relay.value_or(chosen->address),
            "login=" + login + " chose " + chosen->login + (relay ? " (relayed)" : ""));
}

Reply HandleRemove(ServiceState& s, const Params& p, std::string_view address, Clock now) {
  std::string login;
  std::lock_guard lock(s.mutex);
  if (auto refusal = CheckRequester(s, p, address, login)) return *refusal;
  // The reply is the same whether or not the login was still on the list, so repeating the request
  // does no harm.
  s.waiting.Remove(login);
  s.waiting.Expire(now.monotonicMs);
  return Ok("0", "login=" + login + " removed");
}

Admission AdmitScore(ServiceState& s, const Params& p, std::string_view address, Clock now) {
  // Parsing and unscrambling happen before the lock, so a malformed submission is turned away
  // without holding up other requests.
  Submission sub = ReadSubmission(s, p, address);
  if (sub.refusal) return {std::move(sub.refusal), {}};
  sub.entry.at = now.unixSeconds;
  std::lock_guard lock(s.mutex);
  // Refused as a bad score is: a forger learns nothing from the reply; the log says why.
  const auto refuse = [](std::string_view why) {
    Reply r = Refuse(400, "bad score");
    r.note = "refused: " + std::string(why);
    return Admission{r, {}};
  };
  if (!s.store.WaitedFrom(sub.entry.login, address, now.unixSeconds, kScoreWaitWindowSeconds))
    return refuse("login " + sub.entry.login + " has not waited from this address within a day");
  const std::string prefix = AddressPrefix(address);
  // All three limits are asked before any is charged, so a score refused by one does not use up
  // the share of the others. The shares are spent on admission, even if storing fails later.
  if (!s.addressScores.Allows(address, now.monotonicMs)) return refuse("too many scores from this address");
  if (!s.prefixScores.Allows(prefix, now.monotonicMs)) return refuse("too many scores from this prefix");
  if (!s.loginScores.Allows(sub.entry.login, now.monotonicMs)) return refuse("too many scores for this login");
  (void)s.addressScores.Take(address, now.monotonicMs);
  (void)s.prefixScores.Take(prefix, now.monotonicMs);
  (void)s.loginScores.Take(sub.entry.login, now.monotonicMs);
  return {std::nullopt, std::move(sub.entry)};
}

Reply StoredReply(std::string_view login, bool stored) {
  if (!stored) return Refuse(500, "storage failed");
  return Ok("0", "id=" + std::string(login) + " score stored");
}

// The whole submission has to be valid, but only its login is used: the score is not stored. The
// time is not needed, so the parameter has no name.
Reply HandleResult(ServiceState& s, const Params& p, std::string_view address, Clock) {
  Submission sub = ReadSubmission(s, p, address);
  if (sub.refusal) return *sub.refusal;
  std::lock_guard lock(s.mutex);
  // Rank gives nothing for a login without points, which gets the same empty reply as one placed
  // below the table.
  const auto rank = s.store.Rank(sub.entry.login);
  if (!rank || *rank > kTableSize) return Ok("", "id=" + sub.entry.login + " not on the table");
  return Ok(std::to_string(*rank), "id=" + sub.entry.login + " rank " + std::to_string(*rank));
}

}  // namespace service
