// Poses and captures carried over to bodies: bone lengths are the body's,
// left and right are the person's own, feet stand on the floor, and named
// poses look like their names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

#include "tracking/synth/Motion.h"

using namespace vemosynth;
using namespace vemotrack;

namespace {

// The expected length is a pointer to a Limbs member, so the left and right bones share one
// measure.
struct Bone {
  int from, to;
  double Limbs::*length;
};

const Bone BONES[] = {
    {JOINT_SHOULDER_LEFT, JOINT_ELBOW_LEFT, &Limbs::upperArm}, {JOINT_ELBOW_LEFT, JOINT_WRIST_LEFT, &Limbs::forearm},
    {JOINT_WRIST_LEFT, JOINT_HAND_LEFT, &Limbs::wristToHand},  {JOINT_SHOULDER_RIGHT, JOINT_ELBOW_RIGHT, &Limbs::upperArm},
    {JOINT_ELBOW_RIGHT, JOINT_WRIST_RIGHT, &Limbs::forearm},   {JOINT_WRIST_RIGHT, JOINT_HAND_RIGHT, &Limbs::wristToHand},
    {JOINT_HIP_LEFT, JOINT_KNEE_LEFT, &Limbs::thigh},          {JOINT_KNEE_LEFT, JOINT_ANKLE_LEFT, &Limbs::shank},
    {JOINT_ANKLE_LEFT, JOINT_FOOT_LEFT, &Limbs::ankleToFoot},  {JOINT_HIP_RIGHT, JOINT_KNEE_RIGHT, &Limbs::thigh},
    {JOINT_KNEE_RIGHT, JOINT_ANKLE_RIGHT, &Limbs::shank},      {JOINT_ANKLE_RIGHT, JOINT_FOOT_RIGHT, &Limbs::ankleToFoot},
    {JOINT_HIP_CENTER, JOINT_HIP_LEFT, &Limbs::hipHalf},       {JOINT_HIP_CENTER, JOINT_HIP_RIGHT, &Limbs::hipHalf},
    {JOINT_SHOULDER_CENTER, JOINT_HEAD, &Limbs::neckToHead},   {JOINT_HIP_CENTER, JOINT_SHOULDER_CENTER, &Limbs::trunk},
};

void expectBones(const Joints& j, const Limbs& l, const std::string& what) {
  SCOPED_TRACE(what);
  for (const Bone& b : BONES)
    EXPECT_NEAR(length(j[size_t(b.to)] - j[size_t(b.from)]), l.*b.length, b.length == &Limbs::trunk ? 0.05 : 1e-6)
        << "bone " << b.from << "-" << b.to;
}

// A pose standing on the floor.
void expectBody(const Joints& j, const Limbs& l, const std::string& what) {
  expectBones(j, l, what);
  // The lower of the two feet must sit at footHeight, within 1e-9.
  EXPECT_NEAR(std::min(j[JOINT_FOOT_LEFT].y, j[JOINT_FOOT_RIGHT].y), l.footHeight, 1e-9) << what;
  EXPECT_GT(j[JOINT_HEAD].y, j[JOINT_HIP_CENTER].y) << what;
}

std::vector<std::string> captures() {
  std::vector<std::string> found;
  // The three captures from the source tree are always listed, so a failure to load them fails the
  // test; the three others are added only when readable.
  const std::string repo = std::string(VEMO_TEST_SOURCE_DIR) + "/../tracking/synth/captures/";
  for (const char* name : {"131_01.bvh", "131_02.bvh", "131_03.bvh"}) found.push_back(repo + name);
  for (const char* name : {"01_01.bvh", "01_03.bvh", "Boxing_Toes.bvh"}) {
    const std::string p = std::string("/usr/share/assimp/models/BVH/") + name;
    if (access(p.c_str(), R_OK) == 0) found.push_back(p);
  }
  return found;
}

}  // namespace

TEST(Motion, StandingPoseHasTheBodysProportionsAndSides) {
  // A fixed seed makes the same 20 shapes every run.
  Rng rng(3);
  for (int i = 0; i < 20; ++i) {
    const BodyShape shape = randomBodyShape(rng);
    const Limbs l = limbsOf(shape);
    const Joints j = poseFromAngles(PoseAngles(), l);
    expectBody(j, l, "shape " + std::to_string(i));
    // Facing +z, the person's left is at +x.
    EXPECT_GT(j[JOINT_SHOULDER_LEFT].x, j[JOINT_SHOULDER_RIGHT].x);
    EXPECT_GT(j[JOINT_HAND_LEFT].x, j[JOINT_HAND_RIGHT].x);
    EXPECT_GT(j[JOINT_FOOT_LEFT].x, j[JOINT_FOOT_RIGHT].x);
    EXPECT_GT(j[JOINT_FOOT_LEFT].z, j[JOINT_ANKLE_LEFT].z);  // toes forward
    // Head centre below the top of the head, which is the body's height.
    EXPECT_NEAR(j[JOINT_HEAD].y + 0.065 * shape.height * shape.headScale, shape.height, 0.03 * shape.height);
    EXPECT_NEAR(j[JOINT_HIP_CENTER].y, 0.53 * shape.height, 0.04 * shape.height);
    EXPECT_LT(j[JOINT_SPINE].y, j[JOINT_SHOULDER_CENTER].y);
    EXPECT_GT(j[JOINT_SPINE].y, j[JOINT_HIP_CENTER].y);
  }
}

TEST(Motion, RandomPosesKeepBonesAndStandOnAFoot) {
  Rng rng(11);
  const Limbs l = limbsOf(BodyShape());
  for (int i = 0; i < 300; ++i) {
    const Joints j = poseFromAngles(randomPoseAngles(rng), l);
    expectBody(j, l, "pose " + std::to_string(i));
    // No joint may sink below footHeight.
    for (const Vec3& p : j) EXPECT_GE(p.y, l.footHeight - 1e-9);
  }
}

TEST(Motion, ScriptedPosesLookLikeTheirNames) {
  const Limbs l = limbsOf(BodyShape());
  PoseAngles a;
  ASSERT_TRUE(scriptedPose("arms-up", a));
  Joints j = poseFromAngles(a, l);
  // Both hands must be at least 0.2 above the head.
  for (int hand : {JOINT_HAND_LEFT, JOINT_HAND_RIGHT}) EXPECT_GT(j[size_t(hand)].y, j[JOINT_HEAD].y + 0.2);
  ASSERT_TRUE(scriptedPose("arms-crossed", a));
  j = poseFromAngles(a, l);
  // Each hand ends on the other side of the body, in front of the chest.
  EXPECT_LT(j[JOINT_HAND_LEFT].x, j[JOINT_SPINE].x - 0.05);
  EXPECT_GT(j[JOINT_HAND_RIGHT].x, j[JOINT_SPINE].x + 0.05);
  for (int hand : {JOINT_HAND_LEFT, JOINT_HAND_RIGHT}) {
    EXPECT_GT(j[size_t(hand)].z, j[JOINT_SHOULDER_CENTER].z + 0.1);
    EXPECT_GT(j[size_t(hand)].y, j[JOINT_SPINE].y);
    EXPECT_LT(j[size_t(hand)].y, j[JOINT_SHOULDER_CENTER].y);
  }
  // An unknown name returns false.
  EXPECT_FALSE(scriptedPose("cartwheel", a));
}

TEST(Motion, CapturesCarryOverToTheBody) {
  Rng rng(5);
  for (const std::string& path : captures()) {
    const Limbs l = limbsOf(randomBodyShape(rng));
    std::string problem;
    std::unique_ptr<CaptureMotion> m = CaptureMotion::load(path, l, problem);
    ASSERT_TRUE(m) << problem;
    const Joints first = m->at(0);
    // The hips must span almost their full 2*hipHalf along +x, with the left hip at larger x, as
    // in the standing pose.
    EXPECT_GT(first[JOINT_HIP_LEFT].x - first[JOINT_HIP_RIGHT].x, 1.9 * l.hipHalf) << path << " starts facing +z";
    double lowest = 1e9;
    // Samples every 0.37 of the capture's time, from 0 up to its duration.
    for (double t = 0; t < m->duration(); t += 0.37) {
      const Joints j = m->at(t);
      expectBones(j, l, path + " at " + std::to_string(t));
      lowest = std::min({lowest, j[JOINT_FOOT_LEFT].y, j[JOINT_FOOT_RIGHT].y});
    }
    // Over those samples, the lowest foot must come within 0.02 of footHeight.
    EXPECT_NEAR(lowest, l.footHeight, 0.02) << path;
  }
}

TEST(Motion, CaptureRefusesWhatItCannotUse) {
  std::string problem;
  EXPECT_FALSE(CaptureMotion::load("/nonexistent.bvh", limbsOf(BodyShape()), problem));
  // The problem message must name the file that could not be used.
  EXPECT_NE(problem.find("/nonexistent.bvh"), std::string::npos);
}
