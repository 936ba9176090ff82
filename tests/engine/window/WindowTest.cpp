/*
 * Tests vemo_Window, an FLTK window that draws with OpenGL and polls mouse and keyboard state, on
 * a real X display. Some tests need no shown window: counting, argument checks and the parent rule
 * of drawWindow. The ShownWindow fixture places a render window inside an outer Fl_Window at a
 * fixed screen position and waits for its first draw. Input comes from xdotool, which acts on the
 * whole display, so expected coordinates come from the outer position plus the render offset.
 * CountingWindow overrides the afterInit and afterDraw hooks to count calls and to sample the
 * centre pixel while the GL context is current.
 */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>
#include <FL/x.H>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/window/Window.h"
#include "platform/Clock.h"
#include "support/Display.h"

namespace {

class CountingWindow : public vemo_Window {
public:
  using vemo_Window::vemo_Window;
  int inits = 0, draws = 0;
  std::vector<unsigned char> centre;
  void afterInit() override { ++inits; }
  void afterDraw() override {
    ++draws;
    // Fills the sample with 0xAB first, so a read that wrote nothing cannot pass as black.
    centre.assign(4, 0xAB);
    glReadPixels(w() / 2, h() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre.data());
  }
};

// An outer window at a fixed screen place with a render window inside it,
// shown and drawn once.
class ShownWindow : public ::testing::Test {
protected:
  // The outer window's screen position; the mouse tests add the render offset (20, 10) to it.
  static constexpr int OUTER_X = 200, OUTER_Y = 150;
  void SetUp() override {
    if (!lockDisplay()) GTEST_FAIL() << "no DISPLAY: run the tests under xvfb-run";
    outer = std::make_unique<Fl_Window>(OUTER_X, OUTER_Y, 300, 200, "outer");
    // Built while outer is still the current group, before outer->end(), so FLTK adds it to outer
    // as a child.
    window = new CountingWindow(20, 10, 160, 120, "render");
    outer->end();
    outer->show();
    window->show();
    waitUntilDrawn();
  }
  void TearDown() override { outer.reset(); }

  void waitUntilDrawn() {
    // Handles events in 10 ms waits for at most 5000 ms. The unsigned subtraction still works if
    // the millisecond clock wraps.
    uint32_t start = platform::timeGetTime();
    while (!window->hasDrawn() && platform::timeGetTime() - start < 5000) Fl::wait(0.01);
    ASSERT_TRUE(window->hasDrawn());
  }
  void xdotool(const std::string& arguments) {
    // Flushes pending X requests so the windows exist on the server before xdotool acts.
    // pumpEvents then lets FLTK handle what xdotool sent.
    XSync(fl_display, False);
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0);
    pumpEvents(0.2);
  }

  std::unique_ptr<Fl_Window> outer;
  CountingWindow* window = nullptr;  // owned by outer
};

}  // namespace

TEST(Window, ConstructionStoresGeometryAndCountsWindows) {
  // The count is shared by the whole process, so the test compares it with the value before.
  int before = vemo_Window::getWindowCount();
  {
    vemo_Window window(3, 4, 50, 60, "label");
    EXPECT_EQ(window.getObjectType(), OBJ_WINDOW);
    EXPECT_EQ(vemo_Window::getWindowCount(), before + 1);
    EXPECT_STREQ(window.label(), "label");
    EXPECT_FALSE(window.hasDrawn());
    EXPECT_EQ(window.getFrameMode(), FRAME_MODE_OFF);
  }
  // Destroying the window lowers the count again.
  EXPECT_EQ(vemo_Window::getWindowCount(), before);
}

TEST(Window, RejectedArgumentsChangeNothing) {
  vemo_Window window(0, 0, 10, 10, "w");
  window.setFrameInterval(40);
  // A negative interval is refused, and the 40 set before is kept.
  window.setFrameInterval(-5);
  EXPECT_EQ(window.getFrameInterval(), 40);
  // Codes outside the named keys read as not pressed instead of failing.
  for (int key : {-1, 32, 1000}) EXPECT_FALSE(window.getNamedKeyState(key, false)) << key;
  for (int button : {-1, 3}) EXPECT_FALSE(window.getMouseButton(button, false)) << button;
}

TEST(Window, DrawWindowNeedsAParent) {
  // With no current group, the window has no parent, and drawWindow returns false.
  Fl_Group::current(nullptr);
  vemo_Window orphan(0, 0, 10, 10, "orphan");
  EXPECT_FALSE(orphan.drawWindow(true));

  Fl_Window outer(100, 100, "outer");
  vemo_Window child(0, 0, 10, 10, "child");
  outer.end();
  // With outer as parent, drawWindow succeeds for both argument values.
  EXPECT_TRUE(child.drawWindow(false));
  EXPECT_TRUE(child.drawWindow(true));
}

TEST_F(ShownWindow, FirstDrawInitialisesAndClearsToBlack) {
  EXPECT_EQ(window->inits, 1);
  ASSERT_EQ(window->centre.size(), 4u);
  // The first draw clears to black, so the red, green and blue channels of the centre pixel read
  // 0.
  EXPECT_EQ(window->centre[0], 0);
  EXPECT_EQ(window->centre[1], 0);
  EXPECT_EQ(window->centre[2], 0);

  int draws = window->draws;
  window->drawWindow(true);
  pumpEvents(0.1);
  EXPECT_GT(window->draws, draws);
  EXPECT_EQ(window->inits, 1);  // the context stays valid between draws

  // A new size makes the next draw call afterInit again.
  window->setWindowGeometry(10, 10, 100, 80);
  window->drawWindow(true);
  pumpEvents(0.2);
  EXPECT_EQ(window->inits, 2);  // a resize makes the next draw initialise again
}

TEST_F(ShownWindow, MousePositionIsRelativeToTheRenderWindow) {
  // 200 + 20 + 30 = 250 and 150 + 10 + 40 = 200 on screen, which is (30, 40) inside the render
  // window.
  xdotool("mousemove " + std::to_string(OUTER_X + 20 + 30) + " " + std::to_string(OUTER_Y + 10 + 40));
  EXPECT_TRUE(window->isMouseInside());
  int x, y;
  window->getMousePosition(x, y, true);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);

  // (205, 155) is inside outer but left of and above the render window at (20, 10), so the
  // position reads (-1, -1).
  xdotool("mousemove " + std::to_string(OUTER_X + 5) + " " + std::to_string(OUTER_Y + 5));
  EXPECT_FALSE(window->isMouseInside());
  window->getMousePosition(x, y, true);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
}

TEST_F(ShownWindow, WheelStepIsReadOnce) {
  // X button 5 is one wheel step down; the first read returns it and clears it, so the second read
  // returns 0.
  xdotool("mousemove " + std::to_string(OUTER_X + 60) + " " + std::to_string(OUTER_Y + 60) + " click 5");
  EXPECT_EQ(window->getMouseWheel(), 1);
  EXPECT_EQ(window->getMouseWheel(), 0);
}

TEST_F(ShownWindow, ButtonsAndKeysFollowTheEventState) {
  xdotool("mousemove " + std::to_string(OUTER_X + 60) + " " + std::to_string(OUTER_Y + 60) + " mousedown 1");
  EXPECT_TRUE(window->getMouseButton(MOUSE_LEFT, true));
  EXPECT_FALSE(window->getMouseButton(MOUSE_RIGHT, true));
  xdotool("mouseup 1");
  EXPECT_FALSE(window->getMouseButton(MOUSE_LEFT, true));

  xdotool("keydown Shift_L keydown a");
  EXPECT_TRUE(window->getNamedKeyState(KEY_LEFT_SHIFT, false));
  EXPECT_TRUE(window->getKeyState('a', false));
  EXPECT_FALSE(window->getKeyState('b', false));
  xdotool("keyup a keyup Shift_L");
  EXPECT_FALSE(window->getNamedKeyState(KEY_LEFT_SHIFT, false));
}

TEST_F(ShownWindow, ClickBetweenTwoPollsReadsPressedOnceThenReleased) {
  // Down and up again, and both events handled, before anything polls.
  xdotool("mousemove " + std::to_string(OUTER_X + 60) + " " + std::to_string(OUTER_Y + 60) + " click 3");
  // The click is latched. Every read before the next round of events sees it, even though the
  // button is already up.
  EXPECT_TRUE(window->getMouseButton(MOUSE_RIGHT, true));
  EXPECT_TRUE(window->getMouseButton(MOUSE_RIGHT, true)) << "every read of the same poll sees the click";
  EXPECT_FALSE(window->getMouseButton(MOUSE_LEFT, true));
  EXPECT_FALSE(window->getMouseButton(MOUSE_MIDDLE, true));
  Fl::check();  // the next frame's round of events
  // After one more round of events, a click that has been read is cleared.
  EXPECT_FALSE(window->getMouseButton(MOUSE_RIGHT, true));

  // A click that no poll read stays latched through rounds of events.
  xdotool("click 2");
  // pumpEvents runs several rounds, and the unread click stays latched through all of them.
  pumpEvents(0.1);
  EXPECT_TRUE(window->getMouseButton(MOUSE_MIDDLE, true));
  Fl::check();
  EXPECT_FALSE(window->getMouseButton(MOUSE_MIDDLE, true));
}

TEST_F(ShownWindow, WaitClickEndsWithTheRightButton) {
  xdotool("mousemove " + std::to_string(OUTER_X + 20 + 7) + " " + std::to_string(OUTER_Y + 10 + 9) +
          " mousedown 3");
  int x = 0, y = 0;
  // With the right button held, waitClick returns without a position and reports (-1, -1).
  window->waitClick(x, y);
  EXPECT_EQ(x, -1);  // the loop ended before reading a position
  EXPECT_EQ(y, -1);
  // Releases the button so the press does not reach later tests.
  xdotool("mouseup 3");
}

TEST_F(ShownWindow, FrameModeThrottlesRedrawRequests) {
  // 1000 ms divided by a 100 ms interval gives about 10 draws; the bounds 4 to 16 allow for timing
  // jitter.
  window->setFrameInterval(100);
  window->setFrameMode(FRAME_MODE_WAIT | FRAME_MODE_SKIP);
  int draws = window->draws;
  uint32_t start = platform::timeGetTime();
  while (platform::timeGetTime() - start < 1000) {
    window->drawWindow(true);
    Fl::check();
  }
  int made = window->draws - draws;
  // About ten redraws in one second; an unthrottled loop would make hundreds.
  EXPECT_GE(made, 4);
  EXPECT_LE(made, 16);
}

// The screen copy takes what the screen shows over the window's area and
// leaves clear (alpha 0) what lies beyond the screen's right edge.
TEST_F(ShownWindow, ScreenCaptureOfAWindowPastTheEdgeKeepsTheVisiblePart) {
  const int screenWidth = DisplayWidth(fl_display, DefaultScreen(fl_display));
  // Puts outer 100 pixels from the right edge, so with the render offset of 20 about 80 of the 160
  // columns stay on screen.
  outer->position(screenWidth - 100, OUTER_Y);
  pumpEvents(0.3);
  const int visible = screenWidth - window->x_root();
  ASSERT_GT(visible, 0);
  ASSERT_LT(visible, window->w());
  vemo_Image image;
  ASSERT_TRUE(window->snapImage(&image, CAPTURE_SCREEN));
  ASSERT_EQ(image.getWidth(), window->w());
  ASSERT_EQ(image.getHeight(), window->h());
  // Samples the columns on both sides of the screen edge, on the first and last rows.
  for (int x : {0, visible - 1, visible, window->w() - 1})
    for (int y : {0, window->h() - 1}) {
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      // Columns on screen are opaque, and columns past the edge have alpha 0.
      EXPECT_EQ(image.getA(x, y), x < visible ? 255 : 0);
      if (x >= visible) {
        // Beyond the edge the colour channels are zero as well.
        EXPECT_EQ(image.getR(x, y) + image.getG(x, y) + image.getB(x, y), 0);
      }
    }
}

TEST(Window, ScreenCaptureOfAWindowNotShownCopiesItsScreenArea) {
  if (!lockDisplay()) GTEST_FAIL() << "no DISPLAY: run the tests under xvfb-run";
  // Never shown, so the capture copies the screen rectangle at (10, 20) of size 64 x 48.
  vemo_Window hidden(10, 20, 64, 48, "hidden");
  vemo_Image image;
  ASSERT_TRUE(hidden.snapImage(&image, CAPTURE_SCREEN));
  ASSERT_EQ(image.getWidth(), 64);
  ASSERT_EQ(image.getHeight(), 48);
  EXPECT_EQ(image.getA(0, 0), 255);
  EXPECT_EQ(image.getA(63, 47), 255);
  // A null target image makes snapImage return false.
  EXPECT_FALSE(hidden.snapImage(nullptr, CAPTURE_SCREEN));
}
