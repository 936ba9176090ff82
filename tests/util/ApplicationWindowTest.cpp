#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <unistd.h>

#include "engine/image/Image.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/shape/PresetMaterials.h"
#include "engine/window/Window.h"
#include "platform/Clock.h"
#include "platform/Directory.h"
#include "support/Display.h"
#include "support/XClient.h"
#include "util/ApplicationWindow.h"

TEST(ApplicationWindow, ConstructionBuildsHiddenWindowsInTheExecutableFolder) {
  VEMO_REQUIRE_DISPLAY();
  std::string before = getCurrentDirectory();
  ASSERT_EQ(chdir("/"), 0);
  {
    vemout_ApplicationWindow app;
    EXPECT_EQ(getCurrentDirectory(), getExecutableDirectory());
    Fl_Window* outer = app.getOuterWindow();
    vemo_Window* render = app.getRenderWindow();
    EXPECT_STREQ(outer->label(), "VEMOUT Window");
    EXPECT_STREQ(render->label(), "VEMO Window");
    EXPECT_EQ(outer->w(), 512);
    EXPECT_EQ(outer->h(), 512);
    EXPECT_EQ(render->parent(), outer);
    EXPECT_EQ(render->x(), 0);
    EXPECT_EQ(render->w(), 512);
    EXPECT_FALSE(outer->shown());
    EXPECT_FALSE(app.getCameraControl());
    EXPECT_FLOAT_EQ(app.getPacer().getMsPerFrame(), 1000.0f / 60.0f);
    // Nothing is shown yet, so the loop would end at once.
    EXPECT_FALSE(app.update());
  }
  ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST(ApplicationWindow, UpdateRunsUntilTheWindowIsClosed) {
  VEMO_REQUIRE_DISPLAY();
  vemout_ApplicationWindow app;
  app.open();
  EXPECT_TRUE(app.getOuterWindow()->shown());
  EXPECT_TRUE(app.isInputActive());  // keyboard and mouse come from the X server
  EXPECT_EQ(app.getFullscreenState().outerWindow, app.getOuterWindow());
  EXPECT_FALSE(app.getFullscreenState().fullscreen);

  for (int i = 0; i < 30; ++i) ASSERT_TRUE(app.update());
  EXPECT_TRUE(app.getRenderWindow()->hasDrawn());

  app.getOuterWindow()->hide();
  EXPECT_FALSE(app.update());
}

TEST(ApplicationWindow, SizeAndTitleAsAskedBeforeOpen) {
  VEMO_REQUIRE_DISPLAY();
  vemout_ApplicationWindow app;
  app.setTitle("Model viewer");
  EXPECT_TRUE(app.setWindowSize(640, 360));
  EXPECT_FALSE(app.setWindowSize(0, 360));
  EXPECT_FALSE(app.setWindowSize(640, -1));
  app.open();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(app.update());
  EXPECT_STREQ(app.getOuterWindow()->label(), "Model viewer");
  EXPECT_EQ(app.getOuterWindow()->w(), 640);
  EXPECT_EQ(app.getOuterWindow()->h(), 360);
  vemo_Image picture;
  ASSERT_TRUE(app.getRenderWindow()->snapImage(&picture, CAPTURE_BACK_BUFFER));
  EXPECT_EQ(picture.getWidth(), 640);
  EXPECT_EQ(picture.getHeight(), 360);
}

namespace {
// Columns and rows of the picture that differ from the background colour.
struct Covered {
  int left = -1, right = -1, top = -1, bottom = -1;
};

Covered coveredPart(const vemo_Image& picture) {
  Covered c;
  for (int y = 0; y < picture.getHeight(); ++y)
    for (int x = 0; x < picture.getWidth(); ++x) {
      if (picture.getR(x, y) == 0 && picture.getG(x, y) == 0 && picture.getB(x, y) == 0) continue;
      if (c.left < 0 || x < c.left) c.left = x;
      if (x > c.right) c.right = x;
      if (c.top < 0 || y < c.top) c.top = y;
      if (y > c.bottom) c.bottom = y;
    }
  return c;
}
}  // namespace

TEST(ApplicationWindow, FrameModelBringsAFarModelIntoTheMiddleOfThePicture) {
  VEMO_REQUIRE_DISPLAY();
  vemout_ApplicationWindow app;
  app.open();
  vemo_IndexFaceSet ball;
  ball.buildSphere(24, 300);  // centimetres, as a capture in cm would be
  vemo_Model model(&ball);
  model.glPlaceAt(2000, 800, -9000);
  model.setMaterial(PresetMaterial35);
  app.getScene().addModel(&model);
  vemo_Image picture;
  ASSERT_TRUE(app.update());
  ASSERT_TRUE(app.update());
  ASSERT_TRUE(app.getRenderWindow()->snapImage(&picture, CAPTURE_BACK_BUFFER));
  EXPECT_EQ(coveredPart(picture).left, -1) << "the model starts out of sight";

  EXPECT_FALSE(app.frameModel(&app.getLightModel())) << "a light has no points";
  ASSERT_TRUE(app.frameModel(&model));
  ASSERT_TRUE(app.update());
  ASSERT_TRUE(app.update());
  ASSERT_TRUE(app.getRenderWindow()->snapImage(&picture, CAPTURE_BACK_BUFFER));
  const Covered c = coveredPart(picture);
  const int w = picture.getWidth(), h = picture.getHeight();
  ASSERT_GE(c.left, 0) << "the model is in sight";
  EXPECT_GT(c.left, 0);
  EXPECT_GT(c.top, 0);
  EXPECT_LT(c.right, w - 1);
  EXPECT_LT(c.bottom, h - 1);
  EXPECT_NEAR((c.left + c.right) / 2.0, w / 2.0, 3);
  EXPECT_NEAR((c.top + c.bottom) / 2.0, h / 2.0, 3);
  // Framed by its box, whose corners reach sqrt(3) times as far as the ball.
  EXPECT_GT(c.right - c.left, w * 0.4) << "it fills much of the picture";
}

// A window manager's close request (WM_DELETE_WINDOW to the outer window)
// ends the loop within 2 s, whenever it comes once the manager sees the
// window: before it is mapped, while it is drawn, at any step of the pacing.
TEST(ApplicationWindow, EveryCloseRequestEndsTheLoop) {
  VEMO_REQUIRE_DISPLAY();
  XClient manager;
  ASSERT_TRUE(manager.connected());
  constexpr int REQUESTS = 30;
  int ended = 0;
  for (int request = 0; request < REQUESTS; ++request) {
    vemout_ApplicationWindow app;
    app.open();
    const Window outer = static_cast<Window>(fl_xid(app.getOuterWindow()));
    int width = 0, height = 0;
    for (int step = 0; step < 500 && !manager.geometry(outer, width, height); ++step) ASSERT_TRUE(app.update());
    for (int step = 0; step < request % 6; ++step) ASSERT_TRUE(app.update());
    manager.sendDeleteWindow(outer);
    const uint32_t sent = platform::timeGetTime();
    bool running = true;
    while (running && platform::timeGetTime() - sent < 2000) running = app.update();
    EXPECT_FALSE(running) << "close request " << request << " was not acted on within 2 s";
    ended += running ? 0 : 1;
  }
  EXPECT_EQ(ended, REQUESTS);
}

// A close request to the render window (a tool that finds the program's
// windows by its process id finds it beside the outer window) closes the
// application window too, also when it comes while another window is modal.
TEST(ApplicationWindow, ACloseRequestToTheRenderWindowEndsTheLoop) {
  VEMO_REQUIRE_DISPLAY();
  XClient manager;
  ASSERT_TRUE(manager.connected());
  for (bool whileModal : {false, true}) {
    SCOPED_TRACE(whileModal ? "while another window is modal" : "no modal window");
    vemout_ApplicationWindow app;
    app.open();
    const Window render = static_cast<Window>(fl_xid(app.getRenderWindow()));
    int width = 0, height = 0;
    for (int step = 0; step < 500 && !manager.geometry(render, width, height); ++step) ASSERT_TRUE(app.update());
    Fl_Window box(100, 100, "box");
    if (whileModal) {
      box.set_modal();
      box.show();
      for (int step = 0; step < 5; ++step) ASSERT_TRUE(app.update());
    }
    manager.sendDeleteWindow(render);
    const uint32_t sent = platform::timeGetTime();
    bool running = true;
    while (running && platform::timeGetTime() - sent < 2000) {
      running = app.update();
      if (whileModal && platform::timeGetTime() - sent > 300) box.hide();
    }
    EXPECT_FALSE(running) << "the close request was not acted on within 2 s";
    EXPECT_FALSE(app.getOuterWindow()->visible());
  }
}
