// The body tracker on short rendered sequences, through the player
// segmentation as the runtime runs it: standing, walking, arms above the head
// and crossed in front, a person walking in and out, two persons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "tracking/synth/TrackingScore.h"

using namespace vemosynth;
using namespace vemotrack;

namespace {

struct Outcome {
  ScoreCounts score;  // frames with the whole body in view, after acquisition
  int framesWithoutTruth = 0;   // after the person has gone
  int skeletonsWithoutTruth = 0;
  std::set<uint32_t> ids;
};

Outcome track(const std::string& scene, uint64_t seed) {
  ScenePlan plan;
  std::string problem;
  EXPECT_TRUE(presetScene(scene, seed, "", plan, problem)) << problem;
  TrackingRun run;
  EXPECT_TRUE(run.open(plan, problem)) << problem;
  Outcome out;
  int firstSeen = -1;
  bool seen = false;
  TrackingRun::Filter filter;
  filter.wholeBodyInView = true;
  for (int f = 0; f < run.frameCount(); ++f) {
    run.step(f, filter);
    const bool visible = !run.scene().truth().empty();
    if (visible && firstSeen < 0) firstSeen = f;
    seen |= visible;
    if (seen && !visible) {
      ++out.framesWithoutTruth;
      out.skeletonsWithoutTruth += int(run.skeletons().size());
    }
    for (const SkeletonEstimate& s : run.skeletons()) out.ids.insert(s.trackingId);
    if (firstSeen >= 0 && f == firstSeen + ACQUIRE_FRAMES) run.resetScore();
  }
  out.score = run.scoreInView();
  return out;
}

}  // namespace

// On frames with the whole body in view, from a second after the person first
// shows, pooled over the seeds below. The goal everywhere is 90 % of joints
// within 10 cm and at most 5 % of frames with a joint more than 30 cm off;
// where the tracker does not reach it yet, the bounds hold a little less than
// it last reached over the seeds together (walking 85.0 % and 32.0 %, arms
// 81.1 % and 6.1 %, two persons 69.6 % and 15.7 %).
struct Expectation {
  const char* scene;
  double within10cm;  // per cent of joints at least
  double over30cm;    // per cent of frames at most
};

// Each scene is tracked on these seeds (a different body, camera and motion
// each) and judged on the frames of all of them together: one seed alone swings
// by several points from one tracker change to the next.
constexpr uint64_t SEEDS[] = {1, 2, 3};

class TrackerOnRendered : public testing::TestWithParam<Expectation> {};

void printScore(const char* scene, const char* what, const ScoreCounts& s) {
  std::printf("%s %s: %d frames, %.1f %% tracked, %.1f %% joints within 10 cm, mean %.1f cm, "
              "%.1f %% frames over 30 cm\n",
              scene, what, s.frames, s.percentTracked(), s.percentWithin10cm(), s.meanErrorCm(),
              s.percentFramesOver30cm());
}

TEST_P(TrackerOnRendered, JointsFollowTheTruth) {
  const Expectation& e = GetParam();
  ScoreCounts pooled;
  for (uint64_t seed : SEEDS) {
    const Outcome out = track(e.scene, seed);
    const std::string what = "seed " + std::to_string(seed);
    printScore(e.scene, what.c_str(), out.score);
    ASSERT_GT(out.score.frames, 20) << e.scene << " " << what;
    pooled.add(out.score);
  }
  printScore(e.scene, "all seeds", pooled);
  EXPECT_GE(pooled.percentWithin10cm(), e.within10cm) << e.scene;
  EXPECT_LE(pooled.percentFramesOver30cm(), e.over30cm) << e.scene;
}

INSTANTIATE_TEST_SUITE_P(Scenes, TrackerOnRendered,
                         testing::Values(Expectation{"standing", 90, 5}, Expectation{"walking", 80, 41},
                                         Expectation{"arms", 79, 9}, Expectation{"two", 65, 16}),
                         [](const testing::TestParamInfo<Expectation>& i) { return std::string(i.param.scene); });

TEST(TrackerOnRenderedSequences, APersonWhoLeavesFreesTheRecord) {
  const Outcome out = track("enter-leave", 3);
  EXPECT_FALSE(out.ids.empty()) << "the person was never tracked";
  ASSERT_GT(out.framesWithoutTruth, 10);
  EXPECT_EQ(out.skeletonsWithoutTruth, 0);
}

TEST(TrackerOnRenderedSequences, TwoPersonsAreTwoRecords) {
  ScenePlan plan;
  std::string problem;
  ASSERT_TRUE(presetScene("two", 4, "", plan, problem)) << problem;
  plan.frames = 40;
  TrackingRun run;
  ASSERT_TRUE(run.open(plan, problem)) << problem;
  for (int f = 0; f < run.frameCount(); ++f) run.step(f, TrackingRun::Filter());
  ASSERT_EQ(run.scene().truth().size(), 2u);
  ASSERT_EQ(run.skeletons().size(), 2u);
  EXPECT_NE(run.skeletons()[0].trackingId, run.skeletons()[1].trackingId);
  // Each true person has a skeleton of its own near its hips.
  for (size_t t = 0; t < 2; ++t) {
    ASSERT_GE(run.matches()[t], 0);
    const Point3 a = run.scene().truth()[t].joints[JOINT_HIP_CENTER];
    const Point3 b = run.skeletons()[size_t(run.matches()[t])].joints[JOINT_HIP_CENTER];
    EXPECT_LT(std::hypot(a.x - b.x, a.z - b.z), 0.3);
  }
  EXPECT_NE(run.matches()[0], run.matches()[1]);
}

// Forearms crossed in front of the chest lie on the trunk's points and end in
// no extreme of the surface, so the fit carried from the arms hanging down
// keeps them at the sides unless each arm is looked for on its own. Over the
// seeds, once the arms are crossed, the elbows, wrists and hands must lie
// where the person holds them: the bound holds a little less than the tracker
// reaches (76 %; 61 % without looking for each arm on its own).
TEST(TrackerOnRenderedSequences, ForearmsCrossedInFrontOfTheChestAreFound) {
  constexpr int FOREARM[] = {JOINT_ELBOW_LEFT, JOINT_WRIST_LEFT, JOINT_HAND_LEFT,
                             JOINT_ELBOW_RIGHT, JOINT_WRIST_RIGHT, JOINT_HAND_RIGHT};
  int within = 0, counted = 0;
  for (uint64_t seed : SEEDS) {
    ScenePlan plan;
    std::string problem;
    ASSERT_TRUE(presetScene("standing", seed, "", plan, problem)) << problem;
    plan.persons[0].script = {"stand", "arms-crossed"};
    TrackingRun run;
    ASSERT_TRUE(run.open(plan, problem)) << problem;
    int shown = 0;
    for (int f = 0; f < run.frameCount(); ++f) {
      run.step(f, TrackingRun::Filter());
      if (run.scene().truth().empty()) continue;
      // The arms are crossed 1.3 s after the person shows (0.8 s standing, 0.5 s moving).
      if (++shown <= 45) continue;
      ASSERT_GE(run.matches()[0], 0) << "seed " << seed << " frame " << f;
      const Point3* truth = run.scene().truth()[0].joints;
      const Point3* found = run.skeletons()[size_t(run.matches()[0])].joints;
      for (int j : FOREARM) {
        within += std::hypot(std::hypot(truth[j].x - found[j].x, truth[j].y - found[j].y), truth[j].z - found[j].z) <= 0.1;
        ++counted;
      }
    }
  }
  ASSERT_GT(counted, 100);
  const double percent = 100.0 * within / counted;
  std::printf("crossed forearms: %d joint positions, %.1f %% within 10 cm\n", counted, percent);
  EXPECT_GE(percent, 72.0);
}
