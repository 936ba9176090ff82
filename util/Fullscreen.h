#pragma once
// Switching the application window between windowed mode and a fullscreen
// display mode.
#include <cstdint>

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

bool enterFullscreen(vemout_FullscreenState& state);
void leaveFullscreen(vemout_FullscreenState& state);
