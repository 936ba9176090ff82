#include "util/Fullscreen.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/window/Window.h"
#include "platform/Clock.h"
#include "platform/Focus.h"
#include "platform/FontMatch.h"
#include "platform/WindowPlacements.h"

const char* const FULLSCREEN_FAILED_CAPTION = "フルスクリーン化失敗";
const char* const FULLSCREEN_FAILED_TEXT =
    "この環境ではフルスクリーン化できませんでした。\n"
    "画面のプロパティを確認するか、ウィンドウモードでプレイしてください。";

namespace {

constexpr int REQUIRED_REFRESH_HZ = 60;
constexpr size_t MAX_SAVED_WINDOWS = 128;
constexpr Fl_Font MESSAGE_FONT = FL_FREE_FONT;
constexpr uint32_t WINDOW_MANAGER_WAIT_MS = 1000;
constexpr uint32_t WINDOW_MANAGER_POLL_MS = 2;

std::vector<platform::WindowPlacement> savedPlacements;

platform::DisplaySettings& settings() {
  vemout_DesktopServices& services = desktopServices();
  if (services.displaySettings) return *services.displaySettings;
  fl_open_display();
  return platform::x11DisplaySettings(fl_display);
}

void showMessage(const char* caption, const char* text) {
  vemout_DesktopServices& services = desktopServices();
  if (services.showMessage) return services.showMessage(caption, text);
  // FLTK draws a string in one font, and its default has no Japanese glyphs.
  static std::string fontName;
  const std::string family = platform::fontFamilyCovering(text);
  if (!family.empty()) {
    fontName = " " + family;  // the leading space asks for the regular style
    Fl::set_font(MESSAGE_FONT, fontName.c_str());
    fl_message_font(MESSAGE_FONT, FL_NORMAL_SIZE);
  }
  fl_message_title(caption);
  fl_message("%s", text);
}

// Asks the window manager to keep the window above the others (or not), and
// raises it when keeping it above.
void setTopmost(unsigned long handle, bool above) {
  if (!handle || !fl_display) return;
  Window window = static_cast<Window>(handle);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = above ? 1 : 0;
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False));
  XSendEvent(fl_display, DefaultRootWindow(fl_display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  if (above) XRaiseWindow(fl_display, window);
  XFlush(fl_display);
}

// Without a window manager FLTK switches fullscreen on and off by giving the
// outer window a new native window. The X server hands the focus of the old
// one to the root window, so the focus test of the next step would leave
// fullscreen at once; a window that held the focus gets it back.
template <class Switch>
void switchKeepingFocus(vemout_FullscreenState& state, Switch change) {
  Window before = fl_xid(state.outerWindow);
  bool focused = platform::focusIsInside(fl_display, before);
  change();
  state.nativeHandle = static_cast<unsigned long>(fl_xid(state.outerWindow));
  if (focused && state.nativeHandle != before) {
    XSetInputFocus(fl_display, static_cast<Window>(state.nativeHandle), RevertToParent, CurrentTime);
    XFlush(fl_display);
  }
}

bool managerShowsFullscreen(Window window) {
  return platform::windowPropertyHasAtom(fl_display, window, "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN");
}

// Under a window manager FLTK only asks it to end fullscreen, and the manager
// puts back the geometry it kept, bounded by the size hints that the resize
// to the screen's size changed. Once it has dropped its fullscreen state the
// outer window gets its saved place and size from us.
void endWindowFullscreen(vemout_FullscreenState& state) {
  switchKeepingFocus(state, [&] {
    state.outerWindow->fullscreen_off(state.savedX, state.savedY, state.savedWidth, state.savedHeight);
  });
  XSync(fl_display, False);
  uint32_t start = platform::timeGetTime();
  while (managerShowsFullscreen(static_cast<Window>(state.nativeHandle)) &&
         platform::timeGetTime() - start < WINDOW_MANAGER_WAIT_MS)
    platform::sleepMs(WINDOW_MANAGER_POLL_MS);
  state.outerWindow->resize(state.savedX, state.savedY, state.savedWidth, state.savedHeight);
}

}  // namespace

vemout_DesktopServices& desktopServices() {
  static vemout_DesktopServices services;
  return services;
}

// The modes are walked from the smallest up, so that the chosen mode is the
// smallest that holds the window; X servers list the preferred (largest) first.
bool chooseDisplayMode(platform::DisplaySettings& s, const platform::DisplayMode& desktop, int width, int height,
                       platform::DisplayMode& chosen) {
  std::vector<platform::DisplayMode> modes;
  platform::DisplayMode m;
  for (int i = 0; s.mode(i, m); ++i) modes.push_back(m);
  std::stable_sort(modes.begin(), modes.end(), [](const platform::DisplayMode& a, const platform::DisplayMode& b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
  });
  for (const platform::DisplayMode& mode : modes) {
    if (mode.width >= width && mode.height >= height && mode.depth == desktop.depth &&
        mode.refresh == REQUIRED_REFRESH_HZ) {
      chosen = mode;
      return true;
    }
  }
  return false;
}

int changeDisplayMode(int what, vemout_FullscreenState& state, unsigned long handle, int width, int height) {
  if (what == DISPLAY_MODE_RESTORE) {
    settings().restore();
    setTopmost(handle, false);
    state.screenWidth = state.screenHeight = 0;
    return 1;
  }
  if (what != DISPLAY_MODE_SET) return 1;

  platform::DisplayMode desktop;
  if (!settings().current(desktop)) return 0;
  if (desktop.width == width && desktop.height == height) {
    state.screenWidth = width;
    state.screenHeight = height;
    setTopmost(handle, true);
    return 1;
  }
  platform::DisplayMode chosen;
  if (!chooseDisplayMode(settings(), desktop, width, height, chosen)) return 0;
  state.screenWidth = chosen.width;
  state.screenHeight = chosen.height;
  if (!settings().change(chosen)) {
    state.screenWidth = state.screenHeight = 0;
    return 0;
  }
  setTopmost(handle, true);
  return 1;
}

void saveWindowPlacements() {
  savedPlacements.clear();
  if (!fl_display) return;
  savedPlacements = platform::listTopLevelWindows(fl_display, MAX_SAVED_WINDOWS);
}

void restoreWindowPlacements() {
  if (!fl_display) return;
  for (const platform::WindowPlacement& now : platform::listTopLevelWindows(fl_display, SIZE_MAX))
    for (const platform::WindowPlacement& saved : savedPlacements)
      if (saved.window == now.window) platform::placeWindow(fl_display, saved);
}

int getSavedWindowCount() { return static_cast<int>(savedPlacements.size()); }

bool enterFullscreen(vemout_FullscreenState& state) {
  if (state.fullscreen) return true;
  if (!state.outerWindow || !state.renderWindow) return false;
  saveWindowPlacements();
  state.savedX = state.outerWindow->x();
  state.savedY = state.outerWindow->y();
  state.savedWidth = state.renderWindow->w();
  state.savedHeight = state.renderWindow->h();
  switchKeepingFocus(state, [&] { state.outerWindow->fullscreen(); });

  if (changeDisplayMode(DISPLAY_MODE_SET, state, state.nativeHandle, state.savedWidth, state.savedHeight)) {
    state.outerWindow->resize(0, 0, state.screenWidth, state.screenHeight);
    state.outerWindow->color(FL_BLACK);
    state.renderWindow->setWindowGeometry((state.screenWidth - state.savedWidth) / 2,
                                          (state.screenHeight - state.savedHeight) / 2, state.savedWidth,
                                          state.savedHeight);
    state.fullscreen = true;
    return true;
  }
  endWindowFullscreen(state);
  restoreWindowPlacements();
  showMessage(FULLSCREEN_FAILED_CAPTION, FULLSCREEN_FAILED_TEXT);
  return false;
}

void leaveFullscreen(vemout_FullscreenState& state) {
  if (!state.fullscreen) return;
  endWindowFullscreen(state);
  state.renderWindow->setWindowGeometry(0, 0, state.savedWidth, state.savedHeight);
  changeDisplayMode(DISPLAY_MODE_RESTORE, state, state.nativeHandle, 0, 0);
  restoreWindowPlacements();
  state.fullscreen = false;
}
