#include <X11/Xlib.h>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Focus.h"
#include "platform/InputBackend.h"

namespace platform {
namespace {

// X servers with the usual keyboard driver number their keys as the Linux
// key code plus 8.
constexpr int X_KEYCODE_OFFSET = 8;

struct Controller {
  int fd = -1;
  uint8_t axisMap[ABS_CNT] = {};
  uint8_t buttons[32] = {};
  int hatX = 0, hatY = 0;
};

class SystemInput final : public InputBackend {
public:
  ~SystemInput() override {
    close();
    for (int i = 0; i < INPUT_MAX_CONTROLLERS; ++i) closeController(i);
  }

  bool open(unsigned long window) override {
    close();
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    window_ = static_cast<Window>(window);
    havePointer_ = false;
    watch(window_);
    stale_ = true;
    return true;
  }

  void close() override {
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
  }

  void markChanged() override { stale_ = true; }
  unsigned long serverQueries() const override { return queries_; }

  bool readKeyboard(uint8_t keys[256]) override {
    if (!refresh()) return false;
    std::memset(keys, 0, 256);
    for (int code = X_KEYCODE_OFFSET; code < 256; ++code) {
      if (!(keymap_[code / 8] & (1 << (code % 8)))) continue;
      int number = keyNumberForKeyCode(code - X_KEYCODE_OFFSET);
      if (number > 0) keys[number] = 1;
    }
    return true;
  }

  bool readMouse(MouseReading& reading) override {
    if (!refresh() || !pointerKnown_) return false;
    reading.dx = havePointer_ ? pointerRootX_ - lastRootX_ : 0;
    reading.dy = havePointer_ ? pointerRootY_ - lastRootY_ : 0;
    lastRootX_ = pointerRootX_;
    lastRootY_ = pointerRootY_;
    havePointer_ = true;
    reading.cursorX = pointerX_;
    reading.cursorY = pointerY_;
    reading.wheel = 0;
    std::memset(reading.buttons, 0, sizeof reading.buttons);
    reading.buttons[0] = (pointerMask_ & Button1Mask) != 0;
    reading.buttons[1] = (pointerMask_ & Button3Mask) != 0;
    reading.buttons[2] = (pointerMask_ & Button2Mask) != 0;
    return true;
  }

  int controllerLimit() override { return INPUT_MAX_CONTROLLERS; }

  bool openController(int index) override {
    if (index < 0 || index >= INPUT_MAX_CONTROLLERS) return false;
    closeController(index);
    char path[32];
    std::snprintf(path, sizeof path, "/dev/input/js%d", index);
    Controller& c = controllers_[index];
    c = Controller();
    c.fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (c.fd < 0) return false;
    if (ioctl(c.fd, JSIOCGAXMAP, c.axisMap) < 0) std::memset(c.axisMap, 0, sizeof c.axisMap);
    return true;
  }

  bool readController(int index, ControllerReading& reading) override {
    if (index < 0 || index >= INPUT_MAX_CONTROLLERS || controllers_[index].fd < 0) return false;
    Controller& c = controllers_[index];
    reading.recordCount = 0;
    js_event event;
    ssize_t got;
    while ((got = read(c.fd, &event, sizeof event)) == static_cast<ssize_t>(sizeof event)) apply(c, event, reading);
    if (got < 0 && errno != EAGAIN) return false;  // the device went away
    std::memcpy(reading.buttons, c.buttons, sizeof reading.buttons);
    reading.pov = hatAngle(c.hatX, c.hatY);
    return true;
  }

  void closeController(int index) override {
    if (index < 0 || index >= INPUT_MAX_CONTROLLERS || controllers_[index].fd < 0) return;
    ::close(controllers_[index].fd);
    controllers_[index].fd = -1;
  }

private:
  static void apply(Controller& c, const js_event& event, ControllerReading& reading) {
    int type = event.type & ~JS_EVENT_INIT;
    if (type == JS_EVENT_BUTTON) {
      if (event.number < 32) c.buttons[event.number] = event.value ? 1 : 0;
      return;
    }
    if (type != JS_EVENT_AXIS) return;
    int code = c.axisMap[event.number];
    if (code == ABS_HAT0X) c.hatX = event.value > 0 ? 1 : event.value < 0 ? -1 : 0;
    if (code == ABS_HAT0Y) c.hatY = event.value > 0 ? 1 : event.value < 0 ? -1 : 0;
    if (code > ABS_RZ || reading.recordCount >= INPUT_MAX_RECORDS) return;
    reading.records[reading.recordCount++] = AxisRecord{code, scaleJoystickAxis(event.value)};
  }

  // The window reports focus, key, keymap, pointer and crossing events to
  // this connection too. Only the top-level window: events of the windows
  // inside it reach it, and selecting them on an inner window that the
  // toolkit does not select them on would take them from the toolkit. Button
  // presses go to the toolkit alone (one client only may select them), which
  // calls markChanged.
  void watch(Window window) {
    XSelectInput(display_, window,
                 FocusChangeMask | KeyPressMask | KeyReleaseMask | KeymapStateMask | PointerMotionMask |
                     EnterWindowMask | LeaveWindowMask);
  }

  // Reading the queued events costs no round trip; the server is asked for
  // the focus, the keys and the pointer only after an event said something
  // changed. False while the window does not have the focus.
  bool refresh() {
    if (!display_) return false;
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      stale_ = true;
    }
    if (stale_) {
      stale_ = false;
      ++queries_;
      focused_ = windowHasFocus(display_, window_);
      if (focused_) XQueryKeymap(display_, keymap_);
      Window root, child;
      unsigned int mask = 0;
      pointerKnown_ = focused_ && XQueryPointer(display_, window_, &root, &child, &pointerRootX_, &pointerRootY_,
                                                &pointerX_, &pointerY_, &mask);
      pointerMask_ = mask;
    }
    return focused_;
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  bool havePointer_ = false;
  int lastRootX_ = 0, lastRootY_ = 0;
  bool stale_ = true;
  bool focused_ = false;
  char keymap_[32] = {};
  bool pointerKnown_ = false;
  int pointerRootX_ = 0, pointerRootY_ = 0, pointerX_ = 0, pointerY_ = 0;
  unsigned int pointerMask_ = 0;
  unsigned long queries_ = 0;
  Controller controllers_[INPUT_MAX_CONTROLLERS];
};

}  // namespace

InputBackend& systemInput() {
  static SystemInput input;
  return input;
}

int keyNumberForKeyCode(int code) {
  // Main block, function keys and numeric pad share their numbers.
  if (code >= KEY_ESC && code <= KEY_F12) return code;
  switch (code) {
    case KEY_KPENTER: return 156;
    case KEY_RIGHTCTRL: return 157;
    case KEY_KPSLASH: return 181;
    case KEY_SYSRQ: return 183;
    case KEY_RIGHTALT: return 184;
    case KEY_PAUSE: return 197;
    case KEY_HOME: return 199;
    case KEY_UP: return 200;
    case KEY_PAGEUP: return 201;
    case KEY_LEFT: return 203;
    case KEY_RIGHT: return 205;
    case KEY_END: return 207;
    case KEY_DOWN: return 208;
    case KEY_PAGEDOWN: return 209;
    case KEY_INSERT: return 210;
    case KEY_DELETE: return 211;
    case KEY_LEFTMETA: return 219;
    case KEY_RIGHTMETA: return 220;
    case KEY_COMPOSE: return 221;
    default: return 0;
  }
}

int scaleJoystickAxis(int value) {
  long scaled = static_cast<long>(value) * 1000 / 32767;
  return static_cast<int>(scaled < -1000 ? -1000 : scaled > 1000 ? 1000 : scaled);
}

int32_t hatAngle(int x, int y) {
  static const int32_t ANGLES[3][3] = {
      // x = -1, 0, 1
      {31500, 0, 4500},       // y = -1 (up)
      {27000, -1, 9000},      // y = 0
      {22500, 18000, 13500},  // y = 1 (down)
  };
  if (x < -1 || x > 1 || y < -1 || y > 1) return -1;
  return ANGLES[y + 1][x + 1];
}

}  // namespace platform
