// How well and how fast the body tracker follows persons it was never tuned
// on: held-out captures rendered on held-out bodies, one person whose hip
// centre stays 1.2-4 m from the sensor, run through the player segmentation
// and the tracker as the runtime does. Prints per run and in total: tracked
// frames, joints within 10 cm of the truth (untracked frames count as wrong),
// the mean joint error of tracked frames, frames with any joint more than
// 30 cm off, the same for frames with the whole body in the picture, and
// beside them the floor: the capture's mean pose placed at the true hip
// centre. Then the tracker's time per person and frame against the 33.3 ms
// frame period (processor time of the tracking thread), and a Google
// Benchmark of the tracker alone on stored frames of those runs.
//
// Held out of all tuning (do not tune or train on them): the captures
// 131_02.bvh and 131_03.bvh of tracking/synth/captures and Boxing_Toes.bvh of
// Debian's assimp-testmodels, and every body made from a seed at or above
// HELD_OUT_SEEDS. Free for tuning: 131_01, 01_01, 01_03, random and scripted
// poses, bodies from seeds below HELD_OUT_SEEDS. With --tuning the same runs
// take the tuning captures and bodies from TUNING_SEEDS instead, so a change
// is judged there first.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tracking/synth/TrackingScore.h"

using namespace vemosynth;
using namespace vemotrack;

namespace {

constexpr uint64_t HELD_OUT_SEEDS = 900000;
constexpr uint64_t TUNING_SEEDS = 1000;
constexpr int RUNS_PER_CAPTURE = 3;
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
  uint64_t seed = tuning ? TUNING_SEEDS : HELD_OUT_SEEDS;
  for (const std::string& capture : captures) {
    std::string problem;
    std::unique_ptr<CaptureMotion> probe = CaptureMotion::load(capture, limbsOf(BodyShape()), problem);
    if (!probe) {
      std::printf("%s\n", problem.c_str());
      continue;
    }
    for (int r = 0; r < RUNS_PER_CAPTURE; ++r, ++seed) {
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
        if (!run.skeletons().empty()) msPerPerson.push_back(run.lastTrackMs() / double(run.skeletons().size()));
        if (f % 15 == 0 && !run.skeletons().empty()) stored.push_back({run.depthMm(), run.labels()});
        for (const PersonTruth& t : run.scene().truth()) {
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

  const double median = percentile(msPerPerson, 0.5), p95 = percentile(msPerPerson, 0.95);
  std::printf("\nTracker processor time per person and frame (%zu frames): median %.2f ms, mean %.2f ms, "
              "95th percentile %.2f ms; the frame period is %.1f ms: the median is %.1f %% of it, the 95th "
              "percentile %.1f %%\n\n",
              msPerPerson.size(), median, mean(msPerPerson), p95, FRAME_PERIOD_MS, 100.0 * median / FRAME_PERIOD_MS,
              100.0 * p95 / FRAME_PERIOD_MS);
  std::fflush(stdout);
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
  evaluate(argc > 1 && std::string(argv[1]) == "--tuning");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
