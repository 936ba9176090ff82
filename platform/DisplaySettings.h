#pragma once
// The desktop's display modes: the mode in use, the modes the server offers in
// its own order, and switching to one of them and back. The X11 version uses
// the resize-and-rotate extension on the screen's first active output.
#include <X11/Xlib.h>

namespace platform {

struct DisplayMode {
  int width = 0;
  int height = 0;
  int depth = 0;    // bits per pixel of the desktop
  int refresh = 0;  // whole hertz; 0 when the server does not know
};

class DisplaySettings {
public:
  virtual ~DisplaySettings() = default;
  virtual bool current(DisplayMode& mode) = 0;
  // The index-th mode in the server's order; false past the last one.
  virtual bool mode(int index, DisplayMode& mode) = 0;
  virtual bool change(const DisplayMode& mode) = 0;
  // Back to the mode in use before the first change; harmless when nothing changed.
  virtual bool restore() = 0;
};

// Whole hertz from a mode's timings, rounded to the nearest as display
// drivers report it: 59.94 Hz and 60.00 Hz are both 60. 0 without timings.
int refreshRate(unsigned long dotClock, unsigned int hTotal, unsigned int vTotal);

// The X server's settings on `display`. Whatever mode it changes is put back
// at the latest when the process exits normally.
DisplaySettings& x11DisplaySettings(Display* display);

}  // namespace platform
