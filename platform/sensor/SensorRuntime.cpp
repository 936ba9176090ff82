#include "platform/sensor/SensorRuntime.h"

#include <optional>

#include "platform/sensor/FreenectSensor.h"
#include "platform/sensor/SensorSettings.h"
#include "platform/sensor/StreamingRuntime.h"

namespace platform {

namespace {

class NoSensorBackend : public SensorBackend {
public:
  int count() override { return 0; }
  std::unique_ptr<SensorSource> open(int) override { return nullptr; }
};

std::optional<SensorSettings>& chosenSettings() {
  static std::optional<SensorSettings> settings;
  return settings;
}

std::unique_ptr<SensorBackend> makeBackend(const SensorSettings& settings) {
  switch (settings.sensor) {
    case SensorChoice::FREENECT: return makeFreenectBackend();
    case SensorChoice::SIMULATED: return makeSimulatedBackend(settings.simulation);
    case SensorChoice::REPLAY: return makeReplayBackend(settings.replay);
    case SensorChoice::NONE: break;
  }
  return std::make_unique<NoSensorBackend>();
}

}  // namespace

void setSensorSettings(const SensorSettings& settings) { chosenSettings() = settings; }

// Never destroyed: a library may call exit() on a sensor's own thread (the
// replay library does when a file is missing), and a static runtime's
// destructor would then join that very thread and free the device twice. The
// viewer shuts the runtime down itself on its normal way out.
SensorRuntime& sensorRuntime() {
  static SensorRuntime* runtime = new StreamingRuntime(
      makeBackend(chosenSettings() ? *chosenSettings() : sensorSettingsFromEnvironment()));
  return *runtime;
}

}  // namespace platform
