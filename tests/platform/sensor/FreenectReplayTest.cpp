#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/sensor/FreenectSensor.h"
#include "platform/sensor/StreamingRuntime.h"
#include "support/ChildProcess.h"
#include "support/FakenectRecording.h"

using namespace platform;

namespace {

int countWrongColor(int frame, const uint8_t* bgrx) {
  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint8_t rgb[3];
      recordedRgb(frame, x, y, rgb);
      const uint8_t* p = bgrx + y * 2560 + x * 4;
      wrong += p[0] != rgb[2] || p[1] != rgb[1] || p[2] != rgb[0];
    }
  }
  return wrong;
}

int countWrongDepth(int frame, const uint8_t* depth) {
  int wrong = 0;
  for (int v = 0; v < 240; ++v) {
    for (int u = 0; u < 320; ++u) {
      uint16_t value;
      std::memcpy(&value, depth + (v * 320 + u) * 2, 2);
      wrong += value != uint16_t(freenectRawToMillimetres(recordedRaw(frame, u * 2, v * 2)) << 3);
    }
  }
  return wrong;
}

// Takes every frame the stream delivers until it falls silent; the frame
// number counts the device's frames, so it names the recorded frame. A frame
// delivered before its stream was opened is not kept.
template <class Check>
std::vector<uint32_t> takeAllFrames(SensorRuntime& runtime, StreamHandle stream, EventHandle event, Check check) {
  std::vector<uint32_t> taken;
  while (waitForEvent(event, 1500) == WAIT_SIGNALLED) {
    const ImageFrame* frame = nullptr;
    if (runtime.nextFrame(stream, 0, &frame) != SENSOR_OK) break;
    LockedRect locked{};
    EXPECT_EQ(frame->texture->lockRect(0, &locked, nullptr, 0), SENSOR_OK);
    check(int(frame->frameNumber), locked);
    runtime.releaseFrame(stream, frame);
    taken.push_back(frame->frameNumber);
  }
  return taken;
}

}  // namespace

TEST(FreenectDepth, RawReadingsBecomeMillimetres) {
  EXPECT_EQ(freenectRawToMillimetres(FREENECT_RAW_NO_READING), 0);
  EXPECT_EQ(freenectRawToMillimetres(0), 305);
  EXPECT_EQ(freenectRawToMillimetres(500), 584);
  EXPECT_EQ(freenectRawToMillimetres(1000), 3779);
  EXPECT_EQ(freenectRawToMillimetres(1050), 8183);
  // Past the fit's pole a reading is out of range, not a huge or negative distance.
  EXPECT_EQ(freenectRawToMillimetres(1084), 0);
  EXPECT_EQ(freenectRawToMillimetres(1500), 0);
  uint16_t previous = 0;
  for (uint16_t raw = 0; raw <= 1050; ++raw) {
    ASSERT_GE(freenectRawToMillimetres(raw), previous) << raw;
    previous = freenectRawToMillimetres(raw);
  }
}

TEST(FreenectReplay, RecordedFramesArriveAsWritten) {
  const std::string folder = writeRecording();
  ASSERT_FALSE(folder.empty());
  ChildProcess child(ChildProcess::thisProgram(), {std::string("LD_LIBRARY_PATH=") + REPLAY_LIBRARY_DIR, "FAKENECT_PATH=" + folder,
                                     "GTEST_FILTER=FreenectReplayChild.*", "VEMO_REPLAY_CHILD=1"});
  ASSERT_TRUE(child.started());
  int exitCode = -1;
  EXPECT_TRUE(child.waitExit(60000, exitCode));
  EXPECT_EQ(exitCode, 0) << "the replaying child failed; its output is above";
  removeRecording(folder);
}

// Runs only in the child that FreenectReplay starts with the replay library.
TEST(FreenectReplayChild, ReadsTheRecording) {
  if (std::getenv("VEMO_REPLAY_CHILD") == nullptr) GTEST_SKIP() << "runs inside FreenectReplay only";
  EventHandle skeletonEvent = createEvent(true, false), colorEvent = createEvent(true, false),
              depthEvent = createEvent(true, false);
  // Closed after the runtime below has stopped signalling them.
  std::unique_ptr<Event, void (*)(EventHandle)> closing[] = {
      {skeletonEvent, closeEvent}, {colorEvent, closeEvent}, {depthEvent, closeEvent}};
  StreamingRuntime runtime(makeFreenectBackend());
  int count = 0;
  ASSERT_EQ(runtime.sensorCount(&count), SENSOR_OK);
  ASSERT_EQ(count, 1);
  Sensor* sensor = nullptr;
  ASSERT_EQ(runtime.createSensor(0, &sensor), SENSOR_OK);
  ASSERT_EQ(sensor->status(), SENSOR_OK);
  ASSERT_EQ(sensor->initialize(SENSOR_USE_DEPTH_AND_PLAYER_INDEX | SENSOR_USE_COLOR | SENSOR_USE_SKELETON), SENSOR_OK);
  ASSERT_EQ(sensor->enableSkeletonTracking(skeletonEvent, 0), SENSOR_OK);
  StreamHandle colorStream = nullptr, depthStream = nullptr;
  // Enough slots to keep every recorded frame until it is checked.
  ASSERT_EQ(sensor->openImageStream(IMAGE_TYPE_COLOR, IMAGE_RESOLUTION_640x480, 0, 4, colorEvent, &colorStream),
            SENSOR_OK);
  ASSERT_EQ(runtime.openImageStream(IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX, IMAGE_RESOLUTION_320x240, 0, 4, depthEvent,
                                    &depthStream),
            SENSOR_OK);

  const std::vector<uint32_t> depthFrames = takeAllFrames(runtime, depthStream, depthEvent, [](int n, const LockedRect& locked) {
    ASSERT_EQ(locked.pitch, 640);
    EXPECT_EQ(countWrongDepth(n, locked.bits), 0) << "depth frame " << n;
  });
  const std::vector<uint32_t> colorFrames = takeAllFrames(runtime, colorStream, colorEvent, [](int n, const LockedRect& locked) {
    ASSERT_EQ(locked.pitch, 2560);
    EXPECT_EQ(countWrongColor(n, locked.bits), 0) << "colour frame " << n;
  });
  const std::vector<uint32_t> lastTwo = {RECORDED_FRAMES - 2, RECORDED_FRAMES - 1};
  ASSERT_GE(depthFrames.size(), 2u);
  ASSERT_GE(colorFrames.size(), 2u);
  EXPECT_EQ(std::vector<uint32_t>(depthFrames.end() - 2, depthFrames.end()), lastTwo);
  EXPECT_EQ(std::vector<uint32_t>(colorFrames.end() - 2, colorFrames.end()), lastTwo);
  // After the recording's end nothing signals again. The runtime made a
  // skeleton frame of each depth frame, with nobody in it while it learns the room.
  EXPECT_EQ(waitForEvent(colorEvent, 300), WAIT_TIMED_OUT);
  EXPECT_EQ(waitForEvent(skeletonEvent, 0), WAIT_SIGNALLED);
  SkeletonFrame skeleton;
  ASSERT_EQ(runtime.nextSkeletonFrame(0, &skeleton), SENSOR_OK);
  EXPECT_EQ(skeleton.frameNumber, RECORDED_FRAMES - 1);
  for (const SkeletonRecord& record : skeleton.skeletons) EXPECT_EQ(record.trackingState, SKELETON_NOT_TRACKED);
  runtime.shutdown();
}
