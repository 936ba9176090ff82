#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/sensor/SimulatedSensor.h"
#include "platform/sensor/SkeletonSmoother.h"
#include "platform/sensor/StreamingRuntime.h"

using namespace platform;

namespace {

// A frame whose first record is person `id` with every joint at (x, 1, 2).
SkeletonFrame personAt(float x, uint32_t id = 7) {
  SkeletonFrame frame{};
  SkeletonRecord& record = frame.skeletons[0];
  record.trackingState = SKELETON_TRACKED;
  record.trackingId = id;
  for (int j = 0; j < JOINT_COUNT; ++j) {
    record.joints[j] = {x, 1.0f, 2.0f, 1.0f};
    record.jointStates[j] = 2;
  }
  return frame;
}

// The x of joint 0 after smoothing a run of positions; every output.
std::vector<float> smoothRun(SkeletonSmoother& smoother, const std::vector<float>& xs,
                             const SmoothParameters& p = DEFAULT_SMOOTHING) {
  std::vector<float> out;
  for (float x : xs) {
    SkeletonFrame frame = personAt(x);
    EXPECT_TRUE(smoother.smooth(frame, p));
    EXPECT_FLOAT_EQ(frame.skeletons[0].joints[0].y, 1.0f) << "a joint that does not move stays";
    out.push_back(frame.skeletons[0].joints[0].x);
  }
  return out;
}

}  // namespace

// Worked by hand from the defaults (smoothing, correction and prediction 0.5,
// jitter radius 5 cm, maximum deviation 4 cm) on a joint held at 0 that steps to 10 cm:
//   filtered = 0.5 * 0.1 + 0.5 * (0 + 0) = 0.05, trend = 0.5 * 0.05 = 0.025, out = 0.05 + 0.5 * 0.025 = 0.0625;
//   next: the 5 cm move is within the jitter radius at its rim, so taken whole:
//   filtered = 0.5 * 0.1 + 0.5 * (0.05 + 0.025) = 0.0875, trend = 0.5 * 0.0375 + 0.5 * 0.025 = 0.03125,
//   out = 0.0875 + 0.5 * 0.03125 = 0.103125.
TEST(SkeletonSmoother, AStepMovesTheJointByTheDocumentedAmounts) {
  SkeletonSmoother smoother;
  const std::vector<float> out = smoothRun(smoother, {0, 0, 0, 0.1f, 0.1f});
  EXPECT_FLOAT_EQ(out[0], 0.0f) << "the first frame is taken as it is";
  EXPECT_FLOAT_EQ(out[3], 0.0625f);
  EXPECT_FLOAT_EQ(out[4], 0.103125f);
}

TEST(SkeletonSmoother, ALargeStepIsHeldWithinTheMaximumDeviationOfTheRawJoint) {
  SkeletonSmoother smoother;
  const std::vector<float> out = smoothRun(smoother, {0, 0, 0, 1.0f});
  EXPECT_FLOAT_EQ(out[3], 0.96f);
}

// Held at 0, a 2 cm twitch lies within the 5 cm jitter radius: it counts for
// 2/5 of itself (0.008), and the filter passes half of that plus half the trend.
TEST(SkeletonSmoother, JitterWithinTheRadiusIsHeld) {
  SkeletonSmoother smoother;
  const std::vector<float> out = smoothRun(smoother, {0, 0, 0, 0.02f, 0, 0.02f});
  EXPECT_FLOAT_EQ(out[3], 0.005f);
  for (size_t i = 3; i < out.size(); ++i) EXPECT_LT(std::fabs(out[i]), 0.01f) << "frame " << i;
}

TEST(SkeletonSmoother, ANewPersonInTheRecordStartsAFreshHistory) {
  SkeletonSmoother smoother;
  smoothRun(smoother, {0, 0, 0});
  SkeletonFrame frame = personAt(1.0f, 8);
  ASSERT_TRUE(smoother.smooth(frame, DEFAULT_SMOOTHING));
  EXPECT_FLOAT_EQ(frame.skeletons[0].joints[0].x, 1.0f);
}

TEST(SkeletonSmoother, ParametersOutOfRangeLeaveTheFrameAlone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const SmoothParameters bad[] = {{1.5f, 0.5f, 0.5f, 0.05f, 0.04f}, {0.5f, -0.1f, 0.5f, 0.05f, 0.04f},
                                  {0.5f, 0.5f, -1.0f, 0.05f, 0.04f}, {0.5f, 0.5f, 0.5f, -0.05f, 0.04f},
                                  {0.5f, 0.5f, 0.5f, 0.05f, nan},     {nan, 0.5f, 0.5f, 0.05f, 0.04f}};
  for (const SmoothParameters& p : bad) {
    SkeletonSmoother smoother;
    SkeletonFrame frame = personAt(0.3f);
    EXPECT_FALSE(smoother.smooth(frame, p));
    EXPECT_EQ(frame.skeletons[0].joints[0].x, 0.3f);
  }
}

TEST(SkeletonSmoother, TheRuntimeSmoothsWithTheDefaultsWhenGivenNoParameters) {
  StreamingRuntime runtime(makeSimulatedBackend({}));
  for (float x : {0.0f, 0.0f, 0.0f}) {
    SkeletonFrame frame = personAt(x);
    ASSERT_EQ(runtime.smoothSkeletonFrame(&frame, nullptr), SENSOR_OK);
  }
  SkeletonFrame frame = personAt(0.1f);
  ASSERT_EQ(runtime.smoothSkeletonFrame(&frame, nullptr), SENSOR_OK);
  EXPECT_FLOAT_EQ(frame.skeletons[0].joints[0].x, 0.0625f);
  const SmoothParameters none = {0, 0, 0, 0, 1};
  frame = personAt(0.5f);
  ASSERT_EQ(runtime.smoothSkeletonFrame(&frame, &none), SENSOR_OK);
  EXPECT_FLOAT_EQ(frame.skeletons[0].joints[0].x, 0.5f) << "no smoothing passes the joint through";
  const SmoothParameters bad = {2, 0, 0, 0, 0};
  EXPECT_EQ(runtime.smoothSkeletonFrame(&frame, &bad), SENSOR_INVALID_ARGUMENT);
  EXPECT_EQ(runtime.smoothSkeletonFrame(nullptr, nullptr), SENSOR_INVALID_ARGUMENT);
}
