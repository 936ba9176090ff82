#pragma once
// Runs several ways of drawing the same frame in turn inside every benchmark
// iteration, so each way meets the same caches, rendering threads and machine
// load. The turn order reverses every iteration (A B, B A, ...), so no way
// always follows another; state.range(0) picks the way that goes first.
// Reports each way's process CPU and wall milliseconds per frame and its CPU
// ratio to the first way listed.
#include <benchmark/benchmark.h>
#include <time.h>

#include <functional>
#include <string>
#include <vector>

struct DrawingWay {
  std::string name;
  std::function<void()> frame;
};

inline double secondsOf(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Every way draws warmUpFrames first, uncounted: shaders, caches and buffers
// of each way exist before any way is timed.
inline void runInterleaved(benchmark::State& state, const std::vector<DrawingWay>& ways, int warmUpFrames) {
  const size_t n = ways.size(), first = size_t(state.range(0)) % n;
  for (int i = 0; i < warmUpFrames; ++i)
    for (const DrawingWay& way : ways) way.frame();
  std::vector<double> cpu(n, 0.0), wall(n, 0.0);
  bool forward = true;
  for (auto _ : state) {
    for (size_t k = 0; k < n; ++k) {
      const size_t w = (first + (forward ? k : n - 1 - k)) % n;
      const double cpu0 = secondsOf(CLOCK_PROCESS_CPUTIME_ID), wall0 = secondsOf(CLOCK_MONOTONIC);
      ways[w].frame();
      cpu[w] += secondsOf(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
      wall[w] += secondsOf(CLOCK_MONOTONIC) - wall0;
    }
    forward = !forward;
  }
  const double frames = double(state.iterations());
  for (size_t w = 0; w < n; ++w) {
    state.counters[ways[w].name + "_cpu_ms"] = 1e3 * cpu[w] / frames;
    state.counters[ways[w].name + "_wall_ms"] = 1e3 * wall[w] / frames;
    if (w > 0) state.counters[ways[w].name + "/" + ways[0].name] = cpu[w] / cpu[0];
  }
  state.SetLabel("first: " + ways[first].name);
}
