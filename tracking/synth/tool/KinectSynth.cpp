// Renders a synthetic depth recording with its true joints:
//
//   kinectsynth FOLDER [--scene NAME] [--seed N] [--frames N] [--empty N]
//               [--captures DIR] [--bvh FILE] [--still-color]
//
// NAME is one of the preset scenes (standing by default); --bvh replaces the
// scene by one person moving as the capture FILE. The folder replays with the
// viewer's --replay and libfreenect's replay library; TRUTH.csv holds the joints.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tracking/synth/RecordingWriter.h"

namespace {

int usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s FOLDER [--scene NAME] [--seed N] [--frames N] [--empty N] [--captures DIR] "
               "[--bvh FILE] [--still-color]\nscenes:",
               program);
  for (const std::string& n : vemosynth::presetNames()) std::fprintf(stderr, " %s", n.c_str());
  std::fprintf(stderr, "\n");
  return 2;
}

bool number(const char* text, long long lo, long long hi, long long* out) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (errno || end == text || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return usage(argv[0]);
  const std::string folder = argv[1];
  std::string scene = "standing", captures, bvh;
  long long seed = 1, frames = -1, empty = -1;
  vemosynth::WriteOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--still-color") {
      options.stillColor = true;
    } else if (arg == "--scene" && hasValue) {
      scene = argv[++i];
    } else if (arg == "--captures" && hasValue) {
      captures = argv[++i];
    } else if (arg == "--bvh" && hasValue) {
      bvh = argv[++i];
    } else if (arg == "--seed" && hasValue) {
      if (!number(argv[++i], 0, (1ll << 62), &seed)) return usage(argv[0]);
    } else if (arg == "--frames" && hasValue) {
      if (!number(argv[++i], 1, 100000, &frames)) return usage(argv[0]);
    } else if (arg == "--empty" && hasValue) {
      if (!number(argv[++i], 0, 10000, &empty)) return usage(argv[0]);
    } else {
      return usage(argv[0]);
    }
  }

  vemosynth::ScenePlan plan;
  std::string problem;
  if (!vemosynth::presetScene(bvh.empty() ? scene : "walking", uint64_t(seed), captures, plan, problem)) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return usage(argv[0]);
  }
  if (!bvh.empty()) {
    plan.persons.front().capture = bvh;
    plan.persons.front().captureStart = 0;
  }
  if (frames > 0) plan.frames = int(frames);
  if (empty >= 0) plan.emptyFrames = int(empty);

  const auto start = std::chrono::steady_clock::now();
  if (!vemosynth::writeRecording(plan, folder, options, problem)) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d frames (%d of the empty room) in %s, %.1f s\n", plan.emptyFrames + plan.frames, plan.emptyFrames,
              folder.c_str(), seconds);
  return 0;
}
