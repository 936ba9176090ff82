// The viewer's picture path per frame: a new 640 x 480 colour frame and a new
// 320 x 240 depth frame copied into the two sprites' images, marked changed
// and drawn by the engine (re-upload with glTexSubImage2D, then the two
// overlay rectangles). The reference, in the same run, is the same work in
// bare OpenGL in a window of the same size: the same row copies into
// buffers of the same stride, glTexSubImage2D of the pictures' rows into two
// texture objects, two textured quads, finish and swap. The two run in turn
// in one benchmark. Run under Xvfb with Mesa's llvmpipe; CPU time is the
// whole process's, so llvmpipe's rendering threads count too.
#include <benchmark/benchmark.h>

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Interleaved.h"
#include "engine/image/Image.h"
#include "engine/scene/Light.h"
#include "engine/scene/Model.h"
#include "engine/scene/Scene.h"
#include "engine/shape/PresetMaterials.h"
#include "engine/window/Window.h"
#include "util/SpriteModel.h"

namespace {

constexpr int VIEW_W = 960, VIEW_H = 544;

// A camera frame as the device delivers it: top-down RGBA rows.
struct CameraFrame {
  int w, h;
  std::vector<uint8_t> pixels;
  CameraFrame(int w_, int h_) : w(w_), h(h_), pixels(size_t(4) * w_ * h_) {
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 + 3);
  }
};

// Copies the frame into a buffer whose row 0 is the picture's bottom row,
// as a producer fills a vemo_Image.
void copyFrame(const CameraFrame& frame, uint8_t* buffer, int bufferW, uint8_t salt) {
  for (int y = 0; y < frame.h; ++y) {
    uint8_t* row = buffer + size_t(4) * bufferW * (frame.h - 1 - y);
    std::memcpy(row, frame.pixels.data() + size_t(4) * frame.w * y, size_t(4) * frame.w);
    row[0] = salt;
  }
}

class FinishingWindow : public vemo_Window {
public:
  using vemo_Window::vemo_Window;
  void afterDraw() override { glFinish(); }
};

// The viewer's scene: default light and camera, two sprites as overlays.
struct SpriteSetup {
  std::unique_ptr<Fl_Window> outer;
  FinishingWindow* window = nullptr;
  vemo_Scene scene;
  vemo_Light light{LIGHT_PARALLEL};
  vemo_Model camera, lightModel;
  vemout_SpriteModel colour, depth;
  vemo_Image colourImage{640, 480}, depthImage{320, 240};

  SpriteSetup() {
    vemo_InitPresetMaterials();
    outer = std::make_unique<Fl_Window>(0, 0, VIEW_W, VIEW_H, "sprite bench");
    window = new FinishingWindow(0, 0, VIEW_W, VIEW_H, "render");
    outer->end();
    lightModel.setShape(&light);
    lightModel.setMaterial(PresetMaterial35);
    lightModel.glFocus(-1, -1, -1);
    scene.setBackgroundColor(0.5f, 0.8f, 1.0f);
    scene.setCamera(&camera);
    scene.addModel(&lightModel);
    camera.glPlaceAt(0, 0, 100);
    camera.glFocus(0, 0, 0);
    colour.getTexture().setImage(&colourImage);
    colour.setSpriteSize(-1, -1);
    depth.getTexture().setImage(&depthImage);
    depth.setSpriteSize(-1, -1);
    colour.fitToWindow(window, &scene);
    depth.fitToWindow(window, &scene);
    colour.setScale(0.5);
    colour.glPlaceAt(-320, 152, 0);
    depth.glPlaceAt(-320, -88, 0);
    scene.addOverlayModel(&colour);
    scene.addOverlayModel(&depth);
    window->setScene(&scene);
    outer->show();
    window->show();
    for (int i = 0; i < 20 && !window->hasDrawn(); ++i) Fl::wait(0.05);
  }
};

// Two texture objects and two quads in plain OpenGL.
class BareWindow : public Fl_Gl_Window {
public:
  BareWindow(int x, int y, int w, int h) : Fl_Gl_Window(x, y, w, h) {}
  void draw() override {}

  void setUp() {
    make_current();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(2, names);
    createTexture(names[0], 1024, 512);
    createTexture(names[1], 512, 256);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glClearColor(0.5f, 0.8f, 1.0f, 1.0f);
    glViewport(0, 0, VIEW_W, VIEW_H);
  }

  GLuint colourTexture() const { return names[0]; }

  void frame(const uint8_t* colour, const uint8_t* depth) {
    make_current();
    glBindTexture(GL_TEXTURE_2D, names[0]);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 1024);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, colour);
    glBindTexture(GL_TEXTURE_2D, names[1]);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 512);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, depth);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, names[0]);
    quad(-1.0f, 1.0f - 480.0f / VIEW_H, 0.625f, 0.9375f);
    glBindTexture(GL_TEXTURE_2D, names[1]);
    quad(-1.0f, 1.0f - 960.0f / VIEW_H, 0.625f, 0.9375f);
    glFinish();
    swap_buffers();
  }

private:
  static void createTexture(GLuint name, int w, int h) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }

  // A 320 x 240 pixel quad with its lower-left corner at (x, y) in clip space.
  static void quad(float x, float y, float s, float t) {
    const float w = 640.0f / VIEW_W, h = 480.0f / VIEW_H;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x, y);
    glTexCoord2f(s, 0);
    glVertex2f(x + w, y);
    glTexCoord2f(s, t);
    glVertex2f(x + w, y + h);
    glTexCoord2f(0, t);
    glVertex2f(x, y + h);
    glEnd();
  }

  GLuint names[2] = {0, 0};
};

struct BareSetup {
  std::unique_ptr<Fl_Window> outer;
  BareWindow* window = nullptr;
  std::vector<uint8_t> colour = std::vector<uint8_t>(size_t(4) * 1024 * 512);
  std::vector<uint8_t> depth = std::vector<uint8_t>(size_t(4) * 512 * 256);

  BareSetup() {
    outer = std::make_unique<Fl_Window>(0, 0, VIEW_W, VIEW_H, "bare bench");
    window = new BareWindow(0, 0, VIEW_W, VIEW_H);
    outer->end();
    outer->show();
    window->show();
    Fl::wait(0.1);
    window->setUp();
  }
};

const CameraFrame& colourFrame() {
  static const CameraFrame frame(640, 480);
  return frame;
}

const CameraFrame& depthFrame() {
  static const CameraFrame frame(320, 240);
  return frame;
}

void spriteFrame(SpriteSetup& setup, uint8_t salt) {
  copyFrame(colourFrame(), setup.colourImage.getBufPointer(), 1024, salt);
  setup.colourImage.markChanged();
  copyFrame(depthFrame(), setup.depthImage.getBufPointer(), 512, salt);
  setup.depthImage.markChanged();
  setup.window->redraw();
  Fl::flush();
}

void bareFrame(BareSetup& setup, uint8_t salt) {
  copyFrame(colourFrame(), setup.colour.data(), 1024, salt);
  copyFrame(depthFrame(), setup.depth.data(), 512, salt);
  setup.window->frame(setup.colour.data(), setup.depth.data());
}

// The engine's frame and the bare one in turn; the argument picks the first.
void pictureFrames(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: run under xvfb-run");
    return;
  }
  // Kept until the process ends, as the viewer keeps its window.
  static SpriteSetup* sprite = new SpriteSetup;
  static BareSetup* bare = new BareSetup;
  static uint8_t salt = 0;
  runInterleaved(state, {{"engine", [] { spriteFrame(*sprite, ++salt); }}, {"bare", [] { bareFrame(*bare, ++salt); }}},
                 10);
  state.counters["textures"] = sprite->window->getTextureMemory();
}
BENCHMARK(pictureFrames)->Arg(0)->Arg(1)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// One changed 640 x 480 picture in its 1024 x 512 buffer sent to a texture
// object in three ways, in turn: the whole buffer, the picture's rows
// straight from the buffer with GL_UNPACK_ROW_LENGTH, and the picture's rows
// gathered into one reused scratch buffer first. The picture is written
// anew before each upload, as the camera does.
void uploadWhole(const uint8_t* buffer) {
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1024, 512, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
}

void uploadRows(const uint8_t* buffer) {
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 1024);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void uploadGathered(const uint8_t* buffer) {
  static std::vector<uint8_t> scratch(size_t(4) * 640 * 480);
  for (int row = 0; row < 480; ++row)
    std::memcpy(scratch.data() + size_t(4) * 640 * row, buffer + size_t(4) * 1024 * row, 4 * 640);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data());
}

void textureUpload(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: run under xvfb-run");
    return;
  }
  static BareSetup* setup = new BareSetup;
  static uint8_t salt = 0;
  auto way = [](void (*upload)(const uint8_t*)) {
    return [upload] {
      copyFrame(colourFrame(), setup->colour.data(), 1024, ++salt);
      setup->window->make_current();
      glBindTexture(GL_TEXTURE_2D, setup->window->colourTexture());
      upload(setup->colour.data());
      glFinish();
    };
  };
  runInterleaved(state, {{"whole_buffer", way(uploadWhole)}, {"row_length", way(uploadRows)},
                         {"scratch", way(uploadGathered)}}, 10);
  state.counters["whole_buffer_bytes"] = 4.0 * 1024 * 512;
  state.counters["picture_bytes"] = 4.0 * 640 * 480;
}
BENCHMARK(textureUpload)->DenseRange(0, 2)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
