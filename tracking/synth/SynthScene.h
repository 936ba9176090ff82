#pragma once
// A synthetic recording's plan and its frames: the camera, the room, and
// persons with their bodies, motions and paths. The first frames show the
// empty room (a segmentation learns its background from them); persons come
// and go on frames of their own. Everything follows from the plan and its
// seed: the same plan gives the same frames on every machine.
#include <memory>
#include <string>
#include <vector>

#include "tracking/synth/DepthRenderer.h"
#include "tracking/synth/Motion.h"

namespace vemosynth {

struct PersonPlan {
  enum Kind { RANDOM, SCRIPTED, CAPTURE };
  BodyShape shape;
  Kind kind = RANDOM;
  uint64_t seed = 1;                // random poses
  std::vector<std::string> script;  // scripted pose names, in turn
  double hold = 0.8, blend = 0.5;   // seconds per scripted pose and between two
  std::string capture;              // BVH file
  double captureStart = 0;          // seconds into the capture at the first frame
  bool inPlace = false;             // the capture's hips keep their place; the drift moves the body
  double x = 0, distance = 2.5;     // where the body stands on average: world x, metres in front of the camera
  double heading = 0;               // radians about the vertical; 0 faces the camera
  double driftX = 0, driftZ = 0;    // metres a second across the floor, passing the place halfway
  int firstFrame = 0, lastFrame = 1 << 30;  // frames after the empty room it is in the room
};

struct ScenePlan {
  uint64_t seed = 1;  // the sensor's noise
  int emptyFrames = 30;
  int frames = 90;  // frames after the empty room
  double framePeriod = 1.0 / 30;
  CameraSetup camera;
  SensorEffects effects;
  std::vector<PersonPlan> persons;
};

// Named plans, varied by the seed (bodies, camera, distances):
// "standing", "walking", "arms" (above the head, then crossed in front),
// "random" (random poses), "enter-leave" (walks in from one side and out the
// other), "two" (two persons side by side). Walking plans use 131_01.bvh from
// `captureFolder` (the source tree's tracking/synth/captures when empty).
// False with a reason for an unknown name.
bool presetScene(const std::string& name, uint64_t seed, const std::string& captureFolder, ScenePlan& plan,
                 std::string& problem);
const std::vector<std::string>& presetNames();

// Camera height, tilt and wall for a person about `distance` away, from the seed.
CameraSetup randomCamera(Rng& rng, double distance);

// One visible person of a frame.
struct PersonTruth {
  int person;  // the plan's person, from 1
  vemotrack::Point3 joints[vemotrack::JOINT_COUNT];  // skeleton space
  int pixels;        // of the picture as rendered (step 1 or 2)
  int jointsInView;  // joints inside the picture
};

class SceneRenderer {
public:
  // A person shows when at least this many 640 x 480 pixels are its (a quarter at step 2).
  static constexpr int VISIBLE_PIXELS = 1600;

  explicit SceneRenderer(int step = 1) : picture_(step) {}
  // Loads the captures; false with a reason.
  bool open(const ScenePlan& plan, std::string& problem);
  int frameCount() const { return plan_.emptyFrames + plan_.frames; }
  // Renders frame `frame` (0 is the first empty-room frame).
  void render(int frame);

  const DepthRenderer& picture() const { return picture_; }
  const std::vector<PersonTruth>& truth() const { return truth_; }
  // The joints of a person in skeleton space at a frame, whether or not the person shows.
  bool jointsAt(int person, int frame, vemotrack::Point3* joints) const;

private:
  bool present(int person, int frame) const;
  Joints bodyAt(int person, int frame) const;

  ScenePlan plan_;
  DepthRenderer picture_;
  std::vector<std::unique_ptr<Motion>> motions_;
  std::vector<Vec3> centres_;  // per person, the hip centre's mean over the recording, on the floor
  std::vector<std::vector<Capsule>> bodies_;
  std::vector<PersonTruth> truth_;
};

}  // namespace vemosynth
