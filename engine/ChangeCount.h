#pragma once
// The engine-wide count of changes to what a window draws. Every setter that
// changes something drawn (a placement, a shape, an image's pixels, a
// material, a light, the fog, a scene's settings, a display link's lists,
// camera or projection) adds one; reading never does. A window remembers the
// count it last drew and, when told to draw only on change, draws again only
// when the count has moved. One count rather than a flag per object, because
// objects do not know which scenes or windows show them, and one change may
// be shown by several windows.
#include <cstdint>

void vemo_noteChange();
uint64_t vemo_getChangeCount();

// The value a one-field setter stores, after noting the change.
template <typename T>
T vemo_changed(T value) {
  vemo_noteChange();
  return value;
}
