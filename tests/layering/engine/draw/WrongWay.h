// Fixture for the include-direction check: three wrong includes, one right one.
#include "app/KinectDevice.h"
#include "platform/Clock.h"
#include "platform/sensor/SensorRuntime.h"
#include "util/FramePacer.h"
