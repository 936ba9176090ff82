#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/Clock.h"
#include "support/ChildProcess.h"
#include "support/XorgDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

// The viewer on the simulated sensor on a real X server with 60 Hz modes,
// with and without a window manager, driven by keys as a person presses them.

namespace {

const char* const CONFIG = VEMO_TEST_SOURCE_DIR "/app/desktop/dummy-60hz.conf";
const char* const VIEWER_TITLE = "VEMOUT Window";
constexpr int VIEWER_TIMEOUT_MS = 30000;
constexpr int CHANGE_TIMEOUT_MS = 20000;
const ScreenRect DESKTOP{0, 0, 1920, 1080};
const ScreenRect FULLSCREEN_MODE{0, 0, 1024, 576};
const ScreenRect CENTRED_RENDER{(1024 - 960) / 2, (576 - 544) / 2, 960, 544};

std::string withOrWithout(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "WithWindowManager" : "WithoutWindowManager";
}

class FullscreenXorg : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    std::string missing = XorgDesktop::missingPrograms(GetParam());
    if (!missing.empty()) GTEST_SKIP() << "not installed:" << missing;
    desktop_.reset(new XorgDesktop(CONFIG, GetParam()));
    if (desktop_->running()) return;
    if (geteuid() != 0) GTEST_SKIP() << "Xorg with a configuration file of our own needs root: "
                                     << desktop_->failure();
    FAIL() << desktop_->failure();
  }

  XorgDesktop& desktop() { return *desktop_; }

  // Shown, and with a window manager framed by it (it has told the frame's size).
  bool placed(Window window) {
    if (!desktop_->isViewable(window)) return false;
    if (!GetParam()) return true;
    Atom extents = XInternAtom(desktop_->display(), "_NET_FRAME_EXTENTS", False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(desktop_->display(), window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                       &after, &data);
    if (data) XFree(data);
    return count == 4;
  }

  ScreenRect mode() {
    ScreenRect r;
    desktop_->modeSize(r.width, r.height);
    return r;
  }

  // The viewer's outer window as it is now; FLTK may have given it a new
  // native window since the last look, and without a window manager its
  // fullscreen window is an untitled one that holds the render window.
  Window viewerWindow() {
    Window found = 0;
    waitUntil(
        [&] {
          found = desktop_->waitForClient(VIEWER_TITLE, 0);
          if (!found) found = untitledHolderOfTheRenderWindow();
          return found != 0;
        },
        VIEWER_TIMEOUT_MS);
    return found;
  }

  Window untitledHolderOfTheRenderWindow() {
    Display* d = desktop_->display();
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || !a.override_redirect) continue;
      if (firstChild(children[i]).width == 960) found = children[i];
    }
    if (children) XFree(children);
    return found;
  }

  // The window's first child, relative to the window.
  ScreenRect firstChild(Window window) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    ScreenRect r;
    if (XQueryTree(desktop_->display(), window, &root, &parent, &children, &count) && count > 0) {
      XWindowAttributes a;
      if (XGetWindowAttributes(desktop_->display(), children[0], &a)) r = {a.x, a.y, a.width, a.height};
    }
    if (children) XFree(children);
    return r;
  }

  ScreenRect placement(Window window) {
    ScreenRect r;
    desktop_->rootGeometry(window, r);
    return r;
  }

  ScreenRect viewerPlacement() { return placement(viewerWindow()); }

  // The render window inside the outer window, relative to the outer window.
  ScreenRect renderPlacement() { return firstChild(viewerWindow()); }

  // Starts the viewer and waits until its window shows at 960 x 544 and
  // stays where it is.
  void startViewer() {
    viewer_.reset(new ChildProcess(VEMO_VIEWER_PATH, {"VEMO_SENSOR=sim", desktop_->displayEntry()}));
    ASSERT_NE(viewerWindow(), 0u) << "the viewer's window did not appear";
    ASSERT_TRUE(settles([&] { return viewerPlacement(); }, [](const ScreenRect& r) {
      return r.width == 960 && r.height == 544;
    })) << viewerPlacement();
    ASSERT_TRUE(waitUntil([&] { return renderPlacement() == ScreenRect{0, 0, 960, 544}; }, VIEWER_TIMEOUT_MS));
  }

  // Waits until the value meets the test and has stayed the same for 0.5 s.
  template <class Read, class Test>
  bool settles(Read read, Test test) {
    auto last = read();
    int same = 0;
    return waitUntil(
        [&] {
          auto now = read();
          same = now == last ? same + 1 : 0;
          last = now;
          return test(now) && same >= 25;
        },
        CHANGE_TIMEOUT_MS);
  }

  bool becomes(const ScreenRect& wanted, const std::function<ScreenRect()>& read) {
    return waitUntil([&] { return read() == wanted; }, CHANGE_TIMEOUT_MS);
  }

  // A checksum of the render window's upper-left corner, where the colour
  // picture changes with every frame the viewer draws.
  unsigned long pictureChecksum() {
    Display* d = desktop_->display();
    Window outer = viewerWindow();
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    unsigned long sum = 0;
    if (XQueryTree(d, outer, &root, &parent, &children, &count) && count > 0) {
      XImage* image = XGetImage(d, children[0], 0, 0, 160, 120, AllPlanes, ZPixmap);
      if (image) {
        for (int y = 0; y < 120; y += 3)
          for (int x = 0; x < 160; x += 3) sum = sum * 31 + XGetPixel(image, x, y);
        XDestroyImage(image);
      }
    }
    if (children) XFree(children);
    return sum;
  }

  // Waits until the viewer has drawn `frames` new pictures: its loop has gone
  // round that often since.
  bool framesPass(int frames) {
    unsigned long last = pictureChecksum();
    int changes = 0;
    return waitUntil(
        [&] {
          unsigned long now = pictureChecksum();
          if (now != last) ++changes;
          last = now;
          return changes >= frames;
        },
        VIEWER_TIMEOUT_MS);
  }

  // Holds Alt+Enter until the screen shows the change, as a person does, and
  // lets go until the viewer has drawn a few frames: it looks at the keys once
  // a frame, and on a loaded machine its frames are slow.
  bool pressAltEnter(const std::function<bool()>& changed) {
    if (!framesPass(2) || !desktop_->xdotool("keydown Alt_L keydown Return")) return false;
    bool seen = waitUntil(changed, CHANGE_TIMEOUT_MS);
    return desktop_->xdotool("keyup Return keyup Alt_L") && framesPass(3) && seen;
  }

  void closeViewer() {
    XClientMessageEvent close = {};
    close.type = ClientMessage;
    close.window = viewerWindow();
    close.message_type = XInternAtom(desktop_->display(), "WM_PROTOCOLS", False);
    close.format = 32;
    close.data.l[0] = static_cast<long>(XInternAtom(desktop_->display(), "WM_DELETE_WINDOW", False));
    XSendEvent(desktop_->display(), close.window, False, NoEventMask, reinterpret_cast<XEvent*>(&close));
    XFlush(desktop_->display());
    int exitCode = -1;
    ASSERT_TRUE(viewer_->waitExit(VIEWER_TIMEOUT_MS, exitCode)) << "the viewer did not end when closed";
    EXPECT_EQ(exitCode, 0);
  }

  std::unique_ptr<XorgDesktop> desktop_;
  std::unique_ptr<ChildProcess> viewer_;
};

}  // namespace

TEST_P(FullscreenXorg, AltEnterSwitchesToTheSmallestFittingModeAndBackWithEveryWindowInPlace) {
  Window other = desktop().createWindow("other window", {150, 620, 300, 200});
  ScreenRect otherBefore;
  ASSERT_TRUE(settles([&] { return placement(other); }, [&](const ScreenRect&) { return placed(other); }))
      << placement(other) << (desktop().isViewable(other) ? " viewable" : " not viewable");
  otherBefore = placement(other);
  startViewer();
  if (HasFatalFailure()) return;
  ScreenRect viewerBefore = viewerPlacement();
  ASSERT_TRUE(desktop().giveFocus(viewerWindow())) << "the viewer's window did not show";

  EXPECT_TRUE(pressAltEnter([&] { return mode() == FULLSCREEN_MODE; })) << mode();
  EXPECT_TRUE(becomes(FULLSCREEN_MODE, [&] { return viewerPlacement(); })) << viewerPlacement();
  EXPECT_TRUE(becomes(CENTRED_RENDER, [&] { return renderPlacement(); })) << renderPlacement();

  EXPECT_TRUE(pressAltEnter([&] { return mode() == DESKTOP; })) << mode();
  EXPECT_TRUE(settles([&] { return viewerPlacement(); }, [&](const ScreenRect& r) { return r == viewerBefore; }))
      << viewerPlacement() << " instead of " << viewerBefore;
  EXPECT_TRUE(becomes({0, 0, 960, 544}, [&] { return renderPlacement(); })) << renderPlacement();
  EXPECT_TRUE(settles([&] { return placement(other); }, [&](const ScreenRect& r) { return r == otherBefore; }))
      << placement(other) << " instead of " << otherBefore;
  closeViewer();
}

TEST_P(FullscreenXorg, ClosingTheViewerInFullscreenLeavesTheDesktopAtItsMode) {
  startViewer();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(desktop().giveFocus(viewerWindow())) << "the viewer's window did not show";
  ASSERT_TRUE(pressAltEnter([&] { return mode() == FULLSCREEN_MODE; })) << mode();

  closeViewer();
  EXPECT_EQ(mode(), DESKTOP);
}

INSTANTIATE_TEST_SUITE_P(RealDesktop, FullscreenXorg, ::testing::Values(false, true), withOrWithout);
