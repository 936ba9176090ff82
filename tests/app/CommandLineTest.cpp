/*
 * Checks the viewer's command-line parsing in four ways: a table of argument lists with each one's
 * expected message, the rules for --replay, how applyOptions merges options into environment
 * settings, and the built viewer run as a child process for its exit codes and printed line. Test
 * recordings are written once and shared by the tests that need them.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/FakenectRecording.h"
#include "support/FileText.h"

using platform::SensorChoice;

namespace {

struct CommandCase {
  std::vector<std::string> arguments;
  std::string message;  // empty: accepted
};

bool parse(const std::vector<std::string>& arguments, ViewerOptions& options, std::string& message) {
  // argv[0] is the program name; the pointers borrow the strings in arguments, which outlive the
  // call.
  std::vector<const char*> argv{"kinectviewer"};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  return parseCommandLine(int(argv.size()), argv.data(), options, message);
}

// A recording with frames, and an empty one, shared by the cases.
class Recordings {
public:
  // Both folders start as full recordings; empty then gets an empty INDEX.txt, so its index lists
  // no frames.
  Recordings() : full(writeRecording()), empty(writeRecording()) { writeFile(empty + "/INDEX.txt", ""); }
  ~Recordings() {
    removeRecording(full);
    removeRecording(empty);
  }
  const std::string full, empty;
};

Recordings& recordings() {
  // Built on first use and destroyed at program exit, so the folders are removed once, after every
  // test.
  static Recordings shared;
  return shared;
}

}  // namespace

class CommandLineCases : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineCases, AcceptOrNameTheFault) {
  ViewerOptions options;
  std::string message;
  const bool accepted = parse(GetParam().arguments, options, message);
  EXPECT_EQ(accepted, GetParam().message.empty());
  // An accepted case is compared against an empty message, so any text left on acceptance goes
  // unchecked.
  EXPECT_EQ(accepted ? "" : message, GetParam().message);
}

// This path is expected not to exist; the rejection then quotes the system's error text for its
// INDEX.txt.
const std::string NO_RECORDING = "/nonexistent/take";

// Values are matched case-sensitively, so SIM is rejected. --version is accepted beside --loop,
// though --loop alone needs --replay.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineCases,
    ::testing::Values(
        CommandCase{{}, ""}, CommandCase{{"--help"}, ""}, CommandCase{{"--sensor", "sim"}, ""},
        CommandCase{{"--sensor=none"}, ""}, CommandCase{{"--record", "take2"}, ""},
        CommandCase{{"--sensor", "sim", "--record=take2"}, ""},
        CommandCase{{"--bogus"}, "kinectviewer: unknown option --bogus; see kinectviewer --help"},
        CommandCase{{"take1"}, "kinectviewer: unknown option take1; see kinectviewer --help"},
        CommandCase{{"--sensor"}, "kinectviewer: --sensor needs a value"},
        CommandCase{{"--sensor", "SIM"}, "kinectviewer: --sensor SIM is not understood; accepted: sim, freenect or none"},
        CommandCase{{"--sensor", "replay"},
                    "kinectviewer: --sensor replay is not understood; accepted: sim, freenect or none"},
        CommandCase{{"--help=yes"}, "kinectviewer: --help takes no value"},
        CommandCase{{"--version"}, ""}, CommandCase{{"--version", "--loop"}, ""},
        CommandCase{{"--version=1"}, "kinectviewer: --version takes no value"},
        CommandCase{{"--record"}, "kinectviewer: --record needs a value"},
        CommandCase{{"--record="}, "kinectviewer: --record needs a folder"},
        CommandCase{{"--loop"}, "kinectviewer: --loop needs --replay"},
        CommandCase{{"--replay", NO_RECORDING},
                    "kinectviewer: --replay " + NO_RECORDING + " holds no recording: " + NO_RECORDING +
                        "/INDEX.txt: No such file or directory"}));

TEST(CommandLine, ReplayNeedsAFolderWithFramesAndExcludesSensor) {
  const Recordings& r = recordings();
  ViewerOptions options;
  std::string message;
  // options is reused across the three parses here.
  ASSERT_TRUE(parse({"--replay", r.full, "--loop"}, options, message)) << message;
  EXPECT_EQ(options.replayFolder, r.full);
  EXPECT_TRUE(options.loop);
  // A default SensorSettings plays the part of an empty environment.
  const platform::SensorSettings settings = applyOptions(options, platform::SensorSettings{});
  EXPECT_EQ(settings.sensor, SensorChoice::REPLAY);
  EXPECT_EQ(settings.replay.folder, r.full);
  EXPECT_TRUE(settings.replay.loop);

  EXPECT_FALSE(parse({"--replay", r.empty}, options, message));
  EXPECT_EQ(message, "kinectviewer: --replay " + r.empty + " holds no recording: its index lists no frames");
  // Rejected even though r.full holds frames.
  EXPECT_FALSE(parse({"--sensor", "sim", "--replay", r.full}, options, message));
  EXPECT_EQ(message, "kinectviewer: --sensor and --replay exclude each other");
}

TEST(CommandLine, AnOptionWinsOverTheEnvironment) {
  ViewerOptions options;
  std::string message;
  ASSERT_TRUE(parse({"--sensor", "none"}, options, message));
  platform::SensorSettings fromEnvironment;
  fromEnvironment.sensor = SensorChoice::SIMULATED;
  fromEnvironment.simulation.stopAfterFrames = 5;
  const platform::SensorSettings settings = applyOptions(options, fromEnvironment);
  EXPECT_EQ(settings.sensor, SensorChoice::NONE);
  // Only the sensor choice is overridden; the environment's simulation settings pass through.
  EXPECT_EQ(settings.simulation.stopAfterFrames, 5u);
}

// The program itself: bad command lines end with code 2 and one line,
// before any window or alert; --help prints the usage and ends with 0.
TEST(CommandLine, TheViewerEndsWithCodeTwoAndOneLine) {
  // The process id keeps parallel test runs from sharing one output file.
  const std::string output = ::testing::TempDir() + "/vemo-options-" + std::to_string(getpid()) + ".txt";
  // --record into a missing folder passes parsing but fails once the viewer starts, with its own
  // message and still code COMMAND_LINE_ERROR.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus"}, "kinectviewer: unknown option --bogus; see kinectviewer --help\n"},
      {{"--sensor", "bogus"}, "kinectviewer: --sensor bogus is not understood; accepted: sim, freenect or none\n"},
      {{"--replay", recordings().empty},
       "kinectviewer: --replay " + recordings().empty + " holds no recording: its index lists no frames\n"},
      {{"--record", "/nonexistent/take"},
       "Cannot record into /nonexistent/take: No such file or directory\n"},
  };
  for (const auto& [arguments, text] : cases) {
    // An empty DISPLAY leaves no display to open, so these errors must come before any window.
    ChildProcess viewer(VEMO_VIEWER_PATH, {"VEMO_SENSOR=sim", "DISPLAY="}, arguments, output);
    int exitCode = -1;
    // Waits up to 30 s; a failure names the case by its first argument.
    ASSERT_TRUE(viewer.waitExit(30000, exitCode)) << arguments[0];
    EXPECT_EQ(exitCode, COMMAND_LINE_ERROR) << arguments[0];
    EXPECT_EQ(readFile(output), text);
  }
  // --help is run without VEMO_SENSOR.
  ChildProcess help(VEMO_VIEWER_PATH, {"DISPLAY="}, {"--help"}, output);
  int exitCode = -1;
  ASSERT_TRUE(help.waitExit(30000, exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(readFile(output), VIEWER_USAGE);
  // The build's one version, the CMake project's, as the packages carry it.
  ChildProcess version(VEMO_VIEWER_PATH, {"DISPLAY="}, {"--version"}, output);
  ASSERT_TRUE(version.waitExit(30000, exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(readFile(output), "kinectviewer " VEMO_PROJECT_VERSION "\n");
  // Removes the shared output file once every case has read it.
  std::remove(output.c_str());
}
