#pragma once
// A render window shown at a fixed screen place with the default scene set-up
// of an application: camera at (0, 0, 100) looking at the origin, one white
// parallel light shining along (-1, -1, -1). Tests add models and read back
// the pixels drawn.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>

#include <functional>
#include <memory>

#include "engine/image/Image.h"
#include "engine/scene/Light.h"
#include "engine/scene/Model.h"
#include "engine/scene/Scene.h"
#include "engine/shape/PresetMaterials.h"
#include "engine/window/Window.h"
#include "platform/Clock.h"
#include "support/Display.h"

class HookWindow : public vemo_Window {
public:
  using vemo_Window::vemo_Window;
  std::function<void()> onAfterDraw;
  int inits = 0;
  void afterInit() override { ++inits; }
  void afterDraw() override {
    if (onAfterDraw) onAfterDraw();
  }
};

class DrawFixture : public ::testing::Test {
public:
  struct Rgb {
    int r, g, b;
  };

protected:
  static constexpr int OUTER_X = 100, OUTER_Y = 80, WIDTH = 320, HEIGHT = 240;

  void SetUp() override {
    if (!lockDisplay()) GTEST_FAIL() << "no DISPLAY: run the tests under xvfb-run";
    vemo_InitPresetMaterials();
    outer = std::make_unique<Fl_Window>(OUTER_X, OUTER_Y, WIDTH, HEIGHT, "draw test");
    window = new HookWindow(0, 0, WIDTH, HEIGHT, "render");
    outer->end();
    lightModel.setShape(&light);
    lightModel.setMaterial(PresetMaterial35);
    lightModel.getMaterial()->setAmbientAndDiffuse(1.0f, 1.0f, 1.0f);
    lightModel.glPlaceAt(0, 0, 0);
    lightModel.glFocus(-1, -1, -1);
    scene.setBlending(true);
    scene.setCamera(&camera);
    scene.addModel(&lightModel);
    camera.glPlaceAt(0, 0, 100);
    camera.glFocus(0, 0, 0);
    camera.glUpvec(0, 1, 0);
    outer->show();
    window->show();
    uint32_t start = platform::timeGetTime();
    while (!window->hasDrawn() && platform::timeGetTime() - start < 5000) Fl::wait(0.01);
    ASSERT_TRUE(window->hasDrawn());
  }

  void TearDown() override {
    window = nullptr;
    outer.reset();
  }

  // Draws one frame now and reads the back buffer, which still holds it.
  vemo_Image drawAndSnap() {
    window->redraw();
    Fl::flush();
    vemo_Image image;
    EXPECT_TRUE(window->snapImage(&image, 1));
    return image;
  }

  static Rgb pixel(const vemo_Image& image, int x, int y) {
    return {image.getR(x, y), image.getG(x, y), image.getB(x, y)};
  }

  // The pixel under a world position.
  Rgb pixelAt(const vemo_Image& image, const vemo_Vector& world) {
    vemo_Vector w;
    EXPECT_TRUE(window->getWindowPosition(world, &w));
    return pixel(image, static_cast<int>(w.x + 0.5), static_cast<int>(w.y + 0.5));
  }

  std::unique_ptr<Fl_Window> outer;
  HookWindow* window = nullptr;  // owned by outer
  vemo_Scene scene;
  vemo_Light light{LIGHT_PARALLEL};
  vemo_Model camera;
  vemo_Model lightModel;
};
