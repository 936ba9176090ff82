/*
 * Tests the camera controller by driving a camera model with real X pointer events from xdotool.
 * The fixture shows a 400 by 400 render window inside an outer FLTK window and puts the camera at
 * (0, 0, 100) looking at the origin. It parks the pointer at the window's middle. Each test
 * presses, moves and releases buttons, then calls the controller's pan, zoom and rotate steps and
 * checks the camera's position and direction and the look-at point. The last test checks the
 * application window's default scene and shows that camera control stays off until it is switched
 * on.
 */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/scene/Model.h"
#include "engine/window/Window.h"
#include "platform/Clock.h"
#include "support/Display.h"
#include "util/ApplicationWindow.h"
#include "util/CameraController.h"

namespace {

// The default tolerance of 1e-9 is for values the controller should reach exactly; turns pass 1e-6
// because of sin and cos.
void expectNear(const vemo_Vector& actual, double x, double y, double z, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x, x, tolerance);
  EXPECT_NEAR(actual.y, y, tolerance);
  EXPECT_NEAR(actual.z, z, tolerance);
}

// Real pointer events from xdotool, processed by FLTK before the controller
// reads the window's state.
void xdotool(const std::string& arguments) {
  // Flushes FLTK's queued requests and waits for the server, so the windows are where FLTK put
  // them before xdotool moves the pointer.
  XSync(fl_display, False);
  // An ASSERT inside this helper returns only from the helper, not from the test that called it.
  ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0);
  pumpEvents(0.05);
}

class ControllerFixture : public ::testing::Test {
protected:
  static constexpr int OUTER_X = 300, OUTER_Y = 200, SIZE = 400;
  // The pointer starts in the middle of the window.
  static constexpr int START_X = OUTER_X + SIZE / 2, START_Y = OUTER_Y + SIZE / 2;

  void SetUp() override {
    // Every test here needs the X server; the lock keeps other tests from moving the pointer at
    // the same time.
    if (!lockDisplay()) GTEST_FAIL() << "no DISPLAY: run the tests under xvfb-run";
    outer = std::make_unique<Fl_Window>(OUTER_X, OUTER_Y, SIZE, SIZE, "controller test");
    // Created before outer->end(), so FLTK adds it as a child of the outer window.
    window = new vemo_Window(0, 0, SIZE, SIZE, "render");
    outer->end();
    outer->show();
    window->show();
    pumpEvents(0.2);
    camera.glPlaceAt(0, 0, 100);
    camera.glFocus(0, 0, 0);
    camera.glUpvec(0, 1, 0);
    controller = std::make_unique<vemout_CameraController>(window, &camera);
    xdotool("mousemove " + std::to_string(START_X) + " " + std::to_string(START_Y));
  }
  void TearDown() override {
    // Releases every button and shift even after a failed test, so the next test does not start
    // with them held down.
    std::system("xdotool mouseup 1 mouseup 2 mouseup 3 keyup shift");
    pumpEvents(0.05);
    // The controller goes first: resetting outer deletes the render window that the controller was
    // given.
    controller.reset();
    outer.reset();
  }

  void moveTo(int dx, int dy) {
    xdotool("mousemove " + std::to_string(START_X + dx) + " " + std::to_string(START_Y + dy));
  }
  // Runs all three steps, so each test also shows that the modes it does not use leave the camera
  // alone.
  void steps() {
    controller->panStep();
    controller->zoomStep();
    controller->rotateStep();
  }

  std::unique_ptr<Fl_Window> outer;
  vemo_Window* window = nullptr;  // owned by outer
  vemo_Model camera;
  std::unique_ptr<vemout_CameraController> controller;
};

}  // namespace

TEST_F(ControllerFixture, RightDragOf200PixelsTurnsOneRadianAboutTheLookAtPoint) {
  xdotool("mousedown 3");
  steps();
  moveTo(-120, 0);
  steps();
  moveTo(-200, 0);
  steps();
  xdotool("mouseup 3");
  steps();
  expectNear(camera.getPosition(), 100 * std::sin(1.0), 0, 100 * std::cos(1.0), 1e-6);
  expectNear(camera.getDirection(), -std::sin(1.0), 0, -std::cos(1.0), 1e-6);
  expectNear(controller->getLookAt(), 0, 0, 0);
  // Released: no further turn without inertia.
  moveTo(-300, 0);
  steps();
  expectNear(camera.getPosition(), 100 * std::sin(1.0), 0, 100 * std::cos(1.0), 1e-6);
}

TEST_F(ControllerFixture, VerticalDragTurnsAboutTheCameraSideAxis) {
  xdotool("mousedown 3");
  steps();
  moveTo(0, 100);
  steps();
  xdotool("mouseup 3");
  // Dragging down by 100 pixels turns by -0.5 radian about the camera's left
  // axis (direction x up): the camera rises above the look-at point.
  vemo_Vector p = camera.getPosition();
  EXPECT_NEAR(p.length(), 100.0, 1e-6);
  EXPECT_NEAR(p.y, 100 * std::sin(0.5), 1e-6);
  EXPECT_NEAR(p.z, 100 * std::cos(0.5), 1e-6);
}

TEST_F(ControllerFixture, InertiaKeepsTurningAfterRelease) {
  controller->setInertia(true);
  xdotool("mousedown 3");
  steps();
  moveTo(-20, 0);
  steps();
  xdotool("mouseup 3");
  steps();
  steps();
  // One turn of 0.1 while dragging, then one more per step after the release.
  expectNear(camera.getPosition(), 100 * std::sin(0.3), 0, 100 * std::cos(0.3), 1e-6);
}

// Each click moves 5 units: 19 clicks bring the camera from 100 to 5, and the last 3 are held at
// the stop.
TEST_F(ControllerFixture, WheelZoomStopsFiveUnitsBeforeTheLookAtPoint) {
  for (int i = 0; i < 22; ++i) {
    xdotool("click 4");
    controller->zoomStep();
  }
  expectNear(camera.getPosition(), 0, 0, 5.0, 1e-9);
  xdotool("click 5");
  controller->zoomStep();
  expectNear(camera.getPosition(), 0, 0, 10.0, 1e-9);
  // The wheel amount is taken once.
  controller->zoomStep();
  expectNear(camera.getPosition(), 0, 0, 10.0, 1e-9);
}

// At 0.1 unit a pixel, 15 pixels up brings 3 down to 1.5; the next 10 pixels up are held at that
// distance.
TEST_F(ControllerFixture, DragZoomWithBothButtonsOrShiftStopsAtTheMinimumDistance) {
  camera.glPlaceAt(0, 0, 3);
  xdotool("mousedown 3 mousedown 1");
  controller->zoomStep();
  moveTo(0, -15);
  controller->zoomStep();
  expectNear(camera.getPosition(), 0, 0, 1.5, 1e-9);
  moveTo(0, -25);
  controller->zoomStep();
  expectNear(camera.getPosition(), 0, 0, 1.5, 1e-9);
  // Moving left or down zooms out; x and y count alike.
  moveTo(-10, -5);
  controller->zoomStep();
  // From (0, -25) to (-10, -5): 20 pixels down add 2.0 and 10 pixels left add 1.0.
  expectNear(camera.getPosition(), 0, 0, 1.5 + 2.0 + 1.0, 1e-9);
  xdotool("mouseup 1 mouseup 3");
  controller->zoomStep();

  xdotool("keydown shift mousedown 3");
  controller->zoomStep();
  moveTo(-20, 0);
  controller->zoomStep();
  // From (-10, -5) to (-20, 0): 5 pixels down add 0.5 and 10 pixels left add 1.0.
  expectNear(camera.getPosition(), 0, 0, 4.5 + 0.5 + 1.0, 1e-9);
  xdotool("mouseup 3 keyup shift");
}

TEST_F(ControllerFixture, MiddleDragOf10PixelsPansOneUnit) {
  xdotool("mousedown 2");
  steps();
  moveTo(10, 0);
  steps();
  xdotool("mouseup 2");
  steps();
  expectNear(camera.getPosition(), -1, 0, 100);
  expectNear(controller->getLookAt(), -1, 0, 0);
  expectNear(camera.getDirection(), 0, 0, -1);
  xdotool("mousedown 2");
  steps();
  // Dragging 20 pixels down raises the camera and look-at point by 2, with no sideways move.
  moveTo(10, 20);
  steps();
  xdotool("mouseup 2");
  expectNear(camera.getPosition(), -1, 2, 100);
  expectNear(controller->getLookAt(), -1, 2, 0);
}

TEST(ApplicationWindowScene, DefaultSceneAndCameraControlInUpdate) {
  VEMO_REQUIRE_DISPLAY();
  vemout_ApplicationWindow app;
  vemo_Model& camera = app.getCameraModel();
  expectNear(camera.getPosition(), 0, 0, 100);
  expectNear(camera.getDirection(), 0, 0, -1);
  EXPECT_EQ(app.getScene().getCamera(), &camera);
  EXPECT_TRUE(app.getScene().isBlending());
  ASSERT_EQ(app.getScene().getLights().size(), 1u);
  vemo_Model& lightModel = app.getLightModel();
  EXPECT_EQ(app.getScene().getLights()[0], &lightModel);
  EXPECT_EQ(lightModel.getShape(), &app.getLight());
  EXPECT_EQ(app.getLight().getLightType(), LIGHT_PARALLEL);
  const double k = 1.0 / std::sqrt(3.0);
  expectNear(lightModel.getDirection(), -k, -k, -k, 1e-9);
  EXPECT_FLOAT_EQ(lightModel.getMaterial()->getAmbientColor()->getRed(), 1.0f);
  EXPECT_FLOAT_EQ(lightModel.getMaterial()->getDiffuseColor()->getGreen(), 1.0f);
  EXPECT_FLOAT_EQ(lightModel.getMaterial()->getSpecularColor()->getBlue(), 0.1f);
  ASSERT_NE(app.getCameraController(), nullptr);

  app.open();
  // The default 512 by 512 window puts its middle at (300 + 256, 200 + 256).
  app.getOuterWindow()->position(300, 200);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(app.update());
  const int x = 300 + 256, y = 200 + 256;
  xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
  xdotool("mousedown 2");
  ASSERT_TRUE(app.update());
  xdotool("mousemove " + std::to_string(x + 30) + " " + std::to_string(y));
  ASSERT_TRUE(app.update());
  xdotool("mouseup 2");
  ASSERT_TRUE(app.update());
  // Camera control is off by default.
  expectNear(camera.getPosition(), 0, 0, 100);
  app.setCameraControl(true);
  xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
  ASSERT_TRUE(app.update());
  xdotool("mousedown 2");
  ASSERT_TRUE(app.update());
  xdotool("mousemove " + std::to_string(x + 30) + " " + std::to_string(y));
  ASSERT_TRUE(app.update());
  xdotool("mouseup 2");
  ASSERT_TRUE(app.update());
  // Once control is on, the same 30-pixel middle drag pans by 3 units, 10 pixels to a unit.
  expectNear(camera.getPosition(), -3, 0, 100);
}
