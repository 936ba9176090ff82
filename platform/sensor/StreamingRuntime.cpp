/*
 * Each SourceSensor is both the Sensor handed to callers and the SensorSink its source's thread
 * delivers into. Colour and depth go into one FrameQueue per kind and skeletons into a single held
 * frame; for sources without skeletons, depth passes through PlayerTracking first.
 * StreamingRuntime owns the backend and every created sensor. It routes stream calls to the sensor
 * owning the handle and skeleton calls to the default sensor. mutex_ guards the queues, the
 * skeleton frame and the failing and tracking flags, which both threads touch; initialize must
 * come before streams or tracking open.
 */
#include "platform/sensor/StreamingRuntime.h"

#include <chrono>
#include <condition_variable>
#include <cstring>

#include "platform/sensor/FrameQueue.h"
#include "platform/sensor/PlayerTracking.h"

namespace platform {

namespace {
// initialize rejects any bit outside these three.
constexpr uint32_t KNOWN_FLAGS = SENSOR_USE_DEPTH_AND_PLAYER_INDEX | SENSOR_USE_COLOR | SENSOR_USE_SKELETON;
}  // namespace

class StreamingRuntime::SourceSensor final : public Sensor, public SensorSink {
public:
  explicit SourceSensor(std::unique_ptr<SensorSource> source) : source_(std::move(source)) {}
  ~SourceSensor() { stop(); }

  // Counting starts at 1 on creation. Reaching 0 stops the source but leaves the object in the
  // runtime's list; later calls return 0.
  uint32_t release() override {
    if (refs_ == 0) return 0;
    if (--refs_ == 0) stop();
    return refs_;
  }

  SensorStatus status() override { return refs_ > 0 && source_->ready() ? SENSOR_OK : SENSOR_NOT_READY; }

  SensorStatus initialize(uint32_t flags) override {
    // A sensor initializes only once: after its last release, refs_ at 0 blocks this even though
    // stop cleared initialized_.
    if (refs_ == 0 || initialized_) return SENSOR_FAILED;
    if (flags == 0 || (flags & ~KNOWN_FLAGS) != 0) return SENSOR_INVALID_ARGUMENT;
    flags_ = flags;
    // Skeletons of the runtime's own making need the depth frames.
    uint32_t sourceFlags = flags;
    if (!source_->givesSkeletons()) {
      players_ = std::make_unique<PlayerTracking>();
      // sourceFlags keeps the skeleton bit as well.
      if (flags & SENSOR_USE_SKELETON) sourceFlags |= SENSOR_USE_DEPTH_AND_PLAYER_INDEX;
    }
    if (!source_->start(sourceFlags, *this)) return SENSOR_FAILED;
    initialized_ = true;
    return SENSOR_OK;
  }

  SensorStatus enableSkeletonTracking(EventHandle nextFrame, uint32_t) override {
    // The second argument is ignored. The event is set for each delivered skeleton frame and reset
    // when one is read.
    if (!initialized_ || (flags_ & SENSOR_USE_SKELETON) == 0) return SENSOR_NOT_OPEN;
    std::lock_guard<std::mutex> lock(mutex_);
    skeletonEvent_ = nextFrame;
    tracking_ = true;
    return SENSOR_OK;
  }

  SensorStatus openImageStream(int32_t imageType, int32_t resolution, uint32_t, uint32_t frameLimit,
                               EventHandle nextFrame, StreamHandle* stream) override {
    if (!initialized_) return SENSOR_NOT_OPEN;
    if (stream == nullptr || frameLimit == 0 || frameLimit > FrameQueue::MAX_FRAME_LIMIT) {
      return SENSOR_INVALID_ARGUMENT;
    }
    // Only two pairs pass: colour at 640x480 with 4 bytes a pixel, and depth with player index at
    // 320x240 with 2 bytes a pixel. Each also needs its flag from initialize, so no depth stream
    // opens when depth was added only for skeletons.
    const bool color = imageType == IMAGE_TYPE_COLOR && resolution == IMAGE_RESOLUTION_640x480 &&
                       (flags_ & SENSOR_USE_COLOR) != 0;
    const bool depth = imageType == IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX && resolution == IMAGE_RESOLUTION_320x240 &&
                       (flags_ & SENSOR_USE_DEPTH_AND_PLAYER_INDEX) != 0;
    if (!color && !depth) return SENSOR_INVALID_ARGUMENT;

    std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<FrameQueue>& queue = color ? colorQueue_ : depthQueue_;
    // Allows one stream per kind; a second open fails and leaves the first one in place.
    if (queue) return SENSOR_FAILED;
    if (color) {
      queue = std::make_unique<FrameQueue>(imageType, resolution, COLOR_WIDTH, COLOR_HEIGHT, 4, frameLimit, nextFrame);
    } else {
      queue = std::make_unique<FrameQueue>(imageType, resolution, DEPTH_WIDTH, DEPTH_HEIGHT, 2, frameLimit, nextFrame);
    }
    // A queue opened after failFrameRequests fails from the start.
    if (failing_) queue->setFailing();
    *stream = queue.get();
    return SENSOR_OK;
  }

  void deliverColor(uint32_t frameNumber, const Fill& fill) override { deliver(colorQueue_, frameNumber, fill); }
  void deliverDepth(uint32_t frameNumber, const Fill& fill) override {
    if (!players_) {
      deliver(depthQueue_, frameNumber, fill);
      return;
    }
    // Fills PlayerTracking's buffer, derives and delivers skeletons from it, then copies the
    // buffer as process left it into the depth queue, if one is open.
    uint8_t* pixels = players_->frame();
    fill(pixels);
    SkeletonFrame skeletons;
    players_->process(frameNumber, skeletons);
    deliverSkeleton(skeletons);
    deliver(depthQueue_, frameNumber, [pixels](uint8_t* out) { std::memcpy(out, pixels, size_t(DEPTH_PITCH) * DEPTH_HEIGHT); });
  }

  void deliverSkeleton(const SkeletonFrame& frame) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!tracking_) return;
    // Only the newest frame is kept; an unread one is overwritten.
    skeleton_ = frame;
    skeletonFresh_ = true;
    setEvent(skeletonEvent_);
    skeletonReady_.notify_all();
  }

  void failFrameRequests() override {
    std::lock_guard<std::mutex> lock(mutex_);
    failing_ = true;
    if (colorQueue_) colorQueue_->setFailing();
    if (depthQueue_) depthQueue_->setFailing();
  }

  bool streamOpen(int32_t imageType) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return imageType == IMAGE_TYPE_COLOR ? colorQueue_ != nullptr : depthQueue_ != nullptr;
  }

  SensorStatus nextSkeletonFrame(uint32_t timeoutMs, SkeletonFrame* frame) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!tracking_) return SENSOR_NOT_OPEN;
    // Once failing, this returns failed even when a frame is waiting.
    if (failing_) return SENSOR_FAILED;
    // A zero timeout only polls. skeletonFresh_ makes each frame readable once, so the next call
    // waits for a new delivery.
    if (timeoutMs > 0) skeletonReady_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return skeletonFresh_; });
    if (!skeletonFresh_) return SENSOR_NO_FRAME;
    *frame = skeleton_;
    skeletonFresh_ = false;
    resetEvent(skeletonEvent_);
    return SENSOR_OK;
  }

  FrameQueue* stream(StreamHandle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The handle is matched against this sensor's own queues before the cast, so an unknown
    // handle, or one of a released sensor, gives null.
    if (refs_ > 0 && handle != nullptr && (handle == colorQueue_.get() || handle == depthQueue_.get())) {
      return static_cast<FrameQueue*>(handle);
    }
    return nullptr;
  }

  bool isDefaultCandidate() const { return refs_ > 0 && initialized_; }

  void relearnBackground() {
    if (players_) players_->relearnBackground();
  }

private:
  void deliver(std::unique_ptr<FrameQueue>& queue, uint32_t frameNumber, const Fill& fill) {
    FrameQueue* target;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Only the pointer is read under the lock; the fill runs outside it, so the source thread
      // doesn't hold mutex_ while writing pixels.
      target = queue.get();
    }
    // A queue, once opened, lives as long as the sensor, which stops its source first.
    if (target != nullptr) target->deliver(frameNumber, fill);
  }

  void stop() {
    // Joins the source thread. The destructor calls this first, so no delivery touches members as
    // they are destroyed.
    if (source_) source_->stop();
    initialized_ = false;
  }

  std::unique_ptr<SensorSource> source_;
  std::unique_ptr<PlayerTracking> players_;  // set before the source starts
  uint32_t refs_ = 1;
  uint32_t flags_ = 0;
  bool initialized_ = false;

  std::mutex mutex_;
  std::unique_ptr<FrameQueue> colorQueue_;
  std::unique_ptr<FrameQueue> depthQueue_;
  bool failing_ = false;
  bool tracking_ = false;
  EventHandle skeletonEvent_ = nullptr;
  SkeletonFrame skeleton_{};
  bool skeletonFresh_ = false;
  std::condition_variable skeletonReady_;
};

StreamingRuntime::StreamingRuntime(std::unique_ptr<SensorBackend> backend) : backend_(std::move(backend)) {}

StreamingRuntime::~StreamingRuntime() { shutdown(); }

SensorStatus StreamingRuntime::sensorCount(int* count) {
  if (count == nullptr) return SENSOR_INVALID_ARGUMENT;
  *count = backend_->count();
  return SENSOR_OK;
}

SensorStatus StreamingRuntime::createSensor(int index, Sensor** sensor) {
  if (sensor == nullptr || index < 0) return SENSOR_INVALID_ARGUMENT;
  std::unique_ptr<SensorSource> source = backend_->open(index);
  if (!source) return SENSOR_NOT_OPEN;
  // Every created sensor stays in sensors_ until shutdown, even after its last release.
  sensors_.push_back(std::make_unique<SourceSensor>(std::move(source)));
  *sensor = sensors_.back().get();
  return SENSOR_OK;
}

StreamingRuntime::SourceSensor* StreamingRuntime::defaultSensor() {
  // Picks the first sensor, in creation order, that is still referenced and initialized.
  for (auto& sensor : sensors_) {
    if (sensor->isDefaultCandidate()) return sensor.get();
  }
  return nullptr;
}

FrameQueue* StreamingRuntime::findStream(StreamHandle stream) {
  for (auto& sensor : sensors_) {
    if (FrameQueue* queue = sensor->stream(stream)) return queue;
  }
  return nullptr;
}

SensorStatus StreamingRuntime::openImageStream(int32_t imageType, int32_t resolution, uint32_t frameFlags,
                                               uint32_t frameLimit, EventHandle nextFrame, StreamHandle* stream) {
  SourceSensor* sensor = defaultSensor();
  if (sensor == nullptr) return SENSOR_NOT_OPEN;
  return sensor->openImageStream(imageType, resolution, frameFlags, frameLimit, nextFrame, stream);
}

SensorStatus StreamingRuntime::nextFrame(StreamHandle stream, uint32_t timeoutMs, const ImageFrame** frame) {
  FrameQueue* queue = findStream(stream);
  if (queue == nullptr) return SENSOR_NOT_OPEN;
  return queue->next(timeoutMs, frame);
}

SensorStatus StreamingRuntime::releaseFrame(StreamHandle stream, const ImageFrame* frame) {
  FrameQueue* queue = findStream(stream);
  if (queue == nullptr) return SENSOR_NOT_OPEN;
  return queue->release(frame);
}

SensorStatus StreamingRuntime::nextSkeletonFrame(uint32_t timeoutMs, SkeletonFrame* frame) {
  if (frame == nullptr) return SENSOR_INVALID_ARGUMENT;
  SourceSensor* sensor = defaultSensor();
  if (sensor == nullptr) return SENSOR_NOT_OPEN;
  return sensor->nextSkeletonFrame(timeoutMs, frame);
}

SensorStatus StreamingRuntime::smoothSkeletonFrame(SkeletonFrame* frame, const SmoothParameters* parameters) {
  if (frame == nullptr) return SENSOR_INVALID_ARGUMENT;
  // One smoother serves every sensor, so its histories follow whatever frames are passed in, in
  // call order.
  return smoother_.smooth(*frame, parameters != nullptr ? *parameters : DEFAULT_SMOOTHING) ? SENSOR_OK
                                                                                          : SENSOR_INVALID_ARGUMENT;
}

// Destroying each sensor stops and joins its source; every sensor and stream handle is invalid
// afterwards.
void StreamingRuntime::shutdown() { sensors_.clear(); }

void StreamingRuntime::relearnBackground() {
  // Only sensors that hold a PlayerTracking act on this.
  for (auto& sensor : sensors_) sensor->relearnBackground();
}

}  // namespace platform
