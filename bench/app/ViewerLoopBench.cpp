// The whole viewer loop on the simulated sensor under the real frame pacer:
// the rate at which frames are drawn against the 60 Hz target, and the
// process's CPU use (all threads, the sensor's included) per second.
#include <benchmark/benchmark.h>

#include <FL/Fl_Window.H>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "app/ViewerContent.h"
#include "engine/window/Window.h"
#include "util/ApplicationWindow.h"

namespace {

void BM_ViewerLoopSimulatedSensor(benchmark::State& state) {
  setenv("VEMO_SENSOR", "sim", 1);
  ViewerContent content;
  if (!content.startUp()) {
    state.SkipWithError("the simulated sensor did not open");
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
  content.tearDown();

  double drawRate = static_cast<double>(draws) / wall;
  state.counters["drawn_fps"] = drawRate;
  state.counters["drawn_vs_60Hz"] = drawRate / 60.0;
  state.counters["loop_steps_per_s"] = static_cast<double>(state.iterations()) / wall;
  state.counters["cpu_s_per_s"] = cpu / wall;
}
BENCHMARK(BM_ViewerLoopSimulatedSensor)->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
