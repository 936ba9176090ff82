#include "platform/Clock.h"

#include <sys/prctl.h>

#include <cerrno>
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
  void sleepUntil(uint32_t when) override { sleepUntilMs(when); }
};

uint64_t monotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace

uint32_t timeGetTime() { return static_cast<uint32_t>(monotonicNs() / 1000000u); }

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

// The 32-bit reading `when` is the low bits of the monotonic milliseconds;
// the wake-up is the start of that millisecond.
void sleepUntilMs(uint32_t when) {
  uint64_t nowNs = monotonicNs();
  uint32_t nowMs = static_cast<uint32_t>(nowNs / 1000000u);
  if (!isLater(when, nowMs)) return;
  uint64_t wakeNs = (nowNs / 1000000u + (when - nowMs)) * 1000000u;
  timespec wake{static_cast<time_t>(wakeNs / 1000000000u), static_cast<long>(wakeNs % 1000000000u)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

void Clock::sleepUntil(uint32_t when) {
  uint32_t n = now();
  if (isLater(when, n)) sleep(when - n);
}

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace platform
