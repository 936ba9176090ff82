// Fixture for the include-direction check: an engine test reaching up.
#include "support/ErrorCapture.h"
#include "util/SphereModel.h"
