#include "platform/sensor/ReplaySensor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <vector>

#include "platform/sensor/FreenectSensor.h"
#include "platform/sensor/Recording.h"
#include "platform/sensor/SourceThread.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// A recording is taken at the sensor's rate; a longer step between two of
// its files than this is a damaged time, not a pause, and is replayed as one
// frame period.
constexpr double MAX_GAP_SECONDS = 2.0;
constexpr double FRAME_SECONDS = 1.0 / 30.0;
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

  // False when stopped on the way. A pass takes the recording's length and
  // one frame period more, so looping a recording whose files are all
  // skipped, or that has one frame, does not spin.
  bool playOnce(uint32_t flags, SensorSink& sink) {
    std::vector<RecordingEntry> entries;
    std::vector<std::string> skipped;
    std::string problem;
    if (!readRecordingIndex(options_.folder, entries, skipped, problem)) sayOnce(stderr, "replay: " + problem);
    for (const std::string& line : skipped) sayOnce(stderr, "replay: skipped " + line);
    const Clock::time_point start = Clock::now();
    double at = 0.0;
    uint32_t shown = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) at += stepBefore(entries[i - 1], entries[i]);
      if (!thread_.waitUntil(start + seconds(at))) return false;
      if (deliver(entries[i], flags, sink)) ++shown;
    }
    printLine(stdout, "End of recording " + options_.folder + ": " + std::to_string(shown) + " frames shown.");
    return !options_.loop || thread_.waitUntil(start + seconds(at + FRAME_SECONDS));
  }

  static Clock::duration seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
  }

  double stepBefore(const RecordingEntry& previous, const RecordingEntry& entry) {
    const double step = entry.seconds - previous.seconds;
    if (step <= MAX_GAP_SECONDS) return std::max(step, 0.0);
    sayOnce(stderr, "replay: " + options_.folder + ": the time jumps before " + entry.name +
                        "; gaps over 2 seconds are replayed as one frame period");
    return FRAME_SECONDS;
  }

  // Lines about the recording's files are said once per run, not per pass.
  void sayOnce(FILE* stream, const std::string& line) {
    if (said_.insert(line).second) printLine(stream, line);
  }

  bool deliver(const RecordingEntry& entry, uint32_t flags, SensorSink& sink) {
    const bool color = entry.kind == RECORDING_COLOR && (flags & SENSOR_USE_COLOR);
    const bool depth = entry.kind == RECORDING_DEPTH && (flags & SENSOR_USE_DEPTH_AND_PLAYER_INDEX);
    if (!color && !depth) return false;
    std::string problem;
    if (!readRecordingFrame(options_.folder + "/" + entry.name, entry.kind, bytes_, problem)) {
      sayOnce(stderr, "replay: skipped " + problem);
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
  std::set<std::string> said_;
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
