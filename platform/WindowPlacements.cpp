/*
 * Lists the viewable, titled, unowned, non-desktop top-level windows with their sizes and screen
 * positions, and moves a window back to a saved placement. Candidates come from the window
 * manager's _NET_CLIENT_LIST property, or from the root's children when that property is absent.
 * Each candidate is filtered with attribute and property queries. Its position is read from its
 * own origin or from its frame's, whichever a later move request would put at that point.
 * placeWindow sends that position and size back unchanged.
 */
#include "platform/WindowPlacements.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace platform {
namespace {

// The window manager's list of client windows when there is one; otherwise
// the root window's children are the top-level windows.
std::vector<Window> topLevelCandidates(Display* display) {
  Window root = DefaultRootWindow(display);
  std::vector<Window> windows;
  // Passing True means no atom is created when the name was never interned, and None then skips
  // the property read.
  Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", True);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (clientList != None &&
      XGetWindowProperty(display, root, clientList, 0, 1 << 16, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 32) {
    const long* ids = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count; ++i) windows.push_back(static_cast<Window>(ids[i]));
  }
  if (data) XFree(data);
  if (!windows.empty()) return windows;

  Window parent, *children = nullptr;
  unsigned int n = 0;
  // XQueryTree writes the same root back into root and returns children in stacking order, bottom
  // first.
  if (XQueryTree(display, root, &root, &parent, &children, &n)) windows.assign(children, children + n);
  if (children) XFree(children);
  return windows;
}

bool hasTitle(Display* display, Window window) {
  char* name = nullptr;
  // A window with no name, or with an empty name, counts as untitled.
  bool titled = XFetchName(display, window, &name) && name && name[0];
  if (name) XFree(name);
  return titled;
}

bool isOwned(Display* display, Window window) {
  Window owner = 0;
  // Any window named in the transient-for hint makes this window owned.
  return XGetTransientForHint(display, window, &owner) && owner != 0;
}

bool isDesktop(Display* display, Window window) {
  return windowPropertyHasAtom(display, window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP");
}

// The window manager's frame around the window, or the window itself when
// nothing reparented it.
Window outermost(Display* display, Window window) {
  for (;;) {
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    // A failed query ends the walk at the current window.
    if (!XQueryTree(display, window, &root, &parent, &children, &n)) return window;
    if (children) XFree(children);
    // Stops at the root's child: for a client inside a frame inside the root, the frame is
    // returned.
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

// A window manager places a window asked to move to (x, y) by its gravity:
// with static gravity the window itself goes there, otherwise its frame's
// corner does. The position kept is the one that puts it back where it is.
bool hasStaticGravity(Display* display, Window window) {
  XSizeHints hints = {};
  long supplied = 0;
  return XGetWMNormalHints(display, window, &hints, &supplied) && (hints.flags & PWinGravity) &&
         hints.win_gravity == StaticGravity;
}

}  // namespace

bool windowPropertyHasAtom(Display* display, Window window, const char* property, const char* atom) {
  Atom propertyAtom = XInternAtom(display, property, True);
  Atom wanted = XInternAtom(display, atom, True);
  if (propertyAtom == None || wanted == None) return false;
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  // Reads at most 64 atoms, so an atom past the 64th is not found.
  if (XGetWindowProperty(display, window, propertyAtom, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 32) {
    const long* atoms = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = static_cast<Atom>(atoms[i]) == wanted;
  }
  if (data) XFree(data);
  return found;
}

std::vector<WindowPlacement> listTopLevelWindows(Display* display, size_t limit) {
  std::vector<WindowPlacement> placements;
  Window root = DefaultRootWindow(display);
  for (Window window : topLevelCandidates(display)) {
    // The limit counts kept windows, not candidates examined.
    if (placements.size() >= limit) break;
    XWindowAttributes attributes;
    // IsViewable also excludes windows whose ancestor is unmapped.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) continue;
    if (!hasTitle(display, window) || isOwned(display, window) || isDesktop(display, window)) continue;
    WindowPlacement p;
    Window child;
    Window reference = hasStaticGravity(display, window) ? window : outermost(display, window);
    // Translating the reference's origin (0, 0) to root coordinates gives the screen position of
    // its top-left corner.
    XTranslateCoordinates(display, reference, root, 0, 0, &p.x, &p.y, &child);
    p.window = window;
    // The size is the client's own, not the frame's, matching what XMoveResizeWindow on the client
    // sets.
    p.width = attributes.width;
    p.height = attributes.height;
    placements.push_back(p);
  }
  return placements;
}

void placeWindow(Display* display, const WindowPlacement& placement) {
  XMoveResizeWindow(display, placement.window, placement.x, placement.y,
                    static_cast<unsigned>(placement.width), static_cast<unsigned>(placement.height));
  // Flushing sends the request at once, since no reply is awaited that would send it.
  XFlush(display);
}

}  // namespace platform
