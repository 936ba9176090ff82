#pragma once
// What the process-wide sensor runtime is built from: the backend and its
// options, read from the environment (VEMO_SENSOR, VEMO_SENSOR_STOP_AFTER,
// VEMO_SENSOR_FAIL_AFTER, VEMO_REPLAY_DIR) or given by the program. A value
// that is not understood prints one line on standard error naming the
// setting, the value and what is accepted, and the setting's fallback holds.
#include <cstdint>
#include <string>

#include "platform/sensor/ReplaySensor.h"
#include "platform/sensor/SimulatedSensor.h"

namespace platform {

enum class SensorChoice { FREENECT, SIMULATED, REPLAY, NONE };

struct SensorSettings {
  SensorChoice sensor = SensorChoice::FREENECT;
  SimulationOptions simulation;
  ReplayOptions replay;
};

constexpr const char* SENSOR_CHOICES = "sim, freenect, replay or none";

// False for anything but the four names (exact, lower case).
bool parseSensorChoice(const std::string& text, SensorChoice& choice);
// A frame count of 0 ... 4294967295 in decimal digits.
bool parseFrameCount(const std::string& text, uint32_t& count);
void reportBadSetting(const char* name, const std::string& value, const char* accepted);

// Unknown sensors mean no sensor; malformed counts mean none (never); replay
// without VEMO_REPLAY_DIR replays nothing.
SensorSettings sensorSettingsFromEnvironment();

// Chooses what sensorRuntime() builds; call before its first use.
void setSensorSettings(const SensorSettings& settings);

}  // namespace platform
