#pragma once
// Records the viewer's live colour and depth frames into a folder in the
// recording format that the replay reads (and libfreenect's replay library
// too). The drawing thread only copies each frame into a free buffer of a
// fixed pool; a thread of its own converts and writes them. With no free
// buffer the frame is dropped and counted rather than stalling the loop. A
// write that fails (a full disk, a folder that cannot be written, the folder
// or its index deleted) ends the recording with one message, given by the
// drawing thread's next check; the index only ever lists complete files, so
// what was written stays a recording that replays, and a recording that got
// no frame at all is removed again.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <string>
#include <thread>
#include <vector>

class FrameRecorder {
public:
  static constexpr size_t POOL_FRAMES = 16;
  using Report = std::function<void(const std::string& line)>;

  // The default report prints the line on standard output.
  explicit FrameRecorder(Report report = {});
  ~FrameRecorder();
  FrameRecorder(const FrameRecorder&) = delete;
  FrameRecorder& operator=(const FrameRecorder&) = delete;

  // Creates the folder when it is missing; refuses one that already holds a
  // recording. False with a reason, reported or, when given, put in refusal.
  bool start(const std::string& folder, std::string* refusal = nullptr);
  // Writes what is queued, then reports the frames written and dropped.
  void stop();
  // False once stopped, or when a write failed.
  bool isRecording() const { return recording_; }
  // From the drawing thread once a step: after a failed write the recording
  // is stopped here, with its message.
  void check();

  // From the drawing thread: a colour frame as the sensor gives it (640 x 480
  // blue-green-red-unused), a depth frame (320 x 240 millimetres << 3 |
  // player). The depth is written as raw 11-bit readings, 2 x 2 each.
  void addColor(const uint8_t* bgrx);
  void addDepth(const uint8_t* depth);

  uint32_t getWritten() const { return written_; }
  uint32_t getDropped() const { return dropped_; }
  const std::string& getFolder() const { return folder_; }

  // The file contents the writer makes of one frame, without header.
  static void colorToFile(const uint8_t* bgrx, uint8_t* rgb);
  static void depthToFile(const uint8_t* depth, uint8_t* raw);

private:
  struct Frame {
    char kind = 0;
    double seconds = 0;
    uint32_t number = 0;
    std::vector<uint8_t> pixels;
  };

  void add(char kind, const uint8_t* pixels, size_t bytes, uint32_t& number);
  void run();
  bool write(const Frame& frame, std::vector<uint8_t>& scratch);
  bool appendToIndex(const std::string& name);
  bool folderIsStillThere();
  void fail(const std::string& reason);

  Report report_;
  std::string folder_;
  std::atomic<bool> recording_{false};
  std::atomic<uint32_t> written_{0};
  std::atomic<uint32_t> dropped_{0};
  uint32_t colorNumber_ = 0, depthNumber_ = 0;
  double startSeconds_ = 0;
  int64_t startTicks_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::unique_ptr<Frame>> queued_;
  std::vector<std::unique_ptr<Frame>> free_;
  bool stopping_ = false;
  std::thread writer_;
  int index_ = -1;
  bool createdFolder_ = false;
  dev_t folderDevice_ = 0;
  ino_t folderInode_ = 0;
  std::string failure_;
  std::atomic<bool> failed_{false};
};
