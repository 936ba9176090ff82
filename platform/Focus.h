#pragma once
// Whether a window has the keyboard focus: the focus is the window or inside
// it, or the focus follows the pointer and the pointer is over the window.
#include <X11/Xlib.h>

namespace platform {
bool windowHasFocus(Display* display, Window window);
// Whether the focus was given to the window or a window inside it, rather
// than following the pointer.
bool focusIsInside(Display* display, Window window);
}
