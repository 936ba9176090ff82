#include "platform/Clock.h"

#include <sys/prctl.h>

#include <ctime>

namespace platform {
namespace {

// Timer slack in nanoseconds while a fine period is requested; the kernel's
// default of 50 us is restored when the last period ends.
constexpr unsigned long FINE_SLACK_NS = 1000;
constexpr unsigned long DEFAULT_SLACK_NS = 50000;
int periodDepth = 0;

class SystemClock final : public Clock {
public:
  uint32_t now() override { return timeGetTime(); }
  void sleep(uint32_t ms) override { sleepMs(ms); }
};

}  // namespace

uint32_t timeGetTime() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

bool timeBeginPeriod(uint32_t ms) {
  if (ms == 0) return false;
  if (periodDepth++ == 0) prctl(PR_SET_TIMERSLACK, FINE_SLACK_NS, 0, 0, 0);
  return true;
}

bool timeEndPeriod(uint32_t ms) {
  if (ms == 0 || periodDepth == 0) return false;
  if (--periodDepth == 0) prctl(PR_SET_TIMERSLACK, DEFAULT_SLACK_NS, 0, 0, 0);
  return true;
}

void sleepMs(uint32_t ms) {
  timespec request{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  timespec remaining;
  while (nanosleep(&request, &remaining) != 0) request = remaining;
}

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace platform
