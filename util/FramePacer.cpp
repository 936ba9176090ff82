#include "util/FramePacer.h"

namespace {

constexpr uint32_t RESET_PERIOD_MS = 1000;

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
  if (skippingEnabled_ && platform::isLater(clock_->now(), deadline(frameCount_ + 1))) {
    ++skipCount_;
    drawFlag_ = false;
  } else {
    // One sleep to the first millisecond past the deadline, where sleeping a
    // millisecond at a time would end; more only if woken early.
    uint32_t due = deadline(frameCount_);
    while (!platform::isLater(clock_->now(), due)) clock_->sleepUntil(due + 1);
    drawFlag_ = true;
  }
  uint32_t now = clock_->now();
  if (now - baseTime_ >= RESET_PERIOD_MS) {
    baseTime_ = now;
    frameCount_ = 0;
    skipCount_ = 0;
  }
}
