/*
 * refreshRate is dotClock / (hTotal * vTotal), rounded to the nearest hertz. For example, 25175000
 * / (800 * 525) ≈ 59.94, which rounds to 60. A zero total returns 0 instead of dividing by zero.
 */
#include <gtest/gtest.h>

#include "platform/DisplaySettings.h"

TEST(DisplaySettings, RefreshRateIsRoundedToWholeHertzFromTheTimings) {
  struct Case {
    unsigned long dotClock;
    unsigned int hTotal, vTotal;
    int hertz;
  } cases[] = {
      {148500000, 2200, 1125, 60},  // 1920 x 1080 at 60.00
      {25175000, 800, 525, 60},     // 640 x 480 at 59.94
      {46500000, 1296, 599, 60},    // 1024 x 576 at 59.90
      {83500000, 1680, 831, 60},    // 1280 x 800 at 59.81
      {40750000, 1216, 562, 60},    // 960 x 540 at 59.63
      {78750000, 1312, 800, 75},    // 1024 x 768 at 75.03
      {56300000, 1048, 631, 85},    // 800 x 600 at 85.14
      {65000000, 0, 806, 0},
      {65000000, 1344, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::refreshRate(c.dotClock, c.hTotal, c.vTotal), c.hertz) << c.dotClock;
}
