#include "tracking/BodyModel.h"

#include <algorithm>
#include <cmath>

namespace vemotrack {

namespace {

// Lengths and thicknesses in body heights, an average adult's.
// The trunk in its own frame (to the person's left, up, to the back) from the hip centre.
struct TrunkJoint {
  int joint;
  float left, up;
};
constexpr TrunkJoint TRUNK[] = {{JOINT_HIP_CENTER, 0, 0},           {JOINT_SPINE, 0, 0.101f},
                                {JOINT_SHOULDER_CENTER, 0, 0.288f},  {JOINT_SHOULDER_LEFT, 0.105f, 0.273f},
                                {JOINT_SHOULDER_RIGHT, -0.105f, 0.273f}, {JOINT_HIP_LEFT, 0.05f, 0},
                                {JOINT_HIP_RIGHT, -0.05f, 0}};
// Capsules of the trunk in its frame: two sides from pelvis to chest, two shoulders.
struct TrunkCapsule {
  float leftA, upA, leftB, upB, radius;
};
constexpr TrunkCapsule TRUNK_CAPSULES[] = {{0.033f, 0.017f, 0.033f, 0.23f, 0.07f},
                                           {-0.033f, 0.017f, -0.033f, 0.23f, 0.07f},
                                           {0.037f, 0.283f, 0.105f, 0.273f, 0.031f},
                                           {-0.037f, 0.283f, -0.105f, 0.273f, 0.031f}};
// Chains of bones from a trunk joint outwards, with each bone's length.
struct Chain {
  int joints[4];
  float lengths[3];
  int count;  // bones
};
constexpr Chain CHAINS[] = {
    {{JOINT_SHOULDER_LEFT, JOINT_ELBOW_LEFT, JOINT_WRIST_LEFT, JOINT_HAND_LEFT}, {0.186f, 0.146f, 0.045f}, 3},
    {{JOINT_SHOULDER_RIGHT, JOINT_ELBOW_RIGHT, JOINT_WRIST_RIGHT, JOINT_HAND_RIGHT}, {0.186f, 0.146f, 0.045f}, 3},
    {{JOINT_HIP_LEFT, JOINT_KNEE_LEFT, JOINT_ANKLE_LEFT, JOINT_FOOT_LEFT}, {0.245f, 0.246f, 0.053f}, 3},
    {{JOINT_HIP_RIGHT, JOINT_KNEE_RIGHT, JOINT_ANKLE_RIGHT, JOINT_FOOT_RIGHT}, {0.245f, 0.246f, 0.053f}, 3},
    {{JOINT_SHOULDER_CENTER, JOINT_HEAD, 0, 0}, {0.117f, 0, 0}, 1}};
// Which joints move with the rigid trunk, looked up in the fit's inner loops.
struct TrunkJoints {
  bool is[JOINT_COUNT] = {};
  constexpr TrunkJoints() {
    for (const TrunkJoint& t : TRUNK) is[t.joint] = true;
    is[JOINT_SHOULDER_CENTER] = true;
  }
};
constexpr TrunkJoints TRUNK_JOINTS;
bool isTrunkJoint(int joint) { return TRUNK_JOINTS.is[joint]; }
// Capsules along bones: from and to (fractions of the bone, beyond 1 past its end) and radius.
struct BoneCapsule {
  int from, to;
  float start, end, radius;
};
constexpr BoneCapsule BONE_CAPSULES[] = {
    {JOINT_SHOULDER_CENTER, JOINT_HEAD, 0.0f, 0.7f, 0.029f},  {JOINT_SHOULDER_CENTER, JOINT_HEAD, 0.89f, 1.13f, 0.045f},
    {JOINT_SHOULDER_LEFT, JOINT_ELBOW_LEFT, 0, 1, 0.027f},     {JOINT_ELBOW_LEFT, JOINT_WRIST_LEFT, 0, 1, 0.022f},
    {JOINT_WRIST_LEFT, JOINT_HAND_LEFT, 0, 1.6f, 0.016f},      {JOINT_SHOULDER_RIGHT, JOINT_ELBOW_RIGHT, 0, 1, 0.027f},
    {JOINT_ELBOW_RIGHT, JOINT_WRIST_RIGHT, 0, 1, 0.022f},      {JOINT_WRIST_RIGHT, JOINT_HAND_RIGHT, 0, 1.6f, 0.016f},
    {JOINT_HIP_LEFT, JOINT_KNEE_LEFT, 0, 1, 0.041f},           {JOINT_KNEE_LEFT, JOINT_ANKLE_LEFT, 0, 1, 0.029f},
    {JOINT_ANKLE_LEFT, JOINT_FOOT_LEFT, -0.5f, 2, 0.018f},     {JOINT_HIP_RIGHT, JOINT_KNEE_RIGHT, 0, 1, 0.041f},
    {JOINT_KNEE_RIGHT, JOINT_ANKLE_RIGHT, 0, 1, 0.029f},       {JOINT_ANKLE_RIGHT, JOINT_FOOT_RIGHT, -0.5f, 2, 0.018f}};

// Points farther than this from the body's surface (metres) are not its own;
// the cost counts no distance beyond it.
constexpr float OUTLIER_M = 0.1f;
// Points this far from the surface count half in a step.
constexpr float SOFT_M = 0.05f;
// Where the sensor sees this much past a capsule, the capsule lies in empty space.
constexpr float FREE_MARGIN_M = 0.04f;
// How much a capsule's sample in empty space weighs against a point.
constexpr float FREE_WEIGHT = 2.0f;
constexpr int FREE_SAMPLES = 5;  // along each capsule
// Damping of each step, as weights of the pose before the step: the trunk's
// against its points' total weight, a limb joint's in point weights.
constexpr float TRUNK_DAMPING = 0.1f;
constexpr float JOINT_DAMPING = 1.0f;
// How strongly the trunk's centres keep to the anchor's, against the points' total weight.
constexpr float ANCHOR_WEIGHT = 0.05f;
// Beyond about this distance the anchor was wrong and holds ever less.
constexpr float ANCHOR_REACH_M = 0.1f;
// Points the fit takes from the graph, at most.
constexpr int MOST_POINTS = 450;

Point3 operator+(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 operator-(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 operator*(const Point3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 cross(const Point3& a, const Point3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float norm(const Point3& a) { return std::sqrt(dot(a, a)); }
Point3 unit(const Point3& a, const Point3& otherwise) {
  const float n = norm(a);
  return n > 1e-6f ? a * (1 / n) : otherwise;
}
// v turned by the rotation w: its axis times its angle.
Point3 turned(const Point3& v, const Point3& w) {
  const float angle = norm(w);
  if (angle < 1e-7f) return v;
  const Point3 k = w * (1 / angle);
  const float c = std::cos(angle), s = std::sin(angle);
  return v * c + cross(k, v) * s + k * (dot(k, v) * (1 - c));
}

}  // namespace

// The pose while it is fitted: the trunk's frame and every joint.
struct BodyModel::Frame {
  Point3 origin;              // hip centre
  Point3 left, up, back;      // the trunk's axes
  Point3 joints[JOINT_COUNT];

  void placeTrunk(float tall) {
    for (const TrunkJoint& t : TRUNK) joints[t.joint] = origin + left * (t.left * tall) + up * (t.up * tall);
  }
  // Each bone takes its length again, from the trunk outwards; knees bend backwards only.
  void placeChains(float tall) {
    for (const Chain& c : CHAINS)
      for (int b = 0; b < c.count; ++b) {
        const Point3& from = joints[c.joints[b]];
        Point3& to = joints[c.joints[b + 1]];
        Point3 dir = unit(to - from, up * -1.0f);
        if (b == 1 && (c.joints[0] == JOINT_HIP_LEFT || c.joints[0] == JOINT_HIP_RIGHT)) {
          const Point3 thigh = unit(from - joints[c.joints[0]], up * -1.0f);
          const Point3 forward = unit(cross(left, thigh), back * -1.0f);
          const float ahead = dot(dir, forward);
          if (ahead > 0) dir = unit(dir - forward * ahead, thigh);
        }
        to = from + dir * (c.lengths[b] * tall);
      }
  }
  // The trunk's frame from joints as given, then every joint placed from it.
  void fromJoints(const Point3* given, float tall) {
    std::copy(given, given + JOINT_COUNT, joints);
    origin = given[JOINT_HIP_CENTER];
    up = unit(given[JOINT_SHOULDER_CENTER] - origin, {0, 1, 0});
    const Point3 across = (given[JOINT_SHOULDER_LEFT] - given[JOINT_SHOULDER_RIGHT]) +
                          (given[JOINT_HIP_LEFT] - given[JOINT_HIP_RIGHT]);
    left = unit(across - up * dot(across, up), {1, 0, 0});
    back = cross(left, up);
    placeTrunk(tall);
    placeChains(tall);
  }
  // Turns the trunk by the rotation w (axis times angle) about the hip centre and moves it by t.
  void moveTrunk(const Point3& w, const Point3& t) {
    left = turned(left, w);
    up = turned(up, w);
    up = unit(up, {0, 1, 0});
    left = unit(left - up * dot(left, up), {1, 0, 0});
    back = cross(left, up);
    origin = origin + t;
  }
};

// The trunk's rigid step: normal equations of a small rotation about the hip
// centre and a move, pulling model points towards their targets.
struct BodyModel::Solver {
  double a[6][6] = {};
  double g[6] = {};
  double weight = 0;

  void add(const Point3& onModel, const Point3& target, const Point3& origin, float w) {
    const Point3 arm = onModel - origin, r = target - onModel;
    // d(model)/d(rotation, move): rotation column k is (e_k x arm).
    const double j[3][6] = {{0, arm.z, -arm.y, 1, 0, 0}, {-arm.z, 0, arm.x, 0, 1, 0}, {arm.y, -arm.x, 0, 0, 0, 1}};
    const double res[3] = {r.x, r.y, r.z};
    for (int row = 0; row < 3; ++row)
      for (int p = 0; p < 6; ++p) {
        if (j[row][p] == 0) continue;
        g[p] += w * j[row][p] * res[row];
        for (int q = 0; q < 6; ++q) a[p][q] += w * j[row][p] * j[row][q];
      }
    weight += w;
  }

  // Solves with damping; false when there was nothing to solve.
  bool solve(float lever, Point3* rotation, Point3* move) {
    if (weight <= 0) return false;
    for (int p = 0; p < 6; ++p) a[p][p] += TRUNK_DAMPING * weight * (p < 3 ? lever * lever : 1.0);
    double x[6];
    // Cholesky of the symmetric positive definite system.
    double l[6][6] = {};
    for (int i = 0; i < 6; ++i)
      for (int k = 0; k <= i; ++k) {
        double s = a[i][k];
        for (int m = 0; m < k; ++m) s -= l[i][m] * l[k][m];
        if (i == k) {
          if (s <= 0) return false;
          l[i][i] = std::sqrt(s);
        } else {
          l[i][k] = s / l[k][k];
        }
      }
    for (int i = 0; i < 6; ++i) {
      double s = g[i];
      for (int m = 0; m < i; ++m) s -= l[i][m] * x[m];
      x[i] = s / l[i][i];
    }
    for (int i = 5; i >= 0; --i) {
      double s = x[i];
      for (int m = i + 1; m < 6; ++m) s -= l[m][i] * x[m];
      x[i] = s / l[i][i];
    }
    *rotation = {float(x[0]), float(x[1]), float(x[2])};
    *move = {float(x[3]), float(x[4]), float(x[5])};
    return true;
  }
};

void BodyModel::setFrame(const GeodesicGraph& graph, const uint16_t* depthMm, const uint8_t* labels, int width,
                         int height, int player) {
  const int nodes = graph.nodeCount();
  const int stride = std::max(1, (nodes + MOST_POINTS - 1) / MOST_POINTS);
  points_.clear();
  for (int n = 0; n < nodes; n += stride) points_.push_back(graph.point(n));

  depthMm_ = depthMm;
  labels_ = labels;
  width_ = width;
  height_ = height;
  player_ = player;
  step_ = graph.step();
  gridWidth_ = width / step_;
  gridHeight_ = height / step_;
  // Breadth first from the player's cells: each cell learns a player cell near it.
  nearestCell_.assign(static_cast<size_t>(gridWidth_) * gridHeight_, -1);
  queue_.clear();
  for (int gy = 0; gy < gridHeight_; ++gy)
    for (int gx = 0; gx < gridWidth_; ++gx) {
      const int cell = gy * gridWidth_ + gx;
      if (labels[static_cast<size_t>(gy) * step_ * width + gx * step_] != player) continue;
      nearestCell_[cell] = cell;
      queue_.push_back(cell);
    }
  for (size_t q = 0; q < queue_.size(); ++q) {
    const int cell = queue_[q], gx = cell % gridWidth_, gy = cell / gridWidth_;
    const int next[4][2] = {{gx - 1, gy}, {gx + 1, gy}, {gx, gy - 1}, {gx, gy + 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= gridWidth_ || n[1] >= gridHeight_) continue;
      const int other = n[1] * gridWidth_ + n[0];
      if (nearestCell_[other] >= 0) continue;
      nearestCell_[other] = nearestCell_[cell];
      queue_.push_back(other);
    }
  }
}

// Whether a capsule's piece around p (its axis point) lies where the sensor
// sees past it; if so, `push` is the move that brings it back over the player.
bool BodyModel::freeSpace(const Point3& p, float radius, Point3* push) const {
  const Point3 front = {p.x, p.y, p.z - radius};
  if (front.z <= 0.1f) return false;
  double u, v;
  skeletonToPixel(front, width_, height_, &u, &v);
  const int gx = int(std::lround(u)) / step_, gy = int(std::lround(v)) / step_;
  if (u < 0 || v < 0 || gx >= gridWidth_ || gy >= gridHeight_) return false;
  const size_t pixel = static_cast<size_t>(gy) * step_ * width_ + gx * step_;
  const float seen = depthMm_[pixel] * 0.001f;
  if (seen == 0) return false;
  if (labels_[pixel] == player_) {
    if (seen <= front.z + FREE_MARGIN_M) return false;
    *push = {0, 0, seen - front.z};
    return true;
  }
  if (seen <= p.z + radius + FREE_MARGIN_M || nearestCell_[gy * gridWidth_ + gx] < 0) return false;
  const int cell = nearestCell_[gy * gridWidth_ + gx];
  const double f = DEPTH_FOCAL_640 * width_ / 640.0;
  const float du = float((cell % gridWidth_ - gx) * step_), dv = float((cell / gridWidth_ - gy) * step_);
  const float grow = 1 + 0.5f * step_ / std::max(1.0f, std::sqrt(du * du + dv * dv));
  *push = {float(du * grow * p.z / f), float(-dv * grow * p.z / f), 0};
  return true;
}

void BodyModel::makeCapsules(const Frame& frame, float tall) {
  capsules_.clear();
  for (const TrunkCapsule& c : TRUNK_CAPSULES)
    capsules_.push_back({frame.origin + frame.left * (c.leftA * tall) + frame.up * (c.upA * tall),
                         frame.origin + frame.left * (c.leftB * tall) + frame.up * (c.upB * tall), c.radius * tall, -1,
                         -1, 0, 1});
  for (const BoneCapsule& c : BONE_CAPSULES) {
    const Point3 &a = frame.joints[c.from], &b = frame.joints[c.to];
    capsules_.push_back({a + (b - a) * c.start, a + (b - a) * c.end, c.radius * tall, c.from, c.to, c.start, c.end});
  }
}

// Where on a capsule's axis a point is nearest, and its distance from the capsule's surface.
float BodyModel::Capsule::distance(const Point3& p, float* along, Point3* axis) const {
  const Point3 ab = b - a;
  const float length2 = dot(ab, ab);
  *along = length2 > 0 ? std::clamp(dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
  *axis = a + ab * *along;
  return std::fabs(norm(p - *axis) - radius);
}

// What one step asks of the joints: the trunk's rigid move (when it may move)
// and each limb joint's pull.
struct BodyModel::Pulls {
  Solver* trunk;
  const Point3& origin;
  Point3 pull[JOINT_COUNT] = {};
  float weight[JOINT_COUNT] = {};

  // A model point should move by `d`: the trunk or the bone's two joints take it.
  void share(const Capsule& c, float along, const Point3& onModel, const Point3& d, float w) {
    if (c.from < 0) {
      if (trunk != nullptr) trunk->add(onModel, onModel + d, origin, w);
      return;
    }
    const float t = std::clamp(c.start + along * (c.end - c.start), 0.0f, 1.0f);
    const float parts[2] = {1 - t, t};
    const int joints[2] = {c.from, c.to};
    for (int k = 0; k < 2; ++k) {
      if (parts[k] <= 0) continue;
      if (isTrunkJoint(joints[k])) {
        if (trunk != nullptr) trunk->add(onModel, onModel + d, origin, w * parts[k]);
      } else {
        pull[joints[k]] = pull[joints[k]] + d * (w * parts[k]);
        weight[joints[k]] += w * parts[k] * parts[k];
      }
    }
  }
  // A point nearest to capsule c pulls it.
  void pointPull(const Capsule& c, const Point3& p, float distance, float along, const Point3& axis) {
    if (distance > 3 * OUTLIER_M) return;
    const Point3 onModel = axis + unit(p - axis, {0, 0, -1}) * c.radius;
    share(c, along, onModel, p - onModel, 1 / (1 + (distance / SOFT_M) * (distance / SOFT_M)));
  }
  // The limb joints follow their pulls.
  void moveLimbs(Frame& frame) const {
    for (int j = 0; j < JOINT_COUNT; ++j)
      if (!isTrunkJoint(j) && weight[j] > 0) frame.joints[j] = frame.joints[j] + pull[j] * (1 / (weight[j] + JOINT_DAMPING));
  }
};

// The cost of the part of a capsule's sample that lies in empty space; the
// sample pushes the capsule back when the fit moves.
float BodyModel::freeSpaceCost(const Capsule& c, Pulls* pulls) const {
  float cost = 0;
  for (int s = 0; s < FREE_SAMPLES; ++s) {
    const float along = float(s) / (FREE_SAMPLES - 1);
    const Point3 axis = c.a + (c.b - c.a) * along;
    Point3 push;
    if (!freeSpace(axis, c.radius, &push)) continue;
    cost += FREE_WEIGHT * std::min(dot(push, push), OUTLIER_M * OUTLIER_M);
    if (pulls != nullptr) pulls->share(c, along, axis, push, FREE_WEIGHT);
  }
  return cost;
}

// One step of the fit (or, without moving, the cost of the pose as it is).
float BodyModel::step(Frame& frame, const Point3* anchor, float tall, bool move) {
  makeCapsules(frame, tall);
  Solver trunk;
  Pulls pulls{&trunk, frame.origin};
  double cost = 0;
  for (const Point3& p : points_) {
    float best = 1e30f, bestAlong = 0;
    int bestCapsule = -1;
    Point3 bestAxis{};
    for (size_t k = 0; k < capsules_.size(); ++k) {
      float along;
      Point3 axis;
      const float d = capsules_[k].distance(p, &along, &axis);
      if (d < best) {
        best = d;
        bestCapsule = int(k);
        bestAlong = along;
        bestAxis = axis;
      }
    }
    cost += std::min(best * best, OUTLIER_M * OUTLIER_M);
    if (move) pulls.pointPull(capsules_[bestCapsule], p, best, bestAlong, bestAxis);
  }
  for (const Capsule& c : capsules_) cost += freeSpaceCost(c, move ? &pulls : nullptr);
  if (!move) return float(cost / std::max<size_t>(1, points_.size()));

  const float hold = ANCHOR_WEIGHT * float(trunk.weight);
  for (int j : {JOINT_HIP_CENTER, JOINT_SHOULDER_CENTER}) {
    const float off = norm(anchor[j] - frame.joints[j]) / ANCHOR_REACH_M;
    trunk.add(frame.joints[j], anchor[j], frame.origin, hold / (1 + off * off));
  }
  Point3 rotation, shift;
  if (trunk.solve(0.25f * tall, &rotation, &shift)) {
    const Point3 before = frame.origin;
    frame.moveTrunk(rotation, shift);
    // Limb joints travel with the trunk before their own pull.
    for (int j = 0; j < JOINT_COUNT; ++j)
      if (!isTrunkJoint(j)) {
        const Point3 arm = frame.joints[j] - before;
        frame.joints[j] = frame.origin + arm + cross(rotation, arm);
      }
  }
  frame.placeTrunk(tall);
  pulls.moveLimbs(frame);
  frame.placeChains(tall);
  return float(cost / std::max<size_t>(1, points_.size()));
}

int BodyModel::holdAllBut(const Point3* joints, int limb, float tall) {
  Frame frame;
  frame.fromJoints(joints, tall);
  makeCapsules(frame, tall);
  const Chain& chain = CHAINS[limb];
  ownCount_ = 0;
  heldFreeCost_ = 0;
  for (size_t k = 0; k < capsules_.size(); ++k) {
    const Capsule& c = capsules_[k];
    if (c.from >= 0 && std::find(chain.joints + 1, chain.joints + chain.count + 1, c.to) != chain.joints + chain.count + 1)
      own_[ownCount_++] = int(k);
    else
      heldFreeCost_ += freeSpaceCost(c, nullptr);
  }
  const Point3 root = frame.joints[chain.joints[0]];
  float reach = OUTLIER_M;
  for (int b = 0; b < chain.count; ++b) reach += chain.lengths[b] * tall;
  int unexplained = 0;
  held_.resize(points_.size());
  for (size_t i = 0; i < points_.size(); ++i) {
    float best = 1e30f, own = 1e30f, along;
    Point3 axis;
    for (size_t k = 0; k < capsules_.size(); ++k) {
      const float d = capsules_[k].distance(points_[i], &along, &axis);
      if (std::find(own_, own_ + ownCount_, int(k)) == own_ + ownCount_)
        best = std::min(best, d);
      else
        own = std::min(own, d);
    }
    held_[i] = best;
    unexplained += std::min(best, own) > SOFT_M && norm(points_[i] - root) < reach;
  }
  return unexplained;
}

// One pass over the points for the held limb alone: the cost of the whole
// pose, and when pulls are given what the limb's joints are asked to move.
float BodyModel::limbPass(const Frame& frame, float tall, Pulls* pulls) {
  makeCapsules(frame, tall);
  double cost = heldFreeCost_;
  for (size_t i = 0; i < points_.size(); ++i) {
    float best = held_[i], bestAlong = 0;
    const Capsule* nearest = nullptr;
    Point3 bestAxis{};
    for (int o = 0; o < ownCount_; ++o) {
      float along;
      Point3 axis;
      const float d = capsules_[own_[o]].distance(points_[i], &along, &axis);
      if (d < best) {
        best = d;
        nearest = &capsules_[own_[o]];
        bestAlong = along;
        bestAxis = axis;
      }
    }
    cost += std::min(best * best, OUTLIER_M * OUTLIER_M);
    if (pulls != nullptr && nearest != nullptr) pulls->pointPull(*nearest, points_[i], best, bestAlong, bestAxis);
  }
  for (int o = 0; o < ownCount_; ++o) cost += freeSpaceCost(capsules_[own_[o]], pulls);
  return float(cost / std::max<size_t>(1, points_.size()));
}

float BodyModel::fitLimb(Point3* joints, float tall, int iterations) {
  Frame frame;
  frame.fromJoints(joints, tall);
  for (int it = 0; it < iterations; ++it) {
    Pulls pulls{nullptr, frame.origin};
    limbPass(frame, tall, &pulls);
    pulls.moveLimbs(frame);
    frame.placeChains(tall);
  }
  std::copy(frame.joints, frame.joints + JOINT_COUNT, joints);
  return limbPass(frame, tall, nullptr);
}

void BodyModel::placeArm(Point3* joints, int limb, ArmStart start, float tall) {
  Frame frame;
  frame.fromJoints(joints, tall);
  const float side = limb == 0 ? 1.0f : -1.0f;
  const Point3 down = frame.up * -1.0f, out = frame.left * side, forward = frame.back * -1.0f;
  Point3 upper, lower;
  switch (start) {
    case ARM_HANGING:
      upper = lower = unit(down + out * 0.15f, down);
      break;
    case ARM_ACROSS:
      upper = unit(down * 0.65f + forward * 0.75f, down);
      lower = unit(out * -0.9f + frame.up * 0.35f + forward * 0.2f, down);
      break;
    case ARM_RAISED:
      upper = lower = unit(frame.up + out * 0.35f, frame.up);
      break;
  }
  const Chain& chain = CHAINS[limb];
  for (int b = 0; b < chain.count; ++b)
    frame.joints[chain.joints[b + 1]] = frame.joints[chain.joints[b]] + (b == 0 ? upper : lower) * (chain.lengths[b] * tall);
  std::copy(frame.joints, frame.joints + JOINT_COUNT, joints);
}

void BodyModel::turnToFace(Point3* joints, float tall, const Point3& toward) {
  Frame frame;
  frame.fromJoints(joints, tall);
  const Point3 level = toward - frame.up * dot(toward, frame.up);
  const Point3 back = unit(level * -1.0f, frame.back);
  const float angle = std::atan2(dot(cross(frame.back, back), frame.up), dot(frame.back, back));
  const Point3 w = frame.up * angle;
  for (int j = 0; j < JOINT_COUNT; ++j) joints[j] = frame.origin + turned(joints[j] - frame.origin, w);
}

float BodyModel::fit(Point3* joints, const Point3* anchor, float tall, int iterations) {
  Frame frame;
  frame.fromJoints(joints, tall);
  for (int i = 0; i < iterations; ++i) step(frame, anchor, tall, true);
  std::copy(frame.joints, frame.joints + JOINT_COUNT, joints);
  return step(frame, anchor, tall, false);
}

}  // namespace vemotrack
