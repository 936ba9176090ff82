#include "platform/sensor/FrameQueue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace platform;

// While the only waiting frame is being overwritten, a caller that sees the
// event signalled must find a frame to take.
TEST(FrameQueue, OverwritingTheOnlyWaitingFrameDoesNotSignalAnEmptyQueue) {
  EventHandle event = createEvent(true, false);
  FrameQueue queue(IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX, IMAGE_RESOLUTION_320x240, DEPTH_WIDTH, DEPTH_HEIGHT, 2, 1,
                   event);
  queue.deliver(0, [](uint8_t*) {});
  ASSERT_EQ(waitForEvent(event, 0), WAIT_SIGNALLED);

  std::mutex mutex;
  std::condition_variable changed;
  bool writing = false, finish = false;
  std::thread producer([&] {
    queue.deliver(1, [&](uint8_t*) {
      std::unique_lock<std::mutex> lock(mutex);
      writing = true;
      changed.notify_all();
      changed.wait(lock, [&] { return finish; });
    });
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return writing; });
  }
  const ImageFrame* frame = nullptr;
  if (waitForEvent(event, 0) == WAIT_SIGNALLED) {
    EXPECT_EQ(queue.next(0, &frame), SENSOR_OK);
  }
  EXPECT_EQ(waitForEvent(event, 0), WAIT_TIMED_OUT);
  {
    std::lock_guard<std::mutex> lock(mutex);
    finish = true;
  }
  changed.notify_all();
  producer.join();
  ASSERT_EQ(waitForEvent(event, 0), WAIT_SIGNALLED);
  ASSERT_EQ(queue.next(0, &frame), SENSOR_OK);
  EXPECT_EQ(frame->frameNumber, 1u);
  EXPECT_EQ(queue.release(frame), SENSOR_OK);
  closeEvent(event);
}
