#pragma once
// The desktop's top-level windows and where they are, so that they can be put
// back after a display-mode change has moved them.
#include <X11/Xlib.h>

#include <cstddef>
#include <vector>

namespace platform {

struct WindowPlacement {
  Window window = 0;
  int x = 0, y = 0;  // on the screen, where a move request puts the window back
  int width = 0, height = 0;
};

// Visible, titled top-level windows that no other window owns, without the
// desktop window, in the server's order; at most `limit` of them.
std::vector<WindowPlacement> listTopLevelWindows(Display* display, size_t limit);
void placeWindow(Display* display, const WindowPlacement& placement);
// Whether the window's atom-list property (such as _NET_WM_STATE) holds the atom.
bool windowPropertyHasAtom(Display* display, Window window, const char* property, const char* atom);

}  // namespace platform
