/*
 * Builds scene plans from preset names and turns a plan into rendered frames with their truth.
 * presetScene draws the distance, the camera and a body from a seed-derived Rng.
 * SceneRenderer::open makes one Motion per person, finds each person's mean hip position and
 * pushes the back wall behind everyone. render places each present person, renders depth and keeps
 * the truth for persons that show enough pixels. jointsAt and render follow the same chain: motion
 * time from the frame number, bodyAt, recentring by centres_, the heading turn, the drift and then
 * the camera's skeleton space.
 */
#include "tracking/synth/SynthScene.h"

#include <algorithm>
#include <cmath>

namespace vemosynth {

using namespace vemotrack;

namespace {

constexpr double PI = 3.14159265358979323846;
#ifndef VEMO_SYNTH_CAPTURES
// A relative default, read from the working directory, unless the build defines its own path.
#define VEMO_SYNTH_CAPTURES "tracking/synth/captures"
#endif
constexpr const char* DEFAULT_CAPTURES = VEMO_SYNTH_CAPTURES;

// Pose names are checked only later, when SceneRenderer::open turns them into angles.
PersonPlan scripted(const BodyShape& shape, std::vector<std::string> poses, double distance) {
  PersonPlan p;
  p.shape = shape;
  p.kind = PersonPlan::SCRIPTED;
  p.script = std::move(poses);
  p.distance = distance;
  return p;
}

}  // namespace

const std::vector<std::string>& presetNames() {
  static const std::vector<std::string> names{"standing", "walking", "arms", "random", "enter-leave", "two"};
  return names;
}

CameraSetup randomCamera(Rng& rng, double distance) {
  CameraSetup c;
  c.height = rng.uniform(0.7, 1.5);
  // Aimed near the middle of a standing body.
  c.tiltDegrees = std::atan2(0.95 - c.height, distance) * 180 / PI + rng.uniform(-3, 3);
  // This puts the wall 1.2 to 2.5 m behind the person; open may push it further back.
  c.wallDistance = distance + rng.uniform(1.2, 2.5);
  return c;
}

bool presetScene(const std::string& name, uint64_t seed, const std::string& captureFolder, ScenePlan& plan,
                 std::string& problem) {
  // All presets draw from this Rng in a fixed order, so reordering the draws changes every preset
  // for a given seed; the offset makes seed 0 start from 17. plan.seed keeps the unscrambled seed
  // for the sensor noise.
  Rng rng(seed * 0x2545F4914F6CDD1Dull + 17);
  plan = ScenePlan();
  plan.seed = seed;
  const std::string captures = (captureFolder.empty() ? std::string(DEFAULT_CAPTURES) : captureFolder) + "/";
  const double distance = rng.uniform(2.6, 3.2);
  plan.camera = randomCamera(rng, distance);
  const BodyShape body = randomBodyShape(rng);
  if (name == "standing") {
    plan.persons.push_back(scripted(body, {"stand", "stand-relaxed"}, distance));
    plan.persons.back().heading = rng.uniform(-0.3, 0.3);
  } else if (name == "arms") {
    plan.persons.push_back(scripted(body, {"stand", "arms-up", "stand", "arms-crossed"}, distance));
    plan.frames = 180;  // one round of the four poses
  } else if (name == "random") {
    PersonPlan p;
    p.shape = body;
    // The pose seed comes from the scene's Rng, so the random poses also follow from the scene
    // seed.
    p.seed = rng.next();
    p.distance = distance;
    p.heading = rng.uniform(-0.5, 0.5);
    plan.persons.push_back(p);
  } else if (name == "walking" || name == "enter-leave") {
    PersonPlan p;
    p.shape = body;
    p.kind = PersonPlan::CAPTURE;
    p.capture = captures + "131_01.bvh";
    // Aslant towards the sensor, from 4.3 m to 2.4 m, the whole body in the picture.
    p.distance = distance + 0.45;
    p.heading = (rng.uniform() < 0.5 ? -1 : 1) * rng.uniform(0.6, 1.0);
    p.captureStart = 4.5;  // where the walk begins
    // inPlace removes the capture's own travel, so the drift alone moves the body. At 1.3 m/s over
    // 150 frames (5 s), the body covers 6.5 m and crosses x = 0 at 2.5 s. A heading of dir times
    // pi/2 turns the body's front towards the way it drifts.
    if (name == "enter-leave") {
      // Walks sideways across the room, in from one side and out of the other.
      const double dir = rng.uniform() < 0.5 ? -1 : 1;
      p.inPlace = true;
      p.x = 0;
      p.driftX = dir * 1.3;
      p.heading = dir * PI / 2;
      plan.frames = 150;
    }
    plan.persons.push_back(p);
  } else if (name == "two") {
    // Person a is scripted at the drawn distance; person b has random poses, its own shape and a
    // distance up to 0.3 m either way, and the two stand 1.3 m apart.
    PersonPlan a = scripted(body, {"stand", "arms-up", "stand", "t-pose"}, distance);
    a.x = -0.65;
    PersonPlan b;
    b.shape = randomBodyShape(rng);
    b.seed = rng.next();
    b.x = 0.65;
    b.distance = distance + rng.uniform(-0.3, 0.3);
    plan.persons.push_back(a);
    plan.persons.push_back(b);
  } else {
    problem = "unknown scene \"" + name + "\"";
    return false;
  }
  return true;
}

// The camera is set before measuring so that jointsAt, through worldToSkeleton, uses this plan's
// camera; it is set again at the end with the moved wall.
bool SceneRenderer::open(const ScenePlan& plan, std::string& problem) {
  plan_ = plan;
  picture_.setCamera(plan.camera);
  picture_.setEffects(plan.effects);
  motions_.clear();
  // Random motion covers every frame after the empty room plus a spare second; 90 frames at 1/30 s
  // gives 4 s.
  const double seconds = plan.frames * plan.framePeriod + 1;
  for (const PersonPlan& p : plan.persons) {
    const Limbs limbs = limbsOf(p.shape);
    if (p.kind == PersonPlan::CAPTURE) {
      std::unique_ptr<CaptureMotion> c = CaptureMotion::load(p.capture, limbs, problem);
      if (!c) return false;
      motions_.push_back(std::move(c));
    } else if (p.kind == PersonPlan::SCRIPTED) {
      std::vector<PoseAngles> keys;
      for (const std::string& n : p.script) {
        PoseAngles a;
        if (!scriptedPose(n, a)) {
          problem = "unknown pose \"" + n + "\"";
          return false;
        }
        keys.push_back(a);
      }
      motions_.push_back(std::make_unique<ScriptedMotion>(keys, limbs, p.hold, p.blend));
    } else {
      motions_.push_back(std::make_unique<RandomMotion>(p.seed, limbs, seconds));
    }
  }
  // A capture's hips travel; the plan places the middle of the stretch it uses.
  centres_.assign(plan.persons.size(), Vec3());
  for (size_t i = 0; i < plan.persons.size(); ++i) {
    Vec3 sum;
    int n = 0;
    // Samples every third frame before any recentring (centres_ is still zero, and bodyAt never
    // reads it), keeping only x and z so bodies stay on the floor.
    for (int f = plan_.emptyFrames; f < frameCount(); f += 3, ++n) sum = sum + bodyAt(int(i), f)[JOINT_HIP_CENTER];
    // With no frames after the empty room, n is 0 and the centre stays at the origin.
    if (n) centres_[i] = {sum.x / n, 0, sum.z / n};
  }
  // The back wall stays at least a metre behind everyone.
  double farthest = 0;
  Point3 joints[JOINT_COUNT];
  for (size_t i = 0; i < plan_.persons.size(); ++i)
    for (int f = plan_.emptyFrames; f < frameCount(); f += 5) {
      jointsAt(int(i), f, joints);
      farthest = std::max(farthest, double(joints[JOINT_HIP_CENTER].z));
    }
  // For example, a farthest hip z of 3 m with a 10 degree tilt gives 3 / 0.985 + 1, about 4.05 m;
  // a drawn wall that is already farther is kept.
  plan_.camera.wallDistance = std::max(plan_.camera.wallDistance, farthest / std::cos(plan_.camera.tiltDegrees * PI / 180) + 1.0);
  picture_.setCamera(plan_.camera);
  return true;
}

// firstFrame and lastFrame count from the end of the empty room, so no one shows in the empty
// frames whatever firstFrame says.
bool SceneRenderer::present(int person, int frame) const {
  const PersonPlan& p = plan_.persons[size_t(person)];
  const int f = frame - plan_.emptyFrames;
  return f >= 0 && f >= p.firstFrame && f <= p.lastFrame;
}

bool SceneRenderer::jointsAt(int person, int frame, Point3* out) const {
  if (person < 0 || size_t(person) >= plan_.persons.size()) return false;
  const PersonPlan& p = plan_.persons[size_t(person)];
  // Drift time counts from the end of the empty room, not from firstFrame, so a person who enters
  // late still passes their place halfway through the plan's frames.
  const double t = (frame - plan_.emptyFrames) * plan_.framePeriod;
  Joints body = bodyAt(person, frame);
  for (Vec3& v : body) v = v - centres_[size_t(person)];
  // Heading 0 turns the body's +z (its front) towards the camera, which looks along -z.
  const double c = std::cos(p.heading), s = std::sin(p.heading);
  // Drifting bodies pass their place halfway through the recording.
  const double drift = t - plan_.frames * plan_.framePeriod / 2;
  // Distance maps to -z, in front of the camera; a positive driftZ carries the body further away
  // as time goes on.
  const Vec3 place{p.x + p.driftX * drift, 0, -p.distance - p.driftZ * drift};
  for (int j = 0; j < JOINT_COUNT; ++j) {
    const Vec3 b = body[size_t(j)];
    // This turns the body about the vertical: its +z goes to (sin, 0, cos), so a heading of pi/2
    // sends its front towards +x.
    const Vec3 w = place + Vec3{c * b.x + s * b.z, b.y, -s * b.x + c * b.z};
    const Vec3 k = picture_.worldToSkeleton(w);
    out[j] = {float(k.x), float(k.y), float(k.z)};
  }
  return true;
}

Joints SceneRenderer::bodyAt(int person, int frame) const {
  const PersonPlan& p = plan_.persons[size_t(person)];
  // Motion time counts from the person's firstFrame and is clamped at 0, so before entering, the
  // body holds its starting pose; captureStart skips into the capture.
  const double t = (frame - plan_.emptyFrames - p.firstFrame) * plan_.framePeriod;
  Joints body = motions_[size_t(person)]->at(p.captureStart + std::max(0.0, t));
  if (p.inPlace) {
    // Removes the hip's floor position in every frame while keeping its height.
    const Vec3 hip{body[JOINT_HIP_CENTER].x, 0, body[JOINT_HIP_CENTER].z};
    for (Vec3& v : body) v = v - hip;
  }
  return body;
}

void SceneRenderer::render(int frame) {
  // One empty capsule list per person; absent persons stay empty, and the truth loop uses that to
  // skip them.
  bodies_.assign(plan_.persons.size(), {});
  std::vector<std::array<Point3, JOINT_COUNT>> joints(plan_.persons.size());
  for (size_t i = 0; i < plan_.persons.size(); ++i) {
    if (!present(int(i), frame)) continue;
    jointsAt(int(i), frame, joints[i].data());
    Joints k;
    for (int j = 0; j < JOINT_COUNT; ++j) k[size_t(j)] = {joints[i][size_t(j)].x, joints[i][size_t(j)].y, joints[i][size_t(j)].z};
    // The capsules come from the same skeleton-space joints that the truth reports.
    bodyCapsules(k, plan_.persons[i].shape, bodies_[i]);
  }
  // Mixes the plan seed with the frame, so the noise differs from frame to frame yet repeats for
  // the same plan.
  picture_.render(bodies_, plan_.seed * 1000003u + uint64_t(frame));

  truth_.clear();
  const int step = picture_.step();
  for (size_t i = 0; i < plan_.persons.size(); ++i) {
    if (bodies_[i].empty()) continue;
    PersonTruth t{};
    t.person = int(i) + 1;
    t.pixels = picture_.bodyPixels(int(i));
    // step squared scales the rendered pixel count to full-size pixels; 400 pixels at step 2 stand
    // for 1600, just enough to show.
    if (t.pixels * step * step < VISIBLE_PIXELS) continue;
    for (int j = 0; j < JOINT_COUNT; ++j) {
      t.joints[j] = joints[i][size_t(j)];
      double u, v;
      skeletonToPixel(t.joints[j], DepthRenderer::FULL_WIDTH, DepthRenderer::FULL_HEIGHT, &u, &v);
      // A joint counts as in view only when it is in front of the camera and its projection falls
      // inside the 640 x 480 picture.
      if (t.joints[j].z > 0 && u >= 0 && u < DepthRenderer::FULL_WIDTH && v >= 0 && v < DepthRenderer::FULL_HEIGHT)
        ++t.jointsInView;
    }
    truth_.push_back(t);
  }
}

}  // namespace vemosynth
