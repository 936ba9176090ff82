/*
 * Holds fog settings exactly as given, with no range checks, and tracks whether they have changed.
 * Each setter stores its values, raises fogChanged_ and notes an engine-wide change.
 * consumeFogChange reads and clears the flag, so only the first caller after a change sees true.
 */
#include "engine/scene/Fog.h"

#include "engine/ChangeCount.h"

vemo_Fog::vemo_Fog()
    : fogMode_(FOG_NONE), fogHint_(FOG_HINT_DONT_CARE), fogStart_(1.0), fogEnd_(5.0), fogDensity_(0.35),
      fogColor_(0.5, 0.5, 0.5), fogChanged_(true) {}

vemo_Fog::~vemo_Fog() = default;

void vemo_Fog::setFogFunction(int mode) {
  fogMode_ = mode;
  fogChanged_ = true;
  vemo_noteChange();
}

void vemo_Fog::setFogHint(int hint) {
  fogHint_ = hint;
  fogChanged_ = true;
  vemo_noteChange();
}

void vemo_Fog::setFogDensity(double density) {
  fogDensity_ = density;
  fogChanged_ = true;
  vemo_noteChange();
}

void vemo_Fog::setFogRange(double start, double end) {
  fogStart_ = start;
  fogEnd_ = end;
  fogChanged_ = true;
  vemo_noteChange();
}

void vemo_Fog::setFogColor(const vemo_Color& color) {
  setFogColor(color.col[0], color.col[1], color.col[2], color.col[3]);
}

// Fog values are stored as given, so the colour bypasses the validated store.
void vemo_Fog::setFogColor(float r, float g, float b, float a) {
  fogColor_.col[0] = r;
  fogColor_.col[1] = g;
  fogColor_.col[2] = b;
  fogColor_.col[3] = a;
  fogChanged_ = true;
  vemo_noteChange();
}

void vemo_Fog::setFogColor(double r, double g, double b, double a) {
  setFogColor(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}

bool vemo_Fog::consumeFogChange() {
  // The flag is read before it is cleared, so a change made between two calls is reported exactly
  // once.
  const bool changed = fogChanged_;
  fogChanged_ = false;
  return changed;
}
