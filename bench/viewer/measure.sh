#!/usr/bin/env bash
# The whole viewer against Debian's freenect-glview on the same generated
# recording, replayed through libfreenect's replay library, in interleaved
# pairs (and an earlier build of the viewer, when given, in the same pairs);
# when kinectsynth lies beside the viewer, the viewer on a rendered recording
# of two persons, whose skeletons the runtime tracks, through --replay, through
# libfreenect's replay library and through --replay with a right-button drag
# turning the camera (each sensor frame is drawn once, so only the drag asks
# for more: the target is 59 drawn frames a second or more); then the viewer
# alone on the simulated sensor (and the earlier build, interleaved): running,
# at rest after the sensor stopped, and at rest
# with a right-button drag. Prints CPU seconds per wall second, drawn frames
# (buffer swaps) per second and CPU milliseconds per drawn frame for every
# run's steady state, with the load average, and the medians.
#
#   bench/viewer/measure.sh [viewer] [earlier-viewer]
#
# viewer defaults to build-bench/kinectviewer. Needs an X server (DISPLAY, or
# it starts one with xvfb-run), a C/C++ compiler, xdotool and libfreenect-bin.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
viewer=${1:-$root/build-bench/kinectviewer}
earlier=${2:-}
pairs=${PAIRS:-5}
seconds=${SECONDS_PER_RUN:-9}
warmup=${WARMUP_SECONDS:-3}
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

# run <label> <environment...> -- <program>: prints "label cpu_s_per_s ... fps"
# for the run's steady state: the first $warmup seconds are not counted. With
# DRAG=1 in the environment a right-button drag turns the camera throughout.
# With PICTURES=1 it also counts the different pictures drawn a second (by
# the drawn frames' top-left pixel, which differs in every simulated colour
# frame): at 30 drawn and 30 different a second, every frame is drawn once.
swaps_now() {
  rm -f "$work/swaps"
  kill -USR1 "$1"
  for _ in $(seq 100); do
    [ -s "$work/swaps" ] && { cat "$work/swaps"; return; }
    sleep 0.01
  done
  echo 0
}

drag() {
  local window
  window=$(xdotool search --name "VEMOUT Window" | head -1)
  xdotool mousemove --window "$window" 600 300 mousedown 3
  while :; do
    xdotool mousemove_relative -- 5 1
    sleep 0.01
    xdotool mousemove_relative -- -4 1
    sleep 0.01
  done
}

run() {
  local label=$1
  shift
  local env=() dragging=0
  rm -f "$work/pixels"
  while [ "$1" != "--" ]; do
    case $1 in
      DRAG=1) dragging=1 ;;
      PICTURES=1) env+=(SWAP_PIXEL_FILE="$work/pixels") ;;
      *) env+=("$1") ;;
    esac
    shift
  done
  shift
  env "${env[@]}" SWAP_COUNT_FILE="$work/swaps" LD_PRELOAD="$work/swapcounter.so" "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$warmup"
  local dragger=
  if [ "$dragging" = 1 ]; then drag & dragger=$!; sleep 0.5; fi
  if [ ! -e "/proc/$pid/stat" ]; then
    echo "$label ended before the measurement did"
    return
  fi
  local ticks0=$(awk '{print $14 + $15}' "/proc/$pid/stat") swaps0=$(swaps_now "$pid")
  local start=$(date +%s.%N)
  sleep "$seconds"
  local ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat") swaps=$(swaps_now "$pid")
  local end=$(date +%s.%N)
  if [ -n "$dragger" ]; then kill "$dragger"; wait "$dragger" 2>/dev/null || true; xdotool mouseup 3; fi
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  local pictures=-
  if [ -e "$work/pixels" ]; then
    pictures=$(awk -v a="$swaps0" -v b="$swaps" 'NR > a && NR <= b && $0 != last {n++} {last = $0} END {print n + 0}' \
      "$work/pixels")
  fi
  awk -v l="$label" -v t="$((ticks - ticks0))" -v hz="$(getconf CLK_TCK)" -v s="$start" -v e="$end" \
      -v n="$((swaps - swaps0))" -v p="$pictures" -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
    cpu = t / hz; wall = e - s;
    printf "%-22s cpu_s_per_s %.3f  frames %5d  cpu_ms_per_frame %s  fps %.1f  load %s  pictures_per_s %s\n", l,
           cpu / wall, n, (n > 0 ? sprintf("%.2f", 1000 * cpu / n) : "-"), n / wall, load,
           (p == "-" ? "-" : sprintf("%.1f", p / wall)) }'
}

results=$work/results
for pair in $(seq "$pairs"); do
  run viewer-replay LD_LIBRARY_PATH="$replay" FAKENECT_PATH="$work/recording" VEMO_SENSOR=freenect -- "$viewer" | tee -a "$results"
  if [ -n "$earlier" ]; then
    run earlier-viewer-replay LD_LIBRARY_PATH="$replay" FAKENECT_PATH="$work/recording" VEMO_SENSOR=freenect -- \
      "$earlier" | tee -a "$results"
  fi
  run glview-replay LD_LIBRARY_PATH="$replay" FAKENECT_PATH="$work/recording" -- freenect-glview | tee -a "$results"
done
if [ -d "$work/two" ]; then
  for pair in $(seq "$pairs"); do
    run viewer-two-replay -- "$viewer" --replay "$work/two" | tee -a "$results"
    run viewer-two-freenect LD_LIBRARY_PATH="$replay" FAKENECT_PATH="$work/two" VEMO_SENSOR=freenect -- "$viewer" |
      tee -a "$results"
    run viewer-two-drag DRAG=1 -- "$viewer" --replay "$work/two" | tee -a "$results"
  done
fi
# The simulated sensor running, stopped after its first frame (at rest), and
# stopped with a right-button drag turning the camera.
for pair in $(seq "$pairs"); do
  for mode in sim rest drag; do
    case $mode in
      sim) env=(VEMO_SENSOR=sim PICTURES=1) ;;
      rest) env=(VEMO_SENSOR=sim VEMO_SENSOR_STOP_AFTER=1) ;;
      drag) env=(VEMO_SENSOR=sim VEMO_SENSOR_STOP_AFTER=1 DRAG=1) ;;
    esac
    run "viewer-$mode" "${env[@]}" -- "$viewer" | tee -a "$results"
    if [ -n "$earlier" ]; then
      run "earlier-viewer-$mode" "${env[@]}" -- "$earlier" | tee -a "$results"
    fi
  done
done

echo "medians:"
for label in {,earlier-}viewer-replay glview-replay viewer-two-{replay,freenect,drag} {,earlier-}viewer-{sim,rest,drag}; do
  grep "^$label " "$results" >/dev/null || continue
  for field in 3 9 5 13; do
    grep "^$label " "$results" | awk -v f=$field '{print $f}' | sort -g |
      awk '{v[NR] = $1} END {printf "%s ", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'
  done | awk -v l="$label" '{printf "%-22s cpu_s_per_s %s  fps %s  frames %s  pictures_per_s %s\n", l, $1, $2, $3, $4}'
done
