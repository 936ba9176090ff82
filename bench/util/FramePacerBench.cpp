// The frame pacer on the real clock with an empty loop body: the achieved
// step rate against the 60 Hz target, the spread of the step intervals and the
// wake-ups per second, for the pacer as it is (one absolute sleep per step)
// against the reference of 1 ms sleeps in a loop, in interleaved runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "util/FramePacer.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr int STEPS = 300;
constexpr int PAIRS = 3;

// The system clock, counting the sleeps; as reference it waits for a
// deadline the way the pacer used to, one millisecond at a time.
class CountingClock final : public platform::Clock {
public:
  explicit CountingClock(bool millisecondSleeps) : millisecondSleeps_(millisecondSleeps) {}
  uint32_t now() override { return platform::timeGetTime(); }
  void sleep(uint32_t ms) override {
    ++wakeUps;
    platform::sleepMs(ms);
  }
  void sleepUntil(uint32_t when) override {
    if (millisecondSleeps_) {
      while (platform::isLater(when, now())) sleep(1);
      return;
    }
    ++wakeUps;
    platform::sleepUntilMs(when);
  }
  long wakeUps = 0;

private:
  bool millisecondSleeps_;
};

void paceEmptyBody(benchmark::State& state, bool millisecondSleeps) {
  platform::timeBeginPeriod(1);
  CountingClock clock(millisecondSleeps);
  vemout_FramePacer pacer(clock);
  std::vector<double> intervalsMs;
  pacer.pace();  // the first step does not wait, so it is left out of the figures
  SteadyClock::time_point first = SteadyClock::now();
  SteadyClock::time_point last = first;
  long wakeUpsBefore = clock.wakeUps;
  size_t draws = 0;
  for (auto _ : state) {
    pacer.pace();
    draws += pacer.shouldDraw();
    SteadyClock::time_point now = SteadyClock::now();
    intervalsMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  }
  platform::timeEndPeriod(1);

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
  state.counters["wakeups_per_s"] = static_cast<double>(clock.wakeUps - wakeUpsBefore) / seconds;
}

const bool registered = [] {
  for (int pair = 1; pair <= PAIRS; ++pair) {
    std::string suffix = "/pair" + std::to_string(pair);
    benchmark::RegisterBenchmark(("BM_PacerEmptyBody_1msSleeps" + suffix).c_str(), paceEmptyBody, true)
        ->Iterations(STEPS)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("BM_PacerEmptyBody_AbsoluteSleep" + suffix).c_str(), paceEmptyBody, false)
        ->Iterations(STEPS)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace
