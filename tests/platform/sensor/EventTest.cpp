/*
 * Tests the event handles: createEvent takes a manual-reset flag and an initial state. A wait with
 * timeout 0 only polls, and each wait returns WAIT_SIGNALLED, WAIT_TIMED_OUT or WAIT_ERROR.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Event.h"

using namespace platform;

TEST(Event, ManualResetStaysSignalledUntilReset) {
  EventHandle event = createEvent(true, false);
  EXPECT_EQ(waitForEvent(event, 0), WAIT_TIMED_OUT);
  ASSERT_TRUE(setEvent(event));
  EXPECT_EQ(waitForEvent(event, 0), WAIT_SIGNALLED);
  EXPECT_EQ(waitForEvent(event, 0), WAIT_SIGNALLED);
  ASSERT_TRUE(resetEvent(event));
  EXPECT_EQ(waitForEvent(event, 0), WAIT_TIMED_OUT);
  closeEvent(event);
}

TEST(Event, AutoResetIsClearedByTheWaitThatSeesIt) {
  EventHandle event = createEvent(false, true);
  // Starts signalled, and the first wait that sees the signal clears it.
  EXPECT_EQ(waitForEvent(event, 0), WAIT_SIGNALLED);
  EXPECT_EQ(waitForEvent(event, 0), WAIT_TIMED_OUT);
  closeEvent(event);
}

TEST(Event, AnotherThreadsSignalEndsAWait) {
  EventHandle event = createEvent(true, false);
  // The thread captures the handle by value. join comes before closeEvent, so the handle is not
  // closed while setEvent runs.
  std::thread signaller([event] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    setEvent(event);
  });
  EXPECT_EQ(waitForEvent(event, 5000), WAIT_SIGNALLED);
  signaller.join();
  closeEvent(event);
}

TEST(Event, NullHandleIsRefused) {
  EXPECT_FALSE(setEvent(nullptr));
  EXPECT_FALSE(resetEvent(nullptr));
  EXPECT_EQ(waitForEvent(nullptr, 0), WAIT_ERROR);
}
