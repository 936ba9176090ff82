/*
 * Turns the viewer's arguments into ViewerOptions, then checks how they combine and, for --replay,
 * that the folder's recording index reads and lists at least one frame. A long option takes its
 * value after "=" or from the next argument. Every refusal leaves one message starting
 * "kinectviewer: " and returns false. applyOptions then lays the options over settings from the
 * environment.
 */
#include "app/CommandLine.h"

#include <cstring>
#include <vector>

#include "platform/sensor/Recording.h"

#ifndef VEMO_VERSION
#define VEMO_VERSION "unknown"
#endif

const char* const VIEWER_VERSION = "kinectviewer " VEMO_VERSION;

const char* const VIEWER_USAGE =
    "usage: kinectviewer [options]\n"
    "  --help                   show this text and exit\n"
    "  --version                show the version and exit\n"
    "  --sensor sim|freenect|none\n"
    "                           the sensor to show (default: VEMO_SENSOR, else freenect)\n"
    "  --replay DIR             replay the recording in folder DIR\n"
    "  --loop                   with --replay: start again at the end\n"
    "  --record DIR             record the frames into folder DIR from the start\n"
    "Keys: r starts and stops recording, p saves a snapshot of the window,\n"
    "c shows and hides the point cloud, s saves the depth frame's points as PLY,\n"
    "b learns the background again.\n";

namespace {

// Always false, so a caller can return fail(...) directly.
bool fail(std::string& message, const std::string& text) {
  message = "kinectviewer: " + text;
  return false;
}

// An index that cannot be read and one that lists no frames are both refused; the names left in
// skipped play no part here.
bool checkReplayFolder(const std::string& folder, std::string& message) {
  std::vector<platform::RecordingEntry> entries;
  std::vector<std::string> skipped;
  std::string problem;
  if (!platform::readRecordingIndex(folder, entries, skipped, problem))
    return fail(message, "--replay " + folder + " holds no recording: " + problem);
  if (entries.empty()) return fail(message, "--replay " + folder + " holds no recording: its index lists no frames");
  return true;
}

}  // namespace

bool parseCommandLine(int argc, const char* const argv[], ViewerOptions& options, std::string& message) {
  options = ViewerOptions{};
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    std::optional<std::string> value;
    const size_t equals = option.find('=');
    // Only options starting with "--" are split, at the first "=": "--replay=a=b" gives option
    // "--replay" and value "a=b".
    if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.erase(equals);
    }
    const bool takesValue = option == "--sensor" || option == "--replay" || option == "--record";
    // Without "=", the next argument is the value whatever it looks like: "--replay --loop" sets
    // the replay folder to "--loop".
    if (takesValue && !value) {
      if (i + 1 >= argc) return fail(message, option + " needs a value");
      value = argv[++i];
    } else if (!takesValue && value) {
      return fail(message, option + " takes no value");
    }
    if (option == "--help") {
      options.help = true;
    } else if (option == "--version") {
      options.version = true;
    } else if (option == "--loop") {
      options.loop = true;
    } else if (option == "--sensor") {
      platform::SensorChoice choice;
      // REPLAY parses as a sensor choice but is reached only through --replay, which also carries
      // the folder.
      if (!platform::parseSensorChoice(*value, choice) || choice == platform::SensorChoice::REPLAY)
        return fail(message, "--sensor " + *value + " is not understood; accepted: sim, freenect or none");
      options.sensor = choice;
    } else if (option == "--replay" || option == "--record") {
      // Catches "--record=" and an empty next argument.
      if (value->empty()) return fail(message, option + " needs a folder");
      (option == "--replay" ? options.replayFolder : options.recordFolder) = *value;
    } else {
      return fail(message, "unknown option " + option + "; see kinectviewer --help");
    }
  }
  // --help and --version skip the checks across options, so "--help --loop" succeeds; errors met
  // while reading the options still fail.
  if (options.help || options.version) return true;
  if (options.loop && options.replayFolder.empty()) return fail(message, "--loop needs --replay");
  if (options.sensor && !options.replayFolder.empty()) return fail(message, "--sensor and --replay exclude each other");
  // Only the replay folder is checked here; the record folder is left to the recorder.
  return options.replayFolder.empty() || checkReplayFolder(options.replayFolder, message);
}

platform::SensorSettings applyOptions(const ViewerOptions& options, platform::SensorSettings settings) {
  // A replay folder then overrides any sensor choice, and --loop reaches the settings only
  // together with it.
  if (options.sensor) settings.sensor = *options.sensor;
  if (!options.replayFolder.empty()) {
    settings.sensor = platform::SensorChoice::REPLAY;
    settings.replay.folder = options.replayFolder;
    settings.replay.loop = options.loop;
  }
  return settings;
}
