/*
 * Keeps a fixed set of slots, each owning one frame's pixels and serving as that frame's texture.
 * Under one mutex, a slot moves from free to writing to ready to held and back to free. deliver
 * picks a slot and fills it outside the lock. next hands out the ready slot with the lowest
 * sequence number. release returns a held slot to free.
 */
#include "platform/sensor/FrameQueue.h"

#include <chrono>

namespace platform {

namespace {
int64_t nowMs() {
  using namespace std::chrono;
  // Uses the steady clock so time stamps never go backwards when the wall clock is set.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

FrameQueue::Slot::Slot(const ImageFrame& f, int rowPitch, int bytes)
    : frame(f), pixels(size_t(bytes)), pitch(rowPitch) {}

// The rect and flags are ignored: a lock always yields the whole buffer of level 0.
SensorStatus FrameQueue::Slot::lockRect(uint32_t level, LockedRect* locked, SensorRect*, uint32_t) {
  if (level != 0 || locked == nullptr) return SENSOR_INVALID_ARGUMENT;
  locked->pitch = pitch;
  locked->size = int32_t(pixels.size());
  locked->bits = pixels.data();
  return SENSOR_OK;
}

SensorStatus FrameQueue::Slot::unlockRect(uint32_t level) {
  return level == 0 ? SENSOR_OK : SENSOR_INVALID_ARGUMENT;
}

FrameQueue::FrameQueue(int32_t imageType, int32_t resolution, int width, int height, int bytesPerPixel,
                       uint32_t frameLimit, EventHandle event)
    : event_(event), openedAt_(nowMs()) {
  const ImageFrame blank{0, 0, imageType, resolution, nullptr, 0};
  // Reserving first stops emplace_back from reallocating, which the texture pointers set below
  // rely on.
  slots_.reserve(frameLimit);
  for (uint32_t i = 0; i < frameLimit; ++i) {
    // For example, a 320 x 240 stream at 2 bytes per pixel gets pitch 640 and 153,600 bytes.
    slots_.emplace_back(blank, width * bytesPerPixel, width * height * bytesPerPixel);
  }
  // Slots no longer move, so each frame can point at its own slot.
  for (Slot& slot : slots_) slot.frame.texture = &slot;
}

FrameQueue::Slot* FrameQueue::slotForWriting() {
  for (Slot& slot : slots_) {
    if (slot.state == SlotState::FREE) return &slot;
  }
  // With no free slot, the oldest unread frame is overwritten. The result is null when every slot
  // is held or being written.
  return oldestReady();
}

FrameQueue::Slot* FrameQueue::oldestReady() {
  Slot* oldest = nullptr;
  for (Slot& slot : slots_) {
    if (slot.state == SlotState::READY && (oldest == nullptr || slot.sequence < oldest->sequence)) {
      oldest = &slot;
    }
  }
  return oldest;
}

void FrameQueue::deliver(uint32_t frameNumber, const SensorSink::Fill& fill) {
  Slot* slot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slot = slotForWriting();
    if (slot == nullptr) return;
    slot->state = SlotState::WRITING;
    // Writing over the only waiting frame leaves nothing to take until the
    // fill is done; a signalled event would promise a frame that is not there.
    if (oldestReady() == nullptr) resetEvent(event_);
  }
  // The fill runs unlocked, so next and release are not held up for a whole frame copy.
  fill(slot->pixels.data());
  std::lock_guard<std::mutex> lock(mutex_);
  slot->state = SlotState::READY;
  // Sequence numbers start at 1 and give oldestReady the delivery order.
  slot->sequence = ++delivered_;
  slot->frame.frameNumber = frameNumber;
  // The time stamp is in milliseconds since the queue was built.
  slot->frame.timeStamp = nowMs() - openedAt_;
  setEvent(event_);
  ready_.notify_all();
}

void FrameQueue::setFailing() {
  std::lock_guard<std::mutex> lock(mutex_);
  failing_ = true;
}

SensorStatus FrameQueue::next(uint32_t timeoutMs, const ImageFrame** frame) {
  if (frame == nullptr) return SENSOR_INVALID_ARGUMENT;
  std::unique_lock<std::mutex> lock(mutex_);
  if (failing_) return SENSOR_FAILED;
  // A zero timeout only polls. A longer one wakes on deliver's notify_all or gives up at the
  // deadline.
  if (timeoutMs > 0) ready_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return oldestReady() != nullptr; });
  Slot* slot = oldestReady();
  if (slot == nullptr) return SENSOR_NO_FRAME;
  slot->state = SlotState::HELD;
  // The event is reset only when no ready frame remains, so it stays signalled while more frames
  // wait.
  if (oldestReady() == nullptr) resetEvent(event_);
  *frame = &slot->frame;
  return SENSOR_OK;
}

SensorStatus FrameQueue::release(const ImageFrame* frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Slot& slot : slots_) {
    // A second release of the same frame, or a release of one never taken, finds no held slot and
    // returns an error.
    if (&slot.frame == frame && slot.state == SlotState::HELD) {
      slot.state = SlotState::FREE;
      return SENSOR_OK;
    }
  }
  return SENSOR_INVALID_ARGUMENT;
}

}  // namespace platform
