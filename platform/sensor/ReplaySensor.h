#pragma once
// Replays a recording folder (the format of Recording.h) as a sensor: each
// colour and depth file is read, checked and delivered at its recorded time
// after the start, converted as the libfreenect backend converts live frames.
// A missing or damaged file is skipped with one line on standard error naming
// it; when the index has no more entries, one line on standard output gives
// the number of frames shown, and the replay starts again when looping.
// There are no skeletons.
#include <memory>
#include <string>

#include "platform/sensor/SensorSource.h"

namespace platform {

struct ReplayOptions {
  std::string folder;
  bool loop = false;
};

// The folder holds a readable index; false with the reason otherwise.
bool isRecordingFolder(const std::string& folder, std::string& problem);

std::unique_ptr<SensorBackend> makeReplayBackend(const ReplayOptions& options);

}  // namespace platform
