// The BVH motion on small files written here: hierarchy, channel order,
// frame stepping and clamping, refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/file/BVHMotion.h"
#include "engine/scene/Model.h"
#include "engine/shape/D3DXAnimation.h"

namespace {
// Hips moves along x; Arm turns about Z then X; the End Site only offsets.
const std::string ARM =
    "HIERARCHY\n"
    "ROOT Hips\n"
    "{\n"
    "  OFFSET 1 2 3\n"
    "  CHANNELS 6 Xposition Yposition Zposition Zrotation Yrotation Xrotation\n"
    "  JOINT Arm\n"
    "  {\n"
    "    OFFSET 0 5 0\n"
    "    CHANNELS 2 Zrotation Xrotation\n"
    "    End Site\n"
    "    {\n"
    "      OFFSET 0 1 0\n"
    "    }\n"
    "  }\n"
    "}\n"
    "MOTION\n"
    "Frames: 3\n"
    "Frame Time: 0.5\n"
    "0 0 0 0 0 0 0 0\n"
    "10 20 30 0 0 0 90 0\n"
    "-4 2 3 0 0 0 90 90\n";

// Compares each component with the absolute tolerance 1e-9, which is enough because every expected
// value in these tests is a small integer.
void expectNear(const vemo_Vector& v, double x, double y, double z) {
  EXPECT_NEAR(v.x, x, 1e-9);
  EXPECT_NEAR(v.y, y, 1e-9);
  EXPECT_NEAR(v.z, z, 1e-9);
}

// The joint's position in world space, which takes in the offsets and rotations of all its
// ancestors, not just its own local offset.
vemo_Vector global(const vemo_Model* model) { return model->getGlobalPosition().getVector(); }

class BVHArm : public ::testing::Test {
protected:
  // Each test gets a freshly parsed ARM, so frame changes made in one test never carry into
  // another; if parsing fails, ASSERT stops the test before it uses an empty motion.
  void SetUp() override { ASSERT_TRUE(motion.readBVHData(ARM.data(), ARM.size())) << motion.getFailure(); }
  vemo_BVHMotion motion;
};
}  // namespace

// The End Site counts as a joint, which makes three. An index past the end gives an empty name,
// and a negative index gives a null model.
TEST_F(BVHArm, HierarchyAndTiming) {
  EXPECT_EQ(motion.getJointCount(), 3);
  EXPECT_EQ(motion.getJointName(0), "Hips");
  EXPECT_EQ(motion.getJointName(1), "Arm");
  EXPECT_EQ(motion.getJointName(2), "End Site");
  EXPECT_EQ(motion.getJointName(3), "");
  EXPECT_EQ(motion.getJointModel(-1), nullptr);
  EXPECT_EQ(motion.getJointModel(1)->getParent(), motion.getJointModel(0));
  EXPECT_EQ(motion.getJointModel(2)->getParent(), motion.getJointModel(1));
  EXPECT_EQ(motion.findJointModel("Arm"), motion.getJointModel(1));
  EXPECT_EQ(motion.getFrameCount(), 3);
  EXPECT_DOUBLE_EQ(motion.getFrameTime(), 0.5);
}

// At frame 1, Hips's channels 10 20 30 stand in for its OFFSET 1 2 3. Arm and End Site have no
// position channels, so their offsets hold in every frame.
TEST_F(BVHArm, PositionChannelsReplaceTheOffsetAndRotationOnlyJointsKeepIt) {
  expectNear(motion.getJointPosition(0, 1), 10, 20, 30);
  for (int frame = 0; frame < 3; ++frame) {
    expectNear(motion.getJointPosition(1, frame), 0, 5, 0);
    expectNear(motion.getJointPosition(2, frame), 0, 1, 0);
  }
}

// Frame 2 turns Arm by Rz(90) Rx(90): Rx first takes the view direction
// (0, 0, -1) to (0, 1, 0) and Rz then to (-1, 0, 0); the up direction
// (0, 1, 0) goes to (0, 0, 1) and stays there.
TEST_F(BVHArm, RotationsComposeInChannelOrder) {
  // Frame 2 reads -4 2 3 0 0 0 90 90, which puts Hips at (-4, 2, 3) with no turn, so Arm sits at
  // (-4, 7, 3). Arm's turn takes the end site's offset (0, 1, 0) to (0, 0, 1), which gives (-4, 7,
  // 4).
  motion.setFrame(2);
  vemo_Model* arm = motion.getJointModel(1);
  expectNear(arm->getDirection(), -1, 0, 0);
  expectNear(arm->getUpDirection(), 0, 0, 1);
  // The end site hangs one unit along the arm's turned +Y.
  expectNear(global(motion.getJointModel(2)), -4, 7, 4);
}

// With a frame time of 0.5, time 0.75 is frame 1.5, which falls to frame 1. Frame indices and
// times past either end clamp to 0 or 2. Frame 0 is all zeros, so it places Hips at the origin.
TEST_F(BVHArm, SetFrameClampsAndShows) {
  EXPECT_EQ(motion.setFrame(-5), 0);
  expectNear(global(motion.getJointModel(0)), 0, 0, 0);
  EXPECT_EQ(motion.setFrame(3 + 3), 2);
  expectNear(global(motion.getJointModel(0)), -4, 2, 3);
  EXPECT_EQ(motion.setTime(0.75), 1);
  expectNear(global(motion.getJointModel(0)), 10, 20, 30);
  EXPECT_EQ(motion.setTime(1e300), 2);
  EXPECT_EQ(motion.setTime(-1e300), 0);
}

// nextFrame shows the current frame, then returns the index that follows it. After frame 2 that
// index wraps to 0.
TEST_F(BVHArm, NextFrameShowsTheCurrentThenWraps) {
  motion.setFrame(2);
  motion.setFrame(1);
  EXPECT_EQ(motion.nextFrame(), 2);
  expectNear(global(motion.getJointModel(0)), 10, 20, 30);
  EXPECT_EQ(motion.nextFrame(), 0);
  expectNear(global(motion.getJointModel(0)), -4, 2, 3);
}

// End Site (index 2) has no channels, so it gets no animation. Index 0 animates Hips: time 0.5 is
// frame 1 with x = 10, and time 0.75 lies halfway between 10 and -4, which gives 3.
TEST_F(BVHArm, FrameAnimationsFollowTheJoints) {
  EXPECT_EQ(motion.makeFrameAnimation(2), nullptr);
  auto arm = motion.makeFrameAnimation(0);
  ASSERT_NE(arm, nullptr);
  EXPECT_DOUBLE_EQ(arm->getStartTime(), 0.0);
  arm->evaluate(0.5);
  EXPECT_NEAR(arm->localMatrix[0][3], 10, 1e-9);
  arm->evaluate(0.75);
  EXPECT_NEAR(arm->localMatrix[0][3], 3, 1e-9);
}

// Each damaged text must fail with exactly the given reason and leave no joints and no frames;
// nextFrame then returns 0.
TEST(BVHMotion, DamagedFilesAreRefusedAndLeaveNoJoints) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"HIERARCHY\n}\n", "line 2: \"}\" without open joint"},
      {"HIERARCHY\nJOINT A\n", "line 2: joint without parent"},
      {"HIERARCHY\n{\n", "line 2: \"{\" before any joint"},
      {"HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\n}\n", "no MOTION section with frames"},
      {"HIERARCHY\nROOT A\n{\n}\nMOTION\nFrames: 0\nFrame Time: 1\n", "line 5: no positive \"Frames\" count after MOTION"},
      {"HIERARCHY\nROOT A\n{\nCHANNELS 1 Xposition\n}\nMOTION\nFrames: 3\nFrame Time: 1\n1\n2\n",
       "line 6: \"Frames\" says 3 but 2 frame lines follow"},
      {"MOTION\nFrames: 1\nFrame Time: 1\n1\n", "no joint"},
      // A frame holds a pose for each joint known when it was read.
      {"MOTION\nFrames: 1\nFrame Time: 1\n1\nHIERARCHY\nROOT A\n{\n}\n", "line 5: HIERARCHY after MOTION"},
      {"HIERARCHY\nROOT A\n{\n}\nMOTION\nFrames: 1\nFrame Time: 1\n1\nMOTION\nFrames: 1\nFrame Time: 1\n1\n",
       "line 9: second MOTION section"},
      {"", "no joint"},
  };
  for (const auto& c : cases) {
    vemo_BVHMotion motion;
    const std::string text(c.text);
    EXPECT_FALSE(motion.readBVHData(text.data(), text.size())) << c.text;
    EXPECT_EQ(motion.getFailure(), c.reason) << c.text;
    EXPECT_EQ(motion.getJointCount(), 0);
    EXPECT_EQ(motion.getFrameCount(), 0);
    EXPECT_EQ(motion.nextFrame(), 0);
  }
  vemo_BVHMotion motion;
  // A file that cannot be opened is refused as well.
  EXPECT_FALSE(motion.readBVHFile("/nonexistent/walk.bvh"));
}

TEST(BVHMotion, ReadingAgainReplacesTheEarlierMotion) {
  vemo_BVHMotion motion;
  ASSERT_TRUE(motion.readBVHData(ARM.data(), ARM.size()));
  // This text has one joint whose single Yposition channel reads 7, and a frame time of 0.
  const std::string one = "HIERARCHY\nROOT Only\n{\nCHANNELS 1 Yposition\n}\nMOTION\nFrames: 1\nFrame Time: 0\n7\n";
  ASSERT_TRUE(motion.readBVHData(one.data(), one.size())) << motion.getFailure();
  EXPECT_EQ(motion.getJointCount(), 1);
  EXPECT_EQ(motion.getFrameCount(), 1);
  // A zero frame time shows the first frame at any time.
  EXPECT_EQ(motion.setTime(5.0), 0);
  // Only Y comes from the channel, so the joint shows (0, 7, 0) in place of its missing OFFSET.
  expectNear(global(motion.getJointModel(0)), 0, 7, 0);
}
