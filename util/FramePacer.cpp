#include "util/FramePacer.h"

namespace {

constexpr uint32_t RESET_PERIOD_MS = 1000;

// Wrap-safe "a is later than b" for the 32-bit millisecond clock.
bool later(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

}  // namespace

vemout_FramePacer::vemout_FramePacer(platform::Clock& clock) : clock_(&clock) {}

void vemout_FramePacer::setFramesPerSecond(int32_t fps) {
  if (fps > 0) msPerFrame_ = 1000.0f / static_cast<float>(fps);
}

uint32_t vemout_FramePacer::deadline(uint32_t frame) const {
  return baseTime_ + static_cast<uint32_t>(static_cast<double>(frame) * static_cast<double>(msPerFrame_));
}

void vemout_FramePacer::pace() {
  ++frameCount_;
  if (firstStep_) {
    baseTime_ = clock_->now();
    drawFlag_ = true;
    firstStep_ = false;
    return;
  }
  if (skippingEnabled_ && later(clock_->now(), deadline(frameCount_ + 1))) {
    ++skipCount_;
    drawFlag_ = false;
  } else {
    while (!later(clock_->now(), deadline(frameCount_))) clock_->sleep(1);
    drawFlag_ = true;
  }
  uint32_t now = clock_->now();
  if (now - baseTime_ >= RESET_PERIOD_MS) {
    baseTime_ = now;
    frameCount_ = 0;
    skipCount_ = 0;
  }
}
