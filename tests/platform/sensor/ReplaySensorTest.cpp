/*
 * Tests reading recordings from disk and replaying them through StreamingRuntime.
 * readRecordingFrame, readRecordingIndex and checkRecordingFiles are called directly on damaged or
 * odd files, and each must refuse with a message that starts with the path. The Recording fixture
 * writes a fresh recording for each test. ReplayStreams opens a replay backend as the viewer does,
 * and takeAll drains a stream until it stays quiet, comparing pictures with recordedRgb or
 * recordedRaw. The last pair of tests runs this same program again as a child process that uses
 * libfreenect's replay library.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/sensor/FreenectSensor.h"
#include "platform/sensor/Recording.h"
#include "platform/sensor/ReplaySensor.h"
#include "platform/sensor/StreamingRuntime.h"
#include "support/ChildProcess.h"
#include "support/FakenectRecording.h"
#include "support/FileText.h"

using namespace platform;

namespace {

// Returns everything after the last '/'. With no '/', rfind gives npos, and npos + 1 wraps to 0,
// so the whole string comes back.
std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool colorIsFrame(int frame, const uint8_t* bgrx) {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t rgb[3];
      recordedRgb(frame, x, y, rgb);
      // Colour arrives as 640x480 pixels of 4 bytes in blue, green, red order, 2560 bytes a row,
      // and the fourth byte is not checked. For example, pixel (1, 0) starts at byte 4 and pixel
      // (0, 1) at byte 2560.
      const uint8_t* p = bgrx + y * 2560 + x * 4;
      if (p[0] != rgb[2] || p[1] != rgb[1] || p[2] != rgb[0]) return false;
    }
  return true;
}

bool depthIsFrame(int frame, const uint8_t* depth) {
  for (int v = 0; v < 240; ++v)
    for (int u = 0; u < 320; ++u) {
      uint16_t value;
      std::memcpy(&value, depth + (v * 320 + u) * 2, 2);
      // Each depth pixel is taken from every second recorded pixel in each direction, so (u 10, v
      // 5) comes from raw (20, 10). The raw value is converted to millimetres and shifted left 3,
      // with the player bits left at 0.
      if (value != uint16_t(freenectRawToMillimetres(recordedRaw(frame, u * 2, v * 2)) << 3)) return false;
    }
  return true;
}

// A recording of RECORDED_FRAMES frames, removed at the end of the test.
class Recording : public ::testing::Test {
protected:
  void SetUp() override {
    folder = writeRecording();
    // An empty path means writeRecording failed, and a fatal failure in SetUp stops the test body
    // from running.
    ASSERT_FALSE(folder.empty());
  }
  void TearDown() override { removeRecording(folder); }
  std::string folder;
};

// The streams of a replay opened as the viewer opens them, with enough
// slots to keep every recorded frame.
struct ReplayStreams {
  explicit ReplayStreams(const ReplayOptions& options) : runtime(makeReplayBackend(options)) {}
  ~ReplayStreams() {
    // The runtime is shut down before the events handed to it are closed.
    runtime.shutdown();
    for (EventHandle event : {skeletonEvent, colorEvent, depthEvent}) closeEvent(event);
  }
  // The viewer asks for all three; a program may ask for fewer.
  void open(uint32_t flags = SENSOR_USE_DEPTH_AND_PLAYER_INDEX | SENSOR_USE_COLOR | SENSOR_USE_SKELETON) {
    int count = 0;
    ASSERT_EQ(runtime.sensorCount(&count), SENSOR_OK);
    // A readable recording gives the replay backend exactly one sensor.
    ASSERT_EQ(count, 1);
    ASSERT_EQ(runtime.createSensor(0, &sensor), SENSOR_OK);
    ASSERT_EQ(sensor->initialize(flags), SENSOR_OK);
    if (flags & SENSOR_USE_SKELETON) {
      ASSERT_EQ(sensor->enableSkeletonTracking(skeletonEvent, 0), SENSOR_OK);
    }
    if (flags & SENSOR_USE_COLOR) {
      // Colour is opened through the sensor and depth through the runtime, so both ways of opening
      // a stream are used. Each stream gets 4 slots, more than the 3 recorded frames, so no frame
      // is lost while the other stream is being drained.
      ASSERT_EQ(sensor->openImageStream(IMAGE_TYPE_COLOR, IMAGE_RESOLUTION_640x480, 0, 4, colorEvent, &color),
                SENSOR_OK);
    }
    if (flags & SENSOR_USE_DEPTH_AND_PLAYER_INDEX) {
      ASSERT_EQ(runtime.openImageStream(IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX, IMAGE_RESOLUTION_320x240, 0, 4,
                                        depthEvent, &depth),
                SENSOR_OK);
    }
  }
  // Every frame until the stream falls silent, checked against the recording
  // frame `expected` gives for each arrival.
  template <class Check>
  int takeAll(StreamHandle stream, EventHandle event, Check check) {
    int taken = 0;
    // Stops when 1500 ms pass with no frame or when nextFrame fails, so every call spends at least
    // 1.5 s after its last frame. The arrival index passed to check starts at 0.
    while (waitForEvent(event, 1500) == WAIT_SIGNALLED) {
      const ImageFrame* frame = nullptr;
      if (runtime.nextFrame(stream, 0, &frame) != SENSOR_OK) break;
      LockedRect locked{};
      EXPECT_EQ(frame->texture->lockRect(0, &locked, nullptr, 0), SENSOR_OK);
      check(taken++, locked.bits);
      runtime.releaseFrame(stream, frame);
    }
    return taken;
  }

  StreamingRuntime runtime;
  Sensor* sensor = nullptr;
  EventHandle skeletonEvent = createEvent(true, false), colorEvent = createEvent(true, false),
              depthEvent = createEvent(true, false);
  StreamHandle color = nullptr, depth = nullptr;
};

// Splits on '\n' with no trailing empty line: "a\nb\n" gives {"a", "b"}, "a\n\nb" gives {"a", "",
// "b"}, and "" gives nothing. A '\r' stays in its line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    result.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return result;
}

}  // namespace

// One damaged frame file. what names the case, kind 'd' or 'r' picks the depth or colour rules,
// and content is the whole file.
struct DamagedFile {
  const char* what;
  char kind;
  std::string content;
  const char* problem;  // after "<path>: "
};

class RecordingFrameDamage : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(RecordingFrameDamage, IsRefusedWithItsReason) {
  const DamagedFile& damage = GetParam();
  // mkdtemp replaces the six X's in place, so folder then holds the created directory's name.
  char folder[] = "/tmp/vemo-frame-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/frame";
  ASSERT_TRUE(writeFile(path, damage.content));
  std::vector<uint8_t> bytes;
  std::string problem;
  EXPECT_FALSE(readRecordingFrame(path, damage.kind, bytes, problem));
  EXPECT_EQ(problem, path + ": " + damage.problem);
  removeRecording(folder);
}

// A frame is valid only with an exact header and picture size. Depth needs "P5 640 480 65535\n"
// and 640 x 480 x 2 = 614400 bytes; colour needs "P6 640 480 255\n" and 640 x 480 x 3 = 921600
// bytes. A header that differs in any way, even by a missing newline, is reported as a header
// problem, not a size problem.
INSTANTIATE_TEST_SUITE_P(
    Files, RecordingFrameDamage,
    ::testing::Values(
        DamagedFile{"short depth", 'd', "P5 640 480 65535\n" + std::string(1000, '\0'),
                    "1000 picture bytes instead of 614400"},
        DamagedFile{"quarter colour", 'r', "P6 320 240 255\n" + std::string(320 * 240 * 3, '\0'),
                    "the header is not \"P6 640 480 255\""},
        DamagedFile{"header without newline", 'd', "P5 640 480 65535", "the header is not \"P5 640 480 65535\""},
        DamagedFile{"8-bit depth", 'd', "P5 640 480 255\n" + std::string(640 * 480, '\0'),
                    "the header is not \"P5 640 480 65535\""},
        DamagedFile{"long colour", 'r', "P6 640 480 255\n" + std::string(640 * 480 * 3 + 1, '\0'),
                    "921601 picture bytes instead of 921600"},
        DamagedFile{"empty", 'r', "", "the header is not \"P6 640 480 255\""}),
    [](const ::testing::TestParamInfo<DamagedFile>& info) {
      // Test names may hold only letters, digits and underscores, so "8-bit depth" becomes
      // "8_bit_depth".
      std::string name = info.param.what;
      for (char& c : name)
        if (c == ' ' || c == '-') c = '_';
      return name;
    });

TEST(RecordingFrame, OnlyRegularFilesAreOpened) {
  char folder[] = "/tmp/vemo-frame-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/fifo";
  // The named pipe exists but is no regular file.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<uint8_t> bytes;
  std::string problem;
  EXPECT_FALSE(readRecordingFrame(fifo, 'd', bytes, problem));  // would block without a writer
  EXPECT_EQ(problem, fifo + ": not a regular file");
  // A missing file's problem ends in the system's text for the error.
  EXPECT_FALSE(readRecordingFrame(std::string(folder) + "/missing", 'd', bytes, problem));
  EXPECT_EQ(problem, std::string(folder) + "/missing: No such file or directory");
  removeRecording(folder);
}

TEST_F(Recording, IndexLeavesOutNamesThatAreNoRecordingFiles) {
  const std::string good = nameOf(recordedFile(folder, 'd', 0));
  ASSERT_TRUE(writeFile(folder + "/INDEX.txt", good + "\n../" + good + "\nx-1.0-2.pgm\nd-abc-1.pgm\n\n" +
                                                       "a-1.5-3.dump\r\n/etc/passwd\n"));
  std::vector<RecordingEntry> entries;
  std::vector<std::string> skipped;
  std::string problem;
  ASSERT_TRUE(readRecordingIndex(folder, entries, skipped, problem));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, good);
  EXPECT_EQ(entries[0].kind, 'd');
  // The written recording names frame 0 with time 1.0.
  EXPECT_DOUBLE_EQ(entries[0].seconds, 1.0);
  EXPECT_EQ(entries[1].name, "a-1.5-3.dump");
  const std::string index = folder + "/INDEX.txt: line ";
  EXPECT_EQ(skipped, (std::vector<std::string>{index + "2 is no recording file name", index + "3 is no recording file name",
                                               index + "4 is no recording file name",
                                               index + "7 is no recording file name"}));
  // A folder without an index fails, and the problem names its INDEX.txt with the system's error
  // text.
  EXPECT_FALSE(readRecordingIndex(folder + "/nowhere", entries, skipped, problem));
  EXPECT_EQ(problem, folder + "/nowhere/INDEX.txt: No such file or directory");
}

TEST_F(Recording, ReplaysEveryFrameAsRecordedAndSaysWhenItEnds) {
  // The second field is false, so the replay does not loop; the looping test passes true.
  ReplayStreams streams({folder, false});
  ::testing::internal::CaptureStdout();
  streams.open();
  // Depth is drained first, and colour frames wait in their slots meanwhile.
  const int depthFrames = streams.takeAll(streams.depth, streams.depthEvent, [](int n, const uint8_t* bits) {
    EXPECT_TRUE(depthIsFrame(n, bits)) << "depth frame " << n;
  });
  const int colorFrames = streams.takeAll(streams.color, streams.colorEvent, [](int n, const uint8_t* bits) {
    EXPECT_TRUE(colorIsFrame(n, bits)) << "colour frame " << n;
  });
  // A skeleton frame came with each depth frame, nobody in it while the room is learnt.
  EXPECT_EQ(waitForEvent(streams.skeletonEvent, 0), WAIT_SIGNALLED);
  SkeletonFrame skeleton;
  EXPECT_EQ(streams.runtime.nextSkeletonFrame(0, &skeleton), SENSOR_OK);
  for (const SkeletonRecord& record : skeleton.skeletons) EXPECT_EQ(record.trackingState, SKELETON_NOT_TRACKED);
  streams.runtime.shutdown();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(depthFrames, RECORDED_FRAMES);
  EXPECT_EQ(colorFrames, RECORDED_FRAMES);
  // The end line counts every frame shown: 3 depth plus 3 colour make 6.
  EXPECT_EQ(out, "End of recording " + folder + ": 6 frames shown.\n");
}

TEST_F(Recording, ColourOnlyReplaysAndCountsOnlyTheColourFrames) {
  ReplayStreams streams({folder, false});
  ::testing::internal::CaptureStdout();
  // Colour alone opens no depth or skeleton stream, and the end line counts only its 3 frames.
  streams.open(SENSOR_USE_COLOR);
  const int colorFrames = streams.takeAll(streams.color, streams.colorEvent, [](int n, const uint8_t* bits) {
    EXPECT_TRUE(colorIsFrame(n, bits)) << "colour frame " << n;
  });
  streams.runtime.shutdown();
  EXPECT_EQ(colorFrames, RECORDED_FRAMES);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "End of recording " + folder + ": 3 frames shown.\n");
}

TEST_F(Recording, SkipsDamagedAndMissingFilesNamingEach) {
  // The damage: depth frame 1 is cut short, colour frame 0 gets a 320x240 header, and colour frame
  // 2 is deleted.
  const std::string shortDepth = recordedFile(folder, 'd', 1), smallColor = recordedFile(folder, 'r', 0),
                    missing = recordedFile(folder, 'r', 2);
  ASSERT_TRUE(writeFile(shortDepth, "P5 640 480 65535\n" + std::string(1000, '\x7f')));
  ASSERT_TRUE(writeFile(smallColor, "P6 320 240 255\n" + std::string(320 * 240 * 3, '\x7f')));
  ASSERT_EQ(std::remove(missing.c_str()), 0);
  ReplayStreams streams({folder, false});
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  streams.open();
  std::vector<int> depthShown, colorShown;
  // Arrival order no longer matches the recording, so each picture is compared with every recorded
  // frame to learn which one was shown.
  const int depthFrames = streams.takeAll(streams.depth, streams.depthEvent, [&](int, const uint8_t* bits) {
    for (int f = 0; f < RECORDED_FRAMES; ++f)
      if (depthIsFrame(f, bits)) depthShown.push_back(f);
  });
  const int colorFrames = streams.takeAll(streams.color, streams.colorEvent, [&](int, const uint8_t* bits) {
    for (int f = 0; f < RECORDED_FRAMES; ++f)
      if (colorIsFrame(f, bits)) colorShown.push_back(f);
  });
  streams.runtime.shutdown();
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(depthFrames, 2);
  EXPECT_EQ(colorFrames, 1);
  EXPECT_EQ(depthShown, (std::vector<int>{0, 2}));
  EXPECT_EQ(colorShown, (std::vector<int>{1}));
  // Each skipped file gets one line with its reason, and the end line counts only the 3 frames
  // that were shown.
  EXPECT_EQ(lines(err), (std::vector<std::string>{
                            "replay: skipped " + smallColor + ": the header is not \"P6 640 480 255\"",
                            "replay: skipped " + shortDepth + ": 1000 picture bytes instead of 614400",
                            "replay: skipped " + missing + ": No such file or directory"}));
  EXPECT_EQ(out, "End of recording " + folder + ": 3 frames shown.\n");
}

TEST_F(Recording, AnEmptyIndexEndsAtOnceWithNoFrames) {
  ASSERT_TRUE(writeFile(folder + "/INDEX.txt", ""));
  ReplayStreams streams({folder, false});
  ::testing::internal::CaptureStdout();
  streams.open();
  // With an empty index no colour frame arrives within 500 ms, and the end line reports 0.
  EXPECT_EQ(waitForEvent(streams.colorEvent, 500), WAIT_TIMED_OUT);
  streams.runtime.shutdown();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "End of recording " + folder + ": 0 frames shown.\n");
}

TEST_F(Recording, LoopingStartsAgainAtTheEnd) {
  ReplayStreams streams({folder, true});
  ::testing::internal::CaptureStdout();
  streams.open();
  std::vector<uint32_t> numbers;
  // Stops after 5 frames, 2 past the end of the 3-frame recording.
  while (numbers.size() < size_t(RECORDED_FRAMES) + 2 && waitForEvent(streams.colorEvent, 3000) == WAIT_SIGNALLED) {
    const ImageFrame* frame = nullptr;
    ASSERT_EQ(streams.runtime.nextFrame(streams.color, 0, &frame), SENSOR_OK);
    LockedRect locked{};
    frame->texture->lockRect(0, &locked, nullptr, 0);
    // The picture starts over with each pass, so arrival 3 shows frame 0, while frameNumber keeps
    // counting from 0 to 4.
    EXPECT_TRUE(colorIsFrame(int(numbers.size()) % RECORDED_FRAMES, locked.bits)) << numbers.size();
    numbers.push_back(frame->frameNumber);
    streams.runtime.releaseFrame(streams.color, frame);
  }
  streams.runtime.shutdown();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
}

// Takes colour frames of a looping replay for `ms` milliseconds.
int colorFramesIn(ReplayStreams& streams, uint32_t ms) {
  // Waits at most 50 ms at a time so the deadline is checked often. The unsigned difference stays
  // correct if timeGetTime wraps, and each frame is released at once.
  int frames = 0;
  const uint32_t start = timeGetTime();
  while (timeGetTime() - start < ms) {
    if (waitForEvent(streams.colorEvent, 50) != WAIT_SIGNALLED) continue;
    const ImageFrame* frame = nullptr;
    if (streams.runtime.nextFrame(streams.color, 0, &frame) != SENSOR_OK) continue;
    streams.runtime.releaseFrame(streams.color, frame);
    ++frames;
  }
  return frames;
}

size_t count(const std::vector<std::string>& all, const std::string& prefix) {
  // rfind(prefix, 0) can only match at position 0, so this counts the lines that start with
  // prefix.
  return size_t(std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// Looping a recording whose pass takes no time: one frame, or files that are
// all skipped. A pass lasts at least one frame period (1/30 s), and each file
// is named once per run.
TEST_F(Recording, LoopingAPassThatTakesNoTimeDoesNotSpin) {
  const std::string color = nameOf(recordedFile(folder, 'r', 0));
  const std::string shortDepth = recordedFile(folder, 'd', 1);
  ASSERT_TRUE(writeFile(shortDepth, "P5 640 480 65535\n" + std::string(1000, '\x7f')));
  struct Case {
    const char* what;
    std::string index;
    size_t maxFrames;
  };
  // The first index replays a single colour frame, and 45 allows 30 frames a second plus some
  // margin. The second lists the short depth file and r-1.0-1.ppm, both skipped, so no frame may
  // come.
  const std::vector<Case> cases = {
      {"one frame", color + "\n", 45},
      {"every file skipped", nameOf(shortDepth) + "\nr-1.0-1.ppm\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(writeFile(folder + "/INDEX.txt", c.index));
    // A new replay for each case, opened after its INDEX.txt is written and destroyed at the end
    // of the iteration.
    ReplayStreams streams({folder, true});
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    streams.open();
    const int frames = colorFramesIn(streams, 1000);
    streams.runtime.shutdown();
    const std::vector<std::string> out = lines(::testing::internal::GetCapturedStdout());
    const std::vector<std::string> err = lines(::testing::internal::GetCapturedStderr());
    EXPECT_LE(size_t(frames), c.maxFrames);
    // One pass per frame period at most, over a second and the streams' opening.
    EXPECT_LE(count(out, "End of recording " + folder), 45u);
    // At least 5 end lines show that looping went on instead of stopping.
    EXPECT_GE(count(out, "End of recording " + folder), 5u);
    // Each file is named once per run, so at most the two skipped files of the second case appear.
    EXPECT_LE(err.size(), 2u);
  }
}

// A time in the index that jumps (a damaged line) is replayed as one frame
// period, and said once.
TEST_F(Recording, ATimeThatJumpsIsReplayedAsOneFramePeriod) {
  const std::string first = recordedFile(folder, 'r', 0), second = recordedFile(folder, 'r', 1);
  // A time of 1e308 lies far more than 2 seconds after the first frame. The replay must wait one
  // frame period instead and report the jump once.
  const std::string damaged = folder + "/r-1e308-2001.ppm";
  ASSERT_EQ(std::rename(second.c_str(), damaged.c_str()), 0);
  ASSERT_TRUE(writeFile(folder + "/INDEX.txt", nameOf(first) + "\n" + nameOf(damaged) + "\n"));
  ReplayStreams streams({folder, false});
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  streams.open();
  const uint32_t start = timeGetTime();
  const int frames = streams.takeAll(streams.color, streams.colorEvent, [](int, const uint8_t*) {});
  const uint32_t took = timeGetTime() - start;
  streams.runtime.shutdown();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(lines(::testing::internal::GetCapturedStderr()),
            (std::vector<std::string>{"replay: " + folder + ": the time jumps before r-1e308-2001.ppm; gaps over 2 "
                                      "seconds are replayed as one frame period"}));
  // Both frames still come despite the jump.
  EXPECT_EQ(frames, 2);
  // takeAll waits 1.5 s for a frame that does not come after the last one.
  EXPECT_LT(took, 3500u);
}

// Bytes this process has read so far, as the kernel counts them.
uint64_t bytesReadByThisProcess() {
  // /proc/self/io is read as key and value pairs, and the value after "rchar:" is returned. The
  // result is 0 when the file cannot be read or has no such key, and the test below skips on 0.
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// Before libfreenect's replay library is given a recording, its files are
// checked by their headers and sizes, without reading the pictures (9 MB here).
TEST_F(Recording, CheckingTheFilesReadsTheirHeadersOnly) {
  if (bytesReadByThisProcess() == 0) GTEST_SKIP() << "/proc/self/io is not readable";
  std::string problem;
  const uint64_t before = bytesReadByThisProcess();
  EXPECT_TRUE(checkRecordingFiles(folder, problem)) << problem;
  // 16 KiB leaves room for every header but is far below even one picture.
  EXPECT_LT(bytesReadByThisProcess() - before, 16u * 1024u);

  const std::string shortColor = recordedFile(folder, 'r', 2);
  // 1000 bytes, less the 15-byte "P6 640 480 255\n" header, leave 985 picture bytes.
  ASSERT_EQ(truncate(shortColor.c_str(), 1000), 0);
  EXPECT_FALSE(checkRecordingFiles(folder, problem));
  EXPECT_EQ(problem, shortColor + ": 985 picture bytes instead of 921600");
}

TEST(ReplayBackend, OffersNoSensorWithoutAnIndex) {
  // Without an INDEX.txt the backend offers zero sensors, and asking for sensor 0 gives
  // SENSOR_NOT_OPEN.
  StreamingRuntime runtime(makeReplayBackend({"/nonexistent/recording", false}));
  int count = -1;
  ASSERT_EQ(runtime.sensorCount(&count), SENSOR_OK);
  EXPECT_EQ(count, 0);
  Sensor* sensor = nullptr;
  EXPECT_EQ(runtime.createSensor(0, &sensor), SENSOR_NOT_OPEN);
}

// Through libfreenect's replay library the buffer size is unknown, so a
// damaged recording must be refused before the library hands it over.
TEST_F(Recording, TheReplayLibraryIsNotGivenADamagedRecording) {
  for (const auto& damage : {std::make_pair('d', "P5 640 480 65535\n" + std::string(1000, '\x7f')),
                             std::make_pair('r', "P6 320 240 255\n" + std::string(320 * 240 * 3, '\x7f'))}) {
    // Each round overwrites frame 1 of one kind with a damaged file.
    const std::string path = recordedFile(folder, damage.first, 1);
    ASSERT_TRUE(writeFile(path, damage.second));
    const std::string output = folder + "/child-output.txt";
    // Runs this program again, limited by GTEST_FILTER to the child test. The child gets the
    // replay library on its library path, the recording through FAKENECT_PATH and
    // VEMO_REPLAY_CHILD set, and writes its output to child-output.txt.
    ChildProcess child(ChildProcess::thisProgram(),
                       {std::string("LD_LIBRARY_PATH=") + REPLAY_LIBRARY_DIR, "FAKENECT_PATH=" + folder,
                        "GTEST_FILTER=FreenectDamagedReplayChild.*", "VEMO_REPLAY_CHILD=1"},
                       {}, output);
    ASSERT_TRUE(child.started());
    int exitCode = -1;
    // Gives the child up to 60 s. Exit code 0 means the child test passed, and its output must
    // name the damaged file after "replay: ".
    EXPECT_TRUE(child.waitExit(60000, exitCode));
    EXPECT_EQ(exitCode, 0) << readFile(output);
    EXPECT_NE(readFile(output).find("replay: " + path + ": "), std::string::npos)
        << readFile(output);
    removeRecording(folder);  // a fresh copy for the next damage
    folder = writeRecording();
  }
}

// Runs only in the child above, with the replay library.
TEST(FreenectDamagedReplayChild, OffersNoSensor) {
  // Without VEMO_REPLAY_CHILD the test is skipped, so an ordinary run never opens the freenect
  // backend here.
  if (std::getenv("VEMO_REPLAY_CHILD") == nullptr) GTEST_SKIP() << "runs inside a replay test only";
  StreamingRuntime runtime(makeFreenectBackend());
  int count = -1;
  ASSERT_EQ(runtime.sensorCount(&count), SENSOR_OK);
  // Given the damaged recording, the freenect backend offers no sensor.
  EXPECT_EQ(count, 0);
}
