#include "platform/sensor/ReplaySensor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/sensor/FreenectSensor.h"
#include "platform/sensor/Recording.h"
#include "platform/sensor/SourceThread.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Keeps a damaged time in the index from overflowing the clock arithmetic.
constexpr double MAX_GAP_SECONDS = 3600.0;
constexpr auto STREAM_WAIT = std::chrono::seconds(2);
constexpr auto STREAM_POLL = std::chrono::milliseconds(5);

void printLine(FILE* stream, const std::string& text) {
  std::fprintf(stream, "%s\n", text.c_str());
  std::fflush(stream);
}

class ReplaySource : public SensorSource {
public:
  explicit ReplaySource(const ReplayOptions& options) : options_(options) {}
  ~ReplaySource() override { stop(); }

  bool ready() override { return true; }

  bool start(uint32_t flags, SensorSink& sink) override {
    return thread_.start([this, flags, &sink] { run(flags, sink); });
  }

  void stop() override { thread_.stop(); }

private:

  // The recording's first frames come at once, so the replay waits (a
  // while) for the caller to open the streams it asked for.
  bool waitForStreams(uint32_t flags, SensorSink& sink) {
    const Clock::time_point limit = Clock::now() + STREAM_WAIT;
    for (;;) {
      const bool color = !(flags & SENSOR_USE_COLOR) || sink.streamOpen(IMAGE_TYPE_COLOR);
      const bool depth = !(flags & SENSOR_USE_DEPTH_AND_PLAYER_INDEX) || sink.streamOpen(IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX);
      if ((color && depth) || Clock::now() >= limit) return true;
      if (!thread_.waitUntil(Clock::now() + STREAM_POLL)) return false;
    }
  }

  void run(uint32_t flags, SensorSink& sink) {
    if (!waitForStreams(flags, sink)) return;
    do {
      if (!playOnce(flags, sink)) return;
    } while (options_.loop);
    thread_.waitUntil(Clock::time_point::max());
  }

  // False when stopped on the way.
  bool playOnce(uint32_t flags, SensorSink& sink) {
    std::vector<RecordingEntry> entries;
    std::vector<std::string> skipped;
    std::string problem;
    if (!readRecordingIndex(options_.folder, entries, skipped, problem)) printLine(stderr, "replay: " + problem);
    for (const std::string& line : skipped) printLine(stderr, "replay: skipped " + line);
    const Clock::time_point start = Clock::now();
    const double first = entries.empty() ? 0.0 : entries.front().seconds;
    uint32_t shown = 0;
    for (const RecordingEntry& entry : entries) {
      const double gap = std::min(std::max(entry.seconds - first, 0.0), MAX_GAP_SECONDS);
      if (!thread_.waitUntil(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(gap))))
        return false;
      if (deliver(entry, flags, sink)) ++shown;
    }
    printLine(stdout, "End of recording " + options_.folder + ": " + std::to_string(shown) + " frames shown.");
    return true;
  }

  bool deliver(const RecordingEntry& entry, uint32_t flags, SensorSink& sink) {
    const bool color = entry.kind == RECORDING_COLOR && (flags & SENSOR_USE_COLOR);
    const bool depth = entry.kind == RECORDING_DEPTH && (flags & SENSOR_USE_DEPTH_AND_PLAYER_INDEX);
    if (!color && !depth) return false;
    std::string problem;
    if (!readRecordingFrame(options_.folder + "/" + entry.name, entry.kind, bytes_, problem)) {
      printLine(stderr, "replay: skipped " + problem);
      return false;
    }
    const uint8_t* data = bytes_.data();
    if (color)
      sink.deliverColor(colorFrames_++, [data](uint8_t* out) { freenectVideoToColor(data, out); });
    else
      sink.deliverDepth(depthFrames_++, [data](uint8_t* out) { freenectDepthToDepth(data, out); });
    return true;
  }

  const ReplayOptions options_;
  SourceThread thread_;
  std::vector<uint8_t> bytes_;
  uint32_t colorFrames_ = 0;
  uint32_t depthFrames_ = 0;
};

class ReplayBackend : public SensorBackend {
public:
  explicit ReplayBackend(const ReplayOptions& options) : options_(options) {}

  int count() override {
    std::string problem;
    return isRecordingFolder(options_.folder, problem) ? 1 : 0;
  }

  std::unique_ptr<SensorSource> open(int index) override {
    if (index != 0 || count() == 0) return nullptr;
    return std::make_unique<ReplaySource>(options_);
  }

private:
  const ReplayOptions options_;
};

}  // namespace

bool isRecordingFolder(const std::string& folder, std::string& problem) {
  std::vector<RecordingEntry> entries;
  std::vector<std::string> skipped;
  return readRecordingIndex(folder, entries, skipped, problem);
}

std::unique_ptr<SensorBackend> makeReplayBackend(const ReplayOptions& options) {
  return std::make_unique<ReplayBackend>(options);
}

}  // namespace platform
