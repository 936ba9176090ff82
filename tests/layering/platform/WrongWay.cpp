// Fixture for the include-direction check: the platform layer reaching up.
#include "engine/math/Vector.h"
