#pragma once
// What a sensor runtime is built from: a backend that counts and opens
// devices, each device a source that delivers frames from its own thread
// into the sink the runtime gives it.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/sensor/SensorRuntime.h"

namespace platform {

class SensorSink {
public:
  // Fill writes one whole frame, top row first, with the stream's fixed pitch.
  using Fill = std::function<void(uint8_t* pixels)>;
  virtual void deliverColor(uint32_t frameNumber, const Fill& fill) = 0;
  virtual void deliverDepth(uint32_t frameNumber, const Fill& fill) = 0;
  virtual void deliverSkeleton(const SkeletonFrame& frame) = 0;
  // From now on every frame request fails, although the events still signal.
  virtual void failFrameRequests() = 0;
  // True once the caller has opened the stream of this image type.
  virtual bool streamOpen(int32_t imageType) = 0;

protected:
  ~SensorSink() = default;
};

class SensorSource {
public:
  virtual ~SensorSource() = default;
  virtual bool ready() = 0;
  // False for a source whose depth frames carry no player index and that
  // delivers no skeletons: the runtime then finds and tracks the players.
  virtual bool givesSkeletons() const { return false; }
  // Starts delivering the streams that the SENSOR_USE_ flags ask for.
  virtual bool start(uint32_t flags, SensorSink& sink) = 0;
  // No delivery happens after stop returns.
  virtual void stop() = 0;
};

class SensorBackend {
public:
  virtual ~SensorBackend() = default;
  virtual int count() = 0;
  // Null when the device cannot be opened.
  virtual std::unique_ptr<SensorSource> open(int index) = 0;
};

}  // namespace platform
