#pragma once
// Millisecond clock and sleep for frame pacing. The clock is an unsigned
// 32-bit millisecond count that wraps after about 49.7 days, so callers
// compare times with unsigned arithmetic.
#include <cstdint>

namespace platform {

uint32_t timeGetTime();
// Wrap-safe "a is later than b" for the 32-bit millisecond clock.
inline bool isLater(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }
// Asks for timer and sleep precision of `ms` milliseconds until the matching
// timeEndPeriod; calls nest.
bool timeBeginPeriod(uint32_t ms);
bool timeEndPeriod(uint32_t ms);
void sleepMs(uint32_t ms);
// Sleeps until timeGetTime() reads `when` (one absolute sleep on the monotonic
// clock); returns at once when that time has passed.
void sleepUntilMs(uint32_t when);

// Clock seam for code that paces itself, so tests can run it on simulated time.
class Clock {
public:
  virtual ~Clock() = default;
  virtual uint32_t now() = 0;
  virtual void sleep(uint32_t ms) = 0;
  // Until now() reads `when`; the default sleeps the difference.
  virtual void sleepUntil(uint32_t when);
};

Clock& systemClock();

}  // namespace platform
