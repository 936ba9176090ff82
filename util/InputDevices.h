#pragma once
// Keyboard, mouse and game controllers polled once per frame step and folded
// into one pad record. Where the input layer is not available, startInput
// fails and the application runs without it.
#include <cstdint>

#include "util/PadState.h"

struct vemout_InputDevices {
  vemout_PadState keyboardPad;
};

// 0 on success, otherwise the failing status.
int32_t startInput(vemout_InputDevices& devices, unsigned long nativeHandle);
void releaseInput(vemout_InputDevices& devices);
int32_t pollInput(vemout_InputDevices& devices);
vemout_PadState makePadState(const vemout_InputDevices& devices);
