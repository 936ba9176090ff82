/*
 * Implements event handles as a heap object holding a flag under a mutex with a condition
 * variable. Setting wakes every waiter, and a successful wait clears the flag for auto-reset
 * events. The free functions turn a null handle into failure, and closeEvent deletes what
 * createEvent allocated.
 */
#include "platform/Event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

class Event {
public:
  Event(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

  void set() {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
    changed_.notify_all();
  }

  void reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = false;
  }

  uint32_t wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto isSet = [this] { return signalled_; };
    if (timeoutMs == WAIT_FOREVER) {
      // The predicate form rechecks the flag after each wake-up, so spurious wake-ups go back to
      // waiting.
      changed_.wait(lock, isSet);
    } else if (!isSet()) {
      // A poll (timeout 0) answers without a timed wait: the frame loop polls every step
      if (timeoutMs == 0) return WAIT_TIMED_OUT;
      if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet)) return WAIT_TIMED_OUT;
    }
    // Cleared under the same lock, so when one set wakes several waiters on an auto-reset event,
    // only the first to retake the mutex returns signalled; the rest see the flag false and keep
    // waiting.
    if (!manualReset_) signalled_ = false;
    return WAIT_SIGNALLED;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const bool manualReset_;
  bool signalled_;
};

EventHandle createEvent(bool manualReset, bool initiallySignalled) {
  return new Event(manualReset, initiallySignalled);
}

bool setEvent(EventHandle event) {
  if (event == nullptr) return false;
  event->set();
  return true;
}

bool resetEvent(EventHandle event) {
  if (event == nullptr) return false;
  event->reset();
  return true;
}

uint32_t waitForEvent(EventHandle event, uint32_t timeoutMs) {
  if (event == nullptr) return WAIT_ERROR;
  return event->wait(timeoutMs);
}

void closeEvent(EventHandle event) { delete event; }

}  // namespace platform
