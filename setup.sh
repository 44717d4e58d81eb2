#!/usr/bin/env bash
# Installs what is missing, builds, then plays or tests.
#   ./setup.sh play   build and start the game (the profile dialog first when there is no profile)
#   ./setup.sh test   build and run every test headless
#   ./setup.sh build  build only
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev libgl-dev libopenal-dev libopenal1 libopenal-data libcurl4-openssl-dev libgtest-dev
  libspeechd-dev libespeak-ng-dev espeak-ng sox libsox-fmt-base
  libmicrohttpd-dev libsqlite3-dev libssl-dev
  xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core
  clang libclang-rt-14-dev wrk chromium
  iproute2 nftables
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build
}

case "${1:-}" in
  play)
    install_missing
    build
    if [ ! -f build/game/config.dat ]; then
      if [ -x build/game/kickvoxprofile ]; then
        build/game/kickvoxprofile
      else
        echo "No profile yet: write build/game/config.dat as four lines (first name, last name, e-mail, login of 1-6 of a-z0-9), no newline after the login."
        exit 1
      fi
    fi
    exec build/game/kickvox
    ;;
  test)
    install_missing
    build
    cd build && ctest --output-on-failure -j"$(nproc)"
    ;;
  build)
    install_missing
    build
    ;;
  *)
    echo "usage: $0 play|test|build" >&2
    exit 2
    ;;
esac
