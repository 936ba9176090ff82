/*
 * Smooths tracked skeletons' joints in place. smooth checks the parameters and keeps one tracking
 * id per skeleton slot. When a slot's person changes or is lost, it clears that slot's joint
 * histories, then runs smoothJoint on each tracked joint with that joint's History.
 */
#include "platform/sensor/SkeletonSmoother.h"

#include <cmath>

namespace platform {

namespace {

constexpr int32_t JOINT_NOT_TRACKED = 0;

bool within(float value, float low, float high) { return value >= low && value <= high; }

}  // namespace

bool SkeletonSmoother::valid(const SmoothParameters& p) {
  // NaN fails every comparison, so the range checks reject it; isfinite also rejects an infinite
  // prediction or radius.
  return within(p.smoothing, 0, 1) && within(p.correction, 0, 1) && p.prediction >= 0 && p.jitterRadius >= 0 &&
         p.maxDeviationRadius >= 0 && std::isfinite(p.prediction) && std::isfinite(p.jitterRadius) &&
         std::isfinite(p.maxDeviationRadius);
}

bool SkeletonSmoother::smooth(SkeletonFrame& frame, const SmoothParameters& parameters) {
  if (!valid(parameters)) return false;
  for (int s = 0; s < SKELETON_COUNT; ++s) {
    SkeletonRecord& record = frame.skeletons[s];
    if (record.trackingState != SKELETON_TRACKED || record.trackingId != ids_[s]) {
      for (History& h : joints_[s]) h.frames = 0;
      // An untracked slot records id 0, so a person tracked in it later starts fresh.
      ids_[s] = record.trackingState == SKELETON_TRACKED ? record.trackingId : 0;
    }
    if (record.trackingState != SKELETON_TRACKED) continue;
    for (int j = 0; j < JOINT_COUNT; ++j) {
      if (record.jointStates[j] == JOINT_NOT_TRACKED) {
        joints_[s][j].frames = 0;
        continue;
      }
      smoothJoint(joints_[s][j], record.joints[j], parameters);
    }
  }
  return true;
}

// Holt's double exponential smoothing with a jitter filter in front and a
// clamp to the raw position behind.
void SkeletonSmoother::smoothJoint(History& h, JointPosition& joint, const SmoothParameters& p) {
  const Vec raw = {joint.x, joint.y, joint.z};
  Vec filtered, trend;
  // A first frame passes through unchanged: with zero trend, out equals raw.
  if (h.frames == 0) {
    filtered = raw;
    trend = {0, 0, 0};
  } else {
    Vec input = raw;
    if (h.frames == 1) {
      // A second frame averages the two raw positions, without the jitter filter.
      filtered = {(raw.x + h.raw.x) / 2, (raw.y + h.raw.y) / 2, (raw.z + h.raw.z) / 2};
    } else {
      const Vec d = {raw.x - h.filtered.x, raw.y - h.filtered.y, raw.z - h.filtered.z};
      const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      // A move within the radius is scaled by its own share of it. With radius 0.05 and a move of
      // 0.02, k = 0.4 and input goes 0.4 of the way from the last filtered point. A zero radius
      // turns the filter off and avoids dividing by zero.
      if (length <= p.jitterRadius && p.jitterRadius > 0) {
        const float k = length / p.jitterRadius;
        input = {raw.x * k + h.filtered.x * (1 - k), raw.y * k + h.filtered.y * (1 - k),
                 raw.z * k + h.filtered.z * (1 - k)};
      }
      const float s = p.smoothing;
      filtered = {input.x * (1 - s) + (h.filtered.x + h.trend.x) * s, input.y * (1 - s) + (h.filtered.y + h.trend.y) * s,
                  input.z * (1 - s) + (h.filtered.z + h.trend.z) * s};
    }
    const float c = p.correction;
    trend = {(filtered.x - h.filtered.x) * c + h.trend.x * (1 - c), (filtered.y - h.filtered.y) * c + h.trend.y * (1 - c),
             (filtered.z - h.filtered.z) * c + h.trend.z * (1 - c)};
  }
  Vec out = {filtered.x + trend.x * p.prediction, filtered.y + trend.y * p.prediction,
             filtered.z + trend.z * p.prediction};
  const Vec off = {out.x - raw.x, out.y - raw.y, out.z - raw.z};
  const float deviation = std::sqrt(off.x * off.x + off.y * off.y + off.z * off.z);
  // Pulls the output back onto the sphere of that radius around raw; with a radius of 0, any
  // offset gives k = 0 and out equals raw.
  if (deviation > p.maxDeviationRadius) {
    const float k = p.maxDeviationRadius / deviation;
    out = {raw.x + off.x * k, raw.y + off.y * k, raw.z + off.z * k};
  }
  // frames stops at 2, the count from which the full filter runs.
  h = {raw, filtered, trend, h.frames < 2 ? h.frames + 1 : 2};
  joint.x = out.x;
  joint.y = out.y;
  joint.z = out.z;
}

}  // namespace platform
