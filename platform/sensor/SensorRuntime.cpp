#include "platform/sensor/SensorRuntime.h"

#include <cstdlib>
#include <cstring>

#include "platform/sensor/FreenectSensor.h"
#include "platform/sensor/SimulatedSensor.h"
#include "platform/sensor/StreamingRuntime.h"

namespace platform {

namespace {

class NoSensorBackend : public SensorBackend {
public:
  int count() override { return 0; }
  std::unique_ptr<SensorSource> open(int) override { return nullptr; }
};

// VEMO_SENSOR: "sim", "none", or "freenect"/unset; any other value offers no sensor.
std::unique_ptr<SensorBackend> backendFromEnvironment() {
  const char* choice = std::getenv("VEMO_SENSOR");
  if (choice == nullptr || std::strcmp(choice, "freenect") == 0) return makeFreenectBackend();
  if (std::strcmp(choice, "sim") == 0) return makeSimulatedBackend(simulationOptionsFromEnvironment());
  return std::make_unique<NoSensorBackend>();
}

}  // namespace

SensorRuntime& sensorRuntime() {
  static StreamingRuntime runtime(backendFromEnvironment());
  return runtime;
}

}  // namespace platform
