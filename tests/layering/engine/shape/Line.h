// Fixture for the include-direction check: the named exception, not reported.
#include "engine/solid/Solid.h"
