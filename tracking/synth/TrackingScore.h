#pragma once
// Runs a synthetic scene through skeleton tracking the way the runtime does
// (every second pixel of every second row of the depth picture, in
// millimetres; the player segmentation; the body tracker) and scores the
// skeletons against the truth. Each true person is matched to the tracked
// skeleton whose hip centre lies nearest to the person's true one; a person
// without a tracked skeleton counts as wrong in every joint.
#include <cstdint>
#include <vector>

#include "tracking/BodyTracker.h"
#include "tracking/PlayerSegmenter.h"
#include "tracking/synth/SynthScene.h"

namespace vemosynth {

// Frames after a person first shows that the tracker may take to find them,
// before the rendered test scenes score it.
constexpr int ACQUIRE_FRAMES = 30;

struct ScoreCounts {
  int frames = 0;         // true persons scored, one per frame each
  int trackedFrames = 0;  // of them, with a tracked skeleton
  int joints = 0, jointsWithin10cm = 0;
  int framesOver30cm = 0;  // any joint more than 30 cm off (untracked frames too)
  double errorSum = 0;     // metres, over the joints of tracked frames
  int errorJoints = 0;

  void add(const vemotrack::Point3* truth, const vemotrack::Point3* estimate);
  void add(const ScoreCounts& other);
  double percentWithin10cm() const { return joints ? 100.0 * jointsWithin10cm / joints : 0; }
  double meanErrorCm() const { return errorJoints ? 100.0 * errorSum / errorJoints : 0; }
  double percentFramesOver30cm() const { return frames ? 100.0 * framesOver30cm / frames : 0; }
  double percentTracked() const { return frames ? 100.0 * trackedFrames / frames : 0; }
};

class TrackingRun {
public:
  // Which true persons of a frame are scored: all visible ones, or only when
  // the hip centre lies between the two depths and every joint is in view.
  struct Filter {
    double nearest = 0, farthest = 100;
    bool wholeBodyInView = false;
  };

  TrackingRun();
  // Opens the scene; false with a reason.
  bool open(const ScenePlan& plan, std::string& problem);
  int frameCount() const { return scene_.frameCount(); }
  // Renders, segments and tracks one frame (in order from 0) and scores it.
  void step(int frame, const Filter& filter);

  const ScoreCounts& score() const { return score_; }
  // Scores from the next frame on only.
  void resetScore() { score_ = scoreInView_ = ScoreCounts(); }
  // The part of score() where the person's whole body was in the picture.
  const ScoreCounts& scoreInView() const { return scoreInView_; }
  const SceneRenderer& scene() const { return scene_; }
  // The last frame as the tracker saw it (320 x 240 millimetres and players).
  const std::vector<uint16_t>& depthMm() const { return depthMm_; }
  const std::vector<uint8_t>& labels() const { return labels_; }
  // The last frame's skeletons and the tracker's processor time on it in milliseconds.
  const std::vector<vemotrack::SkeletonEstimate>& skeletons() const { return skeletons_; }
  double lastTrackMs() const { return lastTrackMs_; }
  // The truth of the last frame matched to skeletons: per true person the
  // index into skeletons(), or -1.
  const std::vector<int>& matches() const { return matches_; }

private:
  void match();

  SceneRenderer scene_;
  vemotrack::PlayerSegmenter segmenter_;
  vemotrack::BodyTracker tracker_;
  std::vector<uint16_t> frame_, depthMm_;
  std::vector<uint8_t> labels_;
  std::vector<vemotrack::SkeletonEstimate> skeletons_;
  std::vector<int> matches_;
  ScoreCounts score_, scoreInView_;
  double lastTrackMs_ = 0;
};

}  // namespace vemosynth
