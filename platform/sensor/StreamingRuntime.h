#pragma once
// The runtime built on a backend of frame sources: sensor objects with
// reference counts, two image streams per sensor, the default sensor's
// skeleton frames, found and tracked by the runtime for sources that give
// none (PlayerTracking.h), and their smoothing. Sensors keep their memory until shutdown, so a released
// sensor handle never dangles before then. Call it from one thread; only the
// sources deliver from their own.
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sensor/SensorSource.h"
#include "platform/sensor/SkeletonSmoother.h"

namespace platform {

class FrameQueue;

class StreamingRuntime : public SensorRuntime {
public:
  explicit StreamingRuntime(std::unique_ptr<SensorBackend> backend);
  ~StreamingRuntime() override;
  StreamingRuntime(const StreamingRuntime&) = delete;
  StreamingRuntime& operator=(const StreamingRuntime&) = delete;

  SensorStatus sensorCount(int* count) override;
  SensorStatus createSensor(int index, Sensor** sensor) override;
  SensorStatus openImageStream(int32_t imageType, int32_t resolution, uint32_t frameFlags, uint32_t frameLimit,
                               EventHandle nextFrame, StreamHandle* stream) override;
  SensorStatus nextFrame(StreamHandle stream, uint32_t timeoutMs, const ImageFrame** frame) override;
  SensorStatus releaseFrame(StreamHandle stream, const ImageFrame* frame) override;
  SensorStatus nextSkeletonFrame(uint32_t timeoutMs, SkeletonFrame* frame) override;
  SensorStatus smoothSkeletonFrame(SkeletonFrame* frame, const SmoothParameters* parameters) override;
  void shutdown() override;
  void relearnBackground() override;

  class SourceSensor;

private:
  SourceSensor* defaultSensor();
  FrameQueue* findStream(StreamHandle stream);

  std::unique_ptr<SensorBackend> backend_;
  std::vector<std::unique_ptr<SourceSensor>> sensors_;
  SkeletonSmoother smoother_;
};

}  // namespace platform
