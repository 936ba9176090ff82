// Fixture for the include-direction check: the viewer may include every layer.
#include "engine/scene/Model.h"
#include "platform/sensor/SensorRuntime.h"
#include "util/SphereModel.h"
#include "tracking/BodyTracker.h"
