#pragma once
// Where the keyboard, the mouse and the game controllers are read from. Key
// numbers are the positional PC key numbers the pad maps use (up 200, down 208,
// left 203, right 205, numeric pad 7 = 71 ... 3 = 81). Axis values arrive
// already scaled to -1000 ... 1000.
#include <cstdint>

namespace platform {

constexpr int INPUT_MAX_CONTROLLERS = 16;
constexpr int INPUT_MAX_RECORDS = 256;
constexpr int INPUT_AXES = 6;  // X, Y, Z, Rx, Ry, Rz

struct MouseReading {
  int cursorX = 0, cursorY = 0;  // in the window's client coordinates
  int dx = 0, dy = 0, wheel = 0;  // movement since the last reading
  uint8_t buttons[8] = {};        // 0 left, 1 right, 2 middle; 1 while down
};

struct AxisRecord {
  int axis = 0;   // 0 ... 5: X, Y, Z, Rx, Ry, Rz
  int value = 0;  // -1000 ... 1000
};

struct ControllerReading {
  AxisRecord records[INPUT_MAX_RECORDS];  // axis changes since the last reading
  int recordCount = 0;
  uint8_t buttons[32] = {};  // 1 while down
  int32_t pov = -1;          // hundredths of a degree clockwise from up; -1 centred
};

class InputBackend {
public:
  virtual ~InputBackend() = default;
  // Keyboard and mouse for the window; false when they cannot be opened.
  virtual bool open(unsigned long window) = 0;
  virtual void close() = 0;
  // Both fail while the window does not have the focus.
  virtual bool readKeyboard(uint8_t keys[256]) = 0;
  virtual bool readMouse(MouseReading& reading) = 0;
  // Something changed that the backend may not have been told of (a mouse
  // button seen by the toolkit); the next reading asks again.
  virtual void markChanged() {}
  // How often the keyboard and mouse state was asked of the system.
  virtual unsigned long serverQueries() const { return 0; }
  // Controllers: the most that can be attached, then open and read by index.
  virtual int controllerLimit() = 0;
  virtual bool openController(int index) = 0;
  virtual bool readController(int index, ControllerReading& reading) = 0;  // false when lost
  virtual void closeController(int index) = 0;
};

// X11 keyboard and mouse, Linux joystick devices.
InputBackend& systemInput();

// The PC key number of a Linux input key code; 0 for keys without one.
int keyNumberForKeyCode(int linuxKeyCode);
// Scales a joystick axis value of -32767 ... 32767 to -1000 ... 1000.
int scaleJoystickAxis(int value);
// The point-of-view angle of a hat at (x, y), each -1, 0 or 1 with y down.
int32_t hatAngle(int x, int y);

}  // namespace platform
