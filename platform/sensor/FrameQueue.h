#pragma once
// The buffered frames of one image stream: the delivery thread writes into a
// free slot (or over the oldest frame not yet taken) and signals the stream's
// event; the caller takes frames in delivery order and gives them back. The
// event is reset when the last waiting frame is taken.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/sensor/SensorSource.h"

namespace platform {

class FrameQueue {
public:
  static constexpr uint32_t MAX_FRAME_LIMIT = 4;

  FrameQueue(int32_t imageType, int32_t resolution, int width, int height, int bytesPerPixel,
             uint32_t frameLimit, EventHandle event);
  FrameQueue(const FrameQueue&) = delete;
  FrameQueue& operator=(const FrameQueue&) = delete;

  // Dropped when the caller holds every slot.
  void deliver(uint32_t frameNumber, const SensorSink::Fill& fill);
  void setFailing();

  SensorStatus next(uint32_t timeoutMs, const ImageFrame** frame);
  SensorStatus release(const ImageFrame* frame);

private:
  enum class SlotState { FREE, WRITING, READY, HELD };

  class Slot final : public FrameTexture {
  public:
    Slot(const ImageFrame& frame, int pitch, int bytes);
    SensorStatus lockRect(uint32_t level, LockedRect* locked, SensorRect* rect, uint32_t flags) override;
    SensorStatus unlockRect(uint32_t level) override;

    ImageFrame frame;
    std::vector<uint8_t> pixels;
    int pitch;
    SlotState state = SlotState::FREE;
    uint64_t sequence = 0;
  };

  Slot* slotForWriting();
  Slot* oldestReady();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<Slot> slots_;
  EventHandle event_;
  uint64_t delivered_ = 0;
  bool failing_ = false;
  int64_t openedAt_;
};

}  // namespace platform
