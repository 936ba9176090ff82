#pragma once
// A synthetic person: body proportions, the 20 joints of a pose (in the
// skeleton's runtime order) and the capsules that make the body's surface
// around them. Poses are given in a world frame of metres with y up and the
// floor at y = 0, right-handed; an unturned body faces +z with its own left
// at +x.
#include <array>
#include <vector>

#include "tracking/Skeleton.h"
#include "tracking/synth/Vec3.h"

namespace vemosynth {

using Joints = std::array<Vec3, vemotrack::JOINT_COUNT>;

// Proportions relative to an average adult body; 1 everywhere is that body.
struct BodyShape {
  double height = 1.75;
  double legScale = 1, armScale = 1, shoulderScale = 1, hipScale = 1, headScale = 1;
  double girth = 1;      // trunk thickness
  double limbGirth = 1;  // arm and leg thickness
};

// Segment lengths in metres, from a shape.
struct Limbs {
  double hipHalf, thigh, shank, ankleHeight, ankleToFoot, footHeight;
  double trunk, spineFraction, neckToHead, headRadius;
  double shoulderHalf, shoulderDrop, upperArm, forearm, wristToHand;
};

Limbs limbsOf(const BodyShape& shape);

// Heights 1.45 ... 1.95 m, each proportion within what adults show.
BodyShape randomBodyShape(Rng& rng);

struct Capsule {
  Vec3 a, b;
  double radius;
};

// The surface of a body in a pose, appended to `out` (about 25 capsules).
void bodyCapsules(const Joints& joints, const BodyShape& shape, std::vector<Capsule>& out);

}  // namespace vemosynth
