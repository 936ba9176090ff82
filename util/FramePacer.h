#pragma once
// Paces an application loop to a fixed frame rate. A step that is already
// more than one frame late does not wait and does not draw, so the loop keeps
// its rate and only the drawing rate drops. Deadlines restart every second.
#include <cstdint>

#include "platform/Clock.h"

class vemout_FramePacer {
public:
  explicit vemout_FramePacer(platform::Clock& clock = platform::systemClock());

  void pace();
  void setFramesPerSecond(int32_t fps);

  bool shouldDraw() const { return drawFlag_; }
  uint32_t getFrameCount() const { return frameCount_; }
  uint32_t getSkipCount() const { return skipCount_; }
  float getMsPerFrame() const { return msPerFrame_; }
  void setSkipping(bool enabled) { skippingEnabled_ = enabled; }

private:
  uint32_t deadline(uint32_t frame) const;

  platform::Clock* clock_;
  uint32_t baseTime_ = 0;
  uint32_t frameCount_ = 0;
  uint32_t skipCount_ = 0;
  float msPerFrame_ = 1000.0f / 60.0f;
  bool drawFlag_ = false;
  bool skippingEnabled_ = true;
  bool firstStep_ = true;
};
