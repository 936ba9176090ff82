/*
 * Decides focus from XGetInputFocus. When the focus follows the pointer, the pointer's position is
 * compared with the window's size; otherwise the focus window is walked up the tree with
 * XQueryTree until it reaches the window or the root.
 */
#include "platform/Focus.h"

namespace platform {
namespace {

bool isSameOrInside(Display* display, Window window, Window ancestor) {
  while (window && window != ancestor) {
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &n)) return false;
    if (children) XFree(children);
    // Reaching the root without meeting the ancestor means the focus lies elsewhere, and it ends
    // the walk.
    if (window == root) return false;
    window = parent;
  }
  return window == ancestor;
}

bool pointerInside(Display* display, Window window) {
  Window root, child;
  int rx, ry, x, y;
  unsigned int mask;
  if (!XQueryPointer(display, window, &root, &child, &rx, &ry, &x, &y, &mask)) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  // XQueryPointer gives x and y relative to the window, so this tests the pointer against the
  // window's own rectangle.
  return x >= 0 && y >= 0 && x < attributes.width && y < attributes.height;
}

}  // namespace

bool windowHasFocus(Display* display, Window window) {
  if (!display || !window) return false;
  Window focus;
  int revert;
  XGetInputFocus(display, &focus, &revert);
  if (focus == PointerRoot) return pointerInside(display, window);
  return isSameOrInside(display, focus, window);
}

bool focusIsInside(Display* display, Window window) {
  if (!display || !window) return false;
  Window focus;
  int revert;
  XGetInputFocus(display, &focus, &revert);
  // With no focus (None), the answer is false here; in windowHasFocus the walk starts at 0 and
  // yields false as well.
  return focus != PointerRoot && focus != None && isSameOrInside(display, focus, window);
}

}  // namespace platform
