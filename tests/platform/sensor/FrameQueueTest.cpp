/*
 * While deliver overwrites the only frame waiting, the event is cleared during the fill, and next
 * then returns the newer frame 2.
 */
#include <gtest/gtest.h>

#include "platform/Event.h"
#include "platform/sensor/FrameQueue.h"

using namespace platform;

TEST(FrameQueue, EventIsClearWhileTheOnlyWaitingFrameIsBeingOverwritten) {
  EventHandle event = createEvent(true, false);
  FrameQueue queue(0, 0, 2, 2, 1, 1, event);
  queue.deliver(1, [](uint8_t*) {});
  ASSERT_EQ(waitForEvent(event, 0), WAIT_SIGNALLED);
  uint32_t duringFill = WAIT_ERROR;
  // The callback runs during the fill, so it sees the event's state in the middle of delivery.
  queue.deliver(2, [&](uint8_t*) { duringFill = waitForEvent(event, 0); });
  EXPECT_EQ(duringFill, WAIT_TIMED_OUT);
  const ImageFrame* frame = nullptr;
  ASSERT_EQ(queue.next(0, &frame), SENSOR_OK);
  EXPECT_EQ(frame->frameNumber, 2u);
  queue.release(frame);
  closeEvent(event);
}
