/*
 * Feeds rendered frames through the runtime's depth path, then scores them. The picture is
 * rendered at step 2, the raw readings become millimetres shifted left by 3, the segmenter writes
 * player bits into them in place, and they are split back into millimetres and labels for the
 * tracker. Each true person is then paired with a tracked skeleton and added to the scores. open
 * resets the segmenter, the tracker and the scores, and step then takes frames in order from 0.
 */
#include "tracking/synth/TrackingScore.h"

#include <time.h>

#include <cmath>

#include "platform/sensor/FreenectSensor.h"

namespace vemosynth {

using namespace vemotrack;

namespace {

constexpr double WITHIN_M = 0.10, FAR_OFF_M = 0.30;

// Converts the thread's processor time to milliseconds; 1 s plus 2,500,000 ns gives 1002.5.
double threadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double distance(const Point3& a, const Point3& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// A missing estimate counts the frame and its joints but no error, so it lowers percentWithin10cm
// and raises framesOver30cm, while meanErrorCm covers tracked frames only.
void ScoreCounts::add(const Point3* truth, const Point3* estimate) {
  ++frames;
  joints += JOINT_COUNT;
  if (!estimate) {
    ++framesOver30cm;
    return;
  }
  ++trackedFrames;
  bool farOff = false;
  for (int j = 0; j < JOINT_COUNT; ++j) {
    const double e = distance(truth[j], estimate[j]);
    // A joint exactly 10 cm off counts as within; any joint more than 30 cm off marks the whole
    // frame.
    jointsWithin10cm += e <= WITHIN_M;
    farOff |= e > FAR_OFF_M;
    errorSum += e;
    ++errorJoints;
  }
  framesOver30cm += farOff;
}

void ScoreCounts::add(const ScoreCounts& o) {
  frames += o.frames;
  trackedFrames += o.trackedFrames;
  joints += o.joints;
  jointsWithin10cm += o.jointsWithin10cm;
  framesOver30cm += o.framesOver30cm;
  errorSum += o.errorSum;
  errorJoints += o.errorJoints;
}

// Step 2 gives the 320 x 240 picture, which fills the PIXELS-sized buffers one to one.
TrackingRun::TrackingRun()
    : scene_(2),
      frame_(PlayerSegmenter::PIXELS),
      depthMm_(PlayerSegmenter::PIXELS),
      labels_(PlayerSegmenter::PIXELS),
      skeletons_(BodyTracker::MAX_PLAYERS) {}

bool TrackingRun::open(const ScenePlan& plan, std::string& problem) {
  segmenter_.reset();
  tracker_.reset();
  resetScore();
  return scene_.open(plan, problem);
}

void TrackingRun::step(int frame, const Filter& filter) {
  scene_.render(frame);
  // What the runtime makes of a libfreenect depth frame: millimetres << 3, then players.
  const std::vector<uint16_t>& raw = scene_.picture().raw();
  for (size_t i = 0; i < frame_.size(); ++i) frame_[i] = uint16_t(platform::freenectRawToMillimetres(raw[i]) << 3);
  segmenter_.segment(frame_.data());
  for (size_t i = 0; i < frame_.size(); ++i) {
    // Splits the segmented word back: the upper bits are millimetres, the low three bits are the
    // player.
    depthMm_[i] = frame_[i] >> 3;
    labels_[i] = uint8_t(frame_[i] & 7);
  }
  // Restored to full capacity before each call, because the previous frame shrank it to the count
  // found.
  skeletons_.resize(BodyTracker::MAX_PLAYERS);
  // The thread's own processor time: on a shared machine the wall clock also counts others' work.
  const double start = threadMs();
  const int n = tracker_.track(depthMm_.data(), labels_.data(), PlayerSegmenter::WIDTH, PlayerSegmenter::HEIGHT,
                               skeletons_.data(), int(skeletons_.size()));
  lastTrackMs_ = threadMs() - start;
  // A negative count leaves no skeletons.
  skeletons_.resize(size_t(std::max(0, n)));
  match();

  const std::vector<PersonTruth>& truth = scene_.truth();
  for (size_t t = 0; t < truth.size(); ++t) {
    const double z = truth[t].joints[JOINT_HIP_CENTER].z;
    if (z < filter.nearest || z > filter.farthest) continue;
    const bool inView = truth[t].jointsInView == JOINT_COUNT;
    if (filter.wholeBodyInView && !inView) continue;
    // matches_ is indexed like scene_.truth(), which match read for this frame.
    const Point3* estimate = matches_[t] >= 0 ? skeletons_[size_t(matches_[t])].joints : nullptr;
    score_.add(truth[t].joints, estimate);
    // scoreInView gets the same add, only for persons with every joint in view, so it is a part of
    // score.
    if (inView) scoreInView_.add(truth[t].joints, estimate);
  }
}

// Greedy matching: each round takes the closest remaining pair of true person and tracked skeleton
// by hip centre, with no distance limit. With two true persons and one skeleton nearer B, B gets
// the skeleton and A keeps -1.
void TrackingRun::match() {
  const std::vector<PersonTruth>& truth = scene_.truth();
  matches_.assign(truth.size(), -1);
  std::vector<bool> taken(skeletons_.size(), false);
  // Nearest pairs first.
  for (size_t round = 0; round < truth.size(); ++round) {
    double best = 1e30;
    int bt = -1, bs = -1;
    for (size_t t = 0; t < truth.size(); ++t) {
      if (matches_[t] >= 0) continue;
      for (size_t s = 0; s < skeletons_.size(); ++s) {
        if (taken[s] || skeletons_[s].trackingState != SKELETON_TRACKED) continue;
        const double d = distance(truth[t].joints[JOINT_HIP_CENTER], skeletons_[s].joints[JOINT_HIP_CENTER]);
        if (d < best) best = d, bt = int(t), bs = int(s);
      }
    }
    // Stops when no unmatched person has a free tracked skeleton left.
    if (bt < 0) break;
    matches_[size_t(bt)] = bs;
    taken[size_t(bs)] = true;
  }
}

}  // namespace vemosynth
