// The viewer draws a frame only when something it shows changed: counted
// buffer swaps of the running viewer under the test's X server.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/sensor/SimulatedSensor.h"
#include "FullscreenBox.h"
#include "support/ChildProcess.h"
#include "support/Display.h"
#include "support/XClient.h"

namespace {

void xdotool(const std::string& arguments) {
  ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

// Keys go to the window under the pointer again, as on a server without a
// window manager; a focus given to one window would outlive this test and
// keep the fullscreen box here and in later tests from its keys.
void focusFollowsPointer() {
  if (Display* display = XOpenDisplay(nullptr)) {
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XCloseDisplay(display);
  }
}

struct FocusFollowsPointerAtEnd {
  ~FocusFollowsPointerAtEnd() { focusFollowsPointer(); }
};

bool hasXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

// The viewer on the simulated sensor with its buffer swaps counted and the
// top-left pixel of every drawn frame logged.
class CountedViewer {
public:
  explicit CountedViewer(const std::string& stopAfter)
      : countFile_(std::string(VEMO_TEST_BINARY_DIR) + "/swaps-" + std::to_string(getpid())),
        pixelFile_(countFile_ + "-pixels"),
        viewer_(VEMO_VIEWER_PATH,
                {"VEMO_SENSOR=sim", "VEMO_SENSOR_STOP_AFTER=" + stopAfter, "SWAP_COUNT_FILE=" + countFile_,
                 "SWAP_PIXEL_FILE=" + pixelFile_, std::string("LD_PRELOAD=") + VEMO_SWAP_COUNTER_PATH,
                 "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"}) {}
  ~CountedViewer() {
    std::remove(countFile_.c_str());
    std::remove(pixelFile_.c_str());
  }

  // The top-left pixel of each frame drawn so far, in drawing order.
  std::vector<std::array<int, 3>> drawnPixels() const {
    std::vector<std::array<int, 3>> pixels;
    std::ifstream in(pixelFile_);
    std::array<int, 3> rgb;
    while (in >> rgb[0] >> rgb[1] >> rgb[2]) pixels.push_back(rgb);
    return pixels;
  }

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

  // The window again after the fullscreen switch re-created it; 0 when gone.
  Window window() const { return window_; }
  Window find(XClient& x) {
    window_ = x.waitForWindow("VEMOUT Window", 5000);
    return window_;
  }

  void close(XClient& x) {
    x.sendDeleteWindow(window_);
    int code = -1;
    EXPECT_TRUE(viewer_.waitExit(20000, code));
    EXPECT_EQ(code, 0);
  }

private:
  std::string countFile_;
  std::string pixelFile_;
  ChildProcess viewer_;
  Window window_ = 0;
};

// The window's top-left pixel for each of the simulated sensor's first
// colour frames: the picture is drawn at half size, so the pixel is the mean
// of the picture's top-left 2 x 2 pixels.
std::vector<std::array<double, 3>> simulatedTopLeftPixels(int frames) {
  std::vector<uint8_t> bgrx(size_t(platform::COLOR_PITCH) * platform::COLOR_HEIGHT);
  std::vector<std::array<double, 3>> pixels(static_cast<size_t>(frames));
  for (int n = 0; n < frames; ++n) {
    platform::simulatedColorFrame(uint32_t(n), bgrx.data());
    for (int c = 0; c < 3; ++c) {
      const int byte = 2 - c;  // blue, green, red, unused in memory
      pixels[size_t(n)][size_t(c)] = (bgrx[byte] + bgrx[4 + byte] + bgrx[platform::COLOR_PITCH + byte] +
                                      bgrx[platform::COLOR_PITCH + 4 + byte]) / 4.0;
    }
  }
  return pixels;
}

// The frame whose picture gives the pixel, or -1.
int frameShown(const std::array<int, 3>& rgb, const std::vector<std::array<double, 3>>& framePixels) {
  for (size_t n = 0; n < framePixels.size(); ++n) {
    bool near = true;
    for (int c = 0; c < 3; ++c) near = near && std::abs(framePixels[n][size_t(c)] - rgb[size_t(c)]) <= 2.0;
    if (near) return int(n);
  }
  return -1;
}

// Holds the key down long enough for the viewer's once-a-frame poll.
void tapKey(const std::string& key) {
  xdotool("keydown " + key);
  platform::sleepMs(300);
  xdotool("keyup " + key);
}

}  // namespace

TEST(ViewerRedraw, DrawsTheSensorsFramesInOrderAndNothingOnceTheSensorStops) {
  VEMO_REQUIRE_DISPLAY();
  constexpr int FRAMES = 180;  // six seconds at 30 a second
  XClient x;
  CountedViewer viewer(std::to_string(FRAMES));
  ASSERT_NE(viewer.start(x), 0u);
  const long running = viewer.swapsDuring(2000);
  // The rate itself (30 a second) is bench/viewer/measure.sh's: a sanitizer
  // build on a loaded machine draws fewer.
  EXPECT_GE(running, 5) << "the viewer draws while the sensor delivers";
  platform::sleepMs(5000);  // the sensor has stopped by now
  EXPECT_EQ(viewer.swapsDuring(2000), 0) << "a stopped sensor and an idle window draw nothing";
  viewer.close(x);

  // Which frame each draw showed. Frames that came before the window was up
  // are gone, and a viewer slower than the sensor (a sanitizer build on a
  // loaded machine) loses frames in the sensor's queue; bench/viewer/measure.sh
  // counts the pictures drawn a second in a release build. Here: the pictures
  // go forward only, the last frame is on the screen when the viewer comes to
  // rest, and frames are drawn once, all their parts together.
  const std::vector<std::array<double, 3>> framePixels = simulatedTopLeftPixels(FRAMES);
  std::map<int, int> drawsOf;
  int first = -1, previous = -1, draws = 0;
  for (const std::array<int, 3>& rgb : viewer.drawnPixels()) {
    const int n = frameShown(rgb, framePixels);
    if (n < 0) continue;
    if (first < 0) first = n;
    EXPECT_GE(n, previous) << "a drawn frame showed an older picture";
    previous = n;
    ++drawsOf[n];
    ++draws;
  }
  ASSERT_GE(first, 0) << "no drawn frame showed a sensor picture";
  EXPECT_EQ(previous, FRAMES - 1) << "the last frame the sensor delivered is not what the window shows";
  // Colour, depth and skeleton come one after the other; the viewer waits a
  // step for a lone picture's partner, so a frame is drawn again only when
  // its parts are further apart than that.
  for (const auto& frame : drawsOf) EXPECT_LE(frame.second, 3) << "frame " << frame.first;
  EXPECT_LE(4 * draws, 5 * int(drawsOf.size())) << "the frames' parts were drawn apart";
  std::printf("frames %d..%d: %zu drawn, %d draws\n", first, FRAMES - 1, drawsOf.size(), draws);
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
  const FocusFollowsPointerAtEnd focusReset;
  const std::string id = std::to_string(window);
  xdotool("windowfocus " + id + " mousemove --window " + id + " 600 300 mousedown 3");
  const long before = viewer.swaps();
  for (int i = 0; i < 60; ++i) {
    xdotool(std::string("mousemove_relative -- ") + (i % 2 ? "-4" : "5") + " 1");
    platform::sleepMs(15);
  }
  const long dragging = viewer.swaps() - before;
  xdotool("mouseup 3");
  focusFollowsPointer();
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

  // b learns the room again from the next depth frame on, whose own arrival
  // draws it: with the sensor stopped nothing shown changes.
  const long beforeRelearn = viewer.swaps();
  tapKey("b");
  platform::sleepMs(300);
  EXPECT_EQ(viewer.swaps() - beforeRelearn, 0) << "b changed nothing shown yet drew";

  // Alt+Enter re-creates the native window (and, on this server, fails for
  // want of a 60 Hz mode and shows its box): the new window is drawn at once.
  const long beforeSwitch = viewer.swaps();
  if (!openFullscreenBox()) GTEST_SKIP() << "this X server switched to fullscreen";
  ASSERT_TRUE(dismissFullscreenBox());
  ASSERT_NE(viewer.find(x), 0u);
  platform::sleepMs(500);
  EXPECT_GE(viewer.swaps() - beforeSwitch, 1) << "the window re-created by Alt+Enter was not drawn";
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(x.capture(viewer.window(), rgb, w, h));
  const unsigned char* sky = &rgb[(size_t(h / 8) * w + size_t(w - 20)) * 3];
  EXPECT_TRUE(std::abs(sky[0] - 77) <= 2 && std::abs(sky[1] - 153) <= 2 && std::abs(sky[2] - 204) <= 2)
      << "the re-created window does not show the sky: " << int(sky[0]) << " " << int(sky[1]) << " " << int(sky[2]);
  EXPECT_EQ(viewer.swapsDuring(1000), 0) << "the viewer does not come to rest after the switch";
  viewer.close(x);
}
