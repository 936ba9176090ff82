/*
 * Checks that sleepUntilMs never wakes before its target and returns at once for a past one. Also
 * checks that isLater compares 32-bit millisecond times in a way that survives wraparound.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"

TEST(Clock, SleepUntilWakesNoEarlierThanTheGivenMillisecond) {
  for (uint32_t ahead : {0u, 1u, 5u, 20u}) {
    uint32_t when = platform::timeGetTime() + ahead;
    platform::sleepUntilMs(when);
    EXPECT_TRUE(!platform::isLater(when, platform::timeGetTime())) << ahead;
  }
  uint32_t start = platform::timeGetTime();
  platform::sleepUntilMs(start - 1000);  // long past: returns at once
  EXPECT_LT(platform::timeGetTime() - start, 1000u);
}

TEST(Clock, LaterIsWrapSafe) {
  EXPECT_TRUE(platform::isLater(5, 4));
  EXPECT_FALSE(platform::isLater(4, 4));
  // 2 comes 18 ms after 0xFFFFFFF0 across the wrap, so it counts as later.
  EXPECT_TRUE(platform::isLater(2, 0xFFFFFFF0u));
  EXPECT_FALSE(platform::isLater(0xFFFFFFF0u, 2));
}
