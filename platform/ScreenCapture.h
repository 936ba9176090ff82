#pragma once
// Copies an area of the X screen as the user sees it, all windows on top
// included: our stand-in for the desktop's screen copy.
#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace platform {

// Fills rgba with width x height pixels, rows from the top, 4 bytes each
// (red, green, blue, 255). The area is given in root-window coordinates; the
// part of it beyond the screen's edges is left (0, 0, 0, 0). False for an
// empty area or when the server refuses.
bool captureScreenArea(Display* display, int x, int y, int width, int height, std::vector<uint8_t>& rgba);

}  // namespace platform
