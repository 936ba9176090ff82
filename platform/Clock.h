#pragma once
// Millisecond clock and sleep for frame pacing. The clock is an unsigned
// 32-bit millisecond count that wraps after about 49.7 days, so callers
// compare times with unsigned arithmetic.
#include <cstdint>

namespace platform {

uint32_t timeGetTime();
// Asks for timer and sleep precision of `ms` milliseconds until the matching
// timeEndPeriod; calls nest.
bool timeBeginPeriod(uint32_t ms);
bool timeEndPeriod(uint32_t ms);
void sleepMs(uint32_t ms);

// Clock seam for code that paces itself, so tests can run it on simulated time.
class Clock {
public:
  virtual ~Clock() = default;
  virtual uint32_t now() = 0;
  virtual void sleep(uint32_t ms) = 0;
};

Clock& systemClock();

}  // namespace platform
