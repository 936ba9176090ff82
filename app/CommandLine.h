#pragma once
// The viewer's command line. Options win over the environment's settings.
// A bad command line yields one message naming the option and exit code 2.
#include <optional>
#include <string>

#include "platform/sensor/SensorSettings.h"

struct ViewerOptions {
  bool help = false;
  bool version = false;
  std::optional<platform::SensorChoice> sensor;
  std::string replayFolder;
  bool loop = false;
  std::string recordFolder;
};

constexpr int COMMAND_LINE_ERROR = 2;
extern const char* const VIEWER_USAGE;
// "kinectviewer" and the build's version, as --version prints it.
extern const char* const VIEWER_VERSION;

// False with the message when the command line is wrong. Folders stay as
// given; --replay's must hold a recording with at least one entry.
bool parseCommandLine(int argc, const char* const argv[], ViewerOptions& options, std::string& message);

// The environment's settings with the options applied.
platform::SensorSettings applyOptions(const ViewerOptions& options, platform::SensorSettings settings);
