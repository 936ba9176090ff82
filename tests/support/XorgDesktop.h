#pragma once
// A real desktop for end-to-end tests: an Xorg server with the dummy video
// driver and the display modes of a configuration file, optionally with
// openbox as window manager. Both are started by the constructor on a free
// display from :50 upward and ended by the destructor.
#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};
std::ostream& operator<<(std::ostream& out, const ScreenRect& r);

// Polls the condition every 20 ms; true as soon as it holds, false after timeoutMs.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

class XorgDesktop {
public:
  XorgDesktop(const std::string& configFile, bool windowManager);
  ~XorgDesktop();
  XorgDesktop(const XorgDesktop&) = delete;
  XorgDesktop& operator=(const XorgDesktop&) = delete;

  // What is not installed for such a desktop; empty when everything is.
  static std::string missingPrograms(bool windowManager);

  bool running() const { return display_ != nullptr; }
  const std::string& failure() const { return failure_; }
  Display* display() const { return display_; }
  // "DISPLAY=:N", for the programs the test starts on this desktop.
  std::string displayEntry() const { return "DISPLAY=" + name_; }

  // The size of the mode the screen's active output shows.
  bool modeSize(int& width, int& height) const;
  // The top-level client window with this title (inside a window manager's
  // frame when there is one); 0 when none appears within timeoutMs.
  Window waitForClient(const std::string& title, int timeoutMs) const;
  // The window's position on the screen and its size.
  bool rootGeometry(Window window, ScreenRect& rect) const;
  // A plain titled window that asks to be placed at the given position.
  Window createWindow(const std::string& title, const ScreenRect& rect) const;
  bool isViewable(Window window) const;
  // Reparented by a window manager into a frame.
  bool isFramed(Window window) const;
  // Waits until the window is viewable, then focuses it; false when it did
  // not become viewable in time.
  bool giveFocus(Window window) const;
  Window focus() const;
  // Runs xdotool with these arguments on this desktop; true when it succeeded.
  bool xdotool(const std::string& arguments) const;

private:
  bool startServer(const std::string& configFile, int number);
  bool startWindowManager();

  std::string name_;
  std::string logFile_;
  std::string failure_;
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> windowManager_;
  Display* display_ = nullptr;
};
