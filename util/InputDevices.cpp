#include "util/InputDevices.h"

namespace {
constexpr int32_t INPUT_UNAVAILABLE = -1;
}

int32_t startInput(vemout_InputDevices&, unsigned long) { return INPUT_UNAVAILABLE; }

void releaseInput(vemout_InputDevices&) {}

int32_t pollInput(vemout_InputDevices&) { return INPUT_UNAVAILABLE; }

vemout_PadState makePadState(const vemout_InputDevices& devices) { return devices.keyboardPad; }
