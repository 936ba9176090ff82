// Fixture for the include-direction check: a shape reaching up to the file
// floor, beside a lower floor and a header at the engine's root.
#include "engine/BaseObject.h"
#include "engine/file/STLParser.h"
#include "engine/math/Vector.h"
