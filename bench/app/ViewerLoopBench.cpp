// The whole viewer loop on the simulated sensor under the real frame pacer:
// the rate at which frames are drawn against the 60 Hz target, and the
// process's CPU use (all threads, the sensor's included) per second, with the
// ground grid and axes in the scene and without them. The two alternate in
// one-second blocks within one run, so both see the same machine load. And
// the same loop while recording, with the recorder's written and dropped
// frames; and with the point cloud shown.
#include <benchmark/benchmark.h>

#include <FL/Fl_Window.H>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/ViewerContent.h"
#include "engine/window/Window.h"
#include "util/ApplicationWindow.h"

namespace {

constexpr int BLOCK_FRAMES = 60;

struct Tally {
  double wall = 0.0, cpu = 0.0;
  size_t draws = 0;
  double drawnRate() const { return static_cast<double>(draws) / wall; }
  double cpuPerSecond() const { return cpu / wall; }
};

// The axis models and grid model 0, as the viewer adds them.
void showGrid(vemout_ApplicationWindow& app, bool on) {
  vemo_Scene& scene = app.getScene();
  vemo_Model* models[4] = {&app.getAxisModel(0), &app.getAxisModel(1), &app.getAxisModel(2), &app.getGridModel(0)};
  for (vemo_Model* model : models) {
    if (on)
      scene.addModel(model);
    else
      scene.removeModel(model);
  }
}

// Runs the viewer loop for the benchmark's iterations, recording into
// `recordFolder` when it is not empty. With `alternateGrid` the grid and axes
// go in and out of the scene every block, and tally[0] holds the blocks
// without them, tally[1] those with them; otherwise everything is in
// tally[1].
bool runViewerLoop(benchmark::State& state, const std::string& recordFolder, bool alternateGrid, Tally tally[2],
                   bool pointCloud = false) {
  setenv("VEMO_SENSOR", "sim", 1);
  ViewerContent content;
  if (!content.startUp()) {
    state.SkipWithError("the simulated sensor did not open");
    return false;
  }
  if (!recordFolder.empty() && !content.startRecording(recordFolder)) {
    state.SkipWithError("cannot record");
    return false;
  }
  vemout_ApplicationWindow app;
  app.getOuterWindow()->resize(0, 0, 960, 544);
  app.getRenderWindow()->setWindowGeometry(0, 0, 960, 544);
  content.setUpBeforeOpen(app);
  app.open();
  content.setUpAfterOpen(app);
  content.showPointCloud(pointCloud);

  bool gridOn = true;
  int inBlock = 0;
  std::clock_t cpuStart = std::clock();
  auto wallStart = std::chrono::steady_clock::now();
  auto closeBlock = [&]() {
    auto now = std::chrono::steady_clock::now();
    std::clock_t cpuNow = std::clock();
    tally[gridOn].wall += std::chrono::duration<double>(now - wallStart).count();
    tally[gridOn].cpu += static_cast<double>(cpuNow - cpuStart) / CLOCKS_PER_SEC;
    wallStart = now;
    cpuStart = cpuNow;
    inBlock = 0;
  };
  for (auto _ : state) {
    if (!app.update()) break;
    content.frameStep();
    tally[gridOn].draws += app.getPacer().shouldDraw();
    if (++inBlock < BLOCK_FRAMES) continue;
    closeBlock();
    if (alternateGrid) {
      gridOn = !gridOn;
      showGrid(app, gridOn);
    }
  }
  if (inBlock > 0) closeBlock();
  if (!recordFolder.empty()) {
    const FrameRecorder& recorder = content.getRecorder();
    state.counters["frames_written"] = recorder.getWritten();
    state.counters["frames_dropped"] = recorder.getDropped();
  }
  content.tearDown();
  return true;
}

void BM_ViewerLoopSimulatedSensor(benchmark::State& state) {
  Tally tally[2];
  if (!runViewerLoop(state, "", true, tally)) return;
  if (tally[0].wall <= 0.0 || tally[1].wall <= 0.0) {
    state.SkipWithError("the loop ended before both variants ran");
    return;
  }
  state.counters["drawn_fps_grid"] = tally[1].drawnRate();
  state.counters["drawn_fps_no_grid"] = tally[0].drawnRate();
  state.counters["drawn_vs_60Hz_grid"] = tally[1].drawnRate() / 60.0;
  state.counters["cpu_s_per_s_grid"] = tally[1].cpuPerSecond();
  state.counters["cpu_s_per_s_no_grid"] = tally[0].cpuPerSecond();
  // The grid's share of the frame's CPU; the target is at most 0.10.
  state.counters["grid_cpu_share"] = 1.0 - tally[0].cpuPerSecond() / tally[1].cpuPerSecond();
}
BENCHMARK(BM_ViewerLoopSimulatedSensor)->Iterations(1200)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same loop recording (argument 1) against not recording (0), the
// repetitions interleaved; the recording goes to a fresh folder each time.
void reportLoop(benchmark::State& state, const Tally& tally) {
  if (tally.wall <= 0.0) return state.SkipWithError("the loop did not run");
  state.counters["drawn_fps"] = tally.drawnRate();
  state.counters["drawn_vs_60Hz"] = tally.drawnRate() / 60.0;
  state.counters["loop_steps_per_s"] = static_cast<double>(state.iterations()) / tally.wall;
  state.counters["cpu_s_per_s"] = tally.cpuPerSecond();
  // Less bound to the machine's load than the rates: what a drawn frame costs.
  state.counters["cpu_ms_per_draw"] = tally.draws > 0 ? 1000.0 * tally.cpu / static_cast<double>(tally.draws) : 0.0;
}

void BM_ViewerLoopRecording(benchmark::State& state) {
  Tally tally[2];
  if (state.range(0) == 0) {
    if (runViewerLoop(state, "", false, tally)) reportLoop(state, tally[1]);
    return;
  }
  char folder[] = "/tmp/vemo-bench-take-XXXXXX";
  if (mkdtemp(folder) == nullptr) return state.SkipWithError("no temporary folder");
  if (runViewerLoop(state, std::string(folder) + "/take", false, tally)) reportLoop(state, tally[1]);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ViewerLoopRecording)
    ->Args({0, 1})->Args({1, 1})->Args({0, 2})->Args({1, 2})->Args({0, 3})->Args({1, 3})
    ->ArgNames({"recording", "round"})->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

// The loop with the point cloud shown (1) against without it (0), the
// repetitions interleaved; the target is 59 drawn frames a second or more.
void BM_ViewerLoopPointCloud(benchmark::State& state) {
  Tally tally[2];
  if (runViewerLoop(state, "", false, tally, state.range(0) == 1)) reportLoop(state, tally[1]);
}
BENCHMARK(BM_ViewerLoopPointCloud)
    ->Args({0, 1})->Args({1, 1})->Args({0, 2})->Args({1, 2})->Args({0, 3})->Args({1, 3})
    ->ArgNames({"cloud", "round"})->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
