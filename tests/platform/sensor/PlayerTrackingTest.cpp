/*
 * Drives the streaming runtime with depth frames the test draws itself, then checks the skeletons
 * and player indices it gives back. ScriptedBackend opens one ScriptedSource. Its start writes the
 * runtime's sink into ScriptedSensor::sink, so ScriptedSensor::deliver can push a frame straight
 * into the runtime. ScriptedSensor sets the sensor up in its constructor. A test then calls
 * learnRoom before showing a person, and reads results through nextSkeletonFrame and takeDepth.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Event.h"
#include "platform/sensor/StreamingRuntime.h"
#include "support/BodyFigure.h"
#include "tracking/PlayerSegmenter.h"

using namespace platform;

namespace {

// Distance of the drawn wall in millimetres. Shifted left by 3 in roomFrame it becomes 28000,
// which still fits the 16-bit depth value.
constexpr int WALL_MM = 3500;
constexpr uint32_t DEPTH_AND_SKELETON = SENSOR_USE_DEPTH_AND_PLAYER_INDEX | SENSOR_USE_SKELETON;

// A source the test drives: it delivers whatever depth frame the test hands it.
class ScriptedSource : public SensorSource {
public:
  explicit ScriptedSource(SensorSink** sink) : sink_(sink) {}
  bool ready() override { return true; }
  // The runtime's sink is handed over by writing it through the stored pointer.
  // ScriptedSensor::deliver dereferences that field, so frames can only be delivered after the
  // stream has started.
  bool start(uint32_t, SensorSink& sink) override {
    *sink_ = &sink;
    return true;
  }
  void stop() override {}

private:
  SensorSink** sink_;
};

class ScriptedBackend : public SensorBackend {
public:
  explicit ScriptedBackend(SensorSink** sink) : sink_(sink) {}
  // One device, the index 0 that createSensor(0, ...) asks for; open ignores the index it is
  // given.
  int count() override { return 1; }
  std::unique_ptr<SensorSource> open(int) override { return std::make_unique<ScriptedSource>(sink_); }

private:
  SensorSink** sink_;
};

// A wall, and the person's body in front of it when there is one; no player indices.
std::vector<uint16_t> roomFrame(const vemotrack::Point3* joints, double tall) {
  bodyfigure::Frame frame(DEPTH_WIDTH, DEPTH_HEIGHT);
  if (joints != nullptr) bodyfigure::drawBody(joints, tall, 1, &frame);
  bodyfigure::drawWall(WALL_MM, &frame);
  std::vector<uint16_t> values(frame.depthMm.size());
  // Millimetres go into the upper 13 bits, and the low 3 bits, where the runtime puts the player
  // index, stay 0. For example, a body pixel at 2400 mm becomes 19200 and a wall pixel becomes
  // 28000.
  for (size_t i = 0; i < values.size(); ++i) values[i] = uint16_t(frame.depthMm[i] << 3);
  return values;
}

struct ScriptedSensor {
  ScriptedSensor()
      : runtime(std::make_unique<ScriptedBackend>(&sink)),
        skeletonEvent(createEvent(true, false)),
        depthEvent(createEvent(true, false)) {
    EXPECT_EQ(runtime.createSensor(0, &sensor), SENSOR_OK);
    EXPECT_EQ(sensor->initialize(DEPTH_AND_SKELETON), SENSOR_OK);
    EXPECT_EQ(sensor->enableSkeletonTracking(skeletonEvent, 0), SENSOR_OK);
    EXPECT_EQ(runtime.openImageStream(IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX, IMAGE_RESOLUTION_320x240, 0, 2, depthEvent,
                                      &depthStream),
              SENSOR_OK);
  }
  ~ScriptedSensor() {
    runtime.shutdown();
    closeEvent(skeletonEvent);
    closeEvent(depthEvent);
  }

  void deliver(const std::vector<uint16_t>& values) {
    // frames++ numbers the frames 0, 1, 2 and so on, so frames - 1 is always the number of the
    // last frame delivered. The copy takes two bytes per value.
    sink->deliverDepth(frames++, [&values](uint8_t* out) { std::memcpy(out, values.data(), values.size() * 2); });
  }
  void learnRoom() {
    const std::vector<uint16_t> empty = roomFrame(nullptr, 0);
    // Shows the empty room for as many frames as PlayerSegmenter learns from, so the runtime has a
    // learned room before any person appears.
    for (uint32_t n = 0; n < vemotrack::PlayerSegmenter::LEARNING_FRAMES; ++n) deliver(empty);
  }
  // The depth frame the runtime gives out, as values.
  std::vector<uint16_t> takeDepth() {
    const ImageFrame* frame = nullptr;
    std::vector<uint16_t> values(size_t(DEPTH_WIDTH) * DEPTH_HEIGHT);
    // Returns an empty vector when no frame is waiting, since the timeout is 0; the tests catch
    // this with ASSERT_FALSE(empty()).
    if (runtime.nextFrame(depthStream, 0, &frame) < 0) return {};
    LockedRect locked{};
    // The frame is locked to read its bits, unlocked, then released back to the stream.
    frame->texture->lockRect(0, &locked, nullptr, 0);
    std::memcpy(values.data(), locked.bits, values.size() * 2);
    frame->texture->unlockRect(0);
    runtime.releaseFrame(depthStream, frame);
    return values;
  }

  SensorSink* sink = nullptr;
  StreamingRuntime runtime;
  Sensor* sensor = nullptr;
  EventHandle skeletonEvent, depthEvent;
  StreamHandle depthStream = nullptr;
  uint32_t frames = 0;
};

// Euclidean distance between a reported joint and the drawn joint, in whatever unit both use.
double distance(const JointPosition& a, const vemotrack::Point3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

TEST(PlayerTracking, APersonWhoWalksIntoTheLearnedRoomGetsPlayerOneAndATrackedSkeleton) {
  ScriptedSensor scripted;
  scripted.learnRoom();
  bodyfigure::Pose pose;
  pose.x = 0.3;
  pose.z = 2.4;
  pose.floor = -0.85;
  vemotrack::Point3 truth[vemotrack::JOINT_COUNT];
  bodyfigure::standingJoints(pose, truth);
  const std::vector<uint16_t> person = roomFrame(truth, pose.tall);
  // Three identical person frames; the frameNumber check below shows the skeleton frame read is
  // the one for the last of them.
  for (int n = 0; n < 3; ++n) scripted.deliver(person);

  EXPECT_EQ(waitForEvent(scripted.skeletonEvent, 0), WAIT_SIGNALLED);
  SkeletonFrame frame;
  ASSERT_EQ(scripted.runtime.nextSkeletonFrame(0, &frame), SENSOR_OK);
  EXPECT_EQ(frame.frameNumber, scripted.frames - 1);
  const SkeletonRecord& record = frame.skeletons[0];
  // The player takes slot 0, and every other slot must stay untracked.
  ASSERT_EQ(record.trackingState, SKELETON_TRACKED);
  EXPECT_NE(record.trackingId, 0u);
  for (int j = 0; j < JOINT_COUNT; ++j) {
    // Every joint must lie within 0.1 of where it was drawn, with w set to 1.
    EXPECT_LT(distance(record.joints[j], truth[j]), 0.1) << "joint " << j;
    EXPECT_EQ(record.joints[j].w, 1.0f);
  }
  for (int s = 1; s < SKELETON_COUNT; ++s) EXPECT_EQ(frame.skeletons[s].trackingState, SKELETON_NOT_TRACKED);

  // The depth picture carries the same player: the wall none, the body 1.
  const std::vector<uint16_t> depth = scripted.takeDepth();
  ASSERT_FALSE(depth.empty());
  size_t bodyPixels = 0;
  for (size_t i = 0; i < depth.size(); ++i) {
    // The millimetres must come through unchanged; only the low 3 bits may carry the player.
    ASSERT_EQ(depth[i] >> 3, person[i] >> 3) << "millimetres kept at pixel " << i;
    // A body pixel is any pixel not at wall distance, so this count treats a body point drawn at
    // exactly 3500 mm as wall.
    const bool body = (person[i] >> 3) != WALL_MM;
    EXPECT_EQ(depth[i] & 7, body ? 1 : 0) << "pixel " << i;
    bodyPixels += body;
  }
  // Keeps the test from passing on a frame that shows almost no body.
  EXPECT_GT(bodyPixels, 2000u);
}

TEST(PlayerTracking, APersonWhoLeavesFreesTheRecordAndRelearningTheRoomForgetsEveryone) {
  ScriptedSensor scripted;
  scripted.learnRoom();
  bodyfigure::Pose pose;
  pose.floor = -0.85;
  vemotrack::Point3 truth[vemotrack::JOINT_COUNT];
  bodyfigure::standingJoints(pose, truth);
  const std::vector<uint16_t> person = roomFrame(truth, pose.tall);
  const std::vector<uint16_t> empty = roomFrame(nullptr, 0);
  SkeletonFrame frame;

  // After learning, a single person frame is enough for slot 0 to be tracked.
  scripted.deliver(person);
  ASSERT_EQ(scripted.runtime.nextSkeletonFrame(0, &frame), SENSOR_OK);
  EXPECT_EQ(frame.skeletons[0].trackingState, SKELETON_TRACKED);
  // One empty frame untracks every slot at once.
  scripted.deliver(empty);
  ASSERT_EQ(scripted.runtime.nextSkeletonFrame(0, &frame), SENSOR_OK);
  for (const SkeletonRecord& record : frame.skeletons) EXPECT_EQ(record.trackingState, SKELETON_NOT_TRACKED);

  scripted.deliver(person);
  // The person frame is shown both before and after relearnBackground. The frame after it must
  // yield no tracked skeleton and no player bits, since the room is being learnt again.
  scripted.runtime.relearnBackground();
  scripted.deliver(person);
  ASSERT_EQ(scripted.runtime.nextSkeletonFrame(0, &frame), SENSOR_OK);
  for (const SkeletonRecord& record : frame.skeletons) EXPECT_EQ(record.trackingState, SKELETON_NOT_TRACKED);
  // Takes one earlier queued frame off, so the frame checked below is a later one.
  scripted.takeDepth();
  const std::vector<uint16_t> depth = scripted.takeDepth();
  ASSERT_FALSE(depth.empty());
  for (uint16_t value : depth) ASSERT_EQ(value & 7, 0) << "no players while the room is learnt again";
}
