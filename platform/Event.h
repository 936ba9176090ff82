#pragma once
// Events that one thread signals and another polls: the sensor runtime sets
// them from its delivery thread, the frame loop tests them with a zero
// time-out. A manual-reset event stays signalled until someone resets it; an
// auto-reset event is reset by the wait that sees it.
#include <cstdint>

namespace platform {

class Event;
using EventHandle = Event*;

constexpr uint32_t WAIT_SIGNALLED = 0;
constexpr uint32_t WAIT_TIMED_OUT = 258;
constexpr uint32_t WAIT_ERROR = 0xFFFFFFFFu;
constexpr uint32_t WAIT_FOREVER = 0xFFFFFFFFu;

EventHandle createEvent(bool manualReset, bool initiallySignalled);
bool setEvent(EventHandle event);
bool resetEvent(EventHandle event);
// WAIT_SIGNALLED, WAIT_TIMED_OUT, or WAIT_ERROR for a null handle.
uint32_t waitForEvent(EventHandle event, uint32_t timeoutMs);
void closeEvent(EventHandle event);

}  // namespace platform
