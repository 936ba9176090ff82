/*
 * Builds sensor settings from environment variables and offers the parsers it uses. Each variable
 * is read separately: an unset one leaves the default, and a value that does not parse prints one
 * line through reportBadSetting and keeps a fallback.
 */
#include "platform/sensor/SensorSettings.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

constexpr const char* COUNT_RANGE = "a whole number of frames from 0 (never) to 4294967295";

// An unset variable leaves count as it was; so does a malformed one, as parseFrameCount writes
// only on success.
void readCount(const char* name, uint32_t& count) {
  const char* text = std::getenv(name);
  if (text != nullptr && !parseFrameCount(text, count)) reportBadSetting(name, text, COUNT_RANGE);
}

}  // namespace

bool parseSensorChoice(const std::string& text, SensorChoice& choice) {
  if (text == "freenect")
    choice = SensorChoice::FREENECT;
  else if (text == "sim")
    choice = SensorChoice::SIMULATED;
  else if (text == "replay")
    choice = SensorChoice::REPLAY;
  else if (text == "none")
    choice = SensorChoice::NONE;
  else
    return false;
  return true;
}

bool parseFrameCount(const std::string& text, uint32_t& count) {
  // At most ten digits, so strtoull cannot overflow; "4294967296" has ten but fails the bound
  // below.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (value > UINT32_MAX) return false;
  count = uint32_t(value);
  return true;
}

void reportBadSetting(const char* name, const std::string& value, const char* accepted) {
  std::fprintf(stderr, "%s=\"%s\" is not understood; accepted: %s\n", name, value.c_str(), accepted);
  std::fflush(stderr);
}

SensorSettings sensorSettingsFromEnvironment() {
  SensorSettings settings;
  if (const char* sensor = std::getenv("VEMO_SENSOR")) {
    if (!parseSensorChoice(sensor, settings.sensor)) {
      reportBadSetting("VEMO_SENSOR", sensor, SENSOR_CHOICES);
      // An unknown name falls back to no sensor, not to the freenect default.
      settings.sensor = SensorChoice::NONE;
    }
  }
  readCount("VEMO_SENSOR_STOP_AFTER", settings.simulation.stopAfterFrames);
  readCount("VEMO_SENSOR_FAIL_AFTER", settings.simulation.failAfterFrames);
  if (const char* folder = std::getenv("VEMO_REPLAY_DIR")) settings.replay.folder = folder;
  // The empty value is reported; the replay backend is still built with the empty folder.
  if (settings.sensor == SensorChoice::REPLAY && settings.replay.folder.empty())
    reportBadSetting("VEMO_REPLAY_DIR", settings.replay.folder, "a recording folder, which VEMO_SENSOR=replay needs");
  return settings;
}

}  // namespace platform
