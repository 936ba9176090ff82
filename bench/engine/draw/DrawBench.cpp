// Drawing speed of the default scene with the viewer's 20 joint spheres and
// one sphere of 100 divisions, with vertex arrays on and off in turn; run
// under Xvfb with Mesa's llvmpipe. CPU time is the whole process's, so
// llvmpipe's rendering threads count too; the immediate/arrays counter is
// the ratio to quote, the same whichever way goes first (the argument).
// Also: normals after moving one vertex of a 1,000,000-triangle face set,
// incremental update against a full recomputation.
#include <benchmark/benchmark.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Interleaved.h"
#include "engine/scene/Light.h"
#include "engine/scene/Model.h"
#include "engine/scene/Scene.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/shape/PresetMaterials.h"
#include "engine/window/Window.h"
#include "util/SphereModel.h"

namespace {

constexpr int WINDOW_WIDTH = 960, WINDOW_HEIGHT = 544;
constexpr int JOINTS = 20;

// Waits for the frame to be finished so a frame's cost is measured whole.
class FinishingWindow : public vemo_Window {
public:
  using vemo_Window::vemo_Window;
  void afterDraw() override { glFinish(); }
};

// The application window's default scene with the viewer's spheres, shown once.
struct SceneSetup {
  std::unique_ptr<Fl_Window> outer;
  FinishingWindow* window = nullptr;
  vemo_Scene scene;
  vemo_Light light{LIGHT_PARALLEL};
  vemo_Model camera, lightModel;
  std::vector<vemout_SphereModel> joints = std::vector<vemout_SphereModel>(JOINTS);
  vemout_SphereModel big;

  SceneSetup() {
    vemo_InitPresetMaterials();
    outer = std::make_unique<Fl_Window>(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, "draw bench");
    window = new FinishingWindow(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, "render");
    outer->end();
    lightModel.setShape(&light);
    lightModel.setMaterial(PresetMaterial35);
    lightModel.getMaterial()->setAmbientAndDiffuse(1.0f, 1.0f, 1.0f);
    lightModel.glFocus(-1, -1, -1);
    scene.setBlending(true);
    scene.setBackgroundColor(0.5f, 0.8f, 1.0f);
    scene.setCamera(&camera);
    scene.addModel(&lightModel);
    camera.glPlaceAt(0, 0, 100);
    camera.glFocus(0, 0, 0);
    camera.glUpvec(0, 1, 0);
    for (int i = 0; i < JOINTS; ++i) {
      joints[i].setSphere(8, 1.0);
      joints[i].setMaterial(PresetMaterial13);
      joints[i].glPlaceAt(-30 + 3.0 * i, 20 * std::sin(i * 0.7), 0);
      scene.addModel(&joints[i]);
    }
    big.setSphere(100, 15.0);
    big.setMaterial(PresetMaterial14);
    scene.addModel(&big);
    window->setScene(&scene);
    outer->show();
    window->show();
    for (int i = 0; i < 20 && !window->hasDrawn(); ++i) Fl::wait(0.05);
  }
};

// Arrays and immediate mode in turn, each frame timed on its own.
void drawFrames(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: run under xvfb-run");
    return;
  }
  // Kept until the process ends: the window stays shown between runs, and no
  // model outlives the engine-wide state it was registered with.
  static SceneSetup* setup = new SceneSetup;
  auto frameWith = [](bool arrays) {
    return [arrays] {
      setup->window->setArrayMode(arrays);
      setup->window->redraw();
      Fl::flush();
    };
  };
  runInterleaved(state, {{"arrays", frameWith(true)}, {"immediate", frameWith(false)}}, 20);
}
BENCHMARK(drawFrames)->Arg(0)->Arg(1)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A 1,000,000-triangle height field, 708 x 708 quads split in two.
void buildMillionTriangles(vemo_IndexFaceSet& set) {
  const int n = 708;
  std::vector<vemo_Vector> positions;
  positions.reserve(static_cast<size_t>(n + 1) * (n + 1));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) positions.emplace_back(i, j, std::sin(i * 0.05) * std::cos(j * 0.07));
  std::vector<int> indices;
  indices.reserve(static_cast<size_t>(n) * n * 6);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
      indices.insert(indices.end(), {a, b, c, a, c, d});
    }
  set.buildFromArrays(static_cast<int>(indices.size() / 3), 3, indices.data(), static_cast<int>(positions.size()),
                      positions.data(), 0);
}

void normalsAfterOneMove(benchmark::State& state) {
  vemo_IndexFaceSet set;
  buildMillionTriangles(set);
  set.updateVertexNormals();
  const int vertex = set.getVertexCount() / 2 + 300;
  const vemo_Vector rest = set.getVertexPosition(vertex);
  double lift = 0.0;
  for (auto _ : state) {
    lift = lift > 0.5 ? 0.0 : lift + 0.1;
    set.moveVertex(vertex, rest.x, rest.y, rest.z + lift);
    set.updateVertexNormals();
    benchmark::DoNotOptimize(set.getVertexNormalArray());
  }
  state.counters["updates/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["triangles"] = set.getFaceCount();
}
BENCHMARK(normalsAfterOneMove)->Unit(benchmark::kMicrosecond);

void normalsFullRecomputation(benchmark::State& state) {
  vemo_IndexFaceSet source;
  buildMillionTriangles(source);
  vemo_IndexFaceSet set;
  for (auto _ : state) {
    state.PauseTiming();
    set.cloneShape(&source);  // a face set without normals yet
    state.ResumeTiming();
    set.updateVertexNormals();
    benchmark::DoNotOptimize(set.getVertexNormalArray());
  }
  state.counters["updates/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["triangles"] = set.getFaceCount();
}
BENCHMARK(normalsFullRecomputation)->Unit(benchmark::kMillisecond);

}  // namespace
