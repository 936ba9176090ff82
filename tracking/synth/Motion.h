#pragma once
// Where a synthetic person's joints are over time: poses built from joint
// angles (random poses within human joint limits, or named scripted poses)
// or motion captures (BVH, read with the engine's reader) carried over to the
// body's own proportions. Every pose comes in the body frame of Body.h: hip
// centre above the origin, facing +z, feet on the floor.
#include <memory>
#include <string>
#include <vector>

#include "tracking/synth/Body.h"

namespace vemosynth {

// Angles in radians. Arms and legs: index 0 left, 1 right.
struct PoseAngles {
  double torsoPitch = 0, torsoRoll = 0, torsoTwist = 0;  // forward lean, to the left, shoulders to the left
  double headPitch = 0, headYaw = 0;
  struct Arm {
    double elevation = 0.1;  // 0 hanging down, pi/2 level, pi straight up
    double azimuth = 0.3;    // 0 forward, pi/2 out to the side, below 0 across the body
    double twist = 0;        // turns the elbow's bending plane about the upper arm, outwards
    double elbow = 0.15;     // 0 straight
  } arm[2];
  struct Leg {
    double flexion = 0;    // forward swing of the thigh
    double abduction = 0;  // outward
    double knee = 0.05;    // 0 straight
  } leg[2];
};

// The joints of a pose; the lower foot stands on the floor.
Joints poseFromAngles(const PoseAngles& angles, const Limbs& limbs);
// A pose within human joint limits, standing on at least one foot.
PoseAngles randomPoseAngles(Rng& rng);
PoseAngles blendPoses(const PoseAngles& a, const PoseAngles& b, double t);

// Named poses: "stand", "stand-relaxed", "arms-up" (both hands above the head), "arms-crossed"
// (forearms crossed in front of the chest), "t-pose". False for another name.
bool scriptedPose(const std::string& name, PoseAngles& angles);

// A pose over time.
class Motion {
public:
  virtual ~Motion() = default;
  virtual Joints at(double seconds) const = 0;
};

// Random poses one after another, each held briefly and blended into the next.
class RandomMotion : public Motion {
public:
  RandomMotion(uint64_t seed, const Limbs& limbs, double seconds);
  Joints at(double seconds) const override;

private:
  Limbs limbs_;
  std::vector<double> times_;
  std::vector<PoseAngles> keys_;
};

// Scripted poses in turn, each held for `hold` seconds with `blend` seconds between.
class ScriptedMotion : public Motion {
public:
  ScriptedMotion(const std::vector<PoseAngles>& keys, const Limbs& limbs, double hold, double blend);
  Joints at(double seconds) const override;

private:
  std::vector<PoseAngles> keys_;
  Limbs limbs_;
  double hold_, blend_;
};

// A BVH capture carried over to a body: each bone keeps the capture's
// direction and takes the body's length; the hips travel as the capture's,
// scaled by the legs' ratio, around the middle of their path; the capture is
// turned to start facing +z; past its end it plays backwards.
class CaptureMotion : public Motion {
public:
  // Null with a reason when the file cannot be read or lacks a joint this needs.
  static std::unique_ptr<CaptureMotion> load(const std::string& path, const Limbs& limbs, std::string& problem);
  Joints at(double seconds) const override;
  double duration() const { return frameTime_ * double(frames_.size() - 1); }

private:
  // The capture joints a body joint is made from, per capture frame.
  enum Source {
    SRC_HIP_LEFT, SRC_KNEE_LEFT, SRC_ANKLE_LEFT, SRC_TOE_LEFT,
    SRC_HIP_RIGHT, SRC_KNEE_RIGHT, SRC_ANKLE_RIGHT, SRC_TOE_RIGHT,
    SRC_NECK, SRC_HEAD, SRC_HEAD_END,
    SRC_SHOULDER_LEFT, SRC_ELBOW_LEFT, SRC_WRIST_LEFT, SRC_FINGERS_LEFT,
    SRC_SHOULDER_RIGHT, SRC_ELBOW_RIGHT, SRC_WRIST_RIGHT, SRC_FINGERS_RIGHT,
    SRC_COUNT
  };
  using Frame = std::array<Vec3, SRC_COUNT>;

  Joints retarget(const Frame& f) const;

  Limbs limbs_;
  double frameTime_ = 1.0 / 120;
  double travelScale_ = 1;
  double floorLift_ = 0;
  Vec3 travelCentre_;
  std::vector<Frame> frames_;
};

}  // namespace vemosynth
