/*
 * Replays a recording folder through the player tracker from the command line. It parses the
 * options, reads the index, and feeds each depth frame through platform::PlayerTracking in index
 * order. For each frame it writes optional CSV rows for the tracked players and an optional binary
 * PLY. It also gathers per-player poses for a single BVH written at the end. Exit codes are 0 for
 * success, --help or --version; 2 for bad arguments; and 1 for an unreadable index or any output
 * that fails. A one-line summary reports the frame count, the distinct tracking ids seen and the
 * mean tracker processor time.
 */
#include "app/TrackCommand.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/KinectDevice.h"
#include "app/SkeletonBVH.h"
#include "engine/file/PLYOut.h"
#include "engine/shape/PLYFormat.h"
#include "platform/sensor/FreenectSensor.h"
#include "platform/sensor/PlayerTracking.h"
#include "platform/sensor/Recording.h"
#include "tracking/Skeleton.h"

#ifndef VEMO_VERSION
#define VEMO_VERSION "unknown"
#endif

const char* const TRACK_USAGE =
    "usage: kinecttrack RECORDING [--csv FILE] [--bvh FILE] [--player N] [--ply DIR]\n"
    "  RECORDING      a recording folder (INDEX.txt and its frames)\n"
    "  --csv FILE     the joints of every depth frame and tracked player (metres)\n"
    "  --bvh FILE     the motion of one player as BVH (centimetres)\n"
    "  --player N     the player (1 to 6) for --bvh; default: the one tracked longest\n"
    "  --ply DIR      one PLY per depth frame in DIR: every point with a reading, in\n"
    "                 metres, with its player (0 none) and the player's colour\n"
    "  --help         show this text and exit\n"
    "  --version      show the version and exit\n";

namespace {

// Used when the index holds fewer than two depth entries with increasing times.
constexpr double DEFAULT_FRAME_SECONDS = 1.0 / 30.0;

// The processor time this thread has used: on a loaded machine the wall
// clock would count other programs' time too.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

struct TrackOptions {
  std::string recording, csv, bvh, ply;
  int player = 0;  // 0: the one tracked longest
  bool help = false, version = false;
};

// Returns false so that parse can report and return in a single statement.
bool fail(FILE* err, const std::string& text) {
  std::fprintf(err, "kinecttrack: %s\n", text.c_str());
  return false;
}

// An output that failed: exit code 1.
int failed(FILE* err, const std::string& text) {
  fail(err, text);
  return 1;
}

// An option's value is the next argument; an empty value is refused, and repeating an option keeps
// the last value. Only a leading "--" marks an option, so a lone "-x" is taken as the recording.
bool parse(int argc, const char* const argv[], TrackOptions& o, FILE* err) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--csv" || arg == "--bvh" || arg == "--player" || arg == "--ply") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return fail(err, arg + " needs a value; see kinecttrack --help");
      const std::string value = argv[++i];
      if (arg == "--player") {
        // Exactly one digit from 1 to 6, so "01" and "10" are refused.
        if (value.size() != 1 || value[0] < '1' || value[0] > '6')
          return fail(err, "--player " + value + " is not understood; accepted: 1 to 6");
        o.player = value[0] - '0';
      } else {
        (arg == "--csv" ? o.csv : arg == "--bvh" ? o.bvh : o.ply) = value;
      }
    } else if (arg.rfind("--", 0) == 0) {
      return fail(err, "unknown option " + arg + "; see kinecttrack --help");
    } else if (!o.recording.empty()) {
      return fail(err, "one recording only, not also " + arg);
    } else {
      o.recording = arg;
    }
  }
  // Help or version needs no recording, but every argument must still have parsed.
  if (o.help || o.version) return true;
  if (o.recording.empty()) return fail(err, "no recording given; see kinecttrack --help");
  return true;
}

void writeCsvHeader(FILE* csv) {
  std::fprintf(csv, "file,player");
  // One x, y, z triple per joint, numbered from j0, to match the rows written by writeCsvRow.
  for (int j = 0; j < platform::JOINT_COUNT; ++j) std::fprintf(csv, ",j%d_x,j%d_y,j%d_z", j, j, j);
  std::fputc('\n', csv);
}

void writeCsvRow(FILE* csv, const std::string& name, const platform::SkeletonRecord& record) {
  std::fprintf(csv, "%s,%u", name.c_str(), record.userIndex);
  for (const platform::JointPosition& p : record.joints) std::fprintf(csv, ",%.4f,%.4f,%.4f", p.x, p.y, p.z);
  std::fputc('\n', csv);
}

// The typical time between depth frames, from the index.
double frameSeconds(const std::vector<platform::RecordingEntry>& entries) {
  std::vector<double> gaps;
  double last = -1;
  for (const platform::RecordingEntry& e : entries) {
    if (e.kind != platform::RECORDING_DEPTH) continue;
    if (last >= 0 && e.seconds > last) gaps.push_back(e.seconds - last);
    last = e.seconds;
  }
  if (gaps.empty()) return DEFAULT_FRAME_SECONDS;
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  return gaps[gaps.size() / 2];
}

// The frame's points in skeleton space with each one's player and the
// player's colour, as a binary PLY named after the depth file.
bool writeFramePLY(const std::string& folder, const std::string& depthName, const uint8_t* frame) {
  // Sized for a whole frame; only the first count entries are filled and written.
  constexpr size_t PIXELS = size_t(platform::DEPTH_WIDTH) * platform::DEPTH_HEIGHT;
  std::vector<float> positions(3 * PIXELS);
  std::vector<uint32_t> colors(PIXELS);
  std::vector<uint8_t> players(PIXELS);
  const uint32_t* playerColors = KinectDevice::depthColorTable();
  size_t count = 0;
  for (int v = 0; v < platform::DEPTH_HEIGHT; ++v)
    for (int u = 0; u < platform::DEPTH_WIDTH; ++u) {
      uint16_t value;
      // Copies the 16-bit pixel out without assuming the byte buffer is aligned for uint16_t.
      std::memcpy(&value, frame + 2 * (size_t(v) * platform::DEPTH_WIDTH + u), sizeof value);
      // A pixel whose millimetre part is zero has no reading and is skipped.
      if ((value >> 3) == 0) continue;
      const vemotrack::Point3 p =
          vemotrack::pixelToSkeleton(u, v, (value >> 3) / 1000.0, platform::DEPTH_WIDTH, platform::DEPTH_HEIGHT);
      std::memcpy(&positions[3 * count], &p, sizeof p);
      // Indexed by the whole 16-bit value, so the colour depends on both the depth and the player
      // bits.
      colors[count] = playerColors[value];
      // The low three bits are the player index, with 0 for none.
      players[count] = static_cast<uint8_t>(value & 7);
      ++count;
    }
  vemo_PLYPoints points;
  points.count = count;
  points.positions = positions.data();
  points.colors = reinterpret_cast<const uint8_t*>(colors.data());
  points.labels = players.data();
  points.labelName = "player";
  // Keeps the depth file's stem, so each frame's PLY sits beside its siblings under the same base
  // name.
  const std::string name = std::filesystem::path(depthName).stem().string() + ".ply";
  return vemo_PLYOut().writePoints(folder + "/" + name, PLY_BINARY_LITTLE_ENDIAN, points);
}

// persons holds distinct tracking ids, and trackerSeconds sums processor time spent in process
// alone.
struct Totals {
  size_t frames = 0;
  std::set<uint32_t> persons;
  double trackerSeconds = 0;
  std::map<int, std::vector<SkeletonPose>> poses;  // per player, from its first tracked frame
};

// Once a player has been tracked, every later frame appends a pose, repeating the last one while
// the player is away. Before the first tracked frame nothing is kept.
void keepPoses(const platform::SkeletonFrame& skeletons, Totals& totals) {
  for (int p = 1; p <= platform::SKELETON_COUNT; ++p) {
    const platform::SkeletonRecord& record = skeletons.skeletons[p - 1];
    std::vector<SkeletonPose>& poses = totals.poses[p];
    if (record.trackingState != platform::SKELETON_TRACKED) {
      // A player who is away holds the last pose, so the motion keeps its time.
      if (!poses.empty()) poses.push_back(poses.back());
      continue;
    }
    SkeletonPose pose;
    for (int j = 0; j < platform::JOINT_COUNT; ++j)
      pose[j] = {record.joints[j].x, record.joints[j].y, record.joints[j].z};
    poses.push_back(pose);
  }
}

// Held frames count toward length, so the default favours the player first tracked earliest. The
// strict comparison keeps the lowest player number on a tie. With nobody tracked it returns 0,
// whose pose list is empty, so the BVH writer reports that there are no tracked frames.
int chosenPlayer(const TrackOptions& o, const Totals& totals) {
  if (o.player != 0) return o.player;
  int best = 0;
  size_t bestCount = 0;
  for (const auto& [player, poses] : totals.poses)
    if (poses.size() > bestCount) {
      best = player;
      bestCount = poses.size();
    }
  return best;
}

}  // namespace

int runTrackCommand(int argc, const char* const argv[], FILE* out, FILE* err) {
  TrackOptions o;
  if (!parse(argc, argv, o, err)) return 2;
  if (o.help) {
    std::fputs(TRACK_USAGE, out);
    return 0;
  }
  if (o.version) {
    std::fprintf(out, "kinecttrack %s\n", VEMO_VERSION);
    return 0;
  }

  std::vector<platform::RecordingEntry> entries;
  std::vector<std::string> skipped;
  std::string problem;
  if (!platform::readRecordingIndex(o.recording, entries, skipped, problem)) {
    std::fprintf(err, "replay: %s\n", problem.c_str());
    return 1;
  }
  for (const std::string& line : skipped) std::fprintf(err, "replay: skipped %s\n", line.c_str());

  // Stays null without --csv, and each later "if (csv)" then skips the CSV work.
  std::unique_ptr<FILE, int (*)(FILE*)> csv(nullptr, &std::fclose);
  if (!o.csv.empty()) {
    csv.reset(std::fopen(o.csv.c_str(), "w"));
    if (!csv) return failed(err, "cannot write " + o.csv);
    writeCsvHeader(csv.get());
  }

  if (!o.ply.empty()) {
    std::error_code error;
    // The error_code form does not throw. is_directory then decides success, so an existing folder
    // passes.
    std::filesystem::create_directories(o.ply, error);
    if (!std::filesystem::is_directory(o.ply)) return failed(err, "cannot make the folder " + o.ply);
  }

  auto tracking = std::make_unique<platform::PlayerTracking>();
  std::vector<uint8_t> raw;
  Totals totals;
  platform::SkeletonFrame skeletons;
  for (const platform::RecordingEntry& entry : entries) {
    if (entry.kind != platform::RECORDING_DEPTH) continue;
    if (!platform::readRecordingFrame(o.recording + "/" + entry.name, entry.kind, raw, problem)) {
      std::fprintf(err, "replay: skipped %s\n", problem.c_str());
      continue;
    }
    // The tracker's frame buffer receives the converted depth, and the PLY below reads that
    // converted frame, not the raw bytes.
    platform::freenectDepthToDepth(raw.data(), tracking->frame());
    const double start = threadSeconds();
    // The frame number counts only frames that were processed, so skipped files leave no gaps.
    tracking->process(uint32_t(totals.frames), skeletons);
    totals.trackerSeconds += threadSeconds() - start;
    ++totals.frames;
    for (const platform::SkeletonRecord& record : skeletons.skeletons) {
      if (record.trackingState != platform::SKELETON_TRACKED) continue;
      // Only tracked records reach the CSV and the distinct-person count.
      totals.persons.insert(record.trackingId);
      if (csv) writeCsvRow(csv.get(), entry.name, record);
    }
    if (!o.bvh.empty()) keepPoses(skeletons, totals);
    // A failed PLY stops the replay at once with exit code 1.
    if (!o.ply.empty() && !writeFramePLY(o.ply, entry.name, tracking->frame()))
      return failed(err, "cannot write a point cloud into " + o.ply);
  }
  if (csv && (std::fflush(csv.get()) != 0 || std::ferror(csv.get()))) return failed(err, "cannot write " + o.csv);

  std::fprintf(out, "%zu depth frames, %zu persons tracked, tracker %.2f ms of processor time per frame\n", totals.frames,
               totals.persons.size(), totals.frames == 0 ? 0.0 : totals.trackerSeconds * 1000 / totals.frames);
  if (!o.ply.empty()) std::fprintf(out, "%zu point clouds written to %s\n", totals.frames, o.ply.c_str());
  if (o.bvh.empty()) return 0;
  const int player = chosenPlayer(o, totals);
  // The BVH frame time comes from the index timing, not from the tracker.
  if (!writeSkeletonBVH(o.bvh, totals.poses[player], frameSeconds(entries), problem)) return failed(err, problem);
  std::fprintf(out, "player %d: %zu frames written to %s\n", player, totals.poses[player].size(), o.bvh.c_str());
  return 0;
}
