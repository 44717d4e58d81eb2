#!/usr/bin/env bash
# Installs what is missing, builds, then plays or tests.
#   ./setup.sh play   build the game alone (no tests) and start it (the profile dialog first when there is no profile)
#   ./setup.sh test   build everything, check the style (tools/style/check.sh), run every test headless
#   ./setup.sh build  build everything, tests included
set -euo pipefail
cd "$(dirname "$0")"

# What building and running the game needs; the tests need the rest as well.
PLAY_PACKAGES=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev libgl-dev libopenal-dev libopenal1 libopenal-data libcurl4-openssl-dev
  libspeechd-dev libespeak-ng-dev espeak-ng sox libsox-fmt-base
)
TEST_PACKAGES=(
  "${PLAY_PACKAGES[@]}" libgtest-dev
  libmicrohttpd-dev libsqlite3-dev libssl-dev
  xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core
  clang libclang-rt-14-dev wrk chromium
  clang-format clang-tidy python3
  iproute2 nftables
)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# build ON|OFF: with or without the tests (and the service, which only the tests and
# its hosts need).
build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING="$1" -DKICKVOX_SERVICE="$1" \
    -DKICKVOX_WERROR="$1" >/dev/null
  cmake --build build
}

# The profile lives in the player's config folder; an earlier build's copy in build/game
# is taken over by the game itself.
profile_known() {
  local config=${XDG_CONFIG_HOME:-}
  [[ $config == /* ]] || config="$HOME/.config"
  [ -f "$config/kickvox/config.dat" ] || [ -f build/game/config.dat ]
}

case "${1:-}" in
  play)
    install_missing "${PLAY_PACKAGES[@]}"
    build OFF
    if ! profile_known; then
      if [ -x build/game/kickvoxprofile ]; then
        build/game/kickvoxprofile
      else
        echo "No profile yet: write ~/.config/kickvox/config.dat as four lines (first name, last name, e-mail, login of 1-6 of a-z0-9), no newline after the login."
        exit 1
      fi
    fi
    exec build/game/kickvox
    ;;
  test)
    install_missing "${TEST_PACKAGES[@]}"
    build ON
    # The style check's findings fail the run, after the tests have had their say.
    style=0
    tools/style/check.sh build || style=$?
    (cd build && ctest --output-on-failure -j"$(nproc)")
    exit "$style"
    ;;
  build)
    install_missing "${TEST_PACKAGES[@]}"
    build ON
    ;;
  *)
    echo "usage: $0 play|test|build" >&2
    exit 2
    ;;
esac
