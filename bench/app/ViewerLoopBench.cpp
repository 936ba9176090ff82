// The whole viewer loop on the simulated sensor under the real frame pacer:
// the rate at which frames are drawn against the 60 Hz target, and the
// process's CPU use (all threads, the sensor's included) per second; and the
// same loop while recording, with the recorder's written and dropped frames.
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

// Runs the viewer loop for the benchmark's iterations, recording into
// `recordFolder` when it is not empty.
void runViewerLoop(benchmark::State& state, const std::string& recordFolder) {
  setenv("VEMO_SENSOR", "sim", 1);
  ViewerContent content;
  if (!content.startUp()) {
    state.SkipWithError("the simulated sensor did not open");
    return;
  }
  if (!recordFolder.empty() && !content.startRecording(recordFolder)) {
    state.SkipWithError("cannot record");
    return;
  }
  vemout_ApplicationWindow app;
  app.getOuterWindow()->resize(0, 0, 960, 544);
  app.getRenderWindow()->setWindowGeometry(0, 0, 960, 544);
  content.setUpBeforeOpen(app);
  app.open();
  content.setUpAfterOpen(app);

  size_t draws = 0;
  std::clock_t cpuStart = std::clock();
  auto wallStart = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!app.update()) break;
    content.frameStep();
    draws += app.getPacer().shouldDraw();
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  const FrameRecorder& recorder = content.getRecorder();
  content.tearDown();

  double drawRate = static_cast<double>(draws) / wall;
  state.counters["drawn_fps"] = drawRate;
  state.counters["drawn_vs_60Hz"] = drawRate / 60.0;
  state.counters["loop_steps_per_s"] = static_cast<double>(state.iterations()) / wall;
  state.counters["cpu_s_per_s"] = cpu / wall;
  if (!recordFolder.empty()) {
    state.counters["frames_written"] = recorder.getWritten();
    state.counters["frames_dropped"] = recorder.getDropped();
  }
}

void BM_ViewerLoopSimulatedSensor(benchmark::State& state) { runViewerLoop(state, ""); }
BENCHMARK(BM_ViewerLoopSimulatedSensor)->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same loop recording (argument 1) against not recording (0), the
// repetitions interleaved; the recording goes to a fresh folder each time.
void BM_ViewerLoopRecording(benchmark::State& state) {
  if (state.range(0) == 0) return runViewerLoop(state, "");
  char folder[] = "/tmp/vemo-bench-take-XXXXXX";
  if (mkdtemp(folder) == nullptr) return state.SkipWithError("no temporary folder");
  runViewerLoop(state, std::string(folder) + "/take");
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ViewerLoopRecording)
    ->Args({0, 1})->Args({1, 1})->Args({0, 2})->Args({1, 2})->Args({0, 3})->Args({1, 3})
    ->ArgNames({"recording", "round"})->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
