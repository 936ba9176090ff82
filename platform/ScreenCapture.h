#pragma once
// Copies an area of the X screen as the user sees it, all windows on top
// included: our stand-in for the desktop's screen copy.
#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace platform {

// Fills rgba with width x height pixels, rows from the top, 4 bytes each
// (red, green, blue, 255). The area is given in root-window coordinates and
// must lie on the screen; false when it does not or the server refuses.
bool captureScreenArea(Display* display, int x, int y, int width, int height, std::vector<uint8_t>& rgba);

}  // namespace platform
