#!/usr/bin/env bash
# Plays the desktop portal demo in a window on a virtual X display, as a person at the keyboard
# and mouse would: starts Xvfb, runs `mindful demo --window`, and with xdotool clicks the left
# button (the red portal onto the chamber's far wall, seen through both doorways; the click also
# locks the cursor), turns left with the mouse, clicks the right button (the blue portal onto the
# hall's west wall), jumps, and walks into the blue portal and out of the red one; then turns
# round. It saves a screenshot facing the blue portal before going through (it shows the green
# chamber behind the red one) and one facing the red portal afterwards (it shows the orange hall).
#
#   tools/play_demo.sh [BUILD_DIR [OUT_DIR]]      (defaults: build, BUILD_DIR/play_demo)
#
# Needs Xvfb, xdotool and ImageMagick's import (tools/bootstrap.sh installs them).
set -euo pipefail

build=${1:-build}
out=${2:-$build/play_demo}
mindful="$build/app/mindful"
[[ -x $mindful ]] || { echo "play_demo: no $mindful; build first" >&2; exit 2; }
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "play_demo: $tool is missing (tools/bootstrap.sh)" >&2; exit 2; }
done
mkdir -p "$out"

# A free display number.
number=90
while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done
export DISPLAY=:$number
Xvfb "$DISPLAY" -screen 0 1280x720x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
player=""
cleanup() {
  [[ -n $player ]] && kill "$player" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

"$mindful" demo --window >"$out/timeline.txt" 2>"$out/player.log" &
player=$!
window=$(xdotool search --sync --onlyvisible --name '^mindful$' | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 512 256
sleep 1.5  # the first frames

# The mouse turns the player 0.08 degrees a pixel; moves go in small steps, as a hand's would.
turn() {
  local pixels=$1 step=$(( $1 > 0 ? 25 : -25 ))
  for _ in $(seq $(( pixels / step ))); do xdotool mousemove_relative -- "$step" 0; sleep 0.01; done
}

xdotool click 1            # red portal ahead, cursor locked
sleep 0.5
turn -1125                 # a quarter turn to the left
sleep 0.5
xdotool click 3            # blue portal on the west wall
sleep 0.3
xdotool key space          # a jump
sleep 1.5
import -window root "$out/facing_blue.png"
xdotool keydown w; sleep 1.0; xdotool keyup w   # into the blue portal, out of the red one
sleep 0.5
turn 2250                  # turn round to the red portal
sleep 1.0
import -window root "$out/facing_red.png"
xdotool key Escape         # frees the cursor
sleep 0.3
kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true
player=""

echo "play_demo: screenshots in $out (facing_blue.png, facing_red.png); the player printed:"
grep -E 'portal placed|teleported|jumps' "$out/timeline.txt" || true
