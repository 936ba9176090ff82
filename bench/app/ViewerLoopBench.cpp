// The whole viewer loop on the simulated sensor under the real frame pacer:
// the rate at which frames are drawn against the 60 Hz target, and the
// process's CPU use (all threads, the sensor's included) per second, with the
// ground grid and axes in the scene and without them. The two alternate in
// one-second blocks within one run, so both see the same machine load. The
// same loop with each part of the scene left out in turn, for the share of
// the frame's CPU each part costs. And the same loop while recording, with
// the recorder's written and dropped frames; and with the point cloud shown.
// Every loop runs its first second before anything is counted.
#include <benchmark/benchmark.h>

#include <FL/Fl_Window.H>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/HeapSetting.h"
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

// The window's half of the viewer's start-up, at the viewer's size.
void openViewer(vemout_ApplicationWindow& app, ViewerContent& content) {
  app.getOuterWindow()->resize(0, 0, 960, 544);
  app.getRenderWindow()->setWindowGeometry(0, 0, 960, 544);
  content.setUpBeforeOpen(app);
  app.open();
  content.setUpAfterOpen(app);
}

// One step of the viewer's loop, counting the frame when the pacer drew it;
// false once the window is gone.
bool step(vemout_ApplicationWindow& app, ViewerContent& content, size_t& draws) {
  if (!app.update()) return false;
  content.frameStep();
  draws += app.getPacer().shouldDraw();
  return true;
}

// The loop's first second, run before anything is tallied: it maps the
// window and makes the driver compile a program for every new combination
// of drawing state, steps that can each take longer than a frame and are
// not what a running viewer costs. Returns the frames it drew.
size_t warmUp(vemout_ApplicationWindow& app, ViewerContent& content) {
  size_t draws = 0;
  for (int i = 0; i < BLOCK_FRAMES; ++i)
    if (!step(app, content, draws)) break;
  return draws;
}

// Wall and CPU time since the last block ended, added to a tally.
class BlockClock {
public:
  void close(Tally& tally) {
    auto now = std::chrono::steady_clock::now();
    std::clock_t cpuNow = std::clock();
    tally.wall += std::chrono::duration<double>(now - wallStart_).count();
    tally.cpu += static_cast<double>(cpuNow - cpuStart_) / CLOCKS_PER_SEC;
    wallStart_ = now;
    cpuStart_ = cpuNow;
  }

private:
  std::clock_t cpuStart_ = std::clock();
  std::chrono::steady_clock::time_point wallStart_ = std::chrono::steady_clock::now();
};

// Runs the viewer loop for the benchmark's iterations, recording into
// `recordFolder` when it is not empty. With `alternateGrid` the grid and axes
// go in and out of the scene every block, and tally[0] holds the blocks
// without them, tally[1] those with them; otherwise everything is in
// tally[1].
bool runViewerLoop(benchmark::State& state, const std::string& recordFolder, bool alternateGrid, Tally tally[2],
                   bool pointCloud = false) {
  setenv("VEMO_SENSOR", "sim", 1);
  keepFreedHeapForNextFrame();  // as the viewer's start does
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
  openViewer(app, content);
  content.showPointCloud(pointCloud);
  state.counters["warm_up_drawn"] = warmUp(app, content);

  bool gridOn = true;
  int inBlock = 0;
  BlockClock clock;
  for (auto _ : state) {
    if (!step(app, content, tally[gridOn].draws)) break;
    if (++inBlock < BLOCK_FRAMES) continue;
    clock.close(tally[gridOn]);
    inBlock = 0;
    if (alternateGrid) {
      gridOn = !gridOn;
      showGrid(app, gridOn);
    }
  }
  if (inBlock > 0) clock.close(tally[gridOn]);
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

// The parts of the viewer's scene, each left out in turn by drawing it with
// draw mode 0 (the models keep their places in the lists).
struct SceneParts {
  static constexpr int COUNT = 3;
  static constexpr const char* NAMES[COUNT] = {"grid_axes", "spheres", "sprites"};
  std::vector<vemo_Model*> models[COUNT];
  std::vector<int> modes[COUNT];

  SceneParts(vemout_ApplicationWindow& app, const ViewerContent& content) {
    for (int i = 0; i < 3; ++i) models[0].push_back(&app.getAxisModel(i));
    models[0].push_back(&app.getGridModel(0));
    for (vemo_Model* model : app.getScene().getModels())
      for (int j = 0; j < KinectDevice::JOINT_COUNT; ++j)
        if (model == content.getJoint(j)) models[1].push_back(model);
    models[2] = app.getScene().getOverlayModels();
    for (int p = 0; p < COUNT; ++p)
      for (vemo_Model* model : models[p]) modes[p].push_back(model->getDrawMode());
  }
  // Variant 0 shows everything, variant p + 1 everything but part p, the
  // last variant nothing.
  void show(int variant) {
    for (int p = 0; p < COUNT; ++p) {
      const bool on = variant != p + 1 && variant != COUNT + 1;
      for (size_t m = 0; m < models[p].size(); ++m) models[p][m]->setDrawMode(on ? modes[p][m] : 0);
    }
  }
};

void BM_ViewerLoopParts(benchmark::State& state) {
  setenv("VEMO_SENSOR", "sim", 1);
  keepFreedHeapForNextFrame();  // as the viewer's start does
  ViewerContent content;
  if (!content.startUp()) return state.SkipWithError("the simulated sensor did not open");
  vemout_ApplicationWindow app;
  openViewer(app, content);
  SceneParts parts(app, content);
  warmUp(app, content);
  constexpr int VARIANTS = SceneParts::COUNT + 2;
  Tally tally[VARIANTS];
  int variant = 0, inBlock = 0;
  BlockClock clock;
  for (auto _ : state) {
    if (!step(app, content, tally[variant].draws)) break;
    if (++inBlock < BLOCK_FRAMES) continue;
    clock.close(tally[variant]);
    inBlock = 0;
    variant = (variant + 1) % VARIANTS;
    parts.show(variant);
  }
  content.tearDown();
  for (const Tally& t : tally)
    if (t.wall <= 0.0 || t.draws == 0) return state.SkipWithError("the loop ended before every variant ran");
  // CPU per drawn frame: the pacer may skip draws on a loaded machine.
  auto perFrame = [&](int v) { return tally[v].cpu / static_cast<double>(tally[v].draws); };
  state.counters["cpu_ms_per_frame"] = 1000.0 * perFrame(0);
  state.counters["cpu_ms_per_frame_empty"] = 1000.0 * perFrame(VARIANTS - 1);
  state.counters["drawn_fps"] = tally[0].drawnRate();
  for (int p = 0; p < SceneParts::COUNT; ++p)
    state.counters[std::string("share_") + SceneParts::NAMES[p]] = 1.0 - perFrame(p + 1) / perFrame(0);
}
BENCHMARK(BM_ViewerLoopParts)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMillisecond);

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
