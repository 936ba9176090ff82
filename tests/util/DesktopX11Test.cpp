/*
 * Drives the X11 desktop layer against a live X server: display-mode queries, key numbers for the
 * server's keycodes, saving and putting back other windows' placements, the Alt+Enter fullscreen
 * toggle, fullscreen ending on focus loss, and the event-driven input backend. Real key presses
 * and pointer moves come from the xdotool program. Before running it, the helper flushes this
 * client's requests so that windows and focus are already in place on the server. The fullscreen
 * tests install ScriptedDesktop as the display settings so that no real mode ever changes. They
 * then turn the application loop a set number of times after each injected event.
 */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/keysym.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/window/Window.h"
#include "platform/Clock.h"
#include "platform/DisplaySettings.h"
#include "platform/InputBackend.h"
#include "support/Display.h"
#include "util/ApplicationWindow.h"
#include "util/Fullscreen.h"

namespace {

// XSync waits until the server has handled every request queued so far, so xdotool acts on the
// windows and focus as this process left them. A nonzero exit fails the test, but the fatal
// assertion only returns from this helper.
void xdotool(const std::string& arguments) {
  XSync(fl_display, False);
  ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0);
}

// Reports a 960 x 544 desktop, offers no modes and refuses every change. It counts restore calls
// so a test can check that leaving fullscreen restores exactly once.
class ScriptedDesktop final : public platform::DisplaySettings {
public:
  // Puts back default services so the display-settings pointer never outlives this object, which
  // lives on the test's stack.
  ~ScriptedDesktop() override { desktopServices() = vemout_DesktopServices(); }
  int restores = 0;
  bool current(platform::DisplayMode& m) override {
    // Same size as the render window set in openOnScriptedDesktop, so fullscreen fits without a
    // mode switch.
    m = platform::DisplayMode{960, 544, 24, 60};
    return true;
  }
  bool mode(int, platform::DisplayMode&) override { return false; }
  bool change(const platform::DisplayMode&) override { return false; }
  bool restore() override {
    ++restores;
    return true;
  }
};

// The application window at (40, 30) with a 960 x 544 render window, on a
// desktop said to be as large as the render window, so entering fullscreen
// changes no mode; the keys, windows and focus are the X server's own.
void openOnScriptedDesktop(vemout_ApplicationWindow& app, ScriptedDesktop& desktop) {
  // fl_display must be open before the Xlib calls below use it.
  fl_open_display();
  // The focus follows the pointer, whatever an earlier test left it on.
  XSetInputFocus(fl_display, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(fl_display, False);
  desktopServices().displaySettings = &desktop;
  // The geometry is set before open() so the window first appears at (40, 30), the place leaving
  // fullscreen must return it to.
  app.getOuterWindow()->resize(40, 30, 960, 544);
  app.getRenderWindow()->setWindowGeometry(0, 0, 960, 544);
  app.open();
}

// Each update is one turn of the application's loop; the counts give injected X events time to
// arrive and be handled.
void steps(vemout_ApplicationWindow& app, int count) {
  for (int i = 0; i < count; ++i) app.update();
}

}  // namespace

// The current mode must match what Xlib reports for the default screen. Index 0 must exist, and -1
// and 100000 must not.
TEST(DesktopX11, TheServerReportsItsModeAndTakesItBack) {
  VEMO_REQUIRE_DISPLAY();
  fl_open_display();
  platform::DisplaySettings& settings = platform::x11DisplaySettings(fl_display);
  platform::DisplayMode current;
  ASSERT_TRUE(settings.current(current));
  EXPECT_EQ(current.width, DisplayWidth(fl_display, fl_screen));
  EXPECT_EQ(current.height, DisplayHeight(fl_display, fl_screen));
  EXPECT_EQ(current.depth, DefaultDepth(fl_display, fl_screen));
  platform::DisplayMode first;
  ASSERT_TRUE(settings.mode(0, first));
  EXPECT_FALSE(settings.mode(-1, first));
  EXPECT_FALSE(settings.mode(100000, first));
  EXPECT_TRUE(settings.change(current));
  EXPECT_TRUE(settings.restore());
  // Keeps the current depth and 60 Hz so only the 123 x 45 size makes this mode unavailable.
  platform::DisplayMode absent{123, 45, current.depth, 60};
  EXPECT_FALSE(settings.change(absent));
}

TEST(DesktopX11, KeyNumbersOfTheServersKeys) {
  VEMO_REQUIRE_DISPLAY();
  fl_open_display();
  struct Case {
    KeySym sym;
    int number;
  } cases[] = {{XK_Up, 200}, {XK_Down, 208}, {XK_Left, 203}, {XK_Right, 205}, {XK_KP_Home, 71},
               {XK_KP_Up, 72}, {XK_KP_Prior, 73}, {XK_KP_Left, 75}, {XK_KP_Right, 77}, {XK_KP_End, 79},
               {XK_KP_Down, 80}, {XK_KP_Next, 81}, {XK_Escape, 1}, {XK_Return, 28}};
  for (const Case& c : cases) {
    // X keycodes on an evdev server are Linux key codes plus 8, so subtracting 8 gives the code
    // keyNumberForKeyCode takes.
    int keycode = XKeysymToKeycode(fl_display, c.sym);
    // A keycode of 0 means the keysym is not in the server's keymap.
    ASSERT_NE(keycode, 0) << c.sym;
    EXPECT_EQ(platform::keyNumberForKeyCode(keycode - 8), c.number) << XKeysymToString(c.sym);
  }
}

TEST(DesktopX11, PlacementsOfOtherWindowsAreSavedAndPutBack) {
  VEMO_REQUIRE_DISPLAY();
  Fl_Window a(100, 100, 200, 150, "placement A");
  a.end();
  Fl_Window untitled(400, 100, 200, 150);
  untitled.end();
  a.show();
  untitled.show();
  // Gives the window manager time to map both windows before their placements are saved.
  pumpEvents(0.3);
  saveWindowPlacements();
  EXPECT_GE(getSavedWindowCount(), 1);
  EXPECT_LE(getSavedWindowCount(), 128);

  // Moves A through Xlib behind FLTK's back, and the check below confirms FLTK saw the move, so
  // restoring has a real change to undo.
  XMoveResizeWindow(fl_display, fl_xid(&a), 300, 250, 90, 80);
  pumpEvents(0.3);
  EXPECT_EQ(a.x(), 300);
  restoreWindowPlacements();
  pumpEvents(0.3);
  EXPECT_EQ(a.x(), 100);
  EXPECT_EQ(a.y(), 100);
  EXPECT_EQ(a.w(), 200);
  EXPECT_EQ(a.h(), 150);
}

TEST(DesktopX11, AltEnterTogglesOncePerPressAndLeavingRestoresTheWindow) {
  VEMO_REQUIRE_DISPLAY();
  ScriptedDesktop desktop;
  vemout_ApplicationWindow app;
  openOnScriptedDesktop(app, desktop);
  steps(app, 20);
  // With focus following the pointer, (200, 200) lies inside the window at (40, 30), so it gets
  // the keyboard.
  xdotool("mousemove 200 200");
  steps(app, 10);
  ASSERT_EQ(app.getOuterWindow()->x(), 40);

  // Alt is pressed first, as a held modifier, then Return; one press must toggle exactly once.
  xdotool("keydown Alt_L keydown Return");
  steps(app, 10);
  EXPECT_TRUE(app.getFullscreenState().fullscreen);
  EXPECT_EQ(app.getOuterWindow()->x(), 0);
  EXPECT_EQ(app.getOuterWindow()->y(), 0);
  EXPECT_EQ(app.getRenderWindow()->x(), 0);
  steps(app, 20);  // still held: no second toggle
  EXPECT_TRUE(app.getFullscreenState().fullscreen);

  // Return is released and pressed again while Alt stays down; that second press toggles back to
  // windowed.
  xdotool("keyup Return");
  steps(app, 5);
  xdotool("keydown Return");
  steps(app, 10);
  xdotool("keyup Return keyup Alt_L");
  steps(app, 10);
  EXPECT_FALSE(app.getFullscreenState().fullscreen);
  // Leaving must restore the display once, and the window returns to (40, 30) at its full width.
  EXPECT_EQ(desktop.restores, 1);
  EXPECT_EQ(app.getOuterWindow()->x(), 40);
  EXPECT_EQ(app.getOuterWindow()->y(), 30);
  EXPECT_EQ(app.getOuterWindow()->w(), 960);
  EXPECT_EQ(app.getRenderWindow()->w(), 960);
}

TEST(DesktopX11, FullscreenEndsWhenAnotherWindowTakesTheFocus) {
  VEMO_REQUIRE_DISPLAY();
  ScriptedDesktop desktop;
  vemout_ApplicationWindow app;
  openOnScriptedDesktop(app, desktop);
  steps(app, 10);
  xdotool("mousemove 200 200");
  steps(app, 5);
  xdotool("keydown Alt_L keydown Return");
  steps(app, 10);
  xdotool("keyup Return keyup Alt_L");
  steps(app, 5);
  ASSERT_TRUE(app.getFullscreenState().fullscreen);

  Fl_Window other(1200, 700, 200, 100, "other program");
  other.end();
  other.show();
  steps(app, 10);
  // Moves the focus explicitly, since the pointer has not left the application.
  XSetInputFocus(fl_display, fl_xid(&other), RevertToParent, CurrentTime);
  steps(app, 10);
  EXPECT_FALSE(app.getFullscreenState().fullscreen);
  // Hands the focus back to the pointer so later tests do not start with it on a destroyed window.
  XSetInputFocus(fl_display, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(fl_display, False);
}

TEST(DesktopX11, InputIsReadFromEventsAndTheServerIsAskedOnlyAfterAChange) {
  VEMO_REQUIRE_DISPLAY();
  Fl_Window window(60, 50, 300, 200, "input window");
  window.end();
  window.show();
  pumpEvents(0.3);
  XSetInputFocus(fl_display, fl_xid(&window), RevertToPointerRoot, CurrentTime);
  // The window's client area sits at (60, 50), so this puts the cursor at 160 − 60 = 100, 150 − 50
  // = 100 inside it.
  xdotool("mousemove 160 150");
  platform::InputBackend& input = platform::systemInput();
  ASSERT_TRUE(input.open(fl_xid(&window)));
  uint8_t keys[256];
  platform::MouseReading mouse;
  ASSERT_TRUE(input.readKeyboard(keys));
  ASSERT_TRUE(input.readMouse(mouse));
  EXPECT_EQ(mouse.cursorX, 100);
  EXPECT_EQ(mouse.cursorY, 100);
  // Counts server round trips after the first reads; twenty more reads with nothing changed must
  // add none.
  unsigned long asked = input.serverQueries();
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(input.readKeyboard(keys));
    ASSERT_TRUE(input.readMouse(mouse));
  }
  EXPECT_EQ(input.serverQueries(), asked);
  // 200 is the key number of Up, as in the keycode test above.
  EXPECT_EQ(keys[200], 0);

  // The server sends the events a moment after xdotool's requests.
  auto eventually = [](const std::function<bool()>& condition) {
    // Tries up to 200 times, 10 ms apart, so about two seconds at most.
    for (int i = 0; i < 200; ++i) {
      if (condition()) return true;
      platform::sleepMs(10);
    }
    return false;
  };
  xdotool("keydown Up");
  EXPECT_TRUE(eventually([&] { return input.readKeyboard(keys) && keys[200] == 1; }));
  // A key event must have made the backend ask the server again.
  EXPECT_GT(input.serverQueries(), asked);
  xdotool("keyup Up");
  EXPECT_TRUE(eventually([&] { return input.readKeyboard(keys) && keys[200] == 0; }));
  xdotool("mousemove 170 160");
  int dx = 0, dy = 0;
  // Motion may arrive over several reads, so the deltas are summed until the cursor reaches (110,
  // 110), 10 past the start on each axis.
  EXPECT_TRUE(eventually([&] {
    bool read = input.readMouse(mouse);
    dx += mouse.dx;
    dy += mouse.dy;
    return read && mouse.cursorX == 110 && mouse.cursorY == 110;
  }));
  EXPECT_EQ(dx, 10);
  EXPECT_EQ(dy, 10);

  Fl_Window other(500, 50, 200, 100, "other input window");
  other.end();
  other.show();
  pumpEvents(0.3);
  XSetInputFocus(fl_display, fl_xid(&other), RevertToPointerRoot, CurrentTime);
  XSync(fl_display, False);
  // Once another window holds the focus, keyboard reads must fail.
  EXPECT_TRUE(eventually([&] { return !input.readKeyboard(keys); }));
  input.close();
  XSetInputFocus(fl_display, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(fl_display, False);
}
