/*
 * Exercises the simulated sensor backend through StreamingRuntime: the timing of deliveries from
 * the runtime's own thread, the content of colour, depth and skeleton frames, and how the runtime
 * refuses bad requests. OpenSimulation opens the colour, depth and skeleton streams on one
 * simulated sensor and tears them down again. Most tests wait on a stream's event, take a frame
 * with nextFrame, read it through the locked texture and hand it back with releaseFrame. A frame
 * that is taken but not released stays held. The pure generators (simulatedColorFrame,
 * simulatedDepthFrame, simulatedSkeletonFrame) compute the expected picture for any frame number,
 * so delivered frames are checked against them or the generators are checked directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "platform/sensor/SimulatedSensor.h"
#include "platform/sensor/StreamingRuntime.h"

using namespace platform;

namespace {

// Requesting all three streams lets initialize accept both image streams and skeleton tracking;
// RefusesStreamsItCannotOffer shows that a colour-only initialisation makes depth and skeleton
// requests fail.
constexpr uint32_t ALL_STREAMS = SENSOR_USE_DEPTH_AND_PLAYER_INDEX | SENSOR_USE_COLOR | SENSOR_USE_SKELETON;

// Each depth pixel is 2 bytes and rows are packed with no padding; memcpy reads the sample in
// native byte order without any alignment demand on the buffer.
uint16_t depthAt(const uint8_t* depth, int u, int v) {
  uint16_t value;
  std::memcpy(&value, depth + (v * DEPTH_WIDTH + u) * 2, 2);
  return value;
}

// A simulated sensor opened the way the viewer opens one.
struct OpenSimulation {
  // The steps run in the order the runtime needs: count the sensors, create sensor 0, initialise
  // it with every stream, then enable skeleton tracking and open the two image streams; colour is
  // opened on the sensor and depth through the runtime, which uses the default sensor. Failures
  // are only EXPECTed, so the test goes on and fails later on a null handle.
  explicit OpenSimulation(const SimulationOptions& options = {})
      : runtime(makeSimulatedBackend(options)),
        skeletonEvent(createEvent(true, false)),
        colorEvent(createEvent(true, false)),
        depthEvent(createEvent(true, false)) {
    int count = 0;
    EXPECT_EQ(runtime.sensorCount(&count), SENSOR_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(runtime.createSensor(0, &sensor), SENSOR_OK);
    EXPECT_EQ(sensor->status(), SENSOR_OK);
    EXPECT_EQ(sensor->initialize(ALL_STREAMS), SENSOR_OK);
    EXPECT_EQ(sensor->enableSkeletonTracking(skeletonEvent, 0), SENSOR_OK);
    EXPECT_EQ(sensor->openImageStream(IMAGE_TYPE_COLOR, IMAGE_RESOLUTION_640x480, 0, 2, colorEvent, &colorStream),
              SENSOR_OK);
    EXPECT_EQ(runtime.openImageStream(IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX, IMAGE_RESOLUTION_320x240, 0, 2, depthEvent,
                                      &depthStream),
              SENSOR_OK);
  }
  // The runtime is shut down before the events are closed, so its delivery thread is no longer
  // signalling them when they go.
  ~OpenSimulation() {
    runtime.shutdown();
    closeEvent(skeletonEvent);
    closeEvent(colorEvent);
    closeEvent(depthEvent);
  }

  StreamingRuntime runtime;
  Sensor* sensor = nullptr;
  EventHandle skeletonEvent, colorEvent, depthEvent;
  // Filled in by the constructor's open calls; they stay null if an open fails.
  StreamHandle colorStream = nullptr, depthStream = nullptr;
};

// Takes the next frame of a stream, waiting for its event, and checks its size.
const ImageFrame* takeFrame(OpenSimulation& sim, StreamHandle stream, EventHandle event, LockedRect& locked) {
  // Returns nullptr when no frame is signalled within 2 s or nextFrame fails, so callers can loop
  // until delivery stops. The texture is left locked; only the colour-pixel test unlocks it before
  // release.
  if (waitForEvent(event, 2000) != WAIT_SIGNALLED) return nullptr;
  const ImageFrame* frame = nullptr;
  if (sim.runtime.nextFrame(stream, 0, &frame) != SENSOR_OK) return nullptr;
  EXPECT_EQ(frame->texture->lockRect(0, &locked, nullptr, 0), SENSOR_OK);
  return frame;
}

}  // namespace

TEST(SimulatedSensor, DeliversAboutThirtyFramesASecondOnItsOwnThread) {
  OpenSimulation sim;
  const auto start = std::chrono::steady_clock::now();
  std::set<uint32_t> numbers;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
    // Only waiting here: the runtime's thread has to signal the event.
    if (waitForEvent(sim.colorEvent, 500) != WAIT_SIGNALLED) continue;
    const ImageFrame* frame = nullptr;
    ASSERT_EQ(sim.runtime.nextFrame(sim.colorStream, 0, &frame), SENSOR_OK);
    // A set keeps each frame number once, even when the same frame is seen more than once.
    numbers.insert(frame->frameNumber);
    ASSERT_EQ(sim.runtime.releaseFrame(sim.colorStream, frame), SENSOR_OK);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_FALSE(numbers.empty());
  // Frame numbers follow the 30 Hz schedule even when this thread is slow to take them.
  EXPECT_NEAR(*numbers.rbegin(), seconds * SIMULATED_FRAMES_PER_SECOND, 8);
  // Ten distinct frames is a third of the scheduled rate, which leaves room for a loaded machine.
  EXPECT_GE(numbers.size(), 10u);
}

// Wall seconds this thread needs for one frame of every stream, the median
// of three: what the sensor's thread needs too on the machine as loaded now.
double frameWorkSeconds() {
  // The generators fill whole frames, so the buffers are sized pitch times height.
  std::vector<uint8_t> color(COLOR_PITCH * COLOR_HEIGHT), depth(DEPTH_PITCH * DEPTH_HEIGHT);
  SkeletonFrame skeleton;
  double seconds[3];
  for (double& s : seconds) {
    const auto start = std::chrono::steady_clock::now();
    simulatedColorFrame(1, color.data());
    simulatedDepthFrame(1, depth.data());
    simulatedSkeletonFrame(1, skeleton);
    s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::sort(seconds, seconds + 3);
  // The middle of three sorted timings, so one slow run does not decide the result.
  return seconds[1];
}

TEST(SimulatedSensor, FramesKeepToTheScheduleWithoutDrifting) {
  using Clock = std::chrono::steady_clock;
  // At 30 frames a second a period is about 33.3 ms.
  const double period = 1.0 / SIMULATED_FRAMES_PER_SECOND;
  double work = frameWorkSeconds();
  OpenSimulation sim;
  // Frame n arrives at start + n periods plus a delay; the least delay seen
  // in half a second sheds the load's hiccups. A schedule that counts each
  // wait from the previous frame grows the offset by the work of every frame.
  const auto origin = Clock::now();
  // first is -1 until the first frame arrives; early and late hold the least offsets seen so far
  // and start high so that any real offset replaces them.
  double first = -1.0, early = 1e9, late = 1e9;
  int earlyFrames = 0, lateFrames = 0;
  while (Clock::now() - origin < std::chrono::seconds(10)) {
    if (waitForEvent(sim.colorEvent, 500) != WAIT_SIGNALLED) continue;
    const ImageFrame* frame = nullptr;
    if (sim.runtime.nextFrame(sim.colorStream, 0, &frame) != SENSOR_OK) continue;
    const double now = std::chrono::duration<double>(Clock::now() - origin).count();
    // Arrival time minus scheduled time; for example, frame 30 arriving at 1.012 s has an offset
    // of 0.012 s.
    const double offset = now - frame->frameNumber * period;
    ASSERT_EQ(sim.runtime.releaseFrame(sim.colorStream, frame), SENSOR_OK);
    if (first < 0) first = now;
    // The early window covers the first 0.5 s after the first frame and the late window runs from
    // 2.0 s to 2.5 s, where the loop stops.
    if (now < first + 0.5) {
      early = std::min(early, offset);
      ++earlyFrames;
    } else if (now >= first + 2.0) {
      late = std::min(late, offset);
      ++lateFrames;
    }
    if (now >= first + 2.5) break;
  }
  ASSERT_GT(earlyFrames, 0);
  ASSERT_GT(lateFrames, 0);
  // A sensor whose every frame takes much of a period cannot keep any
  // schedule, right or wrong.
  work = std::max(work, frameWorkSeconds());
  // Half a period is about 16.7 ms.
  if (work > period / 2) GTEST_SKIP() << "too loaded for a 30 Hz schedule: one frame's work took " << work << " s";
  // Two periods is about 67 ms. If each wait counted from the previous frame, 60 frames over 2 s
  // with 2 ms of work each would add 120 ms and fail here.
  EXPECT_NEAR(late - early, 0.0, 2 * period) << "schedule offset after 2 s, in seconds";
}

TEST(SimulatedSensor, TakingTheLastWaitingFrameResetsTheEvent) {
  OpenSimulation sim;
  LockedRect locked{};
  const ImageFrame* frame = takeFrame(sim, sim.colorStream, sim.colorEvent, locked);
  ASSERT_NE(frame, nullptr);
  // Drain whatever else is waiting; then the event must be clear until the next delivery.
  const ImageFrame* more = nullptr;
  while (sim.runtime.nextFrame(sim.colorStream, 0, &more) == SENSOR_OK) sim.runtime.releaseFrame(sim.colorStream, more);
  EXPECT_EQ(sim.runtime.nextFrame(sim.colorStream, 0, &more), SENSOR_NO_FRAME);
  // The held frame can be released once; releasing the same pointer again is rejected as an
  // invalid argument.
  EXPECT_EQ(sim.runtime.releaseFrame(sim.colorStream, frame), SENSOR_OK);
  EXPECT_EQ(sim.runtime.releaseFrame(sim.colorStream, frame), SENSOR_INVALID_ARGUMENT);
}

TEST(SimulatedSensor, ColourPixelsAreTheFrameNumbersPicture) {
  OpenSimulation sim;
  LockedRect locked{};
  const ImageFrame* frame = takeFrame(sim, sim.colorStream, sim.colorEvent, locked);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->imageType, IMAGE_TYPE_COLOR);
  EXPECT_EQ(frame->resolution, IMAGE_RESOLUTION_640x480);
  // 640 pixels of 4 bytes make 2560 bytes per row.
  ASSERT_EQ(locked.pitch, 2560);
  ASSERT_EQ(locked.size, 2560 * 480);
  const uint32_t n = frame->frameNumber;
  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const uint8_t* p = locked.bits + y * 2560 + x * 4;
      // Each channel wraps modulo 256. For n = 5 at pixel (10, 3) the bytes are 15, 13, (10 ^ 3) +
      // 15 = 24 and 0. Mismatches are counted rather than EXPECTed pixel by pixel, so a wrong
      // frame gives one failure instead of 307200.
      wrong += p[0] != uint8_t(x + n) || p[1] != uint8_t(y + 2 * n) || p[2] != uint8_t((x ^ y) + 3 * n) || p[3] != 0;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(frame->texture->unlockRect(0), SENSOR_OK);
  EXPECT_EQ(sim.runtime.releaseFrame(sim.colorStream, frame), SENSOR_OK);
}

TEST(SimulatedSensor, DepthFramesMatchTheScene) {
  OpenSimulation sim;
  LockedRect locked{};
  const ImageFrame* frame = takeFrame(sim, sim.depthStream, sim.depthEvent, locked);
  ASSERT_NE(frame, nullptr);
  // 320 depth pixels of 2 bytes make 640 bytes per row.
  ASSERT_EQ(locked.pitch, 640);
  ASSERT_EQ(locked.size, 640 * 240);
  std::vector<uint8_t> expected(640 * 240);
  simulatedDepthFrame(frame->frameNumber, expected.data());
  EXPECT_EQ(std::memcmp(locked.bits, expected.data(), expected.size()), 0);
  sim.runtime.releaseFrame(sim.depthStream, frame);
}

TEST(SimulatedSensor, DepthPictureHasWallFloorAndOnePlayer) {
  std::vector<uint8_t> depth(640 * 240);
  simulatedDepthFrame(0, depth.data());
  // The low 3 bits of a sample hold the player index and the rest holds depth in millimetres; the
  // wall is at 3500 mm across the upper half.
  EXPECT_EQ(depthAt(depth.data(), 0, 0), 3500 << 3);
  EXPECT_EQ(depthAt(depth.data(), 319, 119), 3500 << 3);
  EXPECT_EQ(depthAt(depth.data(), 0, 120), 3500 << 3);
  // Row 120 is still at 3500 mm and row 239 is at 3500 - 119 * 14 = 1834 mm, which fits a floor
  // coming 14 mm nearer with each row below the middle.
  EXPECT_EQ(depthAt(depth.data(), 0, 239), (3500 - 119 * 14) << 3);
  int players = 0;
  for (int v = 0; v < 240; ++v) {
    for (int u = 0; u < 320; ++u) {
      const uint16_t value = depthAt(depth.data(), u, v);
      // No player index above 1 ever appears, so the scene holds exactly one person, and every
      // pixel labelled 1 lies at 2000 mm.
      ASSERT_LE(value & 7, 1);
      if ((value & 7) == 1) {
        ++players;
        EXPECT_EQ(value >> 3, 2000);
      }
    }
  }
  // A person of a few thousand pixels, not the whole picture.
  EXPECT_GT(players, 2000);
  EXPECT_LT(players, 20000);
}

TEST(SimulatedSensor, SkeletonJointsLieInsideThePlayerAndMove) {
  std::vector<uint8_t> depth(640 * 240);
  SkeletonFrame frames[2];
  const uint32_t numbers[2] = {0, 7};
  for (int i = 0; i < 2; ++i) {
    simulatedSkeletonFrame(numbers[i], frames[i]);
    simulatedDepthFrame(numbers[i], depth.data());
    const SkeletonRecord& person = frames[i].skeletons[0];
    ASSERT_EQ(person.trackingState, SKELETON_TRACKED);
    for (int j = 0; j < JOINT_COUNT; ++j) {
      const JointPosition& p = person.joints[j];
      EXPECT_FLOAT_EQ(p.z, 2.0f);
      // The joint is projected to a depth pixel using a picture centre of (160, 120). The row
      // subtracts because y grows upward in skeleton space but downward in the image.
      const int u = int(std::lround(160 + p.x / p.z * SIMULATED_FOCAL_PIXELS));
      const int v = int(std::lround(120 - p.y / p.z * SIMULATED_FOCAL_PIXELS));
      ASSERT_TRUE(u >= 0 && u < 320 && v >= 0 && v < 240) << "joint " << j;
      EXPECT_EQ(depthAt(depth.data(), u, v) & 7, 1) << "joint " << j << " of frame " << numbers[i];
    }
    for (int s = 1; s < SKELETON_COUNT; ++s) EXPECT_EQ(frames[i].skeletons[s].trackingState, SKELETON_NOT_TRACKED);
  }
  // Joint indices 0 and 11 stand for the hip centre and the right hand. Between frames 0 and 7 the
  // hand must move more than 2 cm and the hip more than 1 cm.
  const int HAND_RIGHT = 11, HIP_CENTER = 0;
  EXPECT_GT(std::fabs(frames[0].skeletons[0].joints[HAND_RIGHT].x - frames[1].skeletons[0].joints[HAND_RIGHT].x), 0.02);
  EXPECT_GT(std::fabs(frames[0].skeletons[0].joints[HIP_CENTER].x - frames[1].skeletons[0].joints[HIP_CENTER].x), 0.01);
}

TEST(SimulatedSensor, DeliveredSkeletonFrameHasTheRecordLayout) {
  OpenSimulation sim;
  ASSERT_EQ(waitForEvent(sim.skeletonEvent, 2000), WAIT_SIGNALLED);
  SkeletonFrame frame;
  ASSERT_EQ(sim.runtime.nextSkeletonFrame(0, &frame), SENSOR_OK);
  // Passing no parameters smooths with the defaults. This is the runtime's first smoothed frame,
  // and a first frame is taken as it is, so exact equality with the generator still holds below.
  EXPECT_EQ(sim.runtime.smoothSkeletonFrame(&frame, nullptr), SENSOR_OK);
  SkeletonFrame expected;
  simulatedSkeletonFrame(frame.frameNumber, expected);

  const auto* bytes = reinterpret_cast<const uint8_t*>(&frame);
  for (int s = 0; s < SKELETON_COUNT; ++s) {
    int32_t state;
    // Skeleton records are checked at byte 48 of the frame and every 436 bytes after it, with the
    // int32 tracking state first in each record: 2 for the tracked person and 0 for the rest.
    std::memcpy(&state, bytes + 48 + s * 436, 4);
    EXPECT_EQ(state, s == 0 ? 2 : 0);
  }
  for (int j = 0; j < JOINT_COUNT; ++j) {
    float xyzw[4];
    // The joints of record 0 sit 32 bytes into it as x, y, z and w floats of 16 bytes each; w is
    // not checked.
    std::memcpy(xyzw, bytes + 48 + 32 + j * 16, 16);
    EXPECT_EQ(xyzw[0], expected.skeletons[0].joints[j].x);
    EXPECT_EQ(xyzw[1], expected.skeletons[0].joints[j].y);
    EXPECT_EQ(xyzw[2], expected.skeletons[0].joints[j].z);
  }
}

TEST(SimulatedSensor, StopsDeliveringWhenToldTo) {
  SimulationOptions options;
  // With stopAfterFrames at 3, only frames 0, 1 and 2 are delivered, so the last one seen is 2.
  options.stopAfterFrames = 3;
  OpenSimulation sim(options);
  uint32_t last = 0;
  LockedRect locked{};
  while (const ImageFrame* frame = takeFrame(sim, sim.colorStream, sim.colorEvent, locked)) {
    last = frame->frameNumber;
    sim.runtime.releaseFrame(sim.colorStream, frame);
    // Delivery has stopped once the event stays clear for 300 ms; the final zero-timeout wait then
    // checks that no late signal follows.
    if (waitForEvent(sim.colorEvent, 300) != WAIT_SIGNALLED) break;
  }
  EXPECT_EQ(last, 2u);
  EXPECT_EQ(waitForEvent(sim.colorEvent, 0), WAIT_TIMED_OUT);
}

TEST(SimulatedSensor, FrameRequestsFailMidRunWhileEventsStillSignal) {
  SimulationOptions options;
  options.failAfterFrames = 3;
  OpenSimulation sim(options);
  SensorStatus status = SENSOR_OK;
  const auto start = std::chrono::steady_clock::now();
  while (status >= 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
    const ImageFrame* frame = nullptr;
    // Waits up to 100 ms for a frame. SENSOR_NO_FRAME is treated as OK, so only a negative status
    // or the 3 s limit ends the loop.
    status = sim.runtime.nextFrame(sim.depthStream, 100, &frame);
    if (status == SENSOR_OK) sim.runtime.releaseFrame(sim.depthStream, frame);
    if (status == SENSOR_NO_FRAME) status = SENSOR_OK;
  }
  EXPECT_EQ(status, SENSOR_FAILED);
  // After the failure the event still signals, and skeleton requests fail as well.
  EXPECT_EQ(waitForEvent(sim.depthEvent, 1000), WAIT_SIGNALLED);
  SkeletonFrame skeleton;
  EXPECT_LT(sim.runtime.nextSkeletonFrame(100, &skeleton), 0);
}

TEST(StreamingRuntime, RefusesStreamsItCannotOffer) {
  StreamingRuntime runtime(makeSimulatedBackend({}));
  Sensor* sensor = nullptr;
  EventHandle event = createEvent(true, false);
  StreamHandle stream = nullptr;
  // Only sensor 0 exists, so index 1 is refused.
  EXPECT_LT(runtime.createSensor(1, &sensor), 0);
  ASSERT_EQ(runtime.createSensor(0, &sensor), SENSOR_OK);
  // Nothing is open before initialisation, not even on the default sensor.
  EXPECT_LT(sensor->openImageStream(IMAGE_TYPE_COLOR, IMAGE_RESOLUTION_640x480, 0, 2, event, &stream), 0);
  EXPECT_LT(runtime.openImageStream(IMAGE_TYPE_COLOR, IMAGE_RESOLUTION_640x480, 0, 2, event, &stream), 0);
  EXPECT_LT(sensor->enableSkeletonTracking(event, 0), 0);
  ASSERT_EQ(sensor->initialize(SENSOR_USE_COLOR), SENSOR_OK);
  EXPECT_LT(sensor->enableSkeletonTracking(event, 0), 0);
  EXPECT_LT(sensor->openImageStream(IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX, IMAGE_RESOLUTION_320x240, 0, 2, event, &stream),
            0);
  // After a colour-only initialisation, only colour at 640x480 is accepted. Other resolutions and
  // the call with 0 where the others pass 2 are refused.
  EXPECT_LT(sensor->openImageStream(IMAGE_TYPE_COLOR, IMAGE_RESOLUTION_320x240, 0, 2, event, &stream), 0);
  EXPECT_LT(sensor->openImageStream(IMAGE_TYPE_COLOR, IMAGE_RESOLUTION_640x480, 0, 0, event, &stream), 0);
  EXPECT_EQ(sensor->openImageStream(IMAGE_TYPE_COLOR, IMAGE_RESOLUTION_640x480, 0, 2, event, &stream), SENSOR_OK);
  StreamHandle second = nullptr;
  // A second colour stream is refused while the first is open.
  EXPECT_LT(runtime.openImageStream(IMAGE_TYPE_COLOR, IMAGE_RESOLUTION_640x480, 0, 2, event, &second), 0);
  const ImageFrame* frame = nullptr;
  int bogus = 0;
  // A pointer that is not a stream handle returned by the runtime is refused.
  EXPECT_LT(runtime.nextFrame(&bogus, 0, &frame), 0);
  // Released, the sensor stops being the default one.
  EXPECT_EQ(sensor->release(), 0u);
  EXPECT_LT(runtime.nextFrame(stream, 0, &frame), 0);
  EXPECT_EQ(sensor->status(), SENSOR_NOT_READY);
  runtime.shutdown();
  closeEvent(event);
}

TEST(StreamingRuntime, NotReadySensorReportsItsStatus) {
  SimulationOptions options;
  options.ready = false;
  StreamingRuntime runtime(makeSimulatedBackend(options));
  Sensor* sensor = nullptr;
  // A sensor that is not ready can still be created; only status reports the problem.
  ASSERT_EQ(runtime.createSensor(0, &sensor), SENSOR_OK);
  EXPECT_NE(sensor->status(), SENSOR_OK);
}

TEST(StreamingRuntime, HeldFramesAreNotOverwritten) {
  OpenSimulation sim;
  LockedRect locked{};
  const ImageFrame* first = takeFrame(sim, sim.depthStream, sim.depthEvent, locked);
  ASSERT_NE(first, nullptr);
  const uint32_t number = first->frameNumber;
  std::vector<uint8_t> copy(locked.bits, locked.bits + locked.size);
  // Several deliveries later the held frame is still the one that was taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(first->frameNumber, number);
  EXPECT_EQ(std::memcmp(copy.data(), locked.bits, copy.size()), 0);
  const ImageFrame* second = nullptr;
  // The next frame must be a different object with a later number, taken while the first is still
  // held.
  ASSERT_EQ(sim.runtime.nextFrame(sim.depthStream, 1000, &second), SENSOR_OK);
  EXPECT_NE(second, first);
  EXPECT_GT(second->frameNumber, number);
  sim.runtime.releaseFrame(sim.depthStream, second);
  sim.runtime.releaseFrame(sim.depthStream, first);
}
