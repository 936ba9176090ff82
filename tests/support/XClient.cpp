/*
 * Looks at another program's windows over an X connection of its own. The lookups walk the
 * server's window tree with XQueryTree, matching by title, by the FLTK class hint or by
 * _NET_WM_PID. The wait variants repeat a lookup every 20 ms until it finds a window or the
 * timeout passes. geometry and capture read a window's attributes and pixels, and sendDeleteWindow
 * posts the close request a window manager would send. A failed connection leaves display_ null:
 * the wait and process lookups then return nothing, and the other methods need a connection.
 */
#include "support/XClient.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "platform/Clock.h"

namespace {
// Windows of the program under test come and go while they are looked at
// (a fullscreen switch re-creates them); a request on one that has just gone
// fails with BadWindow, which Xlib's default handler would make fatal.
int ignoreError(Display*, XErrorEvent*) { return 0; }
}  // namespace

// Xlib's error handler is process-wide, so ignoring errors also covers every other connection in
// the test process, and the handler stays set after this client is destroyed.
XClient::XClient() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(ignoreError); }

XClient::~XClient() {
  if (display_) XCloseDisplay(display_);
}

Window XClient::findWindow(Window parent, const std::string& title) {
  Window root, parentOut, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, parent, &root, &parentOut, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display_, children[i], &name) && name) {
      if (title == name) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

Window XClient::waitForWindow(const std::string& title, int timeoutMs) {
  if (!display_) return 0;
  uint32_t start = platform::timeGetTime();
  for (;;) {
    Window window = findWindow(DefaultRootWindow(display_), title);
    if (window) return window;
    // The timeout is checked only after a lookup, so a window that already exists is found even
    // with timeoutMs 0.
    if (platform::timeGetTime() - start > static_cast<uint32_t>(timeoutMs)) return 0;
    platform::sleepMs(20);
  }
}

Window XClient::findDialog(const std::string& exceptTitle) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes;
    XClassHint hint{};
    // Only viewable windows that carry a class hint are considered; the others are skipped before
    // anything is allocated for them.
    if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable ||
        !XGetClassHint(display_, children[i], &hint)) {
      continue;
    }
    char* name = nullptr;
    // A window whose title cannot be fetched is never excepted, so an untitled FLTK dialog still
    // matches.
    const bool excepted = XFetchName(display_, children[i], &name) && name && exceptTitle == name;
    if (name) XFree(name);
    if (!excepted && hint.res_class != nullptr && std::string(hint.res_class) == "FLTK") found = children[i];
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  if (children) XFree(children);
  return found;
}

Window XClient::waitForDialog(const std::string& exceptTitle, int timeoutMs) {
  if (!display_) return 0;
  const uint32_t start = platform::timeGetTime();
  for (;;) {
    if (Window window = findDialog(exceptTitle)) return window;
    if (platform::timeGetTime() - start > static_cast<uint32_t>(timeoutMs)) return 0;
    platform::sleepMs(20);
  }
}

void XClient::collectWindowsOfProcess(Window parent, long pid, std::vector<Window>& found) {
  Window root, parentOut, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, parent, &root, &parentOut, &children, &count)) return;
  const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
  for (unsigned int i = 0; i < count; ++i) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    XWindowAttributes attributes;
    // Asks for one 32-bit item of _NET_WM_PID; Xlib hands format-32 data back as longs, hence the
    // read through a long pointer.
    if (XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &value) == Success &&
        value && format == 32 && items == 1 && *reinterpret_cast<long*>(value) == pid &&
        XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable) {
      found.push_back(children[i]);
    }
    if (value) XFree(value);
    // Every child is searched recursively whether it matched or not, so windows nested inside a
    // match or inside a window manager's frame are found too, each parent before its children.
    collectWindowsOfProcess(children[i], pid, found);
  }
  if (children) XFree(children);
}

std::vector<Window> XClient::windowsOfProcess(long pid) {
  std::vector<Window> found;
  if (display_) collectWindowsOfProcess(DefaultRootWindow(display_), pid, found);
  return found;
}

bool XClient::geometry(Window window, int& width, int& height) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

bool XClient::firstChildGeometry(Window window, int& x, int& y, int& width, int& height) {
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  // XQueryTree lists children bottom of the stack first, so children[0] is the lowest child; a
  // window with no children reports false.
  if (!XQueryTree(display_, window, &root, &parent, &children, &count) || count == 0) {
    if (children) XFree(children);
    return false;
  }
  XWindowAttributes attributes;
  bool ok = XGetWindowAttributes(display_, children[0], &attributes);
  XFree(children);
  if (!ok) return false;
  x = attributes.x;
  y = attributes.y;
  width = attributes.width;
  height = attributes.height;
  return true;
}

void XClient::sendDeleteWindow(Window window) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // The first data word carries the WM_DELETE_WINDOW atom and the second the timestamp; XFlush
  // sends the event at once because no reply is waited for.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

bool XClient::capture(Window window, std::vector<unsigned char>& rgb, int& width, int& height) {
  if (!geometry(window, width, height)) return false;
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (!image) return false;
  rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      unsigned char* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // Each channel is masked and shifted into one byte, which fits a pixel with red in bits 16
      // to 23, green in 8 to 15 and blue in 0 to 7; for example, 0x336699 gives 0x33, 0x66, 0x99.
      out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
      out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
      out[2] = static_cast<unsigned char>(pixel & image->blue_mask);
    }
  XDestroyImage(image);
  return true;
}
