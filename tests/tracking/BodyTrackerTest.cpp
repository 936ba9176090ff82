/*
 * Checks BodyTracker against synthetic depth frames. render draws each Pose of a Scene with labels
 * 1, 2, … in scene order, adds a wall, and returns each person's true joints. trackFrames feeds
 * that one frame to the same tracker several times and keeps only the last call's count and
 * records. The tests compare the estimates with the truth, within NEAR_M per joint, and check
 * player numbers, tracking ids across calls, the room limit on the output array, and that a thin
 * stray column of labels is no person. A tracker keeps its state between calls, so the order of
 * calls inside a test decides which ids it sees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/BodyFigure.h"
#include "tracking/BodyTracker.h"

using namespace vemotrack;

namespace {

// Largest allowed distance between an estimated joint and its true position; the suite's test name
// reads it as ten centimetres.
constexpr double NEAR_M = 0.10;

double distance(const Point3& a, const Point3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Joints farther than NEAR_M from the truth, by name, for the failure message.
std::string farJoints(const SkeletonEstimate& s, const Point3 truth[JOINT_COUNT]) {
  std::string far;
  for (int j = 0; j < JOINT_COUNT; ++j)
    if (!(distance(s.joints[j], truth[j]) <= NEAR_M))
      far += " j" + std::to_string(j) + "(" + std::to_string(distance(s.joints[j], truth[j])) + ")";
  return far;
}

struct Scene {
  std::vector<bodyfigure::Pose> people;
};

// truth is cleared first, so afterwards it holds only this scene's people, in the same order as
// their labels.
bodyfigure::Frame render(const Scene& scene, int width, int height, std::vector<std::vector<Point3>>* truth) {
  bodyfigure::Frame frame(width, height);
  truth->clear();
  uint8_t label = 1;
  for (const bodyfigure::Pose& pose : scene.people) {
    // The same joints fill the truth and drive the drawing, so the picture and the truth cannot
    // disagree.
    truth->emplace_back(JOINT_COUNT);
    bodyfigure::standingJoints(pose, truth->back().data());
    bodyfigure::drawBody(truth->back().data(), pose.tall, label++, &frame);
  }
  bodyfigure::drawWall(4200, &frame);
  return frame;
}

int trackFrames(BodyTracker& tracker, const Scene& scene, int width, int height, int frames, SkeletonEstimate* out,
                std::vector<std::vector<Point3>>* truth) {
  const bodyfigure::Frame frame = render(scene, width, height, truth);
  int count = 0;
  // Every call tracks the same frame with room for 6 records, so out must have at least 6
  // elements; with frames 0 the result is 0 and out is untouched.
  for (int n = 0; n < frames; ++n) count = tracker.track(frame.depthMm.data(), frame.labels.data(), width, height, out, 6);
  return count;
}

struct StandingCase {
  const char* name;
  int width;
  double x, z, floor, tall;
  bool armsUp;
};

class StandingPerson : public ::testing::TestWithParam<StandingCase> {};

}  // namespace

TEST_P(StandingPerson, EveryJointLiesWithinTenCentimetresOfTheTruth) {
  const StandingCase& c = GetParam();
  bodyfigure::Pose pose;
  pose.x = c.x;
  pose.z = c.z;
  pose.floor = c.floor;
  pose.tall = c.tall;
  pose.armsUp = c.armsUp;
  BodyTracker tracker;
  SkeletonEstimate out[6];
  std::vector<std::vector<Point3>> truth;
  // The height is three quarters of the width: 320 gives 240, and 640 gives 480.
  ASSERT_EQ(trackFrames(tracker, {{pose}}, c.width, c.width * 3 / 4, 10, out, &truth), 1);
  EXPECT_EQ(out[0].trackingState, SKELETON_TRACKED);
  EXPECT_EQ(out[0].player, 1);
  EXPECT_EQ(farJoints(out[0], truth[0].data()), "");
  EXPECT_GT(out[0].joints[JOINT_HAND_LEFT].x, out[0].joints[JOINT_HAND_RIGHT].x) << "left is the person's own";
  // The estimated hip centre may lie at most 0.06 nearer the camera than the true one.
  EXPECT_GT(out[0].joints[JOINT_HIP_CENTER].z, truth[0][JOINT_HIP_CENTER].z - 0.06) << "joints lie inside the body";
}

INSTANTIATE_TEST_SUITE_P(
    Tracker, StandingPerson,
    ::testing::Values(StandingCase{"Centre320", 320, 0.0, 2.5, -1.0, 1.75, false},
                      StandingCase{"Near640", 640, 0.2, 2.2, -0.85, 1.60, false},
                      StandingCase{"FarSide320", 320, -0.8, 3.8, -1.2, 1.90, false},
                      StandingCase{"Child640", 640, 0.3, 2.2, -0.85, 1.20, false},
                      StandingCase{"ArmsUp320", 320, 0.0, 3.2, -0.9, 1.75, true},
                      StandingCase{"ArmsUpAside640", 640, 0.3, 3.0, -0.9, 1.60, true}),
    [](const ::testing::TestParamInfo<StandingCase>& info) { return info.param.name; });

TEST(BodyTracker, TwoPersonsAreTwoRecordsEachOnItsOwnBody) {
  bodyfigure::Pose left, right;
  left.x = -0.7;
  right.x = 0.8;
  right.z = 3.0;
  right.tall = 1.6;
  BodyTracker tracker;
  SkeletonEstimate out[6];
  std::vector<std::vector<Point3>> truth;
  // The records come in player order: the left pose was drawn with label 1 and the right with
  // label 2.
  ASSERT_EQ(trackFrames(tracker, {{left, right}}, 320, 240, 10, out, &truth), 2);
  EXPECT_EQ(out[0].player, 1);
  EXPECT_EQ(out[1].player, 2);
  EXPECT_NE(out[0].trackingId, out[1].trackingId);
  EXPECT_EQ(farJoints(out[0], truth[0].data()), "");
  EXPECT_EQ(farJoints(out[1], truth[1].data()), "");
}

TEST(BodyTracker, APersonWhoLeavesFreesTheRecordAndComesBackWithANewId) {
  BodyTracker tracker;
  SkeletonEstimate out[6];
  std::vector<std::vector<Point3>> truth;
  ASSERT_EQ(trackFrames(tracker, {{bodyfigure::Pose()}}, 320, 240, 3, out, &truth), 1);
  const uint32_t firstId = out[0].trackingId;
  // An empty scene also clears truth; a count of 0 shows that the tracker dropped the person.
  EXPECT_EQ(trackFrames(tracker, {}, 320, 240, 1, out, &truth), 0);
  ASSERT_EQ(trackFrames(tracker, {{bodyfigure::Pose()}}, 320, 240, 1, out, &truth), 1);
  EXPECT_NE(out[0].trackingId, firstId);
  const uint32_t secondId = out[0].trackingId;
  ASSERT_EQ(trackFrames(tracker, {{bodyfigure::Pose()}}, 320, 240, 1, out, &truth), 1);
  EXPECT_EQ(out[0].trackingId, secondId) << "a person who stays keeps the id";
}

TEST(BodyTracker, WritesNoMoreRecordsThanItIsGivenRoomFor) {
  bodyfigure::Pose left, right;
  left.x = -0.7;
  right.x = 0.8;
  std::vector<std::vector<Point3>> truth;
  const bodyfigure::Frame frame = render({{left, right}}, 320, 240, &truth);
  BodyTracker tracker;
  SkeletonEstimate out[2];
  // A sentinel in the second element shows whether track writes past the room it was given.
  out[1].player = -5;
  EXPECT_EQ(tracker.track(frame.depthMm.data(), frame.labels.data(), 320, 240, out, 1), 1);
  EXPECT_EQ(out[0].player, 1);
  EXPECT_EQ(out[1].player, -5);
  // A room of 0 returns 0 even though two bodies are visible.
  EXPECT_EQ(tracker.track(frame.depthMm.data(), frame.labels.data(), 320, 240, out, 0), 0);
}

TEST(BodyTracker, AFewStrayPixelsAreNoPerson) {
  bodyfigure::Frame frame(320, 240);
  bodyfigure::drawWall(3000, &frame);
  // Rows 0 to 29 of column 100 carry label 3, which is 30 pixels in a one-pixel-wide line.
  for (int i = 0; i < 30; ++i) frame.labels[static_cast<size_t>(i) * 320 + 100] = 3;
  BodyTracker tracker;
  SkeletonEstimate out[6];
  EXPECT_EQ(tracker.track(frame.depthMm.data(), frame.labels.data(), 320, 240, out, 6), 0);
}
