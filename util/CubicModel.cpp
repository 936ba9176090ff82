/*
 * Points the model at its own face set, smoothly shaded.
 */
#include "util/CubicModel.h"

vemout_CubicModel::vemout_CubicModel() {
  setShape(&faceSet_);
  setSmoothShading(true);
}

vemout_CubicModel::~vemout_CubicModel() = default;
