// The viewer draws a frame only when something it shows changed: counted
// buffer swaps of the running viewer under the test's X server.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/Clock.h"
#include "support/ChildProcess.h"
#include "support/Display.h"
#include "support/XClient.h"

namespace {

void xdotool(const std::string& arguments) {
  ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

bool hasXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

// The viewer on the simulated sensor with its buffer swaps counted.
class CountedViewer {
public:
  explicit CountedViewer(const std::string& stopAfter)
      : countFile_(std::string(VEMO_TEST_BINARY_DIR) + "/swaps-" + std::to_string(getpid())),
        viewer_(VEMO_VIEWER_PATH,
                {"VEMO_SENSOR=sim", "VEMO_SENSOR_STOP_AFTER=" + stopAfter, "SWAP_COUNT_FILE=" + countFile_,
                 std::string("LD_PRELOAD=") + VEMO_SWAP_COUNTER_PATH,
                 "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"}) {}
  ~CountedViewer() { std::remove(countFile_.c_str()); }

  // Waits for the window and its first frames; 0 when it did not appear.
  Window start(XClient& x) {
    if (!viewer_.started()) return 0;
    window_ = x.waitForWindow("VEMOUT Window", 20000);
    if (window_ != 0) platform::sleepMs(2000);
    return window_;
  }

  // The swaps so far, or -1 when the viewer did not answer.
  long swaps() {
    std::remove(countFile_.c_str());
    kill(viewer_.pid(), SIGUSR1);
    for (int tries = 0; tries < 200; ++tries) {
      std::ifstream in(countFile_);
      std::string text;
      if (std::getline(in, text) && !in.eof()) return std::stol(text);
      platform::sleepMs(10);
    }
    return -1;
  }

  // The swaps during the next milliseconds.
  long swapsDuring(int ms) {
    const long before = swaps();
    platform::sleepMs(ms);
    return swaps() - before;
  }

  void close(XClient& x) {
    x.sendDeleteWindow(window_);
    int code = -1;
    EXPECT_TRUE(viewer_.waitExit(20000, code));
    EXPECT_EQ(code, 0);
  }

private:
  std::string countFile_;
  ChildProcess viewer_;
  Window window_ = 0;
};

// Holds the key down long enough for the viewer's once-a-frame poll.
void tapKey(const std::string& key) {
  xdotool("keydown " + key);
  platform::sleepMs(300);
  xdotool("keyup " + key);
}

}  // namespace

TEST(ViewerRedraw, DrawsEverySensorFrameOnceAndNothingOnceTheSensorStops) {
  VEMO_REQUIRE_DISPLAY();
  XClient x;
  CountedViewer viewer("150");  // five seconds of frames at 30 a second
  ASSERT_NE(viewer.start(x), 0u);
  const long running = viewer.swapsDuring(2000);
  // The rate itself (30 a second) is bench/viewer/measure.sh's: a sanitizer
  // build on a loaded machine draws fewer.
  EXPECT_GE(running, 5) << "the viewer draws while the sensor delivers";
  EXPECT_LE(running, 70) << "no more draws than the sensor delivers frames";
  platform::sleepMs(3000);  // the sensor has stopped by now
  EXPECT_EQ(viewer.swapsDuring(2000), 0) << "a stopped sensor and an idle window draw nothing";
  viewer.close(x);
}

TEST(ViewerRedraw, InputAndExposeDrawOnlyWhileTheyChangeThePicture) {
  VEMO_REQUIRE_DISPLAY();
  if (!hasXdotool()) GTEST_SKIP() << "xdotool is not installed";
  XClient x;
  CountedViewer viewer("1");
  const Window window = viewer.start(x);
  ASSERT_NE(window, 0u);
  ASSERT_EQ(viewer.swapsDuring(1000), 0) << "the viewer does not come to rest";

  // A right-button drag turns the camera in every step it moves.
  const std::string id = std::to_string(window);
  xdotool("windowfocus " + id + " mousemove --window " + id + " 600 300 mousedown 3");
  const long before = viewer.swaps();
  for (int i = 0; i < 60; ++i) {
    xdotool(std::string("mousemove_relative -- ") + (i % 2 ? "-4" : "5") + " 1");
    platform::sleepMs(15);
  }
  const long dragging = viewer.swaps() - before;
  xdotool("mouseup 3");
  EXPECT_GE(dragging, 30) << "the drag draws in the steps it moves the camera";
  platform::sleepMs(500);
  EXPECT_EQ(viewer.swapsDuring(1000), 0) << "the drag has ended";

  // The point cloud key changes the picture: one draw, then rest again.
  const long beforeShow = viewer.swaps();
  tapKey("c");
  platform::sleepMs(300);
  EXPECT_GE(viewer.swaps() - beforeShow, 1) << "showing the point cloud shows on the next frame";
  EXPECT_EQ(viewer.swapsDuring(1000), 0);
  const long beforeKey = viewer.swaps();
  tapKey("c");
  platform::sleepMs(300);
  EXPECT_GE(viewer.swaps() - beforeKey, 1) << "hiding the point cloud shows on the next frame";

  // Another window over the viewer and off again: one draw for the expose.
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  platform::sleepMs(500);
  const long beforeExpose = viewer.swaps();
  Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1200, 700, 0, 0, 0);
  XSetWindowAttributes attributes;
  attributes.override_redirect = True;
  XChangeWindowAttributes(display, cover, CWOverrideRedirect, &attributes);
  XMapRaised(display, cover);
  XSync(display, False);
  platform::sleepMs(300);
  XUnmapWindow(display, cover);
  XSync(display, False);
  platform::sleepMs(500);
  EXPECT_EQ(viewer.swaps() - beforeExpose, 1) << "an expose redraws once";
  XDestroyWindow(display, cover);
  XCloseDisplay(display);
  viewer.close(x);
}
