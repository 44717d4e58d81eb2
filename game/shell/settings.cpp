#include "game/shell/settings.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

Settings current;

std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const std::size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::string NewInstallationId() {
  unsigned char bytes[12] = {};
  std::ifstream random("/dev/urandom", std::ios::binary);
  random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  std::string id;
  char hex[3];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    id += hex;
  }
  return id;
}

}  // namespace

Settings SettingsParse(const std::string& text, bool& complete) {
  Settings s;
  int seen = 0;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';') continue;
    const std::size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(t.substr(0, eq));
    const std::string value = Trim(t.substr(eq + 1));
    if (key == "serviceUrl") {
      s.serviceUrl = value;
      while (s.serviceUrl.ends_with('/')) s.serviceUrl.pop_back();  // paths are appended with their own '/'
      seen |= 1;
    }
    else if (key == "installationId" && !value.empty()) { s.installationId = value; seen |= 2; }
    else if (key == "scoreKey" && value.size() == 6) { s.scoreKey = value; seen |= 4; }
    else if (key == "scoreKey") {
      s.warning = "The scoreKey in settings.ini must be exactly six characters.\n"
                  "The default key is used and written there, so the service may refuse your scores.";
    }
    else if (key == "peerPortBase") { s.peerPortBase = std::atoi(value.c_str()); seen |= 8; }
    else if (key == "listenAddress") { s.listenAddress = value; seen |= 16; }
    else if (key == "hrtf") { s.hrtf = value != "0" && value != "off" && value != "false"; seen |= 32; }
  }
  if (s.peerPortBase <= 0 || s.peerPortBase > 65528) s.peerPortBase = 2300;
  complete = seen == 63;
  return s;
}

std::string SettingsFormat(const Settings& s) {
  std::ostringstream out;
  out << "# Kickvox installation settings\n"
      << "# Matchmaking and high-score service\nserviceUrl = " << s.serviceUrl << "\n"
      << "installationId = " << s.installationId << "\n"
      << "scoreKey = " << s.scoreKey << "\n"
      << "# Partner play: first of the eight peer ports, and the address to listen on\n"
      << "peerPortBase = " << s.peerPortBase << "\n"
      << "listenAddress = " << s.listenAddress << "\n"
      << "# 1: 3D sounds through HRTF (headphones); 0: plain panning\n"
      << "hrtf = " << (s.hrtf ? 1 : 0) << "\n";
  return out.str();
}

void SettingsLoad(const std::string& dir) {
  const std::string path = dir + kSettingsFileName;
  std::ifstream in(path);
  std::stringstream text;
  if (in) text << in.rdbuf();
  bool complete = false;
  current = SettingsParse(text.str(), complete);
  if (complete) return;
  if (current.installationId.empty()) current.installationId = NewInstallationId();
  std::ofstream out(path, std::ios::trunc);
  out << SettingsFormat(current);
}

const Settings& GameSettings() { return current; }
