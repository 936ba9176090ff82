/*
 * Turns body proportions into segment lengths, draws random proportions, and builds the capsule
 * surface of a posed body. limbsOf scales fixed fractions of the height by the shape's factors.
 * bodyCapsules takes the head radius from those lengths and derives every thickness from scale =
 * height / 1.75 and the girth factors. It appends 24 capsules per call: 8 for the trunk, 2 for
 * head and neck, and 7 for each side. Because it appends, a caller can gather several bodies in
 * one vector.
 */
#include "tracking/synth/Body.h"

#include <algorithm>

namespace vemosynth {

using namespace vemotrack;

Limbs limbsOf(const BodyShape& s) {
  const double h = s.height;
  Limbs l{};
  l.hipHalf = 0.05 * h * s.hipScale;
  l.thigh = 0.245 * h * s.legScale;
  l.shank = 0.246 * h * s.legScale;
  l.ankleHeight = 0.039 * h;
  l.ankleToFoot = 0.053 * h;
  l.footHeight = 0.013 * h;
  l.headRadius = 0.052 * h * s.headScale;
  // With h = 1.75 and every scale 1, the trunk below comes to 1.75 - 0.068 - 0.429 - 0.431 - 0.205
  // - 0.114 ≈ 0.504 m. headScale enters it twice, so a bigger head shortens the trunk.
  l.neckToHead = 0.117 * h * s.headScale;
  // The trunk takes what legs, neck and head leave of the height.
  l.trunk = h - l.ankleHeight - l.thigh - l.shank - l.neckToHead - 0.065 * h * s.headScale;
  l.spineFraction = 0.35;
  l.shoulderHalf = 0.105 * h * s.shoulderScale;
  l.shoulderDrop = 0.015 * h;
  l.upperArm = 0.186 * h * s.armScale;
  l.forearm = 0.146 * h * s.armScale;
  l.wristToHand = 0.045 * h * s.armScale;
  return l;
}

// The fields are drawn in a fixed order from the one generator, so reordering these lines changes
// the shape that a given stream of random numbers yields.
BodyShape randomBodyShape(Rng& rng) {
  BodyShape s;
  s.height = rng.uniform(1.45, 1.95);
  s.legScale = rng.uniform(0.94, 1.06);
  s.armScale = rng.uniform(0.94, 1.06);
  s.shoulderScale = rng.uniform(0.88, 1.12);
  s.hipScale = rng.uniform(0.85, 1.2);
  s.headScale = rng.uniform(0.93, 1.07);
  s.girth = rng.uniform(0.8, 1.35);
  s.limbGirth = rng.uniform(0.8, 1.3);
  return s;
}

namespace {

void add(std::vector<Capsule>& out, Vec3 a, Vec3 b, double r) { out.push_back({a, b, r}); }

// Three bars across the trunk (chest, waist, pelvis) joined at their ends
// make a trunk wider than it is deep.
void trunkCapsules(const Joints& j, const BodyShape& s, double scale, std::vector<Capsule>& out) {
  const Vec3 hipAxis = unit(j[JOINT_HIP_LEFT] - j[JOINT_HIP_RIGHT], {1, 0, 0});
  const Vec3 shoulderAxis = unit(j[JOINT_SHOULDER_LEFT] - j[JOINT_SHOULDER_RIGHT], hipAxis);
  const Vec3 upperUp = unit(j[JOINT_SHOULDER_CENTER] - j[JOINT_SPINE]);
  const Vec3 lowerUp = unit(j[JOINT_SPINE] - j[JOINT_HIP_CENTER]);
  // The waist bar lies halfway between the pelvis and chest directions, so a twisted trunk turns
  // gradually from hips to shoulders.
  const Vec3 waistAxis = unit(hipAxis + shoulderAxis, hipAxis);
  const double g = s.girth * scale;
  // The pelvis grows with hipScale but is capped at 1.15; for example, hipScale 1.2 still gives
  // 0.115 * g.
  const double chestR = 0.1 * g, waistR = 0.092 * g, pelvisR = 0.1 * g * std::min(1.15, s.hipScale);
  const Vec3 chest = j[JOINT_SHOULDER_CENTER] - upperUp * (0.1 * scale);
  const Vec3 waist = j[JOINT_SPINE];
  const Vec3 pelvis = j[JOINT_HIP_CENTER] + lowerUp * (0.03 * scale);
  const double chestHalf = 0.075 * scale * s.shoulderScale, waistHalf = 0.05 * scale,
               pelvisHalf = 0.07 * scale * s.hipScale;
  const Vec3 cl = chest + shoulderAxis * chestHalf, cr = chest - shoulderAxis * chestHalf;
  const Vec3 wl = waist + waistAxis * waistHalf, wr = waist - waistAxis * waistHalf;
  const Vec3 pl = pelvis + hipAxis * pelvisHalf, pr = pelvis - hipAxis * pelvisHalf;
  // Three bars across the trunk, then four links joining their ends, then a filler down the
  // middle, which makes 8 capsules.
  add(out, cl, cr, chestR);
  add(out, wl, wr, waistR);
  add(out, pl, pr, pelvisR);
  add(out, cl, wl, waistR);
  add(out, cr, wr, waistR);
  add(out, wl, pl, waistR);
  add(out, wr, pr, waistR);
  add(out, chest, waist, chestR * 0.95);
}

}  // namespace

void bodyCapsules(const Joints& j, const BodyShape& s, std::vector<Capsule>& out) {
  const Limbs l = limbsOf(s);
  // Thicknesses scale with height against a 1.75 m body; for example, a 1.40 m body gets 0.8 of
  // each radius.
  const double scale = s.height / 1.75;
  const double limb = s.limbGirth * scale;
  trunkCapsules(j, s, scale, out);

  const Vec3 neckDir = unit(j[JOINT_HEAD] - j[JOINT_SHOULDER_CENTER]);
  // The head is a short capsule along the neck direction, from 0.25 r below to 0.3 r above the
  // head joint, with radius 0.861 r.
  add(out, j[JOINT_HEAD] - neckDir * (0.25 * l.headRadius), j[JOINT_HEAD] + neckDir * (0.3 * l.headRadius),
      0.82 * l.headRadius * 1.05);
  add(out, j[JOINT_SHOULDER_CENTER] - neckDir * 0.02, j[JOINT_HEAD] - neckDir * (0.6 * l.headRadius),
      0.05 * scale * s.girth);

  for (int side = 0; side < 2; ++side) {
    // Each shoulder + 1 ... + 3 and each hip + 1 ... + 3 lean on the runtime joint order: elbow,
    // wrist, hand and knee, ankle, foot.
    const int shoulder = side ? JOINT_SHOULDER_RIGHT : JOINT_SHOULDER_LEFT;
    const Vec3 sh = j[shoulder], el = j[shoulder + 1], wr = j[shoulder + 2], ha = j[shoulder + 3];
    add(out, lerp(j[JOINT_SHOULDER_CENTER], sh, 0.35) - neckDir * 0.02, sh, 0.055 * scale * s.girth);
    add(out, sh, el, 0.047 * limb);
    add(out, el, wr, 0.038 * limb);
    // The hand capsule runs on past the hand joint by 60 % of the wrist-to-hand segment.
    add(out, wr, ha + (ha - wr) * 0.6, 0.028 * limb);

    const int hip = side ? JOINT_HIP_RIGHT : JOINT_HIP_LEFT;
    const Vec3 hp = j[hip], kn = j[hip + 1], an = j[hip + 2], ft = j[hip + 3];
    add(out, hp, kn, 0.072 * limb);
    add(out, kn, an, 0.05 * limb);
    // The toe lies at twice the ankle-to-foot vector. The heel sits 3 cm behind the ankle and 2 cm
    // below it (along the shin, away from the knee), both scaled with height.
    const Vec3 toe = an + (ft - an) * 2.0;
    const Vec3 heel = an - unit(ft - an) * (0.03 * scale) - unit(kn - an) * (0.02 * scale);
    add(out, heel, toe, 0.032 * scale);
  }
}

}  // namespace vemosynth
