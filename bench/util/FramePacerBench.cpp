// The frame pacer on the real clock with an empty loop body: the achieved
// step rate against the 60 Hz target, and the spread of the step intervals.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "util/FramePacer.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_PacerEmptyBody(benchmark::State& state) {
  platform::timeBeginPeriod(1);
  vemout_FramePacer pacer;
  std::vector<double> intervalsMs;
  Clock::time_point last = Clock::now();
  Clock::time_point first = last;
  size_t draws = 0;
  for (auto _ : state) {
    pacer.pace();
    draws += pacer.shouldDraw();
    Clock::time_point now = Clock::now();
    intervalsMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  }
  platform::timeEndPeriod(1);

  // The first step does not wait, so it is left out of the figures.
  intervalsMs.erase(intervalsMs.begin());
  double seconds = std::chrono::duration<double>(last - first).count();
  double mean = 0;
  for (double v : intervalsMs) mean += v;
  mean /= static_cast<double>(intervalsMs.size());
  double variance = 0;
  for (double v : intervalsMs) variance += (v - mean) * (v - mean);
  variance /= static_cast<double>(intervalsMs.size());

  double rate = static_cast<double>(state.iterations()) / seconds;
  state.counters["steps_per_s"] = rate;
  state.counters["rate_vs_60Hz"] = rate / 60.0;
  state.counters["draw_share"] = static_cast<double>(draws) / static_cast<double>(state.iterations());
  state.counters["interval_mean_ms"] = mean;
  state.counters["jitter_sd_ms"] = std::sqrt(variance);
  state.counters["jitter_vs_period"] = std::sqrt(variance) / (1000.0 / 60.0);
}
BENCHMARK(BM_PacerEmptyBody)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
