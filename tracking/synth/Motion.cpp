/*
 * Produces the 20 runtime-order joints of a body over time from three sources: random key poses, a
 * cycle of scripted poses, and a BVH motion capture. The two keyed motions blend PoseAngles with a
 * smoothstep and turn the result into joints through poseFromAngles, which takes every length from
 * Limbs and lifts the feet to footHeight. CaptureMotion samples the capture's global joint
 * positions once at load, turns them to face +z, and later keeps only their directions, laying the
 * body's own Limbs along them. Every at() takes seconds and builds a fresh Joints.
 */
#include "tracking/synth/Motion.h"

#include <algorithm>
#include <cmath>

#include "engine/file/BVHMotion.h"
#include "engine/math/HVector.h"
#include "engine/scene/Model.h"

namespace vemosynth {

using namespace vemotrack;

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180.0;

// This is smoothstep: it maps 0, 0.5 and 1 to 0, 0.5 and 1 with zero slope at both ends, so motion
// eases into and out of each key.
double smooth(double t) { return t * t * (3 - 2 * t); }

// The body's frame after the trunk has turned: up along the trunk, side to
// the body's left, forward the way the chest faces.
struct Frame3 {
  Vec3 up, side, forward;
};

Frame3 trunkFrame(const PoseAngles& p) {
  const Vec3 x{1, 0, 0}, z{0, 0, 1};
  Frame3 f{{0, 1, 0}, x, z};
  // Pitch is applied before roll, and twist after both about the trunk's own up; changing the
  // order gives a different trunk for the same angles.
  for (Vec3* v : {&f.up, &f.side, &f.forward}) *v = rotate(rotate(*v, x, p.torsoPitch), z, -p.torsoRoll);
  f.side = rotate(f.side, f.up, p.torsoTwist);
  f.forward = rotate(f.forward, f.up, p.torsoTwist);
  return f;
}

// The direction at right angles to `dir` nearest `preferred` (or `other` when
// `preferred` runs along `dir`).
Vec3 bendDirection(Vec3 dir, Vec3 preferred, Vec3 other) {
  const Vec3 r = reject(preferred, dir);
  // For unit inputs the length of the remainder is the sine of the angle between them, so 0.2
  // switches to other below about 11.5°.
  return length(r) > 0.2 ? unit(r) : unit(reject(other, dir));
}

}  // namespace

Joints poseFromAngles(const PoseAngles& p, const Limbs& l) {
  Joints j{};
  const Vec3 hipUp{0, 1, 0}, hipSide{1, 0, 0}, hipForward{0, 0, 1};
  const Frame3 t = trunkFrame(p);
  j[JOINT_HIP_CENTER] = {0, 0, 0};
  // The spine lies along the mean of the vertical and the trunk direction, so it bends halfway.
  // The shoulder centre then follows the trunk itself.
  j[JOINT_SPINE] = j[JOINT_HIP_CENTER] + unit(hipUp + t.up) * (l.spineFraction * l.trunk);
  j[JOINT_SHOULDER_CENTER] = j[JOINT_SPINE] + t.up * ((1 - l.spineFraction) * l.trunk);
  // The head pitches about the trunk's side axis and then yaws about the trunk's up axis.
  const Vec3 neck = rotate(rotate(t.up, t.side, p.headPitch), t.up, p.headYaw);
  j[JOINT_HEAD] = j[JOINT_SHOULDER_CENTER] + neck * l.neckToHead;

  for (int side = 0; side < 2; ++side) {
    const double out = side ? -1 : 1;  // the body's left is +side
    const PoseAngles::Arm& a = p.arm[side];
    const int s = side ? JOINT_SHOULDER_RIGHT : JOINT_SHOULDER_LEFT;
    j[s] = j[JOINT_SHOULDER_CENTER] + t.side * (out * l.shoulderHalf) - t.up * l.shoulderDrop;
    // Elevation 0 hangs the arm down and 90° holds it level; azimuth 0 points forward and 90°
    // points out to that side. For example, the t-pose (90°, 90°) gives upper = side * out.
    const Vec3 upper = unit(t.up * -std::cos(a.elevation) +
                            (t.forward * std::cos(a.azimuth) + t.side * (out * std::sin(a.azimuth))) *
                                std::sin(a.elevation));
    // The elbow bends in the plane toward the chest's forward direction, turned about the upper
    // arm by twist. The sign is mirrored by out, so equal angles give mirrored arms.
    const Vec3 bend = rotate(bendDirection(upper, t.forward, t.up), upper, -out * a.twist);
    // elbow 0 gives a straight arm; the hand then carries on in the forearm's direction.
    const Vec3 fore = upper * std::cos(a.elbow) + bend * std::sin(a.elbow);
    j[s + 1] = j[s] + upper * l.upperArm;
    j[s + 2] = j[s + 1] + fore * l.forearm;
    j[s + 3] = j[s + 2] + fore * l.wristToHand;

    const PoseAngles::Leg& g = p.leg[side];
    const int h = side ? JOINT_HIP_RIGHT : JOINT_HIP_LEFT;
    j[h] = j[JOINT_HIP_CENTER] + hipSide * (out * l.hipHalf);
    // Flexion swings the thigh forward from straight down, and abduction turns it outward about
    // the forward axis, mirrored per side.
    const Vec3 thigh = rotate(hipUp * -std::cos(g.flexion) + hipForward * std::sin(g.flexion), hipForward,
                              out * g.abduction);
    // The shank bends toward the back, away from the knee's front.
    const Vec3 back = bendDirection(thigh, hipForward * -1.0, hipUp);
    const Vec3 shank = thigh * std::cos(g.knee) + back * std::sin(g.knee);
    j[h + 1] = j[h] + thigh * l.thigh;
    j[h + 2] = j[h + 1] + shank * l.shank;
    const Vec3 toeward = unit(reject(hipForward, shank), hipForward);
    // The 0.87 : 0.5 mix points the foot about 30° from the toeward direction toward the shank.
    j[h + 3] = j[h + 2] + unit(toeward * 0.87 + shank * 0.5) * l.ankleToFoot;
  }
  const double lowest = std::min(j[JOINT_FOOT_LEFT].y, j[JOINT_FOOT_RIGHT].y);
  // Every joint is shifted so the lower foot joint sits at footHeight; the hip centre therefore
  // ends above y = 0.
  for (Vec3& v : j) v.y += l.footHeight - lowest;
  return j;
}

PoseAngles randomPoseAngles(Rng& rng) {
  PoseAngles p;
  p.torsoPitch = rng.uniform(-10, 35) * DEG;
  p.torsoRoll = rng.uniform(-15, 15) * DEG;
  p.torsoTwist = rng.uniform(-30, 30) * DEG;
  p.headPitch = rng.uniform(-20, 30) * DEG;
  p.headYaw = rng.uniform(-45, 45) * DEG;
  for (PoseAngles::Arm& a : p.arm) {
    a.elevation = rng.uniform(0, 175) * DEG;
    a.azimuth = rng.uniform(-40, 100) * DEG;
    a.twist = rng.uniform(-90, 60) * DEG;
    a.elbow = rng.uniform(0, 145) * DEG;
  }
  // One leg carries the body; the other may swing, kick or kneel up.
  const int free = rng.below(2);
  for (int side = 0; side < 2; ++side) {
    PoseAngles::Leg& g = p.leg[side];
    const bool swings = side == free && rng.uniform() < 0.5;
    g.flexion = swings ? rng.uniform(-15, 90) * DEG : rng.uniform(-10, 20) * DEG;
    g.abduction = swings ? rng.uniform(-10, 40) * DEG : rng.uniform(-5, 12) * DEG;
    g.knee = swings ? rng.uniform(0, 120) * DEG : rng.uniform(0, 25) * DEG;
  }
  return p;
}

PoseAngles blendPoses(const PoseAngles& a, const PoseAngles& b, double t) {
  // Each angle is mixed linearly with no wrap-around: t = 0 gives a and t = 1 gives b.
  auto mix = [t](double x, double y) { return x + (y - x) * t; };
  PoseAngles p;
  p.torsoPitch = mix(a.torsoPitch, b.torsoPitch);
  p.torsoRoll = mix(a.torsoRoll, b.torsoRoll);
  p.torsoTwist = mix(a.torsoTwist, b.torsoTwist);
  p.headPitch = mix(a.headPitch, b.headPitch);
  p.headYaw = mix(a.headYaw, b.headYaw);
  for (int s = 0; s < 2; ++s) {
    p.arm[s] = {mix(a.arm[s].elevation, b.arm[s].elevation), mix(a.arm[s].azimuth, b.arm[s].azimuth),
                mix(a.arm[s].twist, b.arm[s].twist), mix(a.arm[s].elbow, b.arm[s].elbow)};
    p.leg[s] = {mix(a.leg[s].flexion, b.leg[s].flexion), mix(a.leg[s].abduction, b.leg[s].abduction),
                mix(a.leg[s].knee, b.leg[s].knee)};
  }
  return p;
}

bool scriptedPose(const std::string& name, PoseAngles& p) {
  // p is reset first, so an unknown name leaves the default standing pose and returns false.
  p = PoseAngles();
  if (name == "stand") return true;
  if (name == "stand-relaxed") {
    p.headYaw = 12 * DEG;
    p.torsoRoll = 3 * DEG;
    // The braced values follow the Arm field order: elevation, azimuth, twist, elbow.
    for (PoseAngles::Arm& a : p.arm) a = {22 * DEG, 70 * DEG, 0, 25 * DEG};
    p.leg[0].abduction = p.leg[1].abduction = 6 * DEG;
    return true;
  }
  if (name == "arms-up") {
    for (PoseAngles::Arm& a : p.arm) a = {170 * DEG, 25 * DEG, 0, 15 * DEG};
    return true;
  }
  if (name == "arms-crossed") {
    for (PoseAngles::Arm& a : p.arm) a = {50 * DEG, 5 * DEG, -90 * DEG, 115 * DEG};
    return true;
  }
  if (name == "t-pose") {
    for (PoseAngles::Arm& a : p.arm) a = {90 * DEG, 90 * DEG, 0, 0};
    return true;
  }
  return false;
}

// Key 0 is the neutral pose at time 0, and later keys come 0.8 ... 1.6 s apart until one passes
// `seconds`. For example, with seconds = 2 and gaps of 1.2 and 1.3, the keys fall at 0, 1.2 and
// 2.5.
RandomMotion::RandomMotion(uint64_t seed, const Limbs& limbs, double seconds) : limbs_(limbs) {
  Rng rng(seed);
  double t = 0;
  keys_.push_back(PoseAngles());
  times_.push_back(0);
  while (t <= seconds) {
    t += rng.uniform(0.8, 1.6);
    keys_.push_back(randomPoseAngles(rng));
    times_.push_back(t);
  }
}

Joints RandomMotion::at(double seconds) const {
  // upper_bound finds the first key later than `seconds`, so k is 0 only before time 0, and past
  // the last key that key is held.
  size_t k = size_t(std::upper_bound(times_.begin(), times_.end(), seconds) - times_.begin());
  if (k == 0) return poseFromAngles(keys_.front(), limbs_);
  if (k >= times_.size()) return poseFromAngles(keys_.back(), limbs_);
  const double f = (seconds - times_[k - 1]) / (times_[k] - times_[k - 1]);
  return poseFromAngles(blendPoses(keys_[k - 1], keys_[k], smooth(f)), limbs_);
}

ScriptedMotion::ScriptedMotion(const std::vector<PoseAngles>& keys, const Limbs& limbs, double hold, double blend)
    : keys_(keys), limbs_(limbs), hold_(hold), blend_(blend) {
  // An empty key list becomes the single default pose, so the modulo in at() has something to
  // divide by.
  if (keys_.empty()) keys_.push_back(PoseAngles());
}

Joints ScriptedMotion::at(double seconds) const {
  // Each key is held for `hold` and then blended over `blend` into the next, and the last key
  // wraps to the first. For example, with hold 1 and blend 0.5, 2.2 s gives cycle 1.47 and key 1
  // held; 2.8 s gives into 1.3 and f = smooth(0.6) = 0.648.
  const double period = hold_ + blend_;
  const double cycle = std::max(0.0, seconds) / period;
  const size_t k = size_t(cycle) % keys_.size();
  const double into = (cycle - std::floor(cycle)) * period;
  if (into < hold_ || keys_.size() == 1) return poseFromAngles(keys_[k], limbs_);
  const double f = smooth((into - hold_) / blend_);
  return poseFromAngles(blendPoses(keys_[k], keys_[(k + 1) % keys_.size()], f), limbs_);
}

namespace {

// The first joint of the capture with one of the names; -1 for none.
int findJoint(const vemo_BVHMotion& m, std::initializer_list<const char*> names) {
  // Names are tried in the order given, so an earlier name wins even when a later one comes first
  // in the file.
  for (const char* name : names)
    for (int i = 0; i < m.getJointCount(); ++i)
      if (m.getJointName(i) == name) return i;
  return -1;
}

// The first End Site after a joint in file order: the end of its chain.
int endAfter(const vemo_BVHMotion& m, int joint) {
  // This relies on file order: the End Site that follows a joint closes that joint's chain.
  for (int i = joint + 1; i < m.getJointCount(); ++i)
    if (m.getJointName(i) == "End Site") return i;
  return -1;
}

Vec3 globalOf(const vemo_BVHMotion& m, int joint) {
  // The position is taken at the frame last passed to setFrame.
  const vemo_HVector p = m.getJointModel(joint)->getGlobalPosition();
  return {p.x, p.y, p.z};
}

}  // namespace

std::unique_ptr<CaptureMotion> CaptureMotion::load(const std::string& path, const Limbs& limbs,
                                                   std::string& problem) {
  vemo_BVHMotion m;
  // At least two frames are needed, because at() interpolates between frames k and k + 1.
  if (!m.readBVHFile(path) || m.getFrameCount() < 2) {
    problem = path + ": not a readable BVH capture";
    return nullptr;
  }
  int src[SRC_COUNT];
  src[SRC_HIP_LEFT] = findJoint(m, {"LeftHip", "LeftUpLeg"});
  src[SRC_KNEE_LEFT] = findJoint(m, {"LeftKnee", "LeftLeg"});
  src[SRC_ANKLE_LEFT] = findJoint(m, {"LeftAnkle", "LeftFoot"});
  src[SRC_TOE_LEFT] = findJoint(m, {"LeftToe", "LeftToeBase", "LeftToes"});
  src[SRC_HIP_RIGHT] = findJoint(m, {"RightHip", "RightUpLeg"});
  src[SRC_KNEE_RIGHT] = findJoint(m, {"RightKnee", "RightLeg"});
  src[SRC_ANKLE_RIGHT] = findJoint(m, {"RightAnkle", "RightFoot"});
  src[SRC_TOE_RIGHT] = findJoint(m, {"RightToe", "RightToeBase", "RightToes"});
  src[SRC_NECK] = findJoint(m, {"lowerneck", "Neck"});
  src[SRC_HEAD] = findJoint(m, {"Head"});
  src[SRC_HEAD_END] = src[SRC_HEAD] < 0 ? -1 : endAfter(m, src[SRC_HEAD]);
  // Where a collar joint comes first, "LeftShoulder" is the collar and "LeftArm" the shoulder.
  src[SRC_SHOULDER_LEFT] = findJoint(m, {"LeftArm", "LeftShoulder"});
  src[SRC_ELBOW_LEFT] = findJoint(m, {"LeftForeArm", "LeftElbow"});
  src[SRC_WRIST_LEFT] = findJoint(m, {"LeftWrist", "LeftHand"});
  src[SRC_FINGERS_LEFT] = src[SRC_WRIST_LEFT] < 0 ? -1 : endAfter(m, src[SRC_WRIST_LEFT]);
  src[SRC_SHOULDER_RIGHT] = findJoint(m, {"RightArm", "RightShoulder"});
  src[SRC_ELBOW_RIGHT] = findJoint(m, {"RightForeArm", "RightElbow"});
  src[SRC_WRIST_RIGHT] = findJoint(m, {"RightWrist", "RightHand"});
  src[SRC_FINGERS_RIGHT] = src[SRC_WRIST_RIGHT] < 0 ? -1 : endAfter(m, src[SRC_WRIST_RIGHT]);
  for (int s = 0; s < SRC_COUNT; ++s)
    if (src[s] < 0) {
      problem = path + ": the capture lacks a joint the body needs (legs, neck, head, arms)";
      return nullptr;
    }

  std::unique_ptr<CaptureMotion> c(new CaptureMotion());
  c->limbs_ = limbs;
  // A missing or non-positive frame time is taken as 120 frames per second.
  c->frameTime_ = m.getFrameTime() > 0 ? m.getFrameTime() : 1.0 / 120;
  c->frames_.resize(size_t(m.getFrameCount()));
  Vec3 centre;
  for (int f = 0; f < m.getFrameCount(); ++f) {
    m.setFrame(f);
    for (int s = 0; s < SRC_COUNT; ++s) c->frames_[size_t(f)][size_t(s)] = globalOf(m, src[s]);
    // The hip midpoints are summed over all frames; the sum later becomes the mean position of
    // travel.
    centre = centre + lerp(c->frames_[size_t(f)][SRC_HIP_LEFT], c->frames_[size_t(f)][SRC_HIP_RIGHT], 0.5);
  }
  // Turned about the vertical so that the capture starts facing +z.
  const Vec3 axis = c->frames_.front()[SRC_HIP_LEFT] - c->frames_.front()[SRC_HIP_RIGHT];
  // Rotates every point about y by the first frame's hip-axis yaw. The left-minus-right axis lands
  // on +x, so the capture starts with its left at +x, facing +z as Body.h expects. The sum is
  // rotated the same way, since rotation is linear.
  const double yaw = std::atan2(axis.z, axis.x), cy = std::cos(yaw), sy = std::sin(yaw);
  for (Frame& f : c->frames_)
    for (Vec3& v : f) v = {cy * v.x + sy * v.z, v.y, -sy * v.x + cy * v.z};
  centre = {cy * centre.x + sy * centre.z, centre.y, -sy * centre.x + cy * centre.z};
  const Frame& first = c->frames_.front();
  const double leg = length(first[SRC_KNEE_LEFT] - first[SRC_HIP_LEFT]) +
                     length(first[SRC_ANKLE_LEFT] - first[SRC_KNEE_LEFT]);
  // Only the hip travel is scaled, by the body's leg length over the actor's first-frame left leg;
  // the limbs keep nothing of the actor but directions.
  c->travelScale_ = leg > 1e-9 ? (limbs.thigh + limbs.shank) / leg : 1.0;
  c->travelCentre_ = centre * (1.0 / double(c->frames_.size()));
  // Travel is taken about the mean hip position in the horizontal plane only; the hip height stays
  // and is scaled.
  c->travelCentre_.y = 0;
  double lowest = 1e9;
  for (const Frame& f : c->frames_) {
    const Joints j = c->retarget(f);
    lowest = std::min({lowest, j[JOINT_FOOT_LEFT].y, j[JOINT_FOOT_RIGHT].y});
  }
  // Chosen from the retargeted feet over every frame, so the lowest foot of the whole capture
  // rests at footHeight.
  c->floorLift_ = limbs.footHeight - lowest;
  return c;
}

Joints CaptureMotion::retarget(const Frame& f) const {
  const Limbs& l = limbs_;
  Joints j{};
  const Vec3 hipMid = lerp(f[SRC_HIP_LEFT], f[SRC_HIP_RIGHT], 0.5);
  j[JOINT_HIP_CENTER] = (hipMid - travelCentre_) * travelScale_ + Vec3{0, floorLift_, 0};
  // The spine is straight from the hip midpoint to the neck, and the shoulder centre lies one
  // trunk length along it.
  const Vec3 up = unit(f[SRC_NECK] - hipMid);
  j[JOINT_SPINE] = j[JOINT_HIP_CENTER] + up * (l.spineFraction * l.trunk);
  j[JOINT_SHOULDER_CENTER] = j[JOINT_HIP_CENTER] + up * l.trunk;
  const Vec3 headCentre = lerp(f[SRC_HEAD], f[SRC_HEAD_END], 0.5);
  j[JOINT_HEAD] = j[JOINT_SHOULDER_CENTER] + unit(headCentre - f[SRC_NECK], up) * l.neckToHead;

  const Vec3 shoulderAxis = unit(f[SRC_SHOULDER_LEFT] - f[SRC_SHOULDER_RIGHT], {1, 0, 0});
  const Vec3 hipAxis = unit(f[SRC_HIP_LEFT] - f[SRC_HIP_RIGHT], {1, 0, 0});
  for (int side = 0; side < 2; ++side) {
    const double out = side ? -1 : 1;
    const int s = side ? JOINT_SHOULDER_RIGHT : JOINT_SHOULDER_LEFT;
    const int a = side ? SRC_SHOULDER_RIGHT : SRC_SHOULDER_LEFT;
    j[s] = j[JOINT_SHOULDER_CENTER] + shoulderAxis * (out * l.shoulderHalf) - up * l.shoulderDrop;
    // Each bone keeps the capture's direction and takes its length from Limbs, so the result has
    // the synthetic body's proportions.
    j[s + 1] = j[s] + unit(f[a + 1] - f[a]) * l.upperArm;
    j[s + 2] = j[s + 1] + unit(f[a + 2] - f[a + 1]) * l.forearm;
    j[s + 3] = j[s + 2] + unit(f[a + 3] - f[a + 2], unit(f[a + 2] - f[a + 1])) * l.wristToHand;

    const int h = side ? JOINT_HIP_RIGHT : JOINT_HIP_LEFT;
    const int g = side ? SRC_HIP_RIGHT : SRC_HIP_LEFT;
    j[h] = j[JOINT_HIP_CENTER] + hipAxis * (out * l.hipHalf);
    j[h + 1] = j[h] + unit(f[g + 1] - f[g]) * l.thigh;
    j[h + 2] = j[h + 1] + unit(f[g + 2] - f[g + 1]) * l.shank;
    j[h + 3] = j[h + 2] + unit(f[g + 3] - f[g + 2]) * l.ankleToFoot;
  }
  return j;
}

Joints CaptureMotion::at(double seconds) const {
  // Forwards, then backwards, then forwards again.
  const double last = double(frames_.size() - 1);
  // Plays forwards, then backwards. For example, with 100 frames (last = 99), 120 frame-times in
  // gives pos 198 - 120 = 78.
  double pos = std::fmod(std::max(0.0, seconds) / frameTime_, 2 * last);
  if (pos > last) pos = 2 * last - pos;
  // k is capped at size - 2, so at pos == last, k + 1 is still a frame and t comes to 1.
  const size_t k = std::min(size_t(pos), frames_.size() - 2);
  const double t = pos - double(k);
  Frame f;
  // Positions are interpolated in the capture before retargeting, so segment lengths stay exact
  // between frames.
  for (int s = 0; s < SRC_COUNT; ++s) f[size_t(s)] = lerp(frames_[k][size_t(s)], frames_[k + 1][size_t(s)], t);
  return retarget(f);
}

}  // namespace vemosynth
