// What the viewer's 100-division ground grid and its axes cost to draw, and
// why: the application window's default scene from its default camera, in
// four ways taken in turn (without the grid, with it, with it but line
// smoothing switched off, and with it but the depth test off), each frame
// finished before it is timed. Besides the CPU per frame (the whole
// process's, so llvmpipe's rendering threads count too), each way counts the
// fragments that reached the frame buffer (an occlusion query): with the
// depth test off that is every fragment the grid's lines make, with it on
// only those not behind an earlier line. Run under Xvfb with Mesa's llvmpipe.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <string>

#include "bench/engine/draw/Interleaved.h"
#include "engine/window/Window.h"
#include "util/ApplicationWindow.h"

namespace {

constexpr int WINDOW_WIDTH = 960, WINDOW_HEIGHT = 544;
constexpr int GRID_DIVISIONS = 100;

// The viewer's window with its grid and axes, shown once.
struct GridScene {
  vemout_ApplicationWindow app;
  vemo_Model* models[4] = {&app.getAxisModel(0), &app.getAxisModel(1), &app.getAxisModel(2), &app.getGridModel(0)};
  int modes[4] = {};
  GLuint query = 0;

  GridScene() {
    app.getOuterWindow()->resize(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    app.getRenderWindow()->setWindowGeometry(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    app.getGrid().setGridDivisions(GRID_DIVISIONS);
    for (int i = 0; i < 4; ++i) {
      app.getScene().addModel(models[i]);
      modes[i] = models[i]->getDrawMode();
    }
    app.open();
    vemo_Window* window = app.getRenderWindow();
    for (int i = 0; i < 20 && !window->hasDrawn(); ++i) Fl::wait(0.05);
    window->make_current();
    glGenQueries(1, &query);
  }

  // One whole frame; returns the fragments it wrote.
  GLuint frame(bool grid, bool smooth, bool depthTest) {
    for (int i = 0; i < 4; ++i) models[i]->setDrawMode(grid ? modes[i] : 0);
    vemo_Window* window = app.getRenderWindow();
    window->make_current();
    if (smooth)
      glEnable(GL_LINE_SMOOTH);
    else
      glDisable(GL_LINE_SMOOTH);
    if (!depthTest) glDisable(GL_DEPTH_TEST);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    window->redraw();
    Fl::flush();
    window->make_current();
    glEndQuery(GL_SAMPLES_PASSED);
    glFinish();
    GLuint fragments = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &fragments);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    return fragments;
  }
};

void gridFrames(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) return state.SkipWithError("no DISPLAY: run under xvfb-run");
  // Kept until the process ends: the window stays shown between runs.
  static GridScene* scene = new GridScene;
  GLuint fragments[4] = {};
  auto way = [&](int k, bool grid, bool smooth, bool depthTest) {
    return [&, k, grid, smooth, depthTest] { fragments[k] = scene->frame(grid, smooth, depthTest); };
  };
  runInterleaved(state, {{"no_grid", way(0, false, true, true)}, {"grid", way(1, true, true, true)},
                         {"grid_unsmoothed", way(2, true, false, true)}, {"grid_no_depth_test", way(3, true, true, false)}},
                 20);
  state.counters["fragments_no_grid"] = fragments[0];
  state.counters["fragments_grid"] = fragments[1];
  state.counters["fragments_grid_unsmoothed"] = fragments[2];
  state.counters["fragments_grid_no_depth_test"] = fragments[3];
  const double cpu0 = state.counters["no_grid_cpu_ms"], cpu1 = state.counters["grid_cpu_ms"];
  const double cpu2 = state.counters["grid_unsmoothed_cpu_ms"];
  if (fragments[1] > fragments[0]) state.counters["grid_ns_per_fragment"] = 1e6 * (cpu1 - cpu0) / (fragments[1] - fragments[0]);
  // Every fragment the lines make, drawn or hidden.
  if (fragments[3] > fragments[0])
    state.counters["grid_ns_per_made_fragment"] = 1e6 * (cpu1 - cpu0) / (fragments[3] - fragments[0]);
  if (fragments[2] > fragments[0])
    state.counters["unsmoothed_ns_per_fragment"] = 1e6 * (cpu2 - cpu0) / (fragments[2] - fragments[0]);
}
BENCHMARK(gridFrames)->Arg(0)->Arg(1)->Iterations(100)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
