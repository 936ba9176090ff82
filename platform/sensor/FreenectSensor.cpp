/*
 * Drives a libfreenect camera. The backend opens one context per device. The source starts the
 * colour and depth streams and runs a thread that pumps libfreenect events. The library's
 * callbacks hand each frame to the sink together with a fill function that converts the raw buffer
 * into the stream layout. Depth goes through a 2048-entry millimetre table built once from a fixed
 * fit, and a lazily built inverse maps millimetres back to the nearest raw reading. A recording
 * check runs first when the replay library is loaded in place of libfreenect.
 */
#include "platform/sensor/FreenectSensor.h"

#include <dlfcn.h>
#include <libfreenect.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/sensor/Recording.h"
#include "platform/sensor/ReplaySensor.h"

namespace platform {

namespace {

constexpr int RAW_VALUES = 2048;
constexpr int MAX_MILLIMETRES = 8191;  // what 13 bits of a depth pixel hold
constexpr long EVENT_WAIT_US = 100000;

// The sensor's usual fit of raw disparity to distance.
uint16_t computeMillimetres(int raw) {
  // Raw 2047 and above mean no reading.
  if (raw >= FREENECT_RAW_NO_READING) return 0;
  const double mm = 123.6 * std::tan(raw / 2842.5 + 1.1863);
  // Results at or below zero, or past 8191, give 0, so the table holds only distances that 13 bits
  // carry.
  return mm > 0 && mm <= MAX_MILLIMETRES ? uint16_t(std::lround(mm)) : 0;
}

const std::array<uint16_t, RAW_VALUES>& millimetreTable() {
  // A function-local static, so the table is built once, on first use.
  static const std::array<uint16_t, RAW_VALUES> table = [] {
    std::array<uint16_t, RAW_VALUES> t{};
    for (int raw = 0; raw < RAW_VALUES; ++raw) t[raw] = computeMillimetres(raw);
    return t;
  }();
  return table;
}

class FreenectSource : public SensorSource {
public:
  FreenectSource(freenect_context* context, freenect_device* device) : context_(context), device_(device) {}

  ~FreenectSource() override {
    stop();
    freenect_close_device(device_);
    freenect_shutdown(context_);
  }

  bool ready() override { return true; }

  bool start(uint32_t flags, SensorSink& sink) override {
    // A joinable thread means the source is already started, so a second start is refused.
    if (thread_.joinable()) return false;
    sink_ = &sink;
    // The device's user pointer leads the static callbacks back to this object.
    freenect_set_user(device_, this);
    if ((flags & SENSOR_USE_COLOR) && !startVideo()) return false;
    if ((flags & SENSOR_USE_DEPTH_AND_PLAYER_INDEX) && !startDepth()) {
      // If depth fails after colour started, colour is stopped too, leaving nothing streaming.
      stopStreams();
      return false;
    }
    stopping_ = false;
    // stopping_ is cleared before the thread starts so that an earlier stop does not end the new
    // loop at once.
    thread_ = std::thread([this] { run(); });
    return true;
  }

  void stop() override {
    // Joining first ends the thread's event processing before the streams are stopped.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    stopStreams();
  }

private:
  bool startVideo() {
    freenect_set_video_callback(device_, &FreenectSource::onVideo);
    const freenect_frame_mode mode = freenect_find_video_mode(FREENECT_RESOLUTION_MEDIUM, FREENECT_VIDEO_RGB);
    videoOn_ = mode.is_valid && freenect_set_video_mode(device_, mode) >= 0 && freenect_start_video(device_) >= 0;
    return videoOn_;
  }

  bool startDepth() {
    freenect_set_depth_callback(device_, &FreenectSource::onDepth);
    const freenect_frame_mode mode = freenect_find_depth_mode(FREENECT_RESOLUTION_MEDIUM, FREENECT_DEPTH_11BIT);
    depthOn_ = mode.is_valid && freenect_set_depth_mode(device_, mode) >= 0 && freenect_start_depth(device_) >= 0;
    return depthOn_;
  }

  void stopStreams() {
    if (videoOn_) freenect_stop_video(device_);
    if (depthOn_) freenect_stop_depth(device_);
    videoOn_ = depthOn_ = false;
  }

  // A failure of the event processing ends deliveries for good.
  void run() {
    while (!stopping_) {
      // The 100 ms wait bounds how long stop waits for the loop to notice stopping_.
      timeval wait{0, EVENT_WAIT_US};
      if (freenect_process_events_timeout(context_, &wait) < 0) return;
    }
  }

  static void onVideo(freenect_device* device, void* rgb, uint32_t) {
    auto* self = static_cast<FreenectSource*>(freenect_get_user(device));
    const auto* pixels = static_cast<const uint8_t*>(rgb);
    // Frame numbers count this source's callbacks from 0, separately for colour and depth.
    self->sink_->deliverColor(self->colorFrames_++, [pixels](uint8_t* out) { freenectVideoToColor(pixels, out); });
  }

  static void onDepth(freenect_device* device, void* raw, uint32_t) {
    auto* self = static_cast<FreenectSource*>(freenect_get_user(device));
    const auto* values = static_cast<const uint8_t*>(raw);
    self->sink_->deliverDepth(self->depthFrames_++, [values](uint8_t* out) { freenectDepthToDepth(values, out); });
  }

  freenect_context* context_;
  freenect_device* device_;
  SensorSink* sink_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  bool videoOn_ = false;
  bool depthOn_ = false;
  uint32_t colorFrames_ = 0;
  uint32_t depthFrames_ = 0;
};

freenect_context* openContext() {
  freenect_context* context = nullptr;
  if (freenect_init(&context, nullptr) < 0) return nullptr;
  // Only fatal messages are logged, and only the camera subdevice is opened.
  freenect_set_log_level(context, FREENECT_LOG_FATAL);
  freenect_select_subdevices(context, FREENECT_DEVICE_CAMERA);
  return context;
}

// The replay library hands over a buffer the size of each recorded file and
// no size with it, so a damaged recording would be read past its end. When
// that library stands in for libfreenect, the recording is checked first.
bool replayLibraryRecordingIsSound() {
  Dl_info info{};
  // dladdr names the shared object that provides freenect_init. Only a path containing /fakenect/
  // leads to the recording check.
  if (dladdr(reinterpret_cast<void*>(&freenect_init), &info) == 0 || info.dli_fname == nullptr ||
      std::strstr(info.dli_fname, "/fakenect/") == nullptr) {
    return true;
  }
  const char* folder = std::getenv("FAKENECT_PATH");
  std::string problem;
  // Without a folder or an index the library says so itself and exits.
  if (folder == nullptr || !isRecordingFolder(folder, problem) || checkRecordingFiles(folder, problem)) return true;
  std::fprintf(stderr, "replay: %s; not replayed through libfreenect (VEMO_SENSOR=replay skips damaged files)\n",
               problem.c_str());
  return false;
}

// Each opened device gets a context of its own, so its thread is the only
// one processing that context's events.
class FreenectBackend : public SensorBackend {
public:
  int count() override {
    // A damaged replay recording reports zero devices, so nothing tries to open it.
    if (!replayLibraryRecordingIsSound()) return 0;
    freenect_context* context = openContext();
    if (context == nullptr) return 0;
    const int n = freenect_num_devices(context);
    // The counting context is shut down at once, and open makes its own.
    freenect_shutdown(context);
    return n > 0 ? n : 0;
  }

  std::unique_ptr<SensorSource> open(int index) override {
    freenect_context* context = openContext();
    if (context == nullptr) return nullptr;
    freenect_device* device = nullptr;
    // On failure the context is released here. On success the source owns both and frees them in
    // its destructor.
    if (freenect_open_device(context, &device, index) < 0) {
      freenect_shutdown(context);
      return nullptr;
    }
    return std::make_unique<FreenectSource>(context, device);
  }
};

}  // namespace

std::unique_ptr<SensorBackend> makeFreenectBackend() { return std::make_unique<FreenectBackend>(); }

uint16_t freenectRawToMillimetres(uint16_t raw) {
  // Raw values of 2048 and above give 0.
  return raw < RAW_VALUES ? millimetreTable()[raw] : 0;
}

uint16_t freenectMillimetresToRaw(uint16_t millimetres) {
  static const std::vector<uint16_t> inverse = [] {
    const std::array<uint16_t, RAW_VALUES>& mm = millimetreTable();
    // The fit rises up to its pole; past it every reading is out of range.
    int usable = 0;
    while (usable < RAW_VALUES && mm[usable] != 0) ++usable;
    std::vector<uint16_t> t(MAX_MILLIMETRES + 1, FREENECT_RAW_NO_READING);
    for (int target = 1; target <= MAX_MILLIMETRES; ++target) {
      // lower_bound finds the first raw value whose millimetres reach the target among the usable
      // entries.
      const int above = int(std::lower_bound(mm.begin(), mm.begin() + usable, target) - mm.begin());
      int best = std::min(above, usable - 1);
      // Picks the nearer neighbour, with ties going to the lower raw value. If mm[k-1] is 500 and
      // mm[k] is 503, target 501 gives raw k-1. A target past the last usable entry gives the last
      // one, and one below mm[0] gives raw 0.
      if (above > 0 && (above == usable || target - mm[above - 1] <= mm[above] - target)) best = above - 1;
      t[target] = uint16_t(best);
    }
    return t;
  }();
  // Millimetres above 8191 give no reading.
  return millimetres <= MAX_MILLIMETRES ? inverse[millimetres] : FREENECT_RAW_NO_READING;
}

void freenectVideoToColor(const uint8_t* rgb, uint8_t* bgrx) {
  for (int i = 0; i < COLOR_WIDTH * COLOR_HEIGHT; ++i) {
    // Red, green, blue in become blue, green, red out, with the fourth byte 0.
    bgrx[i * 4 + 0] = rgb[i * 3 + 2];
    bgrx[i * 4 + 1] = rgb[i * 3 + 1];
    bgrx[i * 4 + 2] = rgb[i * 3 + 0];
    bgrx[i * 4 + 3] = 0;
  }
}

// The raw words are read byte-wise: the replay library hands out buffers at
// odd addresses.
void freenectDepthToDepth(const uint8_t* raw, uint8_t* depth) {
  const std::array<uint16_t, RAW_VALUES>& mm = millimetreTable();
  for (int v = 0; v < DEPTH_HEIGHT; ++v) {
    // Each source row is 640 two-byte words. Row offset 2v rows and pixel offset 4u bytes pick
    // every second pixel of every second row, so output (1, 1) reads input pixel (2, 2).
    const uint8_t* row = raw + size_t(v) * 2 * FREENECT_FRAME_WIDTH * 2;
    for (int u = 0; u < DEPTH_WIDTH; ++u) {
      uint16_t reading;
      std::memcpy(&reading, row + u * 4, 2);
      // Masking to 11 bits keeps the index inside the table. The shift leaves the low 3 bits, the
      // player index, at 0.
      const uint16_t value = uint16_t(mm[reading & (RAW_VALUES - 1)] << 3);
      std::memcpy(depth + (size_t(v) * DEPTH_WIDTH + u) * 2, &value, 2);
    }
  }
}

}  // namespace platform
