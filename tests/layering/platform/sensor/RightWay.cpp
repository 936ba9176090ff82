// Fixture for the include-direction check: the sensor runtime may use the tracker.
#include "platform/Event.h"
#include "tracking/BodyTracker.h"
