// How well and how fast the body tracker follows persons it was never tuned
// on: held-out captures rendered on held-out bodies, one person whose hip
// centre stays 1.2-4 m from the sensor, run through the player segmentation
// and the tracker as the runtime does. Prints per run and in total: tracked
// frames, joints within 10 cm of the truth (untracked frames count as wrong),
// the mean joint error of tracked frames, frames with any joint more than
// 30 cm off, the same for frames with the whole body in the picture, and
// beside them the floor: the capture's mean pose placed at the true hip
// centre. Then where the error lies: per joint, and the frames more than
// 30 cm off by cause (sides swapped, body partly out of the picture, else the
// joint farthest off), how often the fitted body faces the wrong way, and the
// frames the picture cuts at its top, bottom or a side. Then the tracker's time per person and frame against the 33.3 ms
// frame period (processor time of the tracking thread), and a Google
// Benchmark of the tracker alone on stored frames of those runs.
//
// Held out of all tuning (do not tune or train on them): the captures
// 131_02.bvh and 131_03.bvh of tracking/synth/captures and Boxing_Toes.bvh of
// Debian's assimp-testmodels, and every body made from a seed at or above
// HELD_OUT_SEEDS. Free for tuning: 131_01, 01_01, 01_03, random and scripted
// poses, bodies from seeds below HELD_OUT_SEEDS. With --tuning the same runs
// take the tuning captures and bodies from TUNING_SEEDS instead (twice as
// many runs), followed by the scripted, random and walking scenes on tuning
// bodies, so a change is judged there first. With --test-scenes N only the
// scenes of the rendered tracker tests, on seeds 1 to N (12 without N).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "tracking/synth/TrackingScore.h"

using namespace vemosynth;
using namespace vemotrack;

namespace {

constexpr uint64_t HELD_OUT_SEEDS = 900000;
constexpr uint64_t TUNING_SEEDS = 1000;
// Runs per capture, each on its own body, camera and place; tuning takes
// more, so that a change is judged on more than a few chance recoveries.
constexpr int RUNS_PER_CAPTURE = 3, TUNING_RUNS_PER_CAPTURE = 6;
constexpr int MAX_FRAMES = 450;  // 15 s of a capture
constexpr double FRAME_PERIOD_MS = 1000.0 / 30;

std::vector<std::string> readableCaptures(bool tuning) {
  const std::string repo = VEMO_SOURCE_DIR "/tracking/synth/captures/", assimp = "/usr/share/assimp/models/BVH/";
  const std::vector<std::string> all =
      tuning ? std::vector<std::string>{repo + "131_01.bvh", assimp + "01_01.bvh", assimp + "01_03.bvh"}
             : std::vector<std::string>{repo + "131_02.bvh", repo + "131_03.bvh", assimp + "Boxing_Toes.bvh"};
  std::vector<std::string> found;
  for (const std::string& p : all)
    if (access(p.c_str(), R_OK) == 0) found.push_back(p);
  return found;
}

ScenePlan benchPlan(const std::string& capture, uint64_t seed, double seconds) {
  Rng rng(seed);
  ScenePlan plan;
  plan.seed = seed;
  PersonPlan p;
  p.shape = randomBodyShape(rng);
  p.kind = PersonPlan::CAPTURE;
  p.capture = capture;
  p.distance = rng.uniform(2.3, 3.0);
  p.x = rng.uniform(-0.3, 0.3);
  p.heading = rng.uniform(-0.5, 0.5);
  plan.camera = randomCamera(rng, p.distance);
  plan.frames = std::min(MAX_FRAMES, int(seconds * 30));
  plan.persons.push_back(p);
  return plan;
}

// The capture's mean pose relative to its hip centre, in skeleton space.
void meanPose(const SceneRenderer& scene, const ScenePlan& plan, Point3* offsets) {
  double sum[JOINT_COUNT][3] = {};
  Point3 j[JOINT_COUNT];
  for (int f = plan.emptyFrames; f < plan.emptyFrames + plan.frames; ++f) {
    scene.jointsAt(0, f, j);
    for (int k = 0; k < JOINT_COUNT; ++k) {
      sum[k][0] += j[k].x - j[JOINT_HIP_CENTER].x;
      sum[k][1] += j[k].y - j[JOINT_HIP_CENTER].y;
      sum[k][2] += j[k].z - j[JOINT_HIP_CENTER].z;
    }
  }
  for (int k = 0; k < JOINT_COUNT; ++k)
    offsets[k] = {float(sum[k][0] / plan.frames), float(sum[k][1] / plan.frames), float(sum[k][2] / plan.frames)};
}

void printRow(const char* name, const ScoreCounts& s, const ScoreCounts& floor) {
  std::printf("%-28s %6d %7.1f %8.1f %7.1f %7.1f | %8.1f %7.1f %7.1f\n", name, s.frames, s.percentTracked(),
              s.percentWithin10cm(), s.meanErrorCm(), s.percentFramesOver30cm(), floor.percentWithin10cm(),
              floor.meanErrorCm(), floor.percentFramesOver30cm());
  std::fflush(stdout);
}

void printHeader(const char* title) {
  std::printf("\n%s\n%-28s %6s %7s %8s %7s %7s | %8s %7s %7s\n", title, "run", "frames", "tracked", "<=10cm%",
              "mean cm", ">30cm%", "floor10%", "mean cm", ">30cm%");
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / double(v.size());
}

// Where the error of the tracked frames lies: per joint, and which frames go
// more than 30 cm off in one joint: those where the person's left and right
// are swapped (the pose with its sides exchanged fits the truth within
// 10 cm on average), those with part of the body out of the picture, and
// the rest, by the joint farthest off. The signed offset per joint is taken
// in the true trunk's frame (up along hip centre to shoulder centre, the
// person's left, forward) over the frames with no joint more than 30 cm off,
// so a joint the model places wrongly shows as a bias rather than as noise.
// Then how often the fitted body faces the wrong way, and how well frames
// fare where the picture cuts the body at its top, bottom or a side.
struct Breakdown {
  double errorSum[JOINT_COUNT] = {}, upSum[JOINT_COUNT] = {}, leftSum[JOINT_COUNT] = {},
         forwardSum[JOINT_COUNT] = {};
  int goodFrames = 0;
  // Bones whose length the model fixes: the trunk, neck, thighs, shins, upper arms, forearms.
  static constexpr int BONES[][2] = {{JOINT_HIP_CENTER, JOINT_SHOULDER_CENTER}, {JOINT_SHOULDER_CENTER, JOINT_HEAD},
                                     {JOINT_HIP_LEFT, JOINT_KNEE_LEFT},         {JOINT_KNEE_LEFT, JOINT_ANKLE_LEFT},
                                     {JOINT_SHOULDER_LEFT, JOINT_ELBOW_LEFT},   {JOINT_ELBOW_LEFT, JOINT_WRIST_LEFT}};
  double boneSum[6] = {}, trueSum[6] = {};
  int within[JOINT_COUNT] = {}, frames = 0;
  int over = 0, overSwapped = 0, overCut = 0, overWorst[JOINT_COUNT] = {};
  // Which way the person faces, and where the picture cuts the body (top, bottom, a side).
  int facingAway = 0, wrongWay = 0, awayWrongWay = 0;
  int cutFrames[3] = {}, cutWithin[3] = {};

  // The level direction of the person's left (shoulders and hips together), in radians.
  static double leftAngle(const Point3* j) {
    return std::atan2(double(j[JOINT_SHOULDER_LEFT].z) - j[JOINT_SHOULDER_RIGHT].z + j[JOINT_HIP_LEFT].z - j[JOINT_HIP_RIGHT].z,
                      double(j[JOINT_SHOULDER_LEFT].x) - j[JOINT_SHOULDER_RIGHT].x + j[JOINT_HIP_LEFT].x - j[JOINT_HIP_RIGHT].x);
  }
  // Counts frames whose fitted chest points more than 120 degrees from the
  // true one, among all and among those where the person faces away from the
  // sensor (the chest, level: (left.z, -left.x), points away from it).
  void addFacing(const Point3* truth, const Point3* estimate) {
    const double pi = 3.14159265358979;
    double turn = std::fabs(leftAngle(estimate) - leftAngle(truth));
    if (turn > pi) turn = 2 * pi - turn;
    const double left = leftAngle(truth), toSensorX = -truth[JOINT_HIP_CENTER].x, toSensorZ = -truth[JOINT_HIP_CENTER].z;
    const bool away = std::sin(left) * toSensorX - std::cos(left) * toSensorZ < 0;
    const bool wrong = turn > 2 * pi / 3;
    facingAway += away;
    wrongWay += wrong;
    awayWrongWay += away && wrong;
  }
  void addCut(const Point3* truth, int jointsWithin) {
    bool cut[3] = {};
    for (int j = 0; j < JOINT_COUNT; ++j) {
      double u, v;
      skeletonToPixel(truth[j], PlayerSegmenter::WIDTH, PlayerSegmenter::HEIGHT, &u, &v);
      cut[0] |= v < 0;
      cut[1] |= v >= PlayerSegmenter::HEIGHT;
      cut[2] |= u < 0 || u >= PlayerSegmenter::WIDTH;
    }
    for (int c = 0; c < 3; ++c)
      if (cut[c]) ++cutFrames[c], cutWithin[c] += jointsWithin;
  }

  static int mirrorOf(int j) {
    if (j >= JOINT_SHOULDER_LEFT && j <= JOINT_HAND_LEFT) return j + 4;
    if (j >= JOINT_SHOULDER_RIGHT && j <= JOINT_HAND_RIGHT) return j - 4;
    if (j >= JOINT_HIP_LEFT && j <= JOINT_FOOT_LEFT) return j + 4;
    if (j >= JOINT_HIP_RIGHT) return j - 4;
    return j;
  }
  static double gap(const Point3& a, const Point3& b) {
    return std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) + double(a.z - b.z) * (a.z - b.z));
  }
  static Point3 sub(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  static double dot(const Point3& a, const Point3& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
  }
  static Point3 unit(const Point3& a) {
    const double n = std::sqrt(dot(a, a));
    return n > 1e-9 ? Point3{float(a.x / n), float(a.y / n), float(a.z / n)} : Point3{0, 0, 0};
  }
  void addOffsets(const PersonTruth& t, const Point3* estimate) {
    const Point3 up = unit(sub(t.joints[JOINT_SHOULDER_CENTER], t.joints[JOINT_HIP_CENTER]));
    const Point3 across = sub(t.joints[JOINT_HIP_LEFT], t.joints[JOINT_HIP_RIGHT]);
    const double along = dot(across, up);
    const Point3 left = unit({float(across.x - up.x * along), float(across.y - up.y * along),
                              float(across.z - up.z * along)});
    // With y up and the person's left at larger x when facing the sensor (-z), forward is up x left.
    const Point3 forward = {up.y * left.z - up.z * left.y, up.z * left.x - up.x * left.z,
                            up.x * left.y - up.y * left.x};
    for (int b = 0; b < 6; ++b) {
      const double truth = gap(t.joints[BONES[b][0]], t.joints[BONES[b][1]]);
      trueSum[b] += truth;
      boneSum[b] += gap(estimate[BONES[b][0]], estimate[BONES[b][1]]) - truth;
    }
    for (int j = 0; j < JOINT_COUNT; ++j) {
      const Point3 d = sub(estimate[j], t.joints[j]);
      upSum[j] += dot(d, up);
      leftSum[j] += dot(d, left);
      forwardSum[j] += dot(d, forward);
    }
  }
  void add(const PersonTruth& t, const Point3* estimate) {
    ++frames;
    double worst = 0, sum = 0, swappedSum = 0;
    int worstJoint = 0, jointsWithin = 0;
    for (int j = 0; j < JOINT_COUNT; ++j) {
      const double e = gap(t.joints[j], estimate[j]);
      errorSum[j] += e;
      within[j] += e <= 0.1;
      jointsWithin += e <= 0.1;
      sum += e;
      swappedSum += gap(t.joints[j], estimate[mirrorOf(j)]);
      if (e > worst) worst = e, worstJoint = j;
    }
    addFacing(t.joints, estimate);
    addCut(t.joints, jointsWithin);
    if (worst <= 0.3) {
      ++goodFrames;
      addOffsets(t, estimate);
      return;
    }
    ++over;
    if (swappedSum < 0.7 * sum && swappedSum < 0.1 * JOINT_COUNT) ++overSwapped;
    else if (t.jointsInView < JOINT_COUNT) ++overCut;
    else ++overWorst[worstJoint];
  }
  void print() const {
    static const char* names[JOINT_COUNT] = {"hip c", "spine", "shoul c", "head", "shoul L", "elbow L", "wrist L",
                                             "hand L", "shoul R", "elbow R", "wrist R", "hand R", "hip L", "knee L",
                                             "ankle L", "foot L", "hip R", "knee R", "ankle R", "foot R"};
    std::printf("\nPer joint over %d tracked frames: mean cm / within 10 cm %%\n", frames);
    for (int j = 0; j < JOINT_COUNT; ++j)
      std::printf("%-8s %5.1f %5.1f%s", names[j], 100 * errorSum[j] / std::max(1, frames),
                  100.0 * within[j] / std::max(1, frames), j % 4 == 3 ? "\n" : "   ");
    std::printf("Mean offset over %d frames with no joint > 30 cm off, in the trunk's frame, cm: up / left / "
                "forward\n",
                goodFrames);
    const double n = 100.0 / std::max(1, goodFrames);
    for (int j = 0; j < JOINT_COUNT; ++j)
      std::printf("%-8s %5.1f %5.1f %5.1f%s", names[j], n * upSum[j], n * leftSum[j], n * forwardSum[j],
                  j % 4 == 3 ? "\n" : "   ");
    static const char* boneNames[6] = {"trunk", "neck", "thigh", "shin", "upper arm", "forearm"};
    std::printf("Bone lengths, tracked minus true (true), cm:");
    for (int b = 0; b < 6; ++b) std::printf(" %s %.1f (%.1f)", boneNames[b], n * boneSum[b], n * trueSum[b]);
    std::printf("\n");
    std::printf("Tracked frames with a joint > 30 cm off: %d (%.1f %%): left/right swapped %d, body partly out "
                "of the picture %d, else by the joint farthest off:",
                over, 100.0 * over / std::max(1, frames), overSwapped, overCut);
    for (int j = 0; j < JOINT_COUNT; ++j)
      if (overWorst[j] > 0) std::printf(" %s %d", names[j], overWorst[j]);
    std::printf("\n");
    std::printf("Facing: the person faces away from the sensor in %.1f %% of tracked frames; the fitted chest "
                "points more than 120 degrees from the true one in %.1f %% of tracked frames (%.1f %% of those "
                "facing away)\n",
                100.0 * facingAway / std::max(1, frames), 100.0 * wrongWay / std::max(1, frames),
                100.0 * awayWrongWay / std::max(1, facingAway));
    static const char* edges[3] = {"top", "bottom", "a side"};
    std::printf("Cut by the picture (tracked frames, joints within 10 cm):");
    for (int c = 0; c < 3; ++c)
      std::printf(" at %s %d, %.1f %%%s", edges[c], cutFrames[c],
                  100.0 * cutWithin[c] / std::max(1, JOINT_COUNT * cutFrames[c]), c < 2 ? ";" : "\n");
  }
};

// The last frame's tracked persons whose hip centre lies within the filter's depths.
void addMatched(const TrackingRun& run, const TrackingRun::Filter& filter, Breakdown& breakdown) {
  const std::vector<PersonTruth>& truth = run.scene().truth();
  for (size_t i = 0; i < truth.size(); ++i) {
    const double z = truth[i].joints[JOINT_HIP_CENTER].z;
    if (z >= filter.nearest && z <= filter.farthest && run.matches()[i] >= 0)
      breakdown.add(truth[i], run.skeletons()[size_t(run.matches()[i])].joints);
  }
}

// Frames kept for the Google Benchmark of the tracker alone.
struct StoredFrame {
  std::vector<uint16_t> depth;
  std::vector<uint8_t> labels;
};
std::vector<StoredFrame> stored;

void evaluate(bool tuning) {
  const std::vector<std::string> captures = readableCaptures(tuning);
  ScoreCounts total, totalInView, floorTotal, floorInView;
  std::vector<double> msPerPerson;
  std::vector<std::string> rows;
  TrackingRun::Filter filter;
  filter.nearest = 1.2;
  filter.farthest = 4.0;
  printHeader(tuning ? "Tuning captures and bodies, one person, hip centre 1.2-4 m (all frames)"
                     : "Held-out captures and bodies, one person, hip centre 1.2-4 m (all frames)");
  std::vector<std::pair<std::string, std::pair<ScoreCounts, ScoreCounts>>> inView;
  Breakdown breakdown;
  uint64_t seed = tuning ? TUNING_SEEDS : HELD_OUT_SEEDS;
  for (const std::string& capture : captures) {
    std::string problem;
    std::unique_ptr<CaptureMotion> probe = CaptureMotion::load(capture, limbsOf(BodyShape()), problem);
    if (!probe) {
      std::printf("%s\n", problem.c_str());
      continue;
    }
    for (int r = 0; r < (tuning ? TUNING_RUNS_PER_CAPTURE : RUNS_PER_CAPTURE); ++r, ++seed) {
      const ScenePlan plan = benchPlan(capture, seed, probe->duration());
      TrackingRun run;
      if (!run.open(plan, problem)) {
        std::printf("%s\n", problem.c_str());
        continue;
      }
      Point3 offsets[JOINT_COUNT];
      meanPose(run.scene(), plan, offsets);
      ScoreCounts floor, floorView;
      for (int f = 0; f < run.frameCount(); ++f) {
        run.step(f, filter);
        addMatched(run, filter, breakdown);
        if (!run.skeletons().empty()) msPerPerson.push_back(run.lastTrackMs() / double(run.skeletons().size()));
        if (f % 15 == 0 && !run.skeletons().empty()) stored.push_back({run.depthMm(), run.labels()});
        const std::vector<PersonTruth>& truth = run.scene().truth();
        for (size_t i = 0; i < truth.size(); ++i) {
          const PersonTruth& t = truth[i];
          const Point3 hip = t.joints[JOINT_HIP_CENTER];
          if (hip.z < filter.nearest || hip.z > filter.farthest) continue;
          Point3 guess[JOINT_COUNT];
          for (int k = 0; k < JOINT_COUNT; ++k)
            guess[k] = {hip.x + offsets[k].x, hip.y + offsets[k].y, hip.z + offsets[k].z};
          floor.add(t.joints, guess);
          if (t.jointsInView == JOINT_COUNT) floorView.add(t.joints, guess);
        }
      }
      const std::string name = capture.substr(capture.rfind('/') + 1) + " seed " + std::to_string(seed);
      printRow(name.c_str(), run.score(), floor);
      inView.push_back({name, {run.scoreInView(), floorView}});
      total.add(run.score());
      totalInView.add(run.scoreInView());
      floorTotal.add(floor);
      floorInView.add(floorView);
    }
  }
  printRow("TOTAL", total, floorTotal);
  printHeader("The same, frames with the whole body in the picture");
  for (const auto& row : inView) printRow(row.first.c_str(), row.second.first, row.second.second);
  printRow("TOTAL", totalInView, floorInView);
  breakdown.print();

  const double median = percentile(msPerPerson, 0.5), p95 = percentile(msPerPerson, 0.95);
  std::printf("\nTracker processor time per person and frame (%zu frames): median %.2f ms, mean %.2f ms, "
              "95th percentile %.2f ms; the frame period is %.1f ms: the median is %.1f %% of it, the 95th "
              "percentile %.1f %%\n\n",
              msPerPerson.size(), median, mean(msPerPerson), p95, FRAME_PERIOD_MS, 100.0 * median / FRAME_PERIOD_MS,
              100.0 * p95 / FRAME_PERIOD_MS);
  std::fflush(stdout);
}

// With --tuning also the scripted scenes (arms raised and crossed in front of
// the chest), random poses and walks, several bodies each: motions the
// tuning captures hardly hold; then each kind of scene's error by joint.
void evaluateScenes() {
  TrackingRun::Filter filter;
  filter.nearest = 1.2;
  filter.farthest = 4.0;
  printHeader("Scripted, random and walking scenes, tuning bodies, hip centre 1.2-4 m (all frames; no floor)");
  ScoreCounts total;
  const char* const scenes[] = {"arms", "random", "walking", "enter-leave"};
  Breakdown breakdowns[std::size(scenes)];
  for (size_t s = 0; s < std::size(scenes); ++s)
    for (uint64_t seed = TUNING_SEEDS; seed < TUNING_SEEDS + 3; ++seed) {
      ScenePlan plan;
      std::string problem;
      TrackingRun run;
      if (!presetScene(scenes[s], seed, "", plan, problem) || !run.open(plan, problem)) {
        std::printf("%s\n", problem.c_str());
        continue;
      }
      for (int f = 0; f < run.frameCount(); ++f) {
        run.step(f, filter);
        addMatched(run, filter, breakdowns[s]);
      }
      const std::string name = std::string(scenes[s]) + " seed " + std::to_string(seed);
      printRow(name.c_str(), run.score(), ScoreCounts());
      total.add(run.score());
    }
  printRow("TOTAL", total, ScoreCounts());
  for (size_t s = 0; s < std::size(scenes); ++s) {
    std::printf("\nScene %s:", scenes[s]);
    breakdowns[s].print();
  }
}

// With --test-scenes N the scenes of the rendered tracker tests (standing,
// walking, arms, two persons), scored as those tests score them (frames with
// the whole body in view, from ACQUIRE_FRAMES after the person first shows),
// on seeds 1 to N: each seed and all together. The tests judge seeds 1-3
// together; more seeds tell whether a change that moves those is better or
// worse in general.
void evaluateTestScenes(int seeds) {
  std::printf("Rendered test scenes, seeds 1-%d: frames, within 10 cm %%, mean cm, frames over 30 cm %%\n", seeds);
  TrackingRun::Filter filter;
  filter.wholeBodyInView = true;
  for (const char* scene : {"standing", "walking", "arms", "two"}) {
    ScoreCounts all, firstThree;
    for (int seed = 1; seed <= seeds; ++seed) {
      ScenePlan plan;
      std::string problem;
      TrackingRun run;
      if (!presetScene(scene, uint64_t(seed), "", plan, problem) || !run.open(plan, problem)) {
        std::printf("%s\n", problem.c_str());
        return;
      }
      int firstSeen = -1;
      for (int f = 0; f < run.frameCount(); ++f) {
        run.step(f, filter);
        if (firstSeen < 0 && !run.scene().truth().empty()) firstSeen = f;
        if (firstSeen >= 0 && f == firstSeen + ACQUIRE_FRAMES) run.resetScore();
      }
      const ScoreCounts& s = run.scoreInView();
      std::printf("%-9s seed %-3d %5d %6.1f %6.1f %6.1f\n", scene, seed, s.frames, s.percentWithin10cm(),
                  s.meanErrorCm(), s.percentFramesOver30cm());
      all.add(s);
      if (seed <= 3) firstThree.add(s);
    }
    if (seeds > 3)
      std::printf("%-9s seeds 1-3 %4d %6.1f %6.1f %6.1f\n", scene, firstThree.frames, firstThree.percentWithin10cm(),
                  firstThree.meanErrorCm(), firstThree.percentFramesOver30cm());
    std::printf("%-9s all      %5d %6.1f %6.1f %6.1f\n\n", scene, all.frames, all.percentWithin10cm(),
                all.meanErrorCm(), all.percentFramesOver30cm());
  }
}

void BM_TrackHeldOutFrame(benchmark::State& state) {
  if (stored.empty()) {
    state.SkipWithError("no tracked frames stored");
    return;
  }
  BodyTracker tracker;
  std::vector<SkeletonEstimate> out(BodyTracker::MAX_PLAYERS);
  size_t i = 0;
  for (auto _ : state) {
    const StoredFrame& f = stored[i++ % stored.size()];
    benchmark::DoNotOptimize(tracker.track(f.depth.data(), f.labels.data(), PlayerSegmenter::WIDTH,
                                           PlayerSegmenter::HEIGHT, out.data(), int(out.size())));
  }
}
BENCHMARK(BM_TrackHeldOutFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--test-scenes") {
    evaluateTestScenes(argc > 2 ? std::max(1, std::atoi(argv[2])) : 12);
    return 0;
  }
  const bool tuning = mode == "--tuning";
  evaluate(tuning);
  if (tuning) evaluateScenes();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
