#pragma once
// Keyboard, mouse and up to 16 game controllers, polled once per frame step
// and folded into one pad record: the first controller's state, or the arrow
// keys and the numeric pad when no controller is attached.
#include <cstdint>

#include "platform/InputBackend.h"
#include "util/PadState.h"

constexpr int INPUT_KEY_MAP_SIZE = 56;

struct vemout_InputDevices {
  vemout_InputDevices();

  int32_t buttonMap[platform::INPUT_MAX_CONTROLLERS][32];
  int32_t axisMap[platform::INPUT_MAX_CONTROLLERS][platform::INPUT_AXES];
  // Up, down, left, right; four more (negative, positive) pairs; eight hat
  // keys for 7, 8, 9, 4, 6, 1, 2, 3; 32 button keys. 0 is no key.
  int32_t keyMap[INPUT_KEY_MAP_SIZE];
  uint8_t keyboardState[256] = {};
  int32_t cursorX = 0, cursorY = 0;
  int32_t mouseDx = 0, mouseDy = 0, mouseWheel = 0;
  uint8_t mouseButtons[8] = {};
  uint8_t previousMouseButtons[8] = {};
  uint32_t controllersFound = 0;
  uint32_t controllerLimit = 0;
  vemout_PadState controllerStates[platform::INPUT_MAX_CONTROLLERS];
  int32_t directionThresholdX[platform::INPUT_MAX_CONTROLLERS];
  int32_t directionThresholdY[platform::INPUT_MAX_CONTROLLERS];
  int32_t deadZone[platform::INPUT_MAX_CONTROLLERS];
  int32_t saturation[platform::INPUT_MAX_CONTROLLERS];
  unsigned long nativeHandle = 0;
  bool started = false;
  int32_t controllerIndex[platform::INPUT_MAX_CONTROLLERS] = {};  // backend index of each found controller
  platform::InputBackend* backend;  // the system's unless a test puts its own
  platform::ControllerReading reading;  // shared by all polls
};

enum : int32_t {
  INPUT_OK = 0,
  INPUT_ERR_KEYBOARD = -1,
  INPUT_ERR_CONTROLLER = -2,
  INPUT_ERR_MOUSE = -3,
};

// 0 on success, otherwise the failing status; input stays unusable then.
int32_t startInput(vemout_InputDevices& devices, unsigned long nativeHandle);
void releaseInput(vemout_InputDevices& devices);
// Moves keyboard and mouse to a new native window of the same application
// window (switching fullscreen without a window manager makes one).
void setInputWindow(vemout_InputDevices& devices, unsigned long nativeHandle);
// 0 only when the mouse, the keyboard and every controller were read.
int32_t pollInput(vemout_InputDevices& devices);
vemout_PadState makePadState(const vemout_InputDevices& devices);

// The controller axis value after the dead zone and the saturation.
int16_t normalizeAxis(int32_t value, int32_t deadZone, int32_t saturation);
