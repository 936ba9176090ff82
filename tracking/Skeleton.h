#pragma once
// The skeleton the body tracker gives and the space its joints live in.
// Skeleton space: metres, z along the optical axis away from the sensor, y up,
// x to the right in the depth picture as libfreenect delivers it (unmirrored).
// Left and right are the person's own: facing the sensor, the left hand is at
// larger x.
#include <cstdint>

namespace vemotrack {

// The runtime's joint order.
enum Joint : int {
  JOINT_HIP_CENTER = 0,
  JOINT_SPINE,
  JOINT_SHOULDER_CENTER,
  JOINT_HEAD,
  JOINT_SHOULDER_LEFT,
  JOINT_ELBOW_LEFT,
  JOINT_WRIST_LEFT,
  JOINT_HAND_LEFT,
  JOINT_SHOULDER_RIGHT,
  JOINT_ELBOW_RIGHT,
  JOINT_WRIST_RIGHT,
  JOINT_HAND_RIGHT,
  JOINT_HIP_LEFT,
  JOINT_KNEE_LEFT,
  JOINT_ANKLE_LEFT,
  JOINT_FOOT_LEFT,
  JOINT_HIP_RIGHT,
  JOINT_KNEE_RIGHT,
  JOINT_ANKLE_RIGHT,
  JOINT_FOOT_RIGHT,
  JOINT_COUNT
};

// Per-joint and per-skeleton states, as the runtime numbers them.
constexpr int32_t JOINT_NOT_TRACKED = 0;
constexpr int32_t JOINT_INFERRED = 1;
constexpr int32_t JOINT_TRACKED = 2;
constexpr int32_t SKELETON_NOT_TRACKED = 0;
constexpr int32_t SKELETON_POSITION_ONLY = 1;
constexpr int32_t SKELETON_TRACKED = 2;

// Focal length of the depth picture in pixels at 640 x 480; half of it at 320 x 240.
constexpr double DEPTH_FOCAL_640 = 571.26;

struct Point3 {
  float x, y, z;
};

// Where depth pixel (u, v) of a width x height picture at depth z (metres) lies.
inline Point3 pixelToSkeleton(double u, double v, double z, int width, int height) {
  const double f = DEPTH_FOCAL_640 * width / 640.0;
  return {static_cast<float>((u + 0.5 - width / 2.0) * z / f),
          static_cast<float>((height / 2.0 - v - 0.5) * z / f), static_cast<float>(z)};
}

// The depth-picture position (column, row, fractional) of a point in skeleton space.
inline void skeletonToPixel(const Point3& p, int width, int height, double* u, double* v) {
  const double f = DEPTH_FOCAL_640 * width / 640.0;
  *u = p.x * f / p.z + width / 2.0 - 0.5;
  *v = height / 2.0 - 0.5 - p.y * f / p.z;
}

}  // namespace vemotrack
