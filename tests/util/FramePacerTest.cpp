#include <gtest/gtest.h>

#include <vector>

#include "util/FramePacer.h"

namespace {

// Simulated time: sleeping and the loop body only move the clock forward.
class FakeClock final : public platform::Clock {
public:
  explicit FakeClock(uint32_t start) : now_(start) {}
  uint32_t now() override { return now_; }
  void sleep(uint32_t ms) override { now_ += ms; }
  void spend(uint32_t ms) { now_ += ms; }

private:
  uint32_t now_;
};

struct LoopRun {
  std::vector<bool> drawn;  // one entry per step
  uint32_t elapsed = 0;
};

LoopRun runLoop(uint32_t start, uint32_t bodyMs, size_t steps) {
  FakeClock clock(start);
  vemout_FramePacer pacer(clock);
  LoopRun run;
  for (size_t i = 0; i < steps; ++i) {
    pacer.pace();
    run.drawn.push_back(pacer.shouldDraw());
    clock.spend(bodyMs);
  }
  run.elapsed = clock.now() - start;
  return run;
}

size_t countDrawn(const std::vector<bool>& drawn, size_t from, size_t to) {
  size_t n = 0;
  for (size_t i = from; i < to && i < drawn.size(); ++i) n += drawn[i];
  return n;
}

}  // namespace

TEST(FramePacer, IdleBodyRunsAndDrawsSixtyTimesPerSecond) {
  LoopRun run = runLoop(5000, 0, 600);
  EXPECT_EQ(countDrawn(run.drawn, 0, 600), 600u);
  // 600 steps at 60 per second take ten seconds, give or take a frame.
  EXPECT_NEAR(static_cast<double>(run.elapsed), 10000.0, 17.0);
}

TEST(FramePacer, TwentyMsBodyDrawsOnlyTheFirstStepsOfEachSecond) {
  LoopRun run = runLoop(5000, 20, 500);  // 20 ms per step: 50 steps per second
  size_t drawnFirstSecond = countDrawn(run.drawn, 0, 50);
  EXPECT_GE(drawnFirstSecond, 3u);
  EXPECT_LE(drawnFirstSecond, 7u);
  EXPECT_TRUE(run.drawn[0]);
  EXPECT_TRUE(run.drawn[1]);
  EXPECT_FALSE(run.drawn[40]);
  // Every later second starts over: a few draws at its start, then none.
  size_t drawnLater = countDrawn(run.drawn, 50, 500);
  EXPECT_GE(drawnLater, 9u * 3u);
  EXPECT_LE(drawnLater, 9u * 7u);
}

TEST(FramePacer, FortyMsBodyDrawsTheFirstTwoStepsAndNeverAgain) {
  LoopRun run = runLoop(5000, 40, 300);
  EXPECT_TRUE(run.drawn[0]);
  EXPECT_TRUE(run.drawn[1]);
  EXPECT_EQ(countDrawn(run.drawn, 2, 300), 0u);
}

TEST(FramePacer, SkippedStepsDoNotWait) {
  LoopRun run = runLoop(5000, 40, 100);
  // A loop that is always late is never slowed down by the pacer.
  EXPECT_LE(run.elapsed, 100u * 40u + 34u);
}

TEST(FramePacer, KeepsPacingAcrossTheClockWrap) {
  // Start 300 ms before the 32-bit millisecond clock wraps.
  LoopRun run = runLoop(0xFFFFFFFFu - 300u, 0, 180);
  EXPECT_EQ(countDrawn(run.drawn, 0, 180), 180u);
  EXPECT_NEAR(static_cast<double>(run.elapsed), 3000.0, 17.0);
}

TEST(FramePacer, WithoutSkippingEveryStepDrawsAfterWaiting) {
  FakeClock clock(100);
  vemout_FramePacer pacer(clock);
  pacer.setSkipping(false);
  for (int i = 0; i < 120; ++i) {
    pacer.pace();
    EXPECT_TRUE(pacer.shouldDraw());
    clock.spend(40);
  }
  EXPECT_EQ(pacer.getSkipCount(), 0u);
}

TEST(FramePacer, EachWaitingStepSleepsOnceToTheMillisecondPastItsDeadline) {
  class CountingClock final : public platform::Clock {
  public:
    uint32_t now() override { return now_; }
    void sleep(uint32_t ms) override { now_ += ms; }
    void sleepUntil(uint32_t when) override {
      wakeTimes.push_back(when);
      now_ = when;
    }
    void spend(uint32_t ms) { now_ += ms; }
    std::vector<uint32_t> wakeTimes;

  private:
    uint32_t now_ = 7000;
  } clock;
  vemout_FramePacer pacer(clock);
  for (int i = 0; i < 120; ++i) {
    pacer.pace();
    EXPECT_TRUE(pacer.shouldDraw());
    clock.spend(3);
  }
  // Step k of a second waits for the first millisecond after the truncated
  // k x 16.666666 ms (3 x 16.666666 = 49.999998 gives 49).
  ASSERT_EQ(clock.wakeTimes.size(), 119u);
  EXPECT_EQ(clock.wakeTimes[0], 7000u + 33u + 1u);
  EXPECT_EQ(clock.wakeTimes[1], 7000u + 49u + 1u);
  EXPECT_EQ(clock.wakeTimes[2], 7000u + 66u + 1u);
}
