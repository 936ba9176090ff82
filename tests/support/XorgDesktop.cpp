/*
 * Runs a private X desktop for end-to-end tests. The constructor picks a display number that has
 * neither a lock file nor a socket, starts Xorg there and connects once that server owns the lock.
 * It can also start openbox and wait until openbox frames windows. failure_ holds the reason when
 * no display comes up. The destructor stops openbox, closes the connection, then stops the server.
 */
#include "support/XorgDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>

#include "platform/Clock.h"

namespace {

constexpr int FIRST_DISPLAY = 50;
constexpr int DISPLAY_TRIES = 20;
constexpr int START_TIMEOUT_MS = 20000;
constexpr int STOP_TIMEOUT_MS = 10000;
constexpr int PROBE_TIMEOUT_MS = 1000;
constexpr int FOCUS_TIMEOUT_MS = 10000;
const char* const XORG = "/usr/bin/Xorg";
const char* const DUMMY_DRIVER = "/usr/lib/xorg/modules/drivers/dummy_drv.so";
const char* const OPENBOX = "/usr/bin/openbox";
const char* const XDOTOOL = "/usr/bin/xdotool";

// The program under test maps, re-creates and destroys its windows while
// they are looked at; a request on one that is not there (any more) fails,
// which Xlib's default handler would make fatal to the test.
int ignoreError(Display*, XErrorEvent*) { return 0; }

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The process id an X server wrote into its display's lock file; 0 when none.
pid_t lockOwner(int number) {
  // The lock file holds the server's process id as text; a file that is missing or unreadable
  // leaves pid at 0.
  std::ifstream lock("/tmp/.X" + std::to_string(number) + "-lock");
  long pid = 0;
  lock >> pid;
  return static_cast<pid_t>(pid);
}

bool displayInUse(int number) {
  std::string n = std::to_string(number);
  return exists("/tmp/.X" + n + "-lock") || exists("/tmp/.X11-unix/X" + n);
}

Window findByTitle(Display* display, Window parent, const std::string& title) {
  char* name = nullptr;
  // Unlike XClient's title search, this one descends the whole tree depth first, so a client
  // window inside a window manager's frame is found too.
  bool match = XFetchName(display, parent, &name) && name && title == name;
  if (name) XFree(name);
  if (match) return parent;
  Window root, parentOut, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = findByTitle(display, children[i], title);
  if (children) XFree(children);
  return found;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ScreenRect& r) {
  return out << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
}

// The condition is tried before the timeout is checked, so it runs at least once even with
// timeoutMs 0, then about every 20 ms.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  uint32_t start = platform::timeGetTime();
  for (;;) {
    if (condition()) return true;
    if (platform::timeGetTime() - start > static_cast<uint32_t>(timeoutMs)) return false;
    platform::sleepMs(20);
  }
}

std::string XorgDesktop::missingPrograms(bool windowManager) {
  std::string missing;
  if (!exists(XORG)) missing += " xserver-xorg-core";
  if (!exists(DUMMY_DRIVER)) missing += " xserver-xorg-video-dummy";
  if (!exists(XDOTOOL)) missing += " xdotool";
  if (windowManager && !exists(OPENBOX)) missing += " openbox";
  return missing;
}

XorgDesktop::XorgDesktop(const std::string& configFile, bool windowManager) {
  // Tries up to 20 numbers, 50 to 69, and stops at the first server that connects; each failed
  // start overwrites failure_ with its own reason.
  for (int number = FIRST_DISPLAY; number < FIRST_DISPLAY + DISPLAY_TRIES && !display_; ++number)
    if (!displayInUse(number)) startServer(configFile, number);
  if (!display_) {
    if (failure_.empty()) failure_ = "no free display number";
    return;
  }
  // If the window manager does not start, display_ is left null; server_ is kept, and the
  // destructor stops it.
  if (windowManager && !startWindowManager()) {
    XCloseDisplay(display_);
    display_ = nullptr;
  }
}

XorgDesktop::~XorgDesktop() {
  if (windowManager_) windowManager_->stop(SIGTERM, STOP_TIMEOUT_MS);
  if (display_) XCloseDisplay(display_);
  // The server's log is deleted only when the server stopped within the timeout and nothing
  // failed, so a failing run keeps the log to read.
  if (server_ && server_->stop(SIGTERM, STOP_TIMEOUT_MS) && failure_.empty()) std::remove(logFile_.c_str());
}

// Another test may take the same display number at the same moment; the
// server that owns the lock file is the one that runs.
bool XorgDesktop::startServer(const std::string& configFile, int number) {
  name_ = ":" + std::to_string(number);
  // The log name holds this process's id and the display number, so test processes that try the
  // same number write to different logs.
  logFile_ = "/tmp/vemo-xorg-" + std::to_string(getpid()) + "-" + std::to_string(number) + ".log";
  server_.reset(new ChildProcess(XORG, {},
                                 {name_, "-config", configFile, "-noreset", "-nolisten", "tcp", "-logfile",
                                  logFile_, "-verbose", "0"}));
  int exitCode = 0;
  bool ready = waitUntil(
      [&] {
        // Ends the wait at once when the server could not be started or has already exited;
        // display_ then stays null while ready is true, which selects the "ended at start"
        // message.
        if (!server_->started() || server_->waitExit(0, exitCode) || server_->pid() <= 0) return true;
        // Until the lock file names this server, another server may own the display, so no
        // connection is tried yet.
        if (lockOwner(number) != server_->pid()) return false;
        display_ = XOpenDisplay(name_.c_str());
        if (display_) XSetErrorHandler(ignoreError);
        return display_ != nullptr;
      },
      START_TIMEOUT_MS);
  if (display_) return true;
  failure_ = ready ? "Xorg ended at start, see " + logFile_ : "Xorg did not start in time, see " + logFile_;
  server_.reset();
  return false;
}

// openbox announces itself before it handles map requests, and a window
// mapped in between stays unmapped. A probe window mapped before openbox
// took the map requests over shows at once, without it: the manager is ready
// once a probe shows in a frame of its own.
bool XorgDesktop::startWindowManager() {
  windowManager_.reset(new ChildProcess(OPENBOX, {displayEntry()}));
  bool ready = waitUntil(
      [&] {
        // Each try makes a fresh 10 by 10 probe, gives it up to a second to show in a frame, then
        // destroys it; a probe that showed without a frame keeps the outer wait polling.
        Window probe = createWindow("window manager probe", {0, 0, 10, 10});
        bool shown = waitUntil([&] { return isViewable(probe) && isFramed(probe); }, PROBE_TIMEOUT_MS);
        XDestroyWindow(display_, probe);
        XSync(display_, False);
        return shown;
      },
      START_TIMEOUT_MS);
  if (!ready) failure_ = "openbox did not start in time";
  return ready;
}

bool XorgDesktop::isFramed(Window window) const {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return false;
  if (children) XFree(children);
  // A window reparented into a frame has a parent other than the root; a failed query counts as
  // unframed.
  return parent != root;
}

bool XorgDesktop::isViewable(Window window) const {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
}

bool XorgDesktop::modeSize(int& width, int& height) const {
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(display_, DefaultRootWindow(display_));
  if (!res) return false;
  bool found = false;
  // The first CRTC with a mode set gives the size; a CRTC without a mode drives no output.
  for (int i = 0; i < res->ncrtc && !found; ++i) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display_, res, res->crtcs[i]);
    if (!crtc) continue;
    if (crtc->mode != None) {
      width = static_cast<int>(crtc->width);
      height = static_cast<int>(crtc->height);
      found = true;
    }
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(res);
  return found;
}

Window XorgDesktop::waitForClient(const std::string& title, int timeoutMs) const {
  Window found = 0;
  waitUntil(
      [&] {
        // Searches the whole tree, so a client that openbox has already reparented is still found;
        // returns 0 when none appears in time.
        found = findByTitle(display_, DefaultRootWindow(display_), title);
        return found != 0;
      },
      timeoutMs);
  return found;
}

bool XorgDesktop::rootGeometry(Window window, ScreenRect& rect) const {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes)) return false;
  Window child;
  // The origin is translated into root coordinates, so a framed window reports where it sits on
  // screen rather than its offset inside the frame.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &rect.x, &rect.y, &child);
  rect.width = attributes.width;
  rect.height = attributes.height;
  return true;
}

Window XorgDesktop::createWindow(const std::string& title, const ScreenRect& rect) const {
  int screen = DefaultScreen(display_);
  Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), rect.x, rect.y,
                                      static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height), 0,
                                      BlackPixel(display_, screen), WhitePixel(display_, screen));
  XStoreName(display_, window, title.c_str());
  XSizeHints hints = {};
  hints.flags = USPosition | USSize;
  hints.x = rect.x;
  hints.y = rect.y;
  hints.width = rect.width;
  hints.height = rect.height;
  XSetWMNormalHints(display_, window, &hints);
  XMapWindow(display_, window);
  XSync(display_, False);
  return window;
}

bool XorgDesktop::giveFocus(Window window) const {
  // A window manager maps a client some time after the client asked; a
  // window that is not viewable cannot take the focus.
  if (!waitUntil([&] { return isViewable(window); }, FOCUS_TIMEOUT_MS)) return false;
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
  return true;
}

Window XorgDesktop::focus() const {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

bool XorgDesktop::xdotool(const std::string& arguments) const {
  // Pending requests are sent and processed first, so xdotool, a separate client, sees the windows
  // this connection has made.
  XSync(display_, False);
  return std::system(("DISPLAY=" + name_ + " " + XDOTOOL + " " + arguments).c_str()) == 0;
}
