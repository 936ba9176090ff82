#pragma once
// One game-pad record: the first controller's state, or the keyboard folded
// into the same shape when no controller is attached.
#include <cstdint>

struct vemout_PadState {
  uint8_t buttons[32] = {};
  uint8_t up = 0;
  uint8_t down = 0;
  uint8_t left = 0;
  uint8_t right = 0;
  int16_t x1 = 0;  // axis pairs, -1000 ... 1000
  int16_t x2 = 0;
  int16_t x3 = 0;
  int16_t y1 = 0;
  int16_t y2 = 0;
  int16_t y3 = 0;
  int32_t hat = -1;  // hundredths of a degree clockwise from up; -1 centred
};
