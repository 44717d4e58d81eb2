#!/usr/bin/env bash
# The shipped programs link the real platform: the game's clock, window, clipboard and
# sound device are the wall clock, Qt and the sound card, never the driver's virtual
# ones (a static link would take whichever archive came first, without a word), and
# the relay carries no game code.
set -euo pipefail
GAME_DIR=$1
fail() { echo "FAIL: $*"; exit 1; }

symbols() { nm -C "$1" || fail "cannot read the symbols of $1"; }
game=$(symbols "$GAME_DIR/kickvox")
relay=$(symbols "$GAME_DIR/Voxlink")

has() { grep -qF -- "$2" <<<"$1"; }

for real in 'QGuiApplication::clipboard' 'alcOpenDevice' 'DevivavDlg::instance' 'std::chrono::_V2::steady_clock::now'; do
  has "$game" "$real" || fail "kickvox lacks the real platform's $real"
done
for virtual in 'platform::VirtualAdvance' 'platform::AudioRender' 'alcLoopbackOpenDeviceSOFT' 'platform::VirtualReset'; do
  has "$game" "$virtual" && fail "kickvox links the virtual platform ($virtual)"
done
for gamecode in 'OnInitDialog' 'GameState' 'MatchTick' 'platform::VirtualAdvance'; do
  has "$relay" "$gamecode" && fail "Voxlink links game or driver code ($gamecode)"
done
echo "ok: kickvox and Voxlink link the real platform only"
