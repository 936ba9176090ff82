/*
 * Runs the kinecttrack command in-process on a synthetic depth recording and checks what it
 * writes. A Recording writes a temporary folder of empty-room frames followed by frames of a drawn
 * person, with one listed file missing, one cut short and an index line that names no frame.
 * track() passes a made-up argv to runTrackCommand and collects its two output streams as strings.
 * The tests compare the CSV with the drawn joints, the BVH with the CSV and the PLY clouds with
 * the depth pixels, and check exit codes and one-line messages for bad command lines and an output
 * folder that cannot be made.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/SkeletonBVH.h"
#include "app/TrackCommand.h"
#include "engine/file/BVHMotion.h"
#include "platform/sensor/FreenectSensor.h"
#include "platform/sensor/Recording.h"
#include "platform/sensor/SensorRuntime.h"
#include "support/BodyFigure.h"
#include "support/FileText.h"
#include "tracking/PlayerSegmenter.h"
#include "tracking/Skeleton.h"

using vemotrack::JOINT_COUNT;
using vemotrack::Point3;

namespace {

// As many empty-room frames as the segmenter's LEARNING_FRAMES, so every person frame comes after
// them.
constexpr int EMPTY_FRAMES = static_cast<int>(vemotrack::PlayerSegmenter::LEARNING_FRAMES);
// Two of these frames are damaged on purpose (see Recording), so 10 good person frames remain.
constexpr int PERSON_FRAMES = 12;

// The person of frame i: standing, stepping to the side a little each frame.
bodyfigure::Pose poseOf(int i) {
  bodyfigure::Pose pose;
  // x runs from -0.3 m at frame 0 to 0.03 m at frame 11, 2.6 m in front of the wall at 3.6 m.
  pose.x = -0.3 + 0.03 * i;
  pose.z = 2.6;
  pose.floor = -0.9;
  return pose;
}

// A 640 x 480 depth picture of the wall, with the body drawn in front when joints is non-null, as
// the sensor's raw readings in little-endian byte pairs.
std::vector<uint8_t> rawFrame(const Point3* joints, double tall) {
  bodyfigure::Frame frame(640, 480);
  if (joints != nullptr) bodyfigure::drawBody(joints, tall, 1, &frame);
  bodyfigure::drawWall(3600, &frame);
  std::vector<uint8_t> raw(frame.depthMm.size() * 2);
  for (size_t i = 0; i < frame.depthMm.size(); ++i) {
    const uint16_t reading = platform::freenectMillimetresToRaw(frame.depthMm[i]);
    raw[i * 2] = uint8_t(reading & 0xFF);
    raw[i * 2 + 1] = uint8_t(reading >> 8);
  }
  return raw;
}

// An empty room, then a person; one depth file cut short and one listed but
// missing among the person's frames, and a line that names no frame.
struct Recording {
  std::string folder;
  std::vector<std::string> goodPersonFiles;
  // truth[k] holds the drawn joints of goodPersonFiles[k], so CSV row k + 1 can be checked against
  // it.
  std::vector<std::vector<Point3>> truth;  // per good person frame

  Recording() {
    char parent[] = "/tmp/vemo-track-XXXXXX";
    // mkdtemp replaces the XXXXXX in place; an empty folder tells the tests that setup failed, and
    // the destructor then removes nothing.
    folder = mkdtemp(parent) != nullptr ? std::string(parent) : std::string();
    if (folder.empty()) return;
    std::string index;
    const std::vector<uint8_t> empty = rawFrame(nullptr, 0);
    for (int f = 0; f < EMPTY_FRAMES + PERSON_FRAMES; ++f) {
      // Timestamps step by 1/30 s, which the BVH test expects back as its frame time.
      const std::string name = platform::recordingFileName(platform::RECORDING_DEPTH, 1.0 + f / 30.0, uint32_t(f));
      index += name + "\n";
      // i is negative for the empty-room frames and counts person frames from 0.
      const int i = f - EMPTY_FRAMES;
      // Still listed in the index, so the command must report it as skipped rather than stop.
      if (i == 3) continue;  // listed, never written
      std::vector<uint8_t> body = empty;
      std::vector<Point3> joints(JOINT_COUNT);
      if (i >= 0) {
        bodyfigure::standingJoints(poseOf(i), joints.data());
        body = rawFrame(joints.data(), poseOf(i).tall);
      }
      // Half a body: a file that exists but is too short for a whole frame.
      if (i == 5) body.resize(body.size() / 2);
      writeFile(folder + "/" + name, platform::recordingHeader(platform::RECORDING_DEPTH), body);
      // Only frames that were written whole and show the person are expected as CSV rows.
      if (i >= 0 && i != 5) {
        goodPersonFiles.push_back(name);
        truth.push_back(joints);
      }
    }
    // Becomes the index's last line, number EMPTY_FRAMES + PERSON_FRAMES + 1, which the first test
    // expects in the first message.
    index += "../outside.pgm\n";
    writeFile(folder + "/" + platform::RECORDING_INDEX, index);
  }
  ~Recording() {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

struct CommandRun {
  int code;
  std::string out, err;
};

CommandRun track(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"kinecttrack"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  // Both streams are temporary files, so everything the command prints can be read back after it
  // returns.
  CommandRun run{runTrackCommand(int(argv.size()), argv.data(), out, err), "", ""};
  for (auto [file, text] : {std::pair{out, &run.out}, std::pair{err, &run.err}}) {
    // The command leaves each stream positioned at its end; without rewinding, fread would read
    // nothing.
    std::rewind(file);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, n);
    std::fclose(file);
  }
  return run;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> result;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) result.push_back(field);
  return result;
}

double distance(const Point3& a, const Point3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

TEST(TrackCommand, WritesTheCsvHeaderAndOneRowPerGoodFrameAndTellsOfTheDamagedOnes) {
  Recording recording;
  ASSERT_FALSE(recording.folder.empty());
  const std::string csvPath = recording.folder + "/joints.csv";
  const CommandRun run = track({recording.folder, "--csv", csvPath});
  ASSERT_EQ(run.code, 0) << run.err;

  std::string header = "file,player";
  for (int j = 0; j < JOINT_COUNT; ++j)
    header += ",j" + std::to_string(j) + "_x,j" + std::to_string(j) + "_y,j" + std::to_string(j) + "_z";
  const std::vector<std::string> rows = lines(readFile(csvPath));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], header);
  // 10 rows for 12 person frames, plus the header: the empty-room frames give no row.
  ASSERT_EQ(rows.size(), recording.goodPersonFiles.size() + 1) << "one row per good frame with the person";
  int far = 0;
  for (size_t r = 1; r < rows.size(); ++r) {
    const std::vector<std::string> f = fields(rows[r]);
    ASSERT_EQ(f.size(), size_t(2 + 3 * JOINT_COUNT));
    EXPECT_EQ(f[0], recording.goodPersonFiles[r - 1]);
    EXPECT_EQ(f[1], "1");
    for (int j = 0; j < JOINT_COUNT; ++j) {
      const Point3 p = {std::stof(f[2 + 3 * j]), std::stof(f[3 + 3 * j]), std::stof(f[4 + 3 * j])};
      far += distance(p, recording.truth[r - 1][j]) > 0.1;
    }
  }
  // Up to one joint in twenty may be more than 10 cm from where it was drawn.
  EXPECT_LE(far, int(rows.size() - 1) * JOINT_COUNT / 20) << "joints more than 10 cm off";

  const std::vector<std::string> messages = lines(run.err);
  // The index line that names no frame, then two lines checked only for the skip prefix, which the
  // missing and the cut-short file account for.
  ASSERT_EQ(messages.size(), 3u) << run.err;
  const std::string skipped = "replay: skipped " + recording.folder + "/";
  EXPECT_EQ(messages[0], skipped + "INDEX.txt: line " + std::to_string(EMPTY_FRAMES + PERSON_FRAMES + 1) +
                             " is no recording file name");
  for (size_t m = 1; m < messages.size(); ++m) EXPECT_EQ(messages[m].rfind(skipped, 0), 0u) << messages[m];
  // Every listed frame but the missing and the cut-short one is counted.
  EXPECT_NE(run.out.find(std::to_string(EMPTY_FRAMES + PERSON_FRAMES - 2) + " depth frames, 1 persons tracked"),
            std::string::npos)
      << run.out;
}

TEST(TrackCommand, TheBvhReadsBackToTheTrackedJoints) {
  Recording recording;
  ASSERT_FALSE(recording.folder.empty());
  const std::string csvPath = recording.folder + "/joints.csv", bvhPath = recording.folder + "/motion.bvh";
  const CommandRun run = track({recording.folder, "--csv", csvPath, "--bvh", bvhPath});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<std::string> rows = lines(readFile(csvPath));

  vemo_BVHMotion motion;
  ASSERT_TRUE(motion.readBVHFile(bvhPath));
  // One BVH frame per CSV row, the header excluded.
  ASSERT_EQ(motion.getFrameCount(), int(rows.size() - 1));
  EXPECT_NEAR(motion.getFrameTime(), 1.0 / 30.0, 1e-4);
  // The file's joints by our joint order; end sites carry no joint.
  int bvhJoint[JOINT_COUNT];
  for (int j = 0; j < JOINT_COUNT; ++j) {
    bvhJoint[j] = -1;
    for (int k = 0; k < motion.getJointCount(); ++k)
      if (motion.getJointName(k) == SKELETON_JOINT_NAMES[j]) bvhJoint[j] = k;
    ASSERT_GE(bvhJoint[j], 0) << SKELETON_JOINT_NAMES[j];
  }
  for (int frame = 0; frame < motion.getFrameCount(); ++frame) {
    const std::vector<std::string> f = fields(rows[frame + 1]);
    for (int j = 0; j < JOINT_COUNT; ++j) {
      double place[3] = {0, 0, 0};
      // Sums the local positions from the joint up through its parents; the loop ends at the root,
      // whose parent index is negative.
      for (int k = j; k >= 0; k = SKELETON_JOINT_PARENTS[k]) {
        const vemo_Vector local = motion.getJointPosition(bvhJoint[k], frame);
        // Divided by 100 to compare with the CSV's metres.
        place[0] += local.x / 100;
        place[1] += local.y / 100;
        place[2] += local.z / 100;
      }
      for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(place[axis], std::stod(f[2 + 3 * j + axis]), 1e-3) << "frame " << frame << " joint " << j;
    }
  }
}

TEST(TrackCommand, CommandLineErrorsAreOneLineAndExitCodeTwo) {
  // No folder, an unknown option, options without their value, a player number out of range, a
  // second folder and an empty BVH path.
  const std::vector<std::vector<std::string>> cases = {
      {}, {"--bogus"}, {"rec", "--csv"}, {"rec", "--player", "9"}, {"rec", "other"}, {"rec", "--bvh", ""},
      {"rec", "--ply"}};
  for (const std::vector<std::string>& args : cases) {
    const CommandRun run = track(args);
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("kinecttrack: ", 0), 0u) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  const CommandRun help = track({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, TRACK_USAGE);
  // A folder that cannot be read is a run failure, 1, not a command-line error, 2.
  EXPECT_EQ(track({"/nonexistent/recording"}).code, 1);
}

namespace {

// One PLY vertex: position and player; the four colour bytes are read past and not kept.
struct CloudPoint {
  float x, y, z;
  uint8_t player;
};

// The points of a PLY that --ply wrote: float x, y, z, uchar red, green, blue,
// alpha and player, little endian; empty when the header is not that.
std::vector<CloudPoint> readCloud(const std::string& path) {
  const std::string bytes = readFile(path);
  const std::string head = "ply\nformat binary_little_endian 1.0\ncomment written by vemo\nelement vertex ";
  const std::string props =
      "property float x\nproperty float y\nproperty float z\nproperty uchar red\nproperty uchar green\n"
      "property uchar blue\nproperty uchar alpha\nproperty uchar player\nend_header\n";
  std::vector<CloudPoint> points;
  // Any difference in the header, count line, properties or size gives an empty result, which
  // makes the comparisons below fail.
  if (bytes.rfind(head, 0) != 0) return points;
  const size_t countEnd = bytes.find('\n', head.size());
  const size_t count = std::stoul(bytes.substr(head.size(), countEnd - head.size()));
  if (bytes.compare(countEnd + 1, props.size(), props) != 0) return points;
  const size_t start = countEnd + 1 + props.size();
  // 17 bytes per vertex: three 4-byte floats, four colour bytes, then the player byte at offset
  // 16.
  if (bytes.size() != start + 17 * count) return points;
  points.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const char* record = bytes.data() + start + 17 * i;
    std::memcpy(&points[i].x, record, 12);
    points[i].player = static_cast<uint8_t>(record[16]);
  }
  return points;
}

}  // namespace

// Every good depth frame gives one PLY named after it, with every pixel that
// has a reading at its place in skeleton space, and the person's points
// marked with player 1.
TEST(TrackCommand, PlyHoldsEachFramesPointsWithTheirPlayer) {
  Recording recording;
  ASSERT_FALSE(recording.folder.empty());
  const std::string clouds = recording.folder + "/clouds";
  const CommandRun run = track({recording.folder, "--ply", clouds});
  ASSERT_EQ(run.code, 0) << run.err;
  // Every written frame gets a cloud, empty-room ones too; only the two damaged frames give none.
  const int frames = EMPTY_FRAMES + PERSON_FRAMES - 2;
  EXPECT_NE(run.out.find(std::to_string(frames) + " point clouds written to " + clouds), std::string::npos) << run.out;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(clouds)) files += entry.path().extension() == ".ply";
  EXPECT_EQ(files, frames);

  const std::string name = recording.goodPersonFiles[0];
  // The cloud is named after its depth file with the extension replaced, so the first good person
  // frame maps to one known file.
  const std::vector<CloudPoint> points = readCloud(clouds + "/" + name.substr(0, name.rfind('.')) + ".ply");
  std::vector<Point3> joints(JOINT_COUNT);
  bodyfigure::standingJoints(poseOf(0), joints.data());
  const std::vector<uint8_t> raw = rawFrame(joints.data(), poseOf(0).tall);
  std::vector<uint8_t> depth(static_cast<size_t>(platform::DEPTH_WIDTH) * platform::DEPTH_HEIGHT * 2);
  platform::freenectDepthToDepth(raw.data(), depth.data());
  size_t next = 0, person = 0, misplaced = 0;
  for (int v = 0; v < platform::DEPTH_HEIGHT; ++v)
    for (int u = 0; u < platform::DEPTH_WIDTH; ++u) {
      const size_t at = 2 * (static_cast<size_t>(v) * platform::DEPTH_WIDTH + u);
      const int mm = (depth[at] | depth[at + 1] << 8) >> 3;
      if (mm == 0) continue;
      ASSERT_LT(next, points.size());
      const Point3 want = vemotrack::pixelToSkeleton(u, v, mm / 1000.0, platform::DEPTH_WIDTH, platform::DEPTH_HEIGHT);
      const CloudPoint& got = points[next++];
      // Points must come in row order, one per pixel with a reading, each within 1e-6 of the
      // pixel's place in skeleton space.
      misplaced += std::abs(got.x - want.x) > 1e-6 || std::abs(got.y - want.y) > 1e-6 || std::abs(got.z - want.z) > 1e-6;
      if (got.player != 1) continue;
      ++person;
      misplaced += mm > 3000;  // the wall stands at 3.6 m, the person at 2.6 m
    }
  EXPECT_EQ(next, points.size());
  EXPECT_EQ(misplaced, 0u);
  EXPECT_GT(person, 1000u);
}

TEST(TrackCommand, PlyIntoAFolderThatCannotBeMadeExitsWithOne) {
  Recording recording;
  ASSERT_FALSE(recording.folder.empty());
  // A plain file where a parent folder is needed, so the clouds folder cannot be created.
  writeFile(recording.folder + "/file", "not a folder");
  const CommandRun run = track({recording.folder, "--ply", recording.folder + "/file/clouds"});
  EXPECT_EQ(run.code, 1);
  const std::vector<std::string> messages = lines(run.err);
  ASSERT_FALSE(messages.empty());
  // The last line must name the folder that failed, after any other messages.
  EXPECT_EQ(messages.back(), "kinecttrack: cannot make the folder " + recording.folder + "/file/clouds");
}
