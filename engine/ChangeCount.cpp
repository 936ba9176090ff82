#include "engine/ChangeCount.h"

namespace {
// Used from the drawing thread only, like every engine object.
uint64_t changeCount = 0;
}  // namespace

void vemo_noteChange() { ++changeCount; }

uint64_t vemo_getChangeCount() { return changeCount; }
