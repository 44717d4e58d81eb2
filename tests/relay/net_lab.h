#pragma once
// Networks of homes made for one test out of network namespaces: an open side
// (203.0.113.0/24) with a bridge, home routers that translate addresses (nftables
// masquerade) in front of home networks (192.168.x.0/24), computers on either side.
// Everything is removed with the lab. Needs root (CI is); Ready() says why not.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace netlab {

inline constexpr const char* kOpenGateway = "203.0.113.1";  // the service's computer

class Lab {
 public:
  Lab() {
    prefix_ = "kv" + std::to_string(::getpid() % 100000) + "x";
    if (::geteuid() != 0) {
      why_ = "network namespaces need root (CI runs as root)";
      return;
    }
    if (std::system("command -v ip >/dev/null && command -v nft >/dev/null") != 0) {
      why_ = "ip (iproute2) and nft (nftables) are needed";
      return;
    }
    if (!Space("o") || !Run("ip -n " + Ns("o") + " link add name br0 type bridge") ||
        !Run("ip -n " + Ns("o") + " addr add " + kOpenGateway + "/24 dev br0") ||
        !Run("ip -n " + Ns("o") + " link set br0 up")) {
      why_ = "network namespaces cannot be made here";
      return;
    }
    if (!Run(Nat(Ns("o"), "")) || !Run("ip netns exec " + Ns("o") + " nft delete table ip nat"))
      why_ = "this kernel has no address translation for nftables";
  }
  ~Lab() {
    for (auto it = spaces_.rbegin(); it != spaces_.rend(); ++it) (void)Run("ip netns del " + *it);
  }
  Lab(const Lab&) = delete;
  Lab& operator=(const Lab&) = delete;

  [[nodiscard]] bool Ready() const { return why_.empty(); }
  [[nodiscard]] const std::string& Why() const { return why_; }
  [[nodiscard]] std::string Ns(const std::string& name) const { return prefix_ + name; }

  // A router: its outside address on upstream's network (gateway: upstream's router, ""
  // on the open side), its inside network lan.0/24 at lan.1, masquerading what leaves.
  bool Router(const std::string& name, const std::string& upstream, const std::string& outside,
              const std::string& gateway, const std::string& lan) {
    const std::string ns = Ns(name);
    return Computer(name, upstream, outside, gateway, "wan") && Run("ip -n " + ns + " link add name br0 type bridge") &&
           Run("ip -n " + ns + " addr add " + lan + ".1/24 dev br0") && Run("ip -n " + ns + " link set br0 up") &&
           Run("ip netns exec " + ns + " sysctl -qw net.ipv4.ip_forward=1") &&
           Run(Nat(ns, "oifname \"wan\" masquerade"));
  }
  // The router name passes TCP ports first..last that arrive outside on to address inside.
  bool Forward(const std::string& name, int first, int last, const std::string& address) {
    const std::string ns = "ip netns exec " + Ns(name) + " nft ";
    return Run(ns + "add chain ip nat pre '{ type nat hook prerouting priority -100; }'") &&
           Run(ns + "add rule ip nat pre iifname wan tcp dport " + std::to_string(first) + "-" + std::to_string(last) +
               " dnat to " + address);
  }
  // Runs command inside the namespace of name.
  bool In(const std::string& name, const std::string& command) {
    return Run("ip netns exec " + Ns(name) + " " + command);
  }
  // A computer on upstream's bridge (the open side "o" or a router's inside).
  bool Computer(const std::string& name, const std::string& upstream, const std::string& address,
                const std::string& gateway, const std::string& nic = "eth0") {
    const std::string ns = Ns(name);
    const std::string up = Ns(upstream);
    const std::string port = "p" + name;
    return Space(name) &&
           Run("ip -n " + ns + " link add name " + nic + " type veth peer name " + port + " netns " + up) &&
           Run("ip -n " + up + " link set " + port + " master br0") &&
           Run("ip -n " + up + " link set " + port + " up") &&
           Run("ip -n " + ns + " addr add " + address + "/24 dev " + nic) &&
           Run("ip -n " + ns + " link set " + nic + " up") &&
           (gateway.empty() || Run("ip -n " + ns + " route add default via " + gateway));
  }

 private:
  bool Space(const std::string& name) {
    if (!Run("ip netns add " + Ns(name))) return false;
    spaces_.push_back(Ns(name));
    return Run("ip -n " + Ns(name) + " link set lo up");
  }
  // The command that gives namespace ns a translation table with rule after routing.
  static std::string Nat(const std::string& ns, const std::string& rule) {
    return "printf '%s\\n' 'table ip nat {' ' chain post {' '  type nat hook postrouting priority 100;' '  " + rule +
           "' ' }' '}' | ip netns exec " + ns + " nft -f -";
  }
  static bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

  std::string prefix_;
  std::string why_;
  std::vector<std::string> spaces_;
};

// While it lives, this thread (and every process it starts) is in the namespace.
class Inside {
 public:
  Inside(const Lab& lab, const std::string& name) {
    home_ = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    const int fd = ::open(("/run/netns/" + lab.Ns(name)).c_str(), O_RDONLY | O_CLOEXEC);
    ok_ = home_ >= 0 && fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0) ::close(fd);
  }
  ~Inside() {
    if (home_ >= 0) {
      (void)::setns(home_, CLONE_NEWNET);
      ::close(home_);
    }
  }
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  int home_ = -1;
  bool ok_ = false;
};

}  // namespace netlab
