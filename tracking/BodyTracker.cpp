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
    {0.53f, 0.0f},   {0.64f, 0.0f},    {0.82f, 0.0f},    {0.935f, 0.0f},   {0.81f, 0.11f},   {0.63f, 0.14f},
    {0.49f, 0.15f},  {0.44f, 0.155f},  {0.81f, -0.11f},  {0.63f, -0.14f},  {0.49f, -0.15f},  {0.44f, -0.155f},
    {0.52f, 0.055f}, {0.285f, 0.06f},  {0.045f, 0.06f},  {0.02f, 0.065f},  {0.52f, -0.055f}, {0.285f, -0.06f},
    {0.045f, -0.06f}, {0.02f, -0.065f}};

// Trunk heights below the top of the head, in body heights.
constexpr float HEAD_BELOW_TOP = 0.065f;
constexpr float SHOULDERS_BELOW_TOP = 0.18f;
constexpr float HIPS_BELOW_TOP = 0.47f;
constexpr float SPINE_UP_THE_TRUNK = 0.38f;  // of the way from hip centre to shoulder centre
// Along the surface from the tip of a hand or the sole of a foot.
constexpr float HAND_FROM_TIP = 0.05f, WRIST_FROM_TIP = 0.1f, ELBOW_FROM_TIP = 0.25f;
constexpr float FOOT_FROM_SOLE = 0.025f, ANKLE_FROM_SOLE = 0.06f, KNEE_FROM_SOLE = 0.3f;
// Half the depth of each part: its joints lie this far behind its seen surface.
constexpr float TORSO_HALF_DEPTH = 0.06f, HEAD_HALF_DEPTH = 0.05f, ARM_HALF_DEPTH = 0.02f, LEG_HALF_DEPTH = 0.03f;
// The height taken for a person whose head or feet are out of the picture.
constexpr float DEFAULT_TALL_M = 1.7f;
// Heights measured outside these (a crouch, a hand taken for the head) are held to them.
constexpr float MIN_TALL_M = 1.2f, MAX_TALL_M = 2.1f;
// The person's height is this rank of the last heights measured: walking,
// bending and a head seen from the side measure less than the height.
constexpr float TALL_RANK = 0.8f;
// Extremes nearer to each other than this along the surface are one.
constexpr float EXTREME_SEPARATION = 0.12f;
constexpr int MAX_EXTREMES = 6;
// Extremes this far below the hips are feet: hands hang higher.
constexpr float FEET_BELOW_HIPS = 0.25f;
// Hanging hands reach no lower than this; lower extremes between are knees.
constexpr float HANDS_BELOW_HIPS = 0.2f;
// The head's top lies at least this far above the median point.
constexpr float HEAD_ABOVE_MIDDLE = 0.3f;
// The head's top lies within this of the body's axis (the median point's x).
constexpr float HEAD_FROM_AXIS = 0.1f;
// The head's top lies at most this far from the median point along the
// surface; a hand raised above or behind the head lies farther.
constexpr float HEAD_PATH = 0.7f;
// A hand is at least this far from its shoulder: nearer extremes are bumps of the trunk.
constexpr float HAND_FROM_SHOULDER = 0.12f;
// Nor is an extreme this near the head's centre a hand: a face seen from the side sticks out.
constexpr float HAND_FROM_HEAD = 0.1f;
// A hand is the tip of an arm: the body around it lies mostly on one side. An
// arm that touches the trunk lower down has its farthest point mid-arm.
constexpr float TIP_RADIUS = 0.06f;
constexpr float MIN_TIPNESS = 0.6f;
// Fewer graph nodes than this are no person; more than the most get a coarser grid.
constexpr int MIN_NODES = 150;
constexpr int MOST_NODES = 5000;
// Steps of each model fit; the last frame's pose wins unless a fresh start
// fits this much better.
constexpr int FIT_STEPS = 8;
constexpr float LAST_POSE_PREFERENCE = 1.1f;
// A person whose hip centre moves faster than this (metres a frame, 0.3 m/s)
// across the floor walks, most likely facing the way they go; the move is
// smoothed at this rate a frame.
constexpr float WALKING_M_PER_FRAME = 0.01f;
constexpr float TRAVEL_RATE = 0.2f;
// The fresh starts are tried every this many frames, and whenever the last
// pose fits this many times worse than usual (the usual cost follows the
// kept fits at the rate).
constexpr int RESTART_FRAMES = 4;
constexpr float RESTART_COST_RATIO = 1.5f;
constexpr float USUAL_COST_RATE = 0.1f;
// On those frames a walking person's legs are also tried with their sides
// exchanged, and kept so when that fits this much better.
constexpr float SWAP_PREFERENCE = 1.03f;
// A person whose hip centre moves faster than this (0.6 m/s) faces the way
// they go: a pose facing back is turned round unless that fits this much worse.
constexpr float BRISK_M_PER_FRAME = 0.02f;
constexpr float FACING_PREFERENCE = 1.15f;
// A limb whose tip lies this far (body heights) from where the surface shows
// it is tried again from there; so many limbs a frame at most.
constexpr float LOST_LIMB = 0.1f;
constexpr int MOST_LIMB_TRIES = 2;
// An arm is lost when the fit leaves at least this many points within its
// reach unexplained; each of its own starts is then fitted this many steps,
// and kept when it fits at least this fraction better.
constexpr int LOST_ARM_POINTS = 3;
constexpr int ARM_STEPS = 6;
constexpr float ARM_MARGIN = 0.02f;

Point3 add(const Point3& a, const Point3& b, float scale) { return {a.x + b.x * scale, a.y + b.y * scale, a.z + b.z * scale}; }

float gap(const Point3& a, const Point3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Whether a pose's chest faces away from a direction across the floor.
bool facesBack(const Point3* j, const Point3& direction) {
  const float leftX = j[JOINT_SHOULDER_LEFT].x - j[JOINT_SHOULDER_RIGHT].x + j[JOINT_HIP_LEFT].x - j[JOINT_HIP_RIGHT].x;
  const float leftZ = j[JOINT_SHOULDER_LEFT].z - j[JOINT_SHOULDER_RIGHT].z + j[JOINT_HIP_LEFT].z - j[JOINT_HIP_RIGHT].z;
  // The chest faces up x left, level: (left.z, -left.x).
  return leftZ * direction.x - leftX * direction.z < 0;
}

float median(std::vector<float>& values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

}  // namespace

struct BodyTracker::Trunk {
  float tall;
  Point3 top;      // of the head, on its seen surface
  Point3 hip;      // hip centre
  Point3 lateral;  // unit, to the person's left
  float floorY;
  bool feetSeen;
};

BodyTracker::BodyTracker() = default;

void BodyTracker::reset() {
  for (Track& track : tracks_) track = Track();
}

int BodyTracker::track(const uint16_t* depthMm, const uint8_t* labels, int width, int height, SkeletonEstimate* out,
                       int capacity) {
  Extent extents[MAX_PLAYERS + 1];
  for (int v = 0; v < height; ++v) {
    const uint8_t* row = labels + static_cast<size_t>(v) * width;
    const uint16_t* depth = depthMm + static_cast<size_t>(v) * width;
    for (int u = 0; u < width; ++u) {
      const int player = row[u];
      if (player == 0 || player > MAX_PLAYERS || depth[u] == 0) continue;
      Extent& e = extents[player];
      ++e.count;
      e.top = std::min(e.top, v);
      e.bottom = std::max(e.bottom, v);
    }
  }
  int written = 0;
  for (int player = 1; player <= MAX_PLAYERS; ++player) {
    Track& track = tracks_[player];
    if (!trackPlayer(depthMm, labels, width, height, player, extents[player], track)) {
      track = Track();
      continue;
    }
    if (!track.active) {
      track.active = true;
      track.id = nextId_++;
    }
    if (written >= capacity) continue;
    SkeletonEstimate& s = out[written++];
    s.trackingState = SKELETON_TRACKED;
    s.trackingId = track.id;
    s.player = player;
    std::copy(track.joints, track.joints + JOINT_COUNT, s.joints);
    std::copy(track.states, track.states + JOINT_COUNT, s.jointStates);
  }
  return written;
}

bool BodyTracker::trackPlayer(const uint16_t* depthMm, const uint8_t* labels, int width, int height, int player,
                              const Extent& extent, Track& track) {
  int step = width / 320;
  while (extent.count / (step * step) > MOST_NODES) ++step;
  if (extent.count / (step * step) < MIN_NODES ||
      !graph_.build(depthMm, labels, width, height, player, step, extent.top, extent.bottom, MIN_NODES)) {
    return false;
  }
  const int nodes = graph_.nodeCount();

  // The torso holds the median point; the surface distances start there.
  Point3 middle;
  float* axes[3] = {&middle.x, &middle.y, &middle.z};
  for (int axis = 0; axis < 3; ++axis) {
    scratch_.resize(nodes);
    for (int n = 0; n < nodes; ++n) scratch_[n] = (&graph_.point(n).x)[axis];
    *axes[axis] = median(scratch_);
  }
  const int source = graph_.nearestNode(middle);
  graph_.measureFrom(source);
  const Point3 centre = graph_.point(source);

  float floorY = centre.y;
  for (int n = 0; n < nodes; ++n) floorY = std::min(floorY, graph_.point(n).y);
  const bool feetSeen = extent.bottom < height - 2 * step;
  const bool headSeen = extent.top > step;
  const bool hadBody = track.states[JOINT_HIP_CENTER] != JOINT_NOT_TRACKED;
  Point3 previous[JOINT_COUNT];
  std::copy(track.joints, track.joints + JOINT_COUNT, previous);
  float tall = track.tall > 0 ? track.tall : DEFAULT_TALL_M;

  int ends[MAX_EXTREMES];
  const int endCount = graph_.extremes(MAX_EXTREMES, EXTREME_SEPARATION * tall, ends);
  // The head is the nearest extreme above the torso: raised hands are farther.
  int head = -1;
  for (int e = 0; e < endCount; ++e) {
    const Point3& p = graph_.point(ends[e]);
    if (p.y > centre.y + HEAD_ABOVE_MIDDLE * tall && (head < 0 || graph_.distance(ends[e]) < graph_.distance(ends[head]))) head = e;
  }
  // The highest point near the body's axis is the head's top unless the
  // head extreme lies about as high (a head leaning aside).
  int highest = -1;
  for (int n = 0; n < nodes; ++n) {
    const Point3& p = graph_.point(n);
    if (graph_.distance(n) < HEAD_PATH * tall && std::fabs(p.x - centre.x) < HEAD_FROM_AXIS * tall &&
        (highest < 0 || p.y > graph_.point(highest).y))
      highest = n;
  }
  if (head >= 0 && highest >= 0 && graph_.point(ends[head]).y < graph_.point(highest).y - HEAD_FROM_AXIS * tall)
    head = -1;
  Point3 top;
  if (head >= 0) {
    top = graph_.point(ends[head]);
  } else if (highest >= 0 && graph_.point(highest).y > centre.y + HEAD_ABOVE_MIDDLE * tall) {
    top = graph_.point(highest);
  } else if (track.tall > 0) {
    top = add(track.joints[JOINT_HEAD], {0, HEAD_BELOW_TOP * tall, 0}, 1);
  } else {
    top = {centre.x, floorY + tall, centre.z};
  }
  if (head >= 0 && headSeen && feetSeen) {
    const float measured = std::clamp(top.y - floorY, MIN_TALL_M, MAX_TALL_M);
    track.heights[track.heightCount++ % Track::HEIGHTS] = measured;
    const int kept = std::min(track.heightCount, Track::HEIGHTS);
    float sorted[Track::HEIGHTS];
    std::copy(track.heights, track.heights + kept, sorted);
    std::nth_element(sorted, sorted + int(kept * TALL_RANK), sorted + kept);
    track.tall = sorted[int(kept * TALL_RANK)];
    tall = track.tall;
  }

  Trunk trunk{tall, top, {}, {1, 0, 0}, floorY, feetSeen};
  // The trunk's seen surface: its middle line and how it turns in depth.
  std::vector<float>& xs = scratch_;
  xs.clear();
  const float shoulderY = top.y - SHOULDERS_BELOW_TOP * tall, hipY = top.y - HIPS_BELOW_TOP * tall;
  double sx = 0, sz = 0, sxx = 0, sxz = 0;
  int torsoCount = 0;
  std::vector<float> zs;
  for (int n = 0; n < nodes; ++n) {
    const Point3& p = graph_.point(n);
    if (p.y > shoulderY || p.y < hipY || std::fabs(p.x - centre.x) > 0.12f * tall) continue;
    xs.push_back(p.x);
    sx += p.x;
    sz += p.z;
    sxx += double(p.x) * p.x;
    sxz += double(p.x) * p.z;
    ++torsoCount;
  }
  const float trunkX = xs.empty() ? centre.x : median(xs);
  float surfaceZ = centre.z;
  if (torsoCount > 0) {
    zs.reserve(torsoCount);
    for (int n = 0; n < nodes; ++n) {
      const Point3& p = graph_.point(n);
      if (p.y <= shoulderY && p.y >= hipY && std::fabs(p.x - centre.x) <= 0.12f * tall) zs.push_back(p.z);
    }
    surfaceZ = median(zs);
  }
  if (torsoCount > 2) {
    const double spread = sxx - sx * sx / torsoCount;
    const double slope = spread > 1e-6 ? std::clamp((sxz - sx * sz / torsoCount) / spread, -2.0, 2.0) : 0.0;
    const float norm = static_cast<float>(std::sqrt(1 + slope * slope));
    trunk.lateral = {1 / norm, 0, static_cast<float>(slope) / norm};
  }
  const float trunkZ = surfaceZ + TORSO_HALF_DEPTH * tall;
  trunk.hip = {trunkX, hipY, trunkZ};
  const Point3 shoulder = {0.5f * (trunkX + top.x), shoulderY, trunkZ};

  Point3* j = track.joints;
  const Point3 previousHip = j[JOINT_HIP_CENTER];
  Point3 moved[JOINT_COUNT];
  for (int k = 0; k < JOINT_COUNT; ++k)
    moved[k] = hadBody ? add(j[k], {trunk.hip.x - previousHip.x, trunk.hip.y - previousHip.y, trunk.hip.z - previousHip.z}, 1)
                       : add(add(trunk.hip, {0, (STANDING[k].up - STANDING[JOINT_HIP_CENTER].up) * tall, 0}, 1),
                             trunk.lateral, STANDING[k].left * tall);
  std::copy(moved, moved + JOINT_COUNT, j);
  std::fill(track.states, track.states + JOINT_COUNT, JOINT_INFERRED);

  j[JOINT_HIP_CENTER] = trunk.hip;
  j[JOINT_SHOULDER_CENTER] = shoulder;
  j[JOINT_SPINE] = add(trunk.hip, {shoulder.x - trunk.hip.x, shoulder.y - trunk.hip.y, 0}, SPINE_UP_THE_TRUNK);
  j[JOINT_SHOULDER_LEFT] = add(shoulder, trunk.lateral, 0.11f * tall);
  j[JOINT_SHOULDER_RIGHT] = add(shoulder, trunk.lateral, -0.11f * tall);
  j[JOINT_HIP_LEFT] = add(trunk.hip, trunk.lateral, 0.055f * tall);
  j[JOINT_HIP_RIGHT] = add(trunk.hip, trunk.lateral, -0.055f * tall);
  j[JOINT_HEAD] = {top.x, top.y - HEAD_BELOW_TOP * tall, top.z + HEAD_HALF_DEPTH * tall};
  for (int k : {JOINT_HIP_CENTER, JOINT_SPINE, JOINT_SHOULDER_CENTER, JOINT_SHOULDER_LEFT, JOINT_SHOULDER_RIGHT,
                JOINT_HIP_LEFT, JOINT_HIP_RIGHT})
    track.states[k] = JOINT_TRACKED;
  if (head >= 0) track.states[JOINT_HEAD] = JOINT_TRACKED;

  int limbs[MAX_EXTREMES];
  int limbCount = 0;
  for (int e = 0; e < endCount; ++e)
    if (e != head) limbs[limbCount++] = ends[e];
  placeLimbs(trunk, limbs, limbCount, track);
  model_.setFrame(graph_, depthMm, labels, width, height, player);
  fitModel(hadBody ? previous : nullptr, tall, track);
  return true;
}

// The body model fitted from the last frame's pose. When that fits much worse
// than usual, and every few frames anyway, it is fitted again from the pose
// found on the surface, from that pose turned to face the sensor and turned
// to face the way the person walks; the best fit stays, the last frame's
// unless another fits clearly better. Legs seen from the side while they pass
// each other fit about as well either way round, so for a walking person the
// best pose is also tried with its legs exchanged.
void BodyTracker::fitModel(const Point3* previous, float tall, Track& track) {
  Point3 fromLast[JOINT_COUNT], tries[3][JOINT_COUNT], swapped[JOINT_COUNT], turned[JOINT_COUNT];
  const Point3* best = nullptr;
  float lastCost = 0, bestCost = 0;
  if (previous != nullptr) {
    std::copy(previous, previous + JOINT_COUNT, fromLast);
    lastCost = model_.fit(fromLast, track.joints, tall, FIT_STEPS);
    best = fromLast;
  }
  const Point3 travel = track.travel;
  const bool recheck = ++track.framesSinceStart >= RESTART_FRAMES;
  if (best == nullptr || recheck || lastCost > RESTART_COST_RATIO * track.usualCost) {
    track.framesSinceStart = 0;
    const Point3 found = track.joints[JOINT_HIP_CENTER];
    const Point3 toSensor = {-found.x, -found.y, -found.z};
    const bool walking = std::sqrt(travel.x * travel.x + travel.z * travel.z) > WALKING_M_PER_FRAME;
    const Point3* fresh = nullptr;
    for (int t = 0; t < (walking ? 3 : 2); ++t) {
      std::copy(track.joints, track.joints + JOINT_COUNT, tries[t]);
      if (t > 0) BodyModel::turnToFace(tries[t], tall, t == 1 ? toSensor : travel);
      const float cost = model_.fit(tries[t], track.joints, tall, FIT_STEPS);
      if (fresh == nullptr || cost < bestCost) {
        fresh = tries[t];
        bestCost = cost;
      }
    }
    if (best == nullptr || lastCost > bestCost * LAST_POSE_PREFERENCE) {
      best = fresh;
      lastCost = bestCost;
    }
    if (walking) {
      std::copy(best, best + JOINT_COUNT, swapped);
      for (int k = 0; k < 3; ++k) std::swap(swapped[JOINT_KNEE_LEFT + k], swapped[JOINT_KNEE_RIGHT + k]);
      const float cost = model_.fit(swapped, track.joints, tall, FIT_STEPS);
      if (cost * SWAP_PREFERENCE < lastCost) {
        best = swapped;
        lastCost = cost;
      }
    }
  }
  // The capsule body fits about as well facing either way; a person who
  // walks briskly most likely faces the way they go, so a pose facing back is
  // turned round and kept so unless that fits clearly worse.
  if (std::sqrt(travel.x * travel.x + travel.z * travel.z) > BRISK_M_PER_FRAME && facesBack(best, travel)) {
    std::copy(best, best + JOINT_COUNT, turned);
    BodyModel::turnToFace(turned, tall, travel);
    const float cost = model_.fit(turned, track.joints, tall, FIT_STEPS);
    if (cost < lastCost * FACING_PREFERENCE) {
      best = turned;
      lastCost = cost;
    }
  }
  Point3 pose[JOINT_COUNT];
  std::copy(best, best + JOINT_COUNT, pose);
  lastCost = recoverLimbs(pose, tall, lastCost, track);
  lastCost = tryArms(pose, tall, lastCost, track);
  std::copy(pose, pose + JOINT_COUNT, track.joints);
  track.usualCost = track.usualCost > 0 ? track.usualCost + (lastCost - track.usualCost) * USUAL_COST_RATE : lastCost;
  if (previous != nullptr) {
    const Point3 hip = track.joints[JOINT_HIP_CENTER];
    const Point3 moved = {hip.x - previous[JOINT_HIP_CENTER].x, 0, hip.z - previous[JOINT_HIP_CENTER].z};
    track.travel = {track.travel.x + (moved.x - track.travel.x) * TRAVEL_RATE, 0,
                    track.travel.z + (moved.z - track.travel.z) * TRAVEL_RATE};
  }
}

// A limb whose tip the surface shows far from where the fit put it was lost
// (it moved too fast, or its points lay nearer another part): the fit is
// tried again with that limb where the surface shows it, and kept when it
// fits better. At most a few limbs a frame, the farthest off first. Changes
// the pose to the one kept and returns its cost; the track holds the pose
// found on the surface.
float BodyTracker::recoverLimbs(Point3* best, float tall, float cost, const Track& track) {
  static constexpr int LIMBS[4] = {JOINT_ELBOW_LEFT, JOINT_ELBOW_RIGHT, JOINT_KNEE_LEFT, JOINT_KNEE_RIGHT};
  const Point3* found = track.joints;
  float off[4];
  for (int l = 0; l < 4; ++l) {
    const int tip = LIMBS[l] + 2;
    off[l] = track.states[tip] == JOINT_TRACKED ? gap(found[tip], best[tip]) : 0;
  }
  for (int tries = 0; tries < MOST_LIMB_TRIES; ++tries) {
    const int l = int(std::max_element(off, off + 4) - off);
    if (off[l] < LOST_LIMB * tall) break;
    off[l] = 0;
    Point3 trial[JOINT_COUNT];
    std::copy(best, best + JOINT_COUNT, trial);
    std::copy(found + LIMBS[l], found + LIMBS[l] + 3, trial + LIMBS[l]);
    const float trialCost = model_.fit(trial, found, tall, FIT_STEPS);
    if (trialCost < cost) {
      cost = trialCost;
      std::copy(trial, trial + JOINT_COUNT, best);
    }
  }
  return cost;
}

// An arm whose points the fit leaves unexplained is lost (it moved too fast,
// or lies on the trunk's points): it is fitted again on its own from starts
// that do not depend on the frames before (hanging, across the chest, raised,
// and where the surface shows its hand), the rest of the body held. The
// start that fits best is kept when it fits clearly better than the arm as
// it is. Changes the pose to the one kept and returns its cost.
float BodyTracker::tryArms(Point3* pose, float tall, float cost, const Track& track) {
  static constexpr BodyModel::ArmStart STARTS[] = {BodyModel::ARM_HANGING, BodyModel::ARM_ACROSS,
                                                   BodyModel::ARM_RAISED};
  for (int arm = 0; arm < 2; ++arm) {
    if (model_.holdAllBut(pose, arm, tall) < LOST_ARM_POINTS) continue;
    const int elbow = arm == 0 ? JOINT_ELBOW_LEFT : JOINT_ELBOW_RIGHT;
    Point3 best[JOINT_COUNT];
    float bestCost = cost * (1 - ARM_MARGIN);
    bool found = false;
    for (int s = 0; s <= 3; ++s) {
      Point3 trial[JOINT_COUNT];
      std::copy(pose, pose + JOINT_COUNT, trial);
      if (s < 3) {
        BodyModel::placeArm(trial, arm, STARTS[s], tall);
      } else {
        if (track.states[elbow + 2] != JOINT_TRACKED) continue;
        std::copy(track.joints + elbow, track.joints + elbow + 3, trial + elbow);
      }
      const float trialCost = model_.fitLimb(trial, tall, ARM_STEPS);
      if (trialCost < bestCost) {
        bestCost = trialCost;
        found = true;
        std::copy(trial, trial + JOINT_COUNT, best);
      }
    }
    if (found) {
      cost = bestCost;
      std::copy(best, best + JOINT_COUNT, pose);
    }
  }
  return cost;
}

// Ends near the floor are feet, the others hands; each pair keeps its sides
// from the frame before, or else takes them from the person's left.
void BodyTracker::placeLimbs(const Trunk& trunk, const int* ends, int endCount, Track& track) {
  const float tall = trunk.tall;
  int feet[2], hands[2];
  int footCount = 0, handCount = 0;
  for (int e = 0; e < endCount; ++e) {
    const Point3& p = graph_.point(ends[e]);
    if (p.y < trunk.hip.y - FEET_BELOW_HIPS * tall) {
      if (footCount < 2) feet[footCount++] = ends[e];
    } else if (handCount < 2 && p.y > trunk.hip.y - HANDS_BELOW_HIPS * tall && gap(p, track.joints[JOINT_SHOULDER_LEFT]) > HAND_FROM_SHOULDER * tall &&
               gap(p, track.joints[JOINT_SHOULDER_RIGHT]) > HAND_FROM_SHOULDER * tall &&
               gap(p, track.joints[JOINT_HEAD]) > HAND_FROM_HEAD * tall &&
               graph_.tipness(ends[e], TIP_RADIUS * tall) > MIN_TIPNESS) {
      hands[handCount++] = ends[e];
    }
  }
  struct Chain {
    const int* ends;
    int count;
    int left[4], right[4];  // tip to root
    int root[2];            // left, right
    float along[3];
    float halfDepth;
  };
  const Chain chains[2] = {
      {hands, handCount, {JOINT_HAND_LEFT, JOINT_WRIST_LEFT, JOINT_ELBOW_LEFT},
       {JOINT_HAND_RIGHT, JOINT_WRIST_RIGHT, JOINT_ELBOW_RIGHT}, {JOINT_SHOULDER_LEFT, JOINT_SHOULDER_RIGHT},
       {HAND_FROM_TIP, WRIST_FROM_TIP, ELBOW_FROM_TIP},
       ARM_HALF_DEPTH},
      {feet, footCount, {JOINT_FOOT_LEFT, JOINT_ANKLE_LEFT, JOINT_KNEE_LEFT},
       {JOINT_FOOT_RIGHT, JOINT_ANKLE_RIGHT, JOINT_KNEE_RIGHT}, {JOINT_HIP_LEFT, JOINT_HIP_RIGHT}, {FOOT_FROM_SOLE, ANKLE_FROM_SOLE, KNEE_FROM_SOLE},
       LEG_HALF_DEPTH}};
  for (const Chain& chain : chains) {
    if (chain.count == 0) continue;
    const Point3& a = graph_.point(chain.ends[0]);
    const Point3& prevLeft = track.joints[chain.left[0]];
    const Point3& prevRight = track.joints[chain.right[0]];
    const Point3& rootLeft = track.joints[chain.root[0]];
    const Point3& rootRight = track.joints[chain.root[1]];
    // Each end goes to the side whose last place and whose root (shoulder or hip) are nearer.
    const auto cost = [&](const Point3& p, bool left) {
      return gap(p, left ? prevLeft : prevRight) + gap(p, left ? rootLeft : rootRight);
    };
    bool firstIsLeft;
    if (chain.count == 2) {
      const Point3& b = graph_.point(chain.ends[1]);
      firstIsLeft = cost(a, true) + cost(b, false) <= cost(a, false) + cost(b, true);
    } else {
      firstIsLeft = cost(a, true) <= cost(a, false);
    }
    for (int c = 0; c < chain.count; ++c) {
      const int* joints = (c == 0) == firstIsLeft ? chain.left : chain.right;
      for (int k = 0; k < 3; ++k) {
        Point3 p = graph_.alongPath(chain.ends[c], chain.along[k] * tall);
        p.z += chain.halfDepth * tall;
        track.joints[joints[k]] = p;
        track.states[joints[k]] = JOINT_TRACKED;
      }
    }
  }
}

}  // namespace vemotrack
