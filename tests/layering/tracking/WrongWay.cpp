// Fixture for the include-direction check: the tracker reaching into the platform.
#include "platform/Clock.h"
#include "tracking/Skeleton.h"
