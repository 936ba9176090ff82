#include "tracking/BodyTracker.h"

#include <algorithm>
#include <cmath>

namespace vemotrack {

namespace {

// A person standing upright, arms down: per joint the height above the soles
// and the offset to the person's left, both in body heights.
struct TemplateJoint {
  float up, left;
};
constexpr TemplateJoint STANDING[JOINT_COUNT] = {
    {0.53f, 0.0f},    {0.63f, 0.0f},    {0.82f, 0.0f},   {0.935f, 0.0f},  {0.81f, 0.11f},  {0.63f, 0.15f},
    {0.48f, 0.16f},   {0.43f, 0.165f},  {0.81f, -0.11f}, {0.63f, -0.15f}, {0.48f, -0.16f}, {0.43f, -0.165f},
    {0.52f, 0.055f},  {0.285f, 0.06f},  {0.04f, 0.06f},  {0.015f, 0.07f}, {0.52f, -0.055f}, {0.285f, -0.06f},
    {0.04f, -0.06f},  {0.015f, -0.07f}};
// Half the body's depth: joints lie this far behind the surface the sensor sees.
constexpr float HALF_THICKNESS_M = 0.1f;
// The middle of a foot lies this far in front of the ankle.
constexpr float FOOT_FORWARD_M = 0.08f;
constexpr int MIN_PLAYER_PIXELS = 200;

struct Extent {
  int count = 0;
  int top = 1 << 30, bottom = -1;
  double sumU = 0, sumZ = 0;
};

}  // namespace

BodyTracker::BodyTracker() = default;

void BodyTracker::reset() {
  for (Track& track : tracks_) track = Track();
}

int BodyTracker::track(const uint16_t* depthMm, const uint8_t* labels, int width, int height, SkeletonEstimate* out,
                       int capacity) {
  Extent extents[MAX_PLAYERS + 1];
  for (int v = 0; v < height; ++v)
    for (int u = 0; u < width; ++u) {
      const int i = v * width + u;
      const int player = labels[i];
      if (player < 1 || player > MAX_PLAYERS || depthMm[i] == 0) continue;
      Extent& e = extents[player];
      ++e.count;
      e.top = std::min(e.top, v);
      e.bottom = std::max(e.bottom, v);
      e.sumU += u;
      e.sumZ += depthMm[i] * 0.001;
    }
  const int minPixels = MIN_PLAYER_PIXELS * width / 320 * height / 240;
  int written = 0;
  for (int player = 1; player <= MAX_PLAYERS; ++player) {
    Track& track = tracks_[player];
    const Extent& e = extents[player];
    if (e.count < minPixels) {
      track.active = false;
      continue;
    }
    if (!track.active) {
      track.active = true;
      track.id = nextId_++;
    }
    const double z = e.sumZ / e.count;
    const double u = e.sumU / e.count;
    const Point3 head = pixelToSkeleton(u, e.top, z, width, height);
    const Point3 sole = pixelToSkeleton(u, e.bottom, z, width, height);
    const float tall = head.y - sole.y;
    for (int j = 0; j < JOINT_COUNT; ++j)
      track.joints[j] = {head.x + STANDING[j].left * tall, sole.y + STANDING[j].up * tall,
                         static_cast<float>(z) + HALF_THICKNESS_M};
    track.joints[JOINT_FOOT_LEFT].z -= FOOT_FORWARD_M;
    track.joints[JOINT_FOOT_RIGHT].z -= FOOT_FORWARD_M;
    if (written >= capacity) continue;
    SkeletonEstimate& s = out[written++];
    s.trackingState = SKELETON_TRACKED;
    s.trackingId = track.id;
    s.player = player;
    std::copy(track.joints, track.joints + JOINT_COUNT, s.joints);
    std::fill(s.jointStates, s.jointStates + JOINT_COUNT, JOINT_INFERRED);
  }
  return written;
}

}  // namespace vemotrack
