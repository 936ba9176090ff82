/*
 * Opens the platform input backend for a native window, polls it each step and turns the readings
 * into a pad record. startInput must come first: it opens keyboard and mouse, opens the
 * controllers the backend offers, and hooks an FLTK system handler that shares the file-level
 * wheel count and backend pointer; releaseInput undoes all of it. pollInput reads the mouse, the
 * keyboard and every found controller, each with one retry, and makePadState then works only from
 * the stored state.
 */
#include "util/InputDevices.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstring>

namespace {

using platform::INPUT_MAX_CONTROLLERS;

constexpr int32_t DIRECTION_THRESHOLD = 500;
// Dead zone and saturation are in the backend's raw axis units, which normalizeAxis maps onto
// -1000 ... 1000; the direction threshold is on that mapped scale.
constexpr int32_t DEAD_ZONE = 200;
constexpr int32_t SATURATION = 900;
// Codes are 1-based slots into x1, y1, x2, y2, x3, y3 and a negative code flips the axis, so Z and
// Rz form the second pair and Rx and Ry the third.
constexpr int32_t AXIS_CODES[platform::INPUT_AXES] = {1, 2, 3, 5, 6, 4};  // X Y Z Rx Ry Rz
constexpr int32_t ARROW_KEYS[4] = {200, 208, 203, 205};                 // up down left right
constexpr int HAT_KEYS_AT = 12;
constexpr int32_t HAT_KEYS[8] = {71, 72, 73, 75, 77, 79, 80, 81};       // numeric pad 7 8 9 4 6 1 2 3
// Paired with HAT_KEYS by position; when several hat keys are down the later entry wins, so 7 and
// 3 together give 13500.
constexpr int32_t HAT_ANGLES[8] = {31500, 0, 4500, 27000, 9000, 22500, 18000, 13500};
// Button keys take keyMap entries 20 to 51; like the axis pairs they start as 0, no key.
constexpr int BUTTON_KEYS_AT = 20;
constexpr int WHEEL_NOTCH = 120;

// X reports wheel notches as presses of buttons 4 and 5 to the one client
// that owns the window's button events, FLTK; they are counted on their way.
int wheelNotches = 0;

// Set only between startInput and releaseInput, so the handler never marks a released backend.
platform::InputBackend* startedBackend = nullptr;

// Wheel notches are counted here; the other buttons tell the backend, which
// cannot see them on its own.
int countWheel(void* event, void*) {
  const XEvent* x = static_cast<const XEvent*>(event);
  if (x->type == ButtonPress && x->xbutton.button == Button4) wheelNotches += WHEEL_NOTCH;
  if (x->type == ButtonPress && x->xbutton.button == Button5) wheelNotches -= WHEEL_NOTCH;
  if ((x->type == ButtonPress || x->type == ButtonRelease) && x->xbutton.button <= Button3 && startedBackend)
    startedBackend->markChanged();
  // Returning 0 leaves every event to FLTK's normal handling.
  return 0;
}

vemout_PadState centredPad() { return vemout_PadState(); }

void storeAxis(vemout_PadState& pad, int32_t code, int16_t value) {
  int16_t signedValue = code < 0 ? static_cast<int16_t>(-value) : value;
  int16_t* fields[6] = {&pad.x1, &pad.y1, &pad.x2, &pad.y2, &pad.x3, &pad.y3};
  int32_t slot = (code < 0 ? -code : code) - 1;
  // Code 0 gives slot -1 and codes beyond ±6 fall outside, so such a code switches the axis off.
  if (slot >= 0 && slot < 6) *fields[slot] = signedValue;
}

bool keyDown(const vemout_InputDevices& d, int32_t code) {
  // Codes outside the 256-entry state array are never read.
  return code > 0 && code < 256 && d.keyboardState[code] != 0;
}

// keyMap[negativeAt] is the negative key and the next entry the positive one; both down cancel to
// 0.
int16_t keyAxis(const vemout_InputDevices& d, int negativeAt) {
  return static_cast<int16_t>((keyDown(d, d.keyMap[negativeAt + 1]) ? 1000 : 0) +
                              (keyDown(d, d.keyMap[negativeAt]) ? -1000 : 0));
}

// Reading a device that failed gets one more try, as after reacquiring it.
template <typename Read>
bool readTwice(Read read) {
  return read() || read();
}

bool pollMouse(vemout_InputDevices& d) {
  // Saved before reading, so after a failed read the previous buttons equal the current ones.
  std::memcpy(d.previousMouseButtons, d.mouseButtons, sizeof d.mouseButtons);
  platform::MouseReading m;
  if (!readTwice([&] { return d.backend->readMouse(m); })) return false;
  d.cursorX = m.cursorX;
  d.cursorY = m.cursorY;
  d.mouseDx = m.dx;
  d.mouseDy = m.dy;
  d.mouseWheel = m.wheel + wheelNotches;
  // Notches are added once and cleared; a failed read returns earlier, so they wait for the next
  // successful poll.
  wheelNotches = 0;
  std::memcpy(d.mouseButtons, m.buttons, sizeof d.mouseButtons);
  return true;
}

bool pollKeyboard(vemout_InputDevices& d) {
  if (readTwice([&] { return d.backend->readKeyboard(d.keyboardState); })) return true;
  // Keys released while another window had the focus must not stay down.
  std::memset(d.keyboardState, 0, sizeof d.keyboardState);
  return false;
}

bool pollController(vemout_InputDevices& d, uint32_t c) {
  vemout_PadState& pad = d.controllerStates[c];
  platform::ControllerReading& r = d.reading;
  if (!readTwice([&] { return d.backend->readController(d.controllerIndex[c], r); })) {
    // A failed controller reports centred: axes 0, no buttons and hat -1.
    pad = centredPad();
    return false;
  }
  // Only axes in this reading's records change; the others keep their values from earlier polls.
  for (int i = 0; i < r.recordCount; ++i) {
    int axis = r.records[i].axis;
    if (axis < 0 || axis >= platform::INPUT_AXES) continue;
    storeAxis(pad, d.axisMap[c][axis], normalizeAxis(r.records[i].value, d.deadZone[c], d.saturation[c]));
  }
  // Directions come from the first pair after normalization: with threshold 500, y1 = -600 sets
  // up.
  pad.up = pad.y1 <= -d.directionThresholdY[c];
  pad.down = pad.y1 >= d.directionThresholdY[c];
  pad.left = pad.x1 <= -d.directionThresholdX[c];
  pad.right = pad.x1 >= d.directionThresholdX[c];
  pad.hat = r.pov;
  for (int k = 0; k < 32; ++k) {
    int32_t target = d.buttonMap[c][k];
    // Backend button k lands in pad slot target; targets outside 0 to 31 are dropped, and when two
    // buttons share a slot the later one wins.
    if (target >= 0 && target < 32) pad.buttons[target] = r.buttons[k] ? 1 : 0;
  }
  return true;
}

}  // namespace

vemout_InputDevices::vemout_InputDevices() : backend(&platform::systemInput()) {
  for (int c = 0; c < INPUT_MAX_CONTROLLERS; ++c) {
    for (int k = 0; k < 32; ++k) buttonMap[c][k] = k;
    for (int a = 0; a < platform::INPUT_AXES; ++a) axisMap[c][a] = AXIS_CODES[a];
    directionThresholdX[c] = directionThresholdY[c] = DIRECTION_THRESHOLD;
    deadZone[c] = DEAD_ZONE;
    saturation[c] = SATURATION;
  }
  std::memset(keyMap, 0, sizeof keyMap);
  std::memcpy(keyMap, ARROW_KEYS, sizeof ARROW_KEYS);
  std::memcpy(keyMap + HAT_KEYS_AT, HAT_KEYS, sizeof HAT_KEYS);
}

int16_t normalizeAxis(int32_t value, int32_t deadZone, int32_t saturation) {
  // Example with dead zone 200 and saturation 900: 500 gives v = 300 and 1000 / 700 * 300 = 428;
  // -150 crosses zero and becomes 0; 1000 gives 1142, clamped to 1000.
  int32_t v = value < 0 ? value + deadZone : value - deadZone;
  if ((value < 0 && v > 0) || (value >= 0 && v < 0)) v = 0;
  int32_t scaled = static_cast<int32_t>(1000.0 / (saturation - deadZone) * v);
  return static_cast<int16_t>(scaled < -1000 ? -1000 : scaled > 1000 ? 1000 : scaled);
}

int32_t startInput(vemout_InputDevices& d, unsigned long nativeHandle) {
  releaseInput(d);
  d.nativeHandle = nativeHandle;
  // A failed open returns before controllers or the handler are set up, so started stays false.
  if (!d.backend->open(nativeHandle)) return INPUT_ERR_KEYBOARD;
  std::memset(d.keyboardState, 0, sizeof d.keyboardState);
  int limit = d.backend->controllerLimit();
  d.controllerLimit = static_cast<uint32_t>(limit < 0 ? 0 : limit);
  // Controllers that fail to open are skipped and controllerIndex keeps the backend index: if 0
  // fails and 1 opens, slot 0 holds 1.
  for (int i = 0; i < limit && d.controllersFound < INPUT_MAX_CONTROLLERS; ++i) {
    if (!d.backend->openController(i)) continue;
    d.controllerIndex[d.controllersFound] = i;
    d.controllerStates[d.controllersFound] = centredPad();
    ++d.controllersFound;
  }
  // Notches counted before this start are dropped.
  wheelNotches = 0;
  Fl::add_system_handler(countWheel, nullptr);
  startedBackend = d.backend;
  d.started = true;
  return INPUT_OK;
}

void releaseInput(vemout_InputDevices& d) {
  if (!d.started) return;
  Fl::remove_system_handler(countWheel);
  startedBackend = nullptr;
  for (uint32_t c = 0; c < d.controllersFound; ++c) d.backend->closeController(d.controllerIndex[c]);
  d.controllersFound = 0;
  d.backend->close();
  d.started = false;
}

void setInputWindow(vemout_InputDevices& d, unsigned long nativeHandle) {
  if (!d.started || nativeHandle == d.nativeHandle) return;
  d.nativeHandle = nativeHandle;
  d.backend->close();
  // If the new window cannot be opened, everything is released and later polls return
  // INPUT_ERR_KEYBOARD.
  if (!d.backend->open(nativeHandle)) releaseInput(d);
}

int32_t pollInput(vemout_InputDevices& d) {
  if (!d.started) return INPUT_ERR_KEYBOARD;
  bool mouseOk = pollMouse(d);
  bool keyboardOk = pollKeyboard(d);
  bool controllersOk = true;
  // pollController comes first in the && so every controller is read even after one fails.
  for (uint32_t c = 0; c < d.controllersFound; ++c) controllersOk = pollController(d, c) && controllersOk;
  // A mouse failure outranks a keyboard failure, which outranks a controller failure.
  if (!mouseOk) return INPUT_ERR_MOUSE;
  if (!keyboardOk) return INPUT_ERR_KEYBOARD;
  return controllersOk ? INPUT_OK : INPUT_ERR_CONTROLLER;
}

vemout_PadState makePadState(const vemout_InputDevices& d) {
  // Any controller hides the keyboard entirely, and only the first one is reported.
  if (d.controllersFound > 0) return d.controllerStates[0];
  vemout_PadState pad;
  pad.up = keyDown(d, d.keyMap[0]);
  pad.down = keyDown(d, d.keyMap[1]);
  pad.left = keyDown(d, d.keyMap[2]);
  pad.right = keyDown(d, d.keyMap[3]);
  // Opposite keys cancel: up and down together give y1 = 0.
  pad.y1 = static_cast<int16_t>((pad.down ? 1000 : 0) + (pad.up ? -1000 : 0));
  pad.x1 = static_cast<int16_t>((pad.right ? 1000 : 0) + (pad.left ? -1000 : 0));
  pad.x2 = keyAxis(d, 4);
  pad.y2 = keyAxis(d, 6);
  pad.x3 = keyAxis(d, 8);
  pad.y3 = keyAxis(d, 10);
  pad.hat = -1;
  for (int i = 0; i < 8; ++i)
    if (keyDown(d, d.keyMap[HAT_KEYS_AT + i])) pad.hat = HAT_ANGLES[i];
  for (int k = 0; k < 32; ++k) pad.buttons[k] = keyDown(d, d.keyMap[BUTTON_KEYS_AT + k]);
  return pad;
}
