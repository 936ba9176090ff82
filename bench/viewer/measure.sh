#!/usr/bin/env bash
# The whole viewer against Debian's freenect-glview on the same generated
# recording, replayed through libfreenect's replay library, in interleaved
# pairs; then the viewer alone on the simulated sensor (and an earlier build
# of it, when given, in the same interleaved way). Prints CPU seconds per wall
# second and CPU milliseconds per drawn frame (buffer swaps) for every run and
# the medians. When kinectsynth lies beside the viewer, also the viewer on a
# rendered recording of two persons, whose skeletons the runtime tracks, through
# --replay and through libfreenect's replay library, with the frames it drew a
# second (the target is 59 or more).
#
#   bench/viewer/measure.sh [viewer] [earlier-viewer]
#
# viewer defaults to build-bench/kinectviewer. Needs an X server (DISPLAY, or
# it starts one with xvfb-run), a C/C++ compiler and libfreenect-bin.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
viewer=${1:-$root/build-bench/kinectviewer}
earlier=${2:-}
pairs=${PAIRS:-5}
seconds=${SECONDS_PER_RUN:-9}
replay=/usr/lib/x86_64-linux-gnu/fakenect

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

work=$(mktemp -d /tmp/vemo-viewer-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
c++ -O2 -o "$work/make-recording" "$here/MakeRecording.cpp"
cc -O2 -shared -fPIC -o "$work/swapcounter.so" "$root/tests/support/SwapCounter.c" -ldl
"$work/make-recording" "$work/recording" 300
synth=$(dirname "$viewer")/kinectsynth
if [ -x "$synth" ]; then
  "$synth" "$work/two" --scene two --frames 330 --still-color >/dev/null
fi

# run <label> <environment...> -- <program>: prints "label cpu_s_per_s cpu_ms_per_frame"
run() {
  local label=$1
  shift
  local env=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  rm -f "$work/swaps"
  env "${env[@]}" SWAP_COUNT_FILE="$work/swaps" LD_PRELOAD="$work/swapcounter.so" "$@" >/dev/null 2>&1 &
  local pid=$!
  local start=$(date +%s.%N)
  sleep "$seconds"
  if [ ! -e "/proc/$pid/stat" ]; then
    echo "$label ended before the measurement did"
    return
  fi
  local ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  local end=$(date +%s.%N)
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  local swaps=$(cat "$work/swaps" 2>/dev/null || echo 0)
  awk -v l="$label" -v t="$ticks" -v hz="$(getconf CLK_TCK)" -v s="$start" -v e="$end" -v n="$swaps" 'BEGIN {
    cpu = t / hz; wall = e - s;
    printf "%-22s cpu_s_per_s %.3f  frames %5d  cpu_ms_per_frame %s  drawn_fps %.1f\n", l, cpu / wall, n,
           (n > 0 ? sprintf("%.2f", 1000 * cpu / n) : "-"), n / wall }'
}

results=$work/results
for pair in $(seq "$pairs"); do
  run viewer-replay LD_LIBRARY_PATH="$replay" FAKENECT_PATH="$work/recording" VEMO_SENSOR=freenect -- "$viewer" | tee -a "$results"
  run glview-replay LD_LIBRARY_PATH="$replay" FAKENECT_PATH="$work/recording" -- freenect-glview | tee -a "$results"
done
if [ -d "$work/two" ]; then
  for pair in $(seq "$pairs"); do
    run viewer-two-replay -- "$viewer" --replay "$work/two" | tee -a "$results"
    run viewer-two-freenect LD_LIBRARY_PATH="$replay" FAKENECT_PATH="$work/two" VEMO_SENSOR=freenect -- "$viewer" |
      tee -a "$results"
  done
fi
for pair in $(seq "$pairs"); do
  run viewer-sim VEMO_SENSOR=sim -- "$viewer" | tee -a "$results"
  if [ -n "$earlier" ]; then
    run earlier-viewer-sim VEMO_SENSOR=sim -- "$earlier" | tee -a "$results"
  fi
done

echo "medians:"
for label in viewer-replay glview-replay viewer-two-replay viewer-two-freenect viewer-sim earlier-viewer-sim; do
  grep "^$label " "$results" >/dev/null || continue
  for field in 3 7 9; do
    grep "^$label " "$results" | awk -v f=$field '{print $f}' | sort -g |
      awk '{v[NR] = $1} END {printf "%s ", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'
  done | awk -v l="$label" '{printf "%-22s cpu_s_per_s %s  cpu_ms_per_frame %s  drawn_fps %s\n", l, $1, $2, $3}'
done
