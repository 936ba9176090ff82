// Fixture for the include-direction check: one wrong include, one right one.
#include "app/ViewerContent.h"
#include "engine/scene/Model.h"
