#!/usr/bin/env bash
# Builds the Debian packages from the install rules, in build-deb/ (no tests):
#   kickvox          the game, the profile tool, the speech switch and relay
#   kickvox-data     the sounds (one package for every architecture)
#   kickvox-service  the web service with its systemd unit and system user
# then checks them with lintian, which must report no error. Install them with
#   sudo apt-get install ./build-deb/kickvox_*.deb ./build-deb/kickvox-data_*.deb
set -euo pipefail
cd "$(dirname "$0")/../.."

missing=()
for p in dpkg-dev file lintian; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKICKVOX_SERVICE=ON \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build-deb
rm -f build-deb/*.deb
(cd build-deb && cpack -G DEB >/dev/null)
ls -l build-deb/*.deb
lintian --fail-on error --no-tag-display-limit build-deb/*.deb
echo "lintian: no error"
