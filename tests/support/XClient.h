#pragma once
// A second X client for end-to-end tests: finds another program's windows by
// title, reads their geometry and asks them to close, as a window manager would.
#include <X11/Xlib.h>

#include <string>
#include <vector>

class XClient {
public:
  XClient();
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool connected() const { return display_ != nullptr; }
  // The first top-level window with this title; waits up to timeoutMs. 0 when none.
  Window waitForWindow(const std::string& title, int timeoutMs);
  // The first viewable top-level FLTK window (FLTK names their class "FLTK")
  // whose title is not `exceptTitle`: an alert or message box, whose title may
  // be empty or not Latin-1. Waits up to timeoutMs; 0 when none.
  Window waitForDialog(const std::string& exceptTitle, int timeoutMs);
  // The viewable windows, top-level or inside one, whose _NET_WM_PID is pid,
  // in the server's tree order: what a tool finds by the process id.
  std::vector<Window> windowsOfProcess(long pid);
  bool geometry(Window window, int& width, int& height);
  // The size of the window's first child, or false when it has none.
  bool firstChildGeometry(Window window, int& x, int& y, int& width, int& height);
  void sendDeleteWindow(Window window);
  // The window's pixels as rows of red, green, blue bytes, top row first.
  bool capture(Window window, std::vector<unsigned char>& rgb, int& width, int& height);

private:
  Window findWindow(Window parent, const std::string& title);
  Window findDialog(const std::string& exceptTitle);
  void collectWindowsOfProcess(Window parent, long pid, std::vector<Window>& found);
  Display* display_;
};
