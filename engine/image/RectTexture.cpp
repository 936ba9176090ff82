/*
 * Holds the rectangle's size, its repeat flag and factors, and its two corner coordinates,
 * starting at size 2 x 2, no repeat, factors 1 x 1 and corners (0, 0) to (1, 1). Each setter notes
 * a change before it checks anything, so even a rejected call counts as a change.
 */
#include "engine/image/RectTexture.h"

#include "engine/ChangeCount.h"
#include "engine/diag/ErrorQueue.h"

namespace {
bool validCorners(double s0, double t0, double s1, double t1) {
  return isTexCoordValue(s0) && isTexCoordValue(t0) && isTexCoordValue(s1) && isTexCoordValue(t1);
}
}  // namespace

vemo_RectTexture::vemo_RectTexture(vemo_Image* image)
    : vemo_Texture(image), size_{2.0f, 2.0f}, repeatMode_(false), repeatParam_{1.0f, 1.0f},
      texCoord_{{0.0f, 0.0f}, {1.0f, 1.0f}} {
  setObjectType(OBJ_RECT_TEXTURE);
}

vemo_RectTexture::~vemo_RectTexture() = default;

// Only the base settings are reset; size, repeat settings and corners keep their values.
void vemo_RectTexture::initTexture() { resetTexture(); }

bool vemo_RectTexture::setTextureSize(double w, double h) {
  vemo_noteChange();
  // Sizes just below zero, within TEX_COORD_TOLERANCE, pass and are stored as given.
  if (w < -TEX_COORD_TOLERANCE || h < -TEX_COORD_TOLERANCE) return false;
  size_[0] = static_cast<float>(w);
  size_[1] = static_cast<float>(h);
  return true;
}

void vemo_RectTexture::getTextureSize(float& w, float& h) const {
  w = size_[0];
  h = size_[1];
}

void vemo_RectTexture::setRepeatParam(double s, double t) {
  vemo_noteChange();
  // Factors are stored without any range check.
  repeatParam_[0] = static_cast<float>(s);
  repeatParam_[1] = static_cast<float>(t);
}

void vemo_RectTexture::getRepeatParam(float& s, float& t) const {
  s = repeatParam_[0];
  t = repeatParam_[1];
}

bool vemo_RectTexture::setTextureCoord(double s0, double t0, double s1, double t1) {
  vemo_noteChange();
  // Both corners are replaced together or not at all; their order is not checked, so s0 above s1
  // is accepted.
  if (!validCorners(s0, t0, s1, t1)) {
    reportError("vemo_RectTexture", "setTextureCoord", 1, "Texture Coord Error.");
    return false;
  }
  texCoord_[0] = {static_cast<float>(s0), static_cast<float>(t0)};
  texCoord_[1] = {static_cast<float>(s1), static_cast<float>(t1)};
  return true;
}

bool vemo_RectTexture::setTextureCoord(const vemo_TexCoord& lowerLeft, const vemo_TexCoord& upperRight) {
  vemo_noteChange();
  if (!validCorners(lowerLeft.s, lowerLeft.t, upperRight.s, upperRight.t)) {
    reportError("vemo_RectTexture", "setTextureCoord", 2, "Texture Coord Error.");
    return false;
  }
  texCoord_[0] = lowerLeft;
  texCoord_[1] = upperRight;
  return true;
}

vemo_TexCoord vemo_RectTexture::getTextureCoord(int id) const {
  if (id != 0 && id != 1) {
    reportError("vemo_RectTexture", "getTextureCoord", 1, "ID Error");
    return {0.0f, 0.0f};
  }
  return texCoord_[id];
}
