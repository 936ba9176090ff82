#pragma once
// What the solid benchmarks share: the heap accounting of the program (every
// operator new/delete is counted, SolidBuildBench.cpp), the closed surface
// they build, the thread CPU clock, one timed build with its peak heap growth,
// and a reporter that lists the median of every counter at the end.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

extern size_t benchHeapNow;
extern size_t benchHeapPeak;

struct Surface {
  std::vector<std::array<double, 3>> positions;
  std::vector<std::array<int32_t, 3>> faces;  // counter-clockwise seen from outside, 0-based
};

// The icosahedron split into four, eight times, on the unit sphere: 1,310,720 triangles.
const Surface& surface();

inline double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Measured {
  double seconds = 0;
  double peakBytes = 0;

  void add(const Measured& m) {
    seconds += m.seconds;
    if (m.peakBytes > peakBytes) peakBytes = m.peakBytes;
  }
};

// Builds, checks and destroys one structure: the time of building and
// destroying it, and the peak heap growth while it lived.
template <typename Build, typename Verify>
Measured measureBuild(Build build, Verify verify) {
  const size_t base = benchHeapNow;
  benchHeapPeak = benchHeapNow;
  double start = threadSeconds();
  auto* built = build();
  double seconds = threadSeconds() - start;
  verify(*built);
  start = threadSeconds();
  delete built;
  seconds += threadSeconds() - start;
  return Measured{seconds, double(benchHeapPeak - base)};
}

// Runs a and b once per iteration, alternating which goes first.
template <typename A, typename B>
void interleave(benchmark::State& state, A a, B b) {
  bool aFirst = true;
  for (auto _ : state) {
    if (aFirst) {
      a();
      b();
    } else {
      b();
      a();
    }
    aFirst = !aFirst;
  }
}

// Per-iteration mean times and worst peaks of ours and the reference, and their ratios.
void reportPair(benchmark::State& state, const std::string& ours, const Measured& o, const std::string& ref,
                const Measured& r);
