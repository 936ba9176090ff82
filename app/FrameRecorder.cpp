/*
 * A producer and consumer around one mutex: add takes a buffer from free_, fills it outside the
 * lock and queues it; the writer thread that start launches pops each frame, converts it into the
 * file layout, writes the file, appends its name to the index and returns the buffer to free_.
 * start claims the folder by creating its index exclusively; stop wakes the writer, joins it once
 * the queue is empty and reports the counts. A failed write is only recorded by the writer thread;
 * the drawing thread's check turns it into a stop.
 */
#include "app/FrameRecorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/sensor/FreenectSensor.h"
#include "platform/sensor/Recording.h"

using namespace platform;

namespace {

constexpr size_t COLOR_BYTES = size_t(COLOR_PITCH) * COLOR_HEIGHT;
constexpr size_t DEPTH_BYTES = size_t(DEPTH_PITCH) * DEPTH_HEIGHT;

void printLine(const std::string& line) {
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

double wallSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

int64_t ticks() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

// Loops over partial writes and retries EINTR; an error or a zero-byte write ends it with false.
bool writeAll(int fd, const void* data, size_t size) {
  const auto* at = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

FrameRecorder::FrameRecorder(Report report) : report_(report ? std::move(report) : Report(printLine)) {}

// Joins the writer; a std::thread still joinable at destruction would call std::terminate.
FrameRecorder::~FrameRecorder() { stop(); }

bool FrameRecorder::start(const std::string& folder, std::string* refusal) {
  stop();
  const auto refuse = [&](const std::string& reason) {
    const std::string line = "Cannot record into " + folder + ": " + reason;
    if (refusal)
      *refusal = line;
    else
      report_(line);
    return false;
  };
  // An existing folder is accepted; createdFolder_ remembers whether this call made it, so only
  // such a folder is removed after a failed recording with no frames.
  createdFolder_ = mkdir(folder.c_str(), 0777) == 0;
  if (!createdFolder_ && errno != EEXIST) return refuse(std::strerror(errno));
  const std::string indexPath = folder + "/" + RECORDING_INDEX;
  // O_EXCL turns an existing index into a refusal instead of writing into an earlier recording.
  index_ = ::open(indexPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  struct stat folderStat;
  if (index_ < 0) return refuse(errno == EEXIST ? std::string("it already holds a recording") : std::strerror(errno));
  // The folder's device and inode are kept so folderIsStillThere can tell it from a new folder of
  // the same name.
  if (stat(folder.c_str(), &folderStat) != 0) {
    const int error = errno;
    ::close(index_);
    index_ = -1;
    return refuse(std::strerror(error));
  }
  folderDevice_ = folderStat.st_dev;
  folderInode_ = folderStat.st_ino;
  failed_ = false;
  folder_ = folder;
  written_ = dropped_ = 0;
  colorNumber_ = depthNumber_ = 0;
  startSeconds_ = wallSeconds();
  startTicks_ = ticks();
  failure_.clear();
  stopping_ = false;
  while (free_.size() + queued_.size() < POOL_FRAMES) {
    auto frame = std::make_unique<Frame>();
    frame->pixels.resize(COLOR_BYTES);
    free_.push_back(std::move(frame));
  }
  recording_ = true;
  writer_ = std::thread([this] { run(); });
  report_("Recording into " + folder_ + ".");
  return true;
}

void FrameRecorder::stop() {
  // Without a writer thread there is nothing to stop, so repeated calls and a stop before any
  // start return here.
  if (!writer_.joinable()) return;
  recording_ = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // stopping_ changes under the mutex so the writer's wait cannot miss it; the writer returns
    // only with queued_ empty, so queued frames are still written or, after a failure, handed
    // back.
    stopping_ = true;
  }
  wake_.notify_all();
  writer_.join();
  ::close(index_);
  index_ = -1;
  const std::string counts = std::to_string(written_) + " frames written, " + std::to_string(dropped_) + " dropped";
  if (failure_.empty()) {
    report_("Recording stopped: " + counts + " in " + folder_ + ".");
    return;
  }
  // A recording that failed before its first frame is no recording: its
  // index goes, and the folder too when it was made for it.
  std::string removed;
  if (written_ == 0) {
    ::unlink((folder_ + "/" + RECORDING_INDEX).c_str());
    if (createdFolder_) ::rmdir(folder_.c_str());
    removed = " (removed again)";
  }
  report_("Recording stopped by a failed write: " + failure_ + "; " + counts + " in " + folder_ + removed + ".");
}

void FrameRecorder::check() {
  // failed_ is set by the writer thread; stopping here joins it and reports the failure from this
  // thread. Later calls find no thread and do nothing.
  if (failed_) stop();
}

void FrameRecorder::addColor(const uint8_t* bgrx) { add(RECORDING_COLOR, bgrx, COLOR_BYTES, colorNumber_); }

void FrameRecorder::addDepth(const uint8_t* depth) { add(RECORDING_DEPTH, depth, DEPTH_BYTES, depthNumber_); }

void FrameRecorder::add(char kind, const uint8_t* pixels, size_t bytes, uint32_t& number) {
  if (!recording_) return;
  std::unique_ptr<Frame> frame;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) {
      // A full pool drops the frame before it takes a number, so the numbers of each kind stay
      // consecutive in the files.
      ++dropped_;
      return;
    }
    frame = std::move(free_.back());
    free_.pop_back();
  }
  frame->kind = kind;
  frame->number = number++;
  // Wall time at start plus steady elapsed time, so file times keep rising even if the wall clock
  // is set meanwhile: 2.5e9 ticks of a nanosecond clock add 2.5 s.
  const double elapsed = double(ticks() - startTicks_) * std::chrono::steady_clock::period::num /
                         std::chrono::steady_clock::period::den;
  frame->seconds = startSeconds_ + elapsed;
  // The copy runs outside the lock so the writer is not held up for a whole frame.
  std::memcpy(frame->pixels.data(), pixels, bytes);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(std::move(frame));
  }
  wake_.notify_all();
}

void FrameRecorder::run() {
  std::vector<uint8_t> scratch(FREENECT_VIDEO_BYTES);
  for (;;) {
    std::unique_ptr<Frame> frame;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Returns only with stopping_ set and nothing queued, so a stop still writes every frame
      // queued before it.
      wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
      if (queued_.empty()) return;
      frame = std::move(queued_.front());
      queued_.pop_front();
    }
    const bool ok = failure_.empty() && write(*frame, scratch);
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(frame));
    if (!ok) {
      // Nothing more is written; the frames still queued go back unwritten.
      for (auto& left : queued_) free_.push_back(std::move(left));
      queued_.clear();
      return;
    }
  }
}

bool FrameRecorder::write(const Frame& frame, std::vector<uint8_t>& scratch) {
  const std::string name = recordingFileName(frame.kind, frame.seconds, frame.number);
  const std::string path = folder_ + "/" + name;
  const std::string header = recordingHeader(frame.kind);
  size_t bytes;
  if (frame.kind == RECORDING_COLOR) {
    colorToFile(frame.pixels.data(), scratch.data());
    bytes = FREENECT_VIDEO_BYTES;
  } else {
    depthToFile(frame.pixels.data(), scratch.data());
    bytes = FREENECT_DEPTH_BYTES;
  }
  // Checked before each file, so no file is written once the folder or its index is found gone or
  // replaced.
  if (!folderIsStillThere()) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0 && writeAll(fd, header.data(), header.size()) && writeAll(fd, scratch.data(), bytes);
  const int error = errno;
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) {
    fail(path + ": " + std::strerror(error));
    ::unlink(path.c_str());
    return false;
  }
  // A name enters the index only after its file is written and closed; if the append fails the
  // file is removed too.
  if (!appendToIndex(name)) {
    ::unlink(path.c_str());
    return false;
  }
  ++written_;
  return true;
}

// A line that cannot be written whole is cut off again, so the index keeps
// listing complete files only.
bool FrameRecorder::appendToIndex(const std::string& name) {
  // The end offset before the append is where a failed line is cut back to.
  const off_t before = lseek(index_, 0, SEEK_END);
  const std::string line = name + "\n";
  if (before >= 0 && writeAll(index_, line.data(), line.size())) return true;
  fail(folder_ + "/" + RECORDING_INDEX + ": " + std::strerror(errno));
  if (before >= 0 && ftruncate(index_, before) != 0) failure_ += " (its last line may be cut short)";
  return false;
}

// Deleting the folder while it is written may leave it in place with new
// files but without its index; a folder of the same name made since is
// another one.
bool FrameRecorder::folderIsStillThere() {
  struct stat index, folder;
  if (fstat(index_, &index) == 0 && index.st_nlink > 0 && stat(folder_.c_str(), &folder) == 0 &&
      folder.st_dev == folderDevice_ && folder.st_ino == folderInode_)
    return true;
  fail(folder_ + ": the folder or its " + RECORDING_INDEX + " was deleted");
  return false;
}

void FrameRecorder::fail(const std::string& reason) {
  failure_ = reason;
  recording_ = false;
  failed_ = true;
}

// Four bytes in, three out per pixel: B, G, R, X = 10, 20, 30, 0 becomes R, G, B = 30, 20, 10.
void FrameRecorder::colorToFile(const uint8_t* bgrx, uint8_t* rgb) {
  for (size_t i = 0; i < size_t(COLOR_WIDTH) * COLOR_HEIGHT; ++i) {
    rgb[i * 3 + 0] = bgrx[i * 4 + 2];
    rgb[i * 3 + 1] = bgrx[i * 4 + 1];
    rgb[i * 3 + 2] = bgrx[i * 4 + 0];
  }
}

void FrameRecorder::depthToFile(const uint8_t* depth, uint8_t* raw) {
  for (int y = 0; y < FREENECT_FRAME_HEIGHT; ++y) {
    // Each source pixel fills 2 x 2 output pixels: output (x, y) = (5, 3) reads column 2 of source
    // row 1.
    const uint8_t* row = depth + size_t(y / 2) * DEPTH_PITCH;
    uint8_t* out = raw + size_t(y) * FREENECT_FRAME_WIDTH * 2;
    for (int x = 0; x < FREENECT_FRAME_WIDTH; ++x) {
      uint16_t value;
      std::memcpy(&value, row + (x / 2) * 2, 2);
      // The low three bits hold the player index; >> 3 leaves millimetres for
      // freenectMillimetresToRaw, and the reading is stored low byte first.
      const uint16_t reading = freenectMillimetresToRaw(uint16_t(value >> 3));
      out[x * 2] = uint8_t(reading & 0xFF);
      out[x * 2 + 1] = uint8_t(reading >> 8);
    }
  }
}
