/*
 * Checks that FrameRecorder writes colour and depth frames into a new folder with an index that
 * the readers readRecordingIndex and readRecordingFrame accept, and that replay gives back what
 * was recorded. Frames are added on the test's thread and written on another, so tests poll
 * getWritten before going on, and messages arrive through the Report callback, which the fixture
 * collects line by line. RLIMIT_FSIZE and deleting the folder make writes fail, which must end the
 * recording with a message and leave only whole files. The last test has libfreenect's viewer
 * replay a recording through the replay library.
 */
#include "app/FrameRecorder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/sensor/FreenectSensor.h"
#include "platform/sensor/Recording.h"
#include "platform/sensor/SimulatedSensor.h"
#include "support/ChildProcess.h"
#include "support/Display.h"
#include "support/FakenectRecording.h"
#include "support/XClient.h"
#include "support/FileText.h"

using namespace platform;

namespace {

// Frames of each kind in the long recording, so 120 files in all.
constexpr int FRAMES = 60;
// Depth in millimetres comes back from a recording within this much up to
// 4 m (the simulated sensor shows 2 to 3.5 m); the raw readings' steps grow
// with the distance, to 89 mm near 8 m.
constexpr int ROUND_TRIP_MM = 22;
// The viewer test is skipped when nothing executable is at this path.
constexpr const char* GLVIEW = "/usr/bin/freenect-glview";
// The simulated frame number that the viewer test records ten times and then looks for in the
// viewer's window.
constexpr uint32_t PICTURE = 5;

// What a depth reading in millimetres becomes after it is written as a raw reading and replayed;
// the replay test expects every pixel to equal this exactly.
uint16_t replayedMillimetres(uint16_t mm) { return freenectRawToMillimetres(freenectMillimetresToRaw(mm)); }

// Each test gets a fresh parent folder from mkdtemp; the recording folder take1 does not exist
// yet, so start has to create it.
class RecorderFolder : public ::testing::Test {
protected:
  // mkdtemp overwrites the XXXXXX in place, so name holds the real path afterwards.
  void SetUp() override {
    char name[] = "/tmp/vemo-record-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    parent = name;
    folder = parent + "/take1";
  }
  // Removes the recording together with anything else a test left in the parent, such as the
  // viewer's output file.
  void TearDown() override { std::filesystem::remove_all(parent); }

  // Returns the index entries in index order, failing the test when the index cannot be read or
  // any of its lines was skipped.
  std::vector<RecordingEntry> entries() {
    std::vector<RecordingEntry> list;
    std::vector<std::string> skipped;
    std::string problem;
    EXPECT_TRUE(readRecordingIndex(folder, list, skipped, problem)) << problem;
    EXPECT_TRUE(skipped.empty());
    return list;
  }

  // Every indexed file reads back whole.
  void expectComplete() {
    std::vector<uint8_t> bytes;
    for (const RecordingEntry& entry : entries()) {
      std::string problem;
      EXPECT_TRUE(readRecordingFrame(folder + "/" + entry.name, entry.kind, bytes, problem)) << problem;
    }
  }

  // Every reported line, in order, so tests can compare the whole message sequence.
  std::vector<std::string> lines;
  std::string parent, folder;
  // Collects the recorder's messages into lines; each FrameRecorder in a test is built with this.
  FrameRecorder::Report report = [this](const std::string& line) { lines.push_back(line); };
};

// Adds frames as fast as the pool allows, so that none is dropped.
void recordSimulated(FrameRecorder& recorder, int frames) {
  // One buffer of each kind, refilled each pass with simulated frame n.
  std::vector<uint8_t> color(size_t(COLOR_PITCH) * COLOR_HEIGHT), depth(size_t(DEPTH_PITCH) * DEPTH_HEIGHT);
  uint32_t added = 0;
  for (int n = 0; n < frames; ++n) {
    simulatedColorFrame(uint32_t(n), color.data());
    simulatedDepthFrame(uint32_t(n), depth.data());
    while (recorder.isRecording() && added >= recorder.getWritten() + FrameRecorder::POOL_FRAMES / 2) usleep(1000);
    recorder.addColor(color.data());
    recorder.addDepth(depth.data());
    // Each pass adds a colour and a depth frame, hence two.
    added += 2;
  }
}

}  // namespace

// Sweeps every millimetre value from 305 to 8000 through the round trip; only the near range is
// held to ROUND_TRIP_MM, the far range's worst error is just printed.
TEST(DepthRoundTrip, MillimetresComeBackWithinTheStatedError) {
  int worstNear = 0, worstFar = 0;
  for (int mm = 305; mm <= 8000; ++mm) {
    const int error = std::abs(int(replayedMillimetres(uint16_t(mm))) - mm);
    (mm <= 4000 ? worstNear : worstFar) = std::max(mm <= 4000 ? worstNear : worstFar, error);
  }
  std::printf("round-trip error: at most %d mm up to 4 m, %d mm from 4 to 8 m\n", worstNear, worstFar);
  EXPECT_LE(worstNear, ROUND_TRIP_MM);
  // Zero millimetres means no reading and maps to the raw no-reading value rather than to a
  // distance.
  EXPECT_EQ(freenectMillimetresToRaw(0), FREENECT_RAW_NO_READING);
  // A distance nearer than the first raw step maps to raw 0.
  EXPECT_EQ(freenectMillimetresToRaw(100), 0);
  // Raw readings survive raw to millimetres to raw unchanged.
  for (uint16_t raw : {0, 500, 1000, 1050}) EXPECT_EQ(freenectMillimetresToRaw(freenectRawToMillimetres(raw)), raw);
}

TEST_F(RecorderFolder, SixtySimulatedFramesReplayAsRecorded) {
  FrameRecorder recorder(report);
  ASSERT_TRUE(recorder.start(folder));
  recordSimulated(recorder, FRAMES);
  recorder.stop();
  EXPECT_EQ(recorder.getDropped(), 0u);
  // With the throttling in recordSimulated nothing is dropped, so all 2 × 60 frames reach disk.
  EXPECT_EQ(recorder.getWritten(), 2u * FRAMES);
  EXPECT_EQ(lines, (std::vector<std::string>{"Recording into " + folder + ".",
                                             "Recording stopped: 120 frames written, 0 dropped in " + folder + "."}));
  const std::vector<RecordingEntry> list = entries();
  ASSERT_EQ(list.size(), 2u * FRAMES);
  // Index entries are in non-decreasing time order.
  for (size_t i = 1; i < list.size(); ++i) EXPECT_LE(list[i - 1].seconds, list[i].seconds);

  // Each file as the replay turns it into stream pixels: colour pixel for
  // pixel, depth exactly as the round trip predicts.
  std::vector<uint8_t> bytes, got(size_t(COLOR_PITCH) * COLOR_HEIGHT), was(got.size());
  // Colour and depth files are counted separately, so each is compared with the simulated frame of
  // the same number.
  uint32_t colorNumber = 0, depthNumber = 0;
  for (const RecordingEntry& entry : list) {
    std::string problem;
    ASSERT_TRUE(readRecordingFrame(folder + "/" + entry.name, entry.kind, bytes, problem)) << problem;
    if (entry.kind == RECORDING_COLOR) {
      freenectVideoToColor(bytes.data(), got.data());
      simulatedColorFrame(colorNumber, was.data());
      // Every fourth byte is the unused one; copying it from the replayed frame keeps it out of
      // the comparison.
      for (size_t i = 3; i < was.size(); i += 4) was[i] = got[i];  // the unused byte is not recorded
      EXPECT_EQ(std::memcmp(got.data(), was.data(), was.size()), 0) << "colour frame " << colorNumber;
      ++colorNumber;
    } else {
      freenectDepthToDepth(bytes.data(), got.data());
      simulatedDepthFrame(depthNumber, was.data());
      int wrong = 0, worst = 0;
      for (int i = 0; i < DEPTH_WIDTH * DEPTH_HEIGHT; ++i) {
        uint16_t after, before;
        std::memcpy(&after, got.data() + i * 2, 2);
        std::memcpy(&before, was.data() + i * 2, 2);
        // Shifting by 3 drops the low three bits and keeps the millimetres in the upper bits; each
        // pixel must equal the predicted round trip exactly.
        wrong += (after >> 3) != replayedMillimetres(uint16_t(before >> 3));
        worst = std::max(worst, std::abs(int(after >> 3) - int(before >> 3)));
      }
      EXPECT_EQ(wrong, 0) << "depth frame " << depthNumber;
      EXPECT_LE(worst, ROUND_TRIP_MM) << "depth frame " << depthNumber;
      ++depthNumber;
    }
  }
  EXPECT_EQ(colorNumber, uint32_t(FRAMES));
  EXPECT_EQ(depthNumber, uint32_t(FRAMES));
}

// RLIMIT_FSIZE stands in for a disk that fills: a write past it fails with
// EFBIG. Depth files fit under the limit, colour files do not.
TEST_F(RecorderFolder, AFullDiskStopsTheRecordingAndLeavesAValidOne) {
  // The old limit is kept so it can be put back before any check fails out of the test.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  FrameRecorder recorder(report);
  ASSERT_TRUE(recorder.start(folder));
  std::vector<uint8_t> color(size_t(COLOR_PITCH) * COLOR_HEIGHT), depth(size_t(DEPTH_PITCH) * DEPTH_HEIGHT);
  simulatedColorFrame(0, color.data());
  simulatedDepthFrame(0, depth.data());
  // Ignoring SIGXFSZ turns a write past the limit into a failing write with EFBIG instead of a
  // signal that ends the process.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 700000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Three depth frames first, so three files are written before the colour write fails.
  for (int i = 0; i < 3; ++i) recorder.addDepth(depth.data());
  recorder.addColor(color.data());
  // Waits up to 5 s for the failed write to end the recording on its own.
  for (int i = 0; i < 5000 && recorder.isRecording(); ++i) usleep(1000);
  recorder.stop();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, SIG_DFL);

  EXPECT_FALSE(recorder.isRecording());
  // Only the three depth frames count as written.
  EXPECT_EQ(recorder.getWritten(), 3u);
  ASSERT_EQ(lines.size(), 2u);
  // rfind from position 0 is a starts-with test: the message names the file that failed.
  EXPECT_EQ(lines[1].rfind("Recording stopped by a failed write: " + folder + "/r-", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(".ppm: File too large; 3 frames written, 0 dropped in " + folder + "."), std::string::npos)
      << lines[1];
  // The index lists the three depth files, each whole; the cut colour file is gone.
  const std::vector<RecordingEntry> list = entries();
  ASSERT_EQ(list.size(), 3u);
  for (const RecordingEntry& entry : list) EXPECT_EQ(entry.kind, RECORDING_DEPTH);
  expectComplete();
  // Three depth files plus the index: four entries in the folder, nothing left of the colour file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 4);
}

// Files may grow to `bytes` only while this lives (as on a nearly full disk).
class FileSizeLimit {
public:
  // Ignores SIGXFSZ for the same reason as the full-disk test, so writes past the limit fail
  // instead of ending the process.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  // Restores the saved limit and the signal's default action, even when an ASSERT leaves the scope
  // early.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, SIG_DFL);
  }

private:
  struct rlimit saved_;
};

// Checks as the drawing thread does, once a step, until the recording has
// ended with a message or 5 s have passed.
bool checkUntilStopped(FrameRecorder& recorder, const std::vector<std::string>& lines) {
  for (int step = 0; step < 5000; ++step) {
    // check delivers a failure message while the recording still runs; without calling it here the
    // message would only come at stop.
    recorder.check();
    if (!lines.empty() && lines.back().rfind("Recording stopped", 0) == 0) return true;
    usleep(1000);
  }
  return false;
}

// The first colour and depth pair is written under no limit; the next colour frame then fails
// under a 100000-byte limit.
TEST_F(RecorderFolder, AFailedWriteIsReportedAtTheNextCheckNotOnlyAtTheEnd) {
  FrameRecorder recorder(report);
  ASSERT_TRUE(recorder.start(folder));
  recordSimulated(recorder, 1);
  // Waits up to 5 s for both frames of the first pair to be written.
  for (int i = 0; i < 5000 && recorder.getWritten() < 2; ++i) usleep(1000);
  std::vector<uint8_t> color(size_t(COLOR_PITCH) * COLOR_HEIGHT);
  {
    FileSizeLimit limit(100000);
    recorder.addColor(color.data());
    // Must succeed inside the limit's scope, before any stop, to prove the message comes from
    // check.
    ASSERT_TRUE(checkUntilStopped(recorder, lines)) << "no message while the recording runs";
  }
  EXPECT_FALSE(recorder.isRecording());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find(".ppm: File too large; 2 frames written, 0 dropped in " + folder + "."), std::string::npos)
      << lines[1];
  // The two whole files stay indexed after the failure.
  EXPECT_EQ(entries().size(), 2u);
}

// A 1000-byte limit makes the very first depth write fail, so the recording holds nothing.
TEST_F(RecorderFolder, ARecordingThatFailsBeforeItsFirstFrameIsRemovedAgain) {
  FrameRecorder recorder(report);
  ASSERT_TRUE(recorder.start(folder));
  std::vector<uint8_t> depth(size_t(DEPTH_PITCH) * DEPTH_HEIGHT);
  {
    FileSizeLimit limit(1000);
    recorder.addDepth(depth.data());
    ASSERT_TRUE(checkUntilStopped(recorder, lines));
  }
  EXPECT_NE(lines.back().find("; 0 frames written, 0 dropped in " + folder + " (removed again)."), std::string::npos)
      << lines.back();
  // An empty failed recording removes its folder, which also lets the same folder be used again
  // below.
  EXPECT_FALSE(std::filesystem::exists(folder));
  // The next start records again where it can.
  ASSERT_TRUE(recorder.start(folder));
  recordSimulated(recorder, 1);
  recorder.stop();
  EXPECT_EQ(entries().size(), 2u);
}

// The folder deleted while it is written: rm -rf may lose the race and leave
// the folder with new frames but without its index, or it is made again.
TEST_F(RecorderFolder, ADeletedIndexOrFolderStopsTheRecording) {
  // Each case gets a name for SCOPED_TRACE and the way it removes the recording under the
  // recorder.
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> deletions = {
      {"index unlinked", [](const std::string& f) { unlink((f + "/" + RECORDING_INDEX).c_str()); }},
      {"folder replaced", [](const std::string& f) {
         std::filesystem::rename(f, f + "-gone");
         std::filesystem::create_directory(f);
       }},
  };
  for (const auto& [what, remove] : deletions) {
    SCOPED_TRACE(what);
    // Clears what the previous case left, so each starts from no folder.
    std::filesystem::remove_all(parent + "/take1-gone");
    std::filesystem::remove_all(folder);
    lines.clear();
    FrameRecorder recorder(report);
    ASSERT_TRUE(recorder.start(folder));
    recordSimulated(recorder, 2);
    // Waits up to 5 s until both pairs are on disk before deleting, so the count before the
    // failure is known: 4.
    for (int i = 0; i < 5000 && recorder.getWritten() < 4; ++i) usleep(1000);
    remove(folder);
    std::vector<uint8_t> depth(size_t(DEPTH_PITCH) * DEPTH_HEIGHT);
    // The next frame's write is what finds the folder or index gone.
    recorder.addDepth(depth.data());
    ASSERT_TRUE(checkUntilStopped(recorder, lines));
    // The frame added after the deletion is not counted as written.
    EXPECT_EQ(recorder.getWritten(), 4u);
    EXPECT_EQ(lines.back(), "Recording stopped by a failed write: " + folder + ": the folder or its " +
                                RECORDING_INDEX + " was deleted; 4 frames written, 0 dropped in " + folder + ".");
  }
}

TEST_F(RecorderFolder, RefusesAFolderThatCannotBeWrittenOrHoldsARecording) {
  FrameRecorder recorder(report);
  // Fails because the parent of the folder does not exist; the message carries the system's error
  // text.
  EXPECT_FALSE(recorder.start(parent + "/no/such/folder"));
  ASSERT_TRUE(recorder.start(folder));
  recorder.stop();
  // A folder that already holds a recording is refused, even one with 0 frames that was stopped
  // normally; only a failed empty recording is removed.
  EXPECT_FALSE(recorder.start(folder));
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Cannot record into " + parent + "/no/such/folder: No such file or directory",
                       "Recording into " + folder + ".",
                       "Recording stopped: 0 frames written, 0 dropped in " + folder + ".",
                       "Cannot record into " + folder + ": it already holds a recording"}));
}

TEST_F(RecorderFolder, AFullQueueDropsFramesAndCountsThem) {
  FrameRecorder recorder(report);
  ASSERT_TRUE(recorder.start(folder));
  std::vector<uint8_t> color(size_t(COLOR_PITCH) * COLOR_HEIGHT);
  simulatedColorFrame(0, color.data());
  // Added without any waiting, far faster than the writer empties the pool.
  constexpr uint32_t ADDED = 400;
  for (uint32_t i = 0; i < ADDED; ++i) recorder.addColor(color.data());
  recorder.stop();
  EXPECT_GT(recorder.getDropped(), 0u);
  // At least a full pool's worth reaches disk, since stop writes out what is queued.
  EXPECT_GE(recorder.getWritten(), FrameRecorder::POOL_FRAMES);
  // Every added frame is either written or dropped, each counted once.
  EXPECT_EQ(recorder.getWritten() + recorder.getDropped(), ADDED);
  EXPECT_EQ(lines.back(), "Recording stopped: " + std::to_string(recorder.getWritten()) + " frames written, " +
                              std::to_string(recorder.getDropped()) + " dropped in " + folder + ".");
  // Dropped frames leave no partial file behind.
  expectComplete();
}

// A peer reads our recordings: libfreenect's own viewer, through its replay
// library, shows the recorded colour picture in the right half of its window.
TEST_F(RecorderFolder, LibfreenectsViewerShowsTheRecordedColourPicture) {
  // Needs an X display; the viewer is then run as a child process.
  VEMO_REQUIRE_DISPLAY();
  if (access(GLVIEW, X_OK) != 0) GTEST_SKIP() << GLVIEW << " is not installed (Debian libfreenect-bin)";
  FrameRecorder recorder(report);
  ASSERT_TRUE(recorder.start(folder));
  std::vector<uint8_t> color(size_t(COLOR_PITCH) * COLOR_HEIGHT), depth(size_t(DEPTH_PITCH) * DEPTH_HEIGHT);
  simulatedColorFrame(PICTURE, color.data());
  simulatedDepthFrame(PICTURE, depth.data());
  // Each pair is written before the next comes, so a writer thread starved
  // by a loaded machine drops nothing here.
  for (uint32_t n = 1; n <= 10; ++n) {
    recorder.addDepth(depth.data());
    recorder.addColor(color.data());
    // Up to 5 s per pair (500 waits of 10 ms) until both of its frames are written or dropped.
    for (int waited = 0; waited < 5000 && recorder.getWritten() + recorder.getDropped() < 2 * n; waited += 10)
      usleep(10000);
  }
  recorder.stop();
  // None of the 20 frames may be dropped.
  ASSERT_EQ(recorder.getWritten(), 20u);

  XClient x;
  ASSERT_TRUE(x.connected());
  // LD_LIBRARY_PATH makes the viewer load the replay library, and FAKENECT_PATH points that
  // library at the recording; the viewer's output goes to a file shown when no window appears.
  ChildProcess glview(GLVIEW, {std::string("LD_LIBRARY_PATH=") + REPLAY_LIBRARY_DIR, "FAKENECT_PATH=" + folder}, {},
                      parent + "/glview-output.txt");
  // Waits up to 20 s for a window titled LibFreenect.
  const Window window = x.waitForWindow("LibFreenect", 20000);
  ASSERT_NE(window, 0u) << readFile(parent + "/glview-output.txt");
  size_t matching = 0;
  // Captures every 250 ms for up to 40 tries, stopping once 99% of the pixels match.
  for (int tries = 0; tries < 40 && matching < size_t(COLOR_WIDTH) * COLOR_HEIGHT * 99 / 100; ++tries) {
    usleep(250000);
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    // Skips captures too small to hold the colour picture beside the depth picture.
    if (!x.capture(window, rgb, w, h) || w < 2 * COLOR_WIDTH || h < COLOR_HEIGHT) continue;
    matching = 0;
    for (int py = 0; py < COLOR_HEIGHT; ++py)
      for (int px = 0; px < COLOR_WIDTH; ++px) {
        // The colour picture starts COLOR_WIDTH pixels in, in the right half.
        const unsigned char* shown = &rgb[(size_t(py) * w + COLOR_WIDTH + px) * 3];
        const uint8_t* recorded = &color[size_t(py) * COLOR_PITCH + px * 4];  // blue, green, red
        // The recording is blue, green, red and the capture red, green, blue, so the channels are
        // compared crosswise, each within 2.
        matching += std::abs(shown[0] - recorded[2]) <= 2 && std::abs(shown[1] - recorded[1]) <= 2 &&
                    std::abs(shown[2] - recorded[0]) <= 2;
      }
  }
  EXPECT_GE(matching, size_t(COLOR_WIDTH) * COLOR_HEIGHT * 99 / 100)
      << "the right half of freenect-glview's window is not the recorded colour picture";
}
