#pragma once
// Switching the application window between windowed mode and a fullscreen
// display mode. The other desktop windows' places are saved first and put
// back afterwards, since a mode change moves them.
#include <cstdint>

#include "platform/DisplaySettings.h"

class Fl_Window;
class vemo_Window;

struct vemout_FullscreenState {
  Fl_Window* outerWindow = nullptr;
  vemo_Window* renderWindow = nullptr;
  unsigned long nativeHandle = 0;
  int32_t savedX = 0, savedY = 0;
  int32_t savedWidth = 0, savedHeight = 0;
  int32_t screenWidth = 0, screenHeight = 0;
  bool fullscreen = false;
};

// What fullscreen switching talks to. Tests put scripted ones in.
struct vemout_DesktopServices {
  platform::DisplaySettings* displaySettings = nullptr;  // null: the X server's
  void (*showMessage)(const char* caption, const char* text) = nullptr;  // null: an FLTK message box
};
vemout_DesktopServices& desktopServices();

enum : int { DISPLAY_MODE_SET = 0, DISPLAY_MODE_RESTORE = 1 };

// 1 on success, 0 on failure.
int changeDisplayMode(int what, vemout_FullscreenState& state, unsigned long handle, int width, int height);
// The smallest mode (by width, then height, then the server's order) of at
// least width x height, at the desktop's depth and 60 Hz; false when there is none.
bool chooseDisplayMode(platform::DisplaySettings& settings, const platform::DisplayMode& desktop, int width,
                       int height, platform::DisplayMode& chosen);
void saveWindowPlacements();
void restoreWindowPlacements();
int getSavedWindowCount();
bool enterFullscreen(vemout_FullscreenState& state);
void leaveFullscreen(vemout_FullscreenState& state);

extern const char* const FULLSCREEN_FAILED_CAPTION;
extern const char* const FULLSCREEN_FAILED_TEXT;
