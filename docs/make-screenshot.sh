#!/usr/bin/env bash
# Remakes docs/viewer.png, the README's picture of the viewer: runs the viewer
# on the simulated sensor under its own Xvfb, turns the camera to look down on
# the ground grid, and copies its window.
#   docs/make-screenshot.sh [build dir]   (default: build, configured and built if needed)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --inside-xvfb ]; then
  build=$2
  VEMO_SENSOR=sim "$build/kinectviewer" &
  viewer=$!
  window=$(xdotool search --sync --name "VEMOUT Window" | head -1)
  sleep 1
  # A right-button drag downwards turns the camera to look down on the ground
  # grid, which the default camera sees edge-on.
  xdotool mousemove --window "$window" 640 300 mousedown 3
  for _ in $(seq 12); do
    xdotool mousemove_relative -- 0 3
    sleep 0.05
  done
  xdotool mouseup 3
  sleep 2  # the simulated player has started to wave
  import -window "$window" docs/viewer.png
  kill "$viewer"
  wait "$viewer" || true
  exit 0
fi

build=${1:-build}
if [ ! -x "$build/kinectviewer" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEMO_BUILD_TESTS=OFF -DVEMO_BUILD_BENCH=OFF
  cmake --build "$build" -j "$(nproc)" --target kinectviewer
fi
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside-xvfb "$build"
echo "wrote docs/viewer.png"
