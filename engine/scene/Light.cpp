/*
 * Stores a light's type, three attenuation factors, spot exponent and cone half-angle, clamping
 * each value as it is set and marking a change afterwards. The constructors hand the base shape a
 * pointer to this object's own palette member.
 */
#include "engine/scene/Light.h"

#include "engine/ChangeCount.h"

#include <cmath>

namespace {
const double LIGHT_ZERO = 1e-8;

// Any value below 1e-8, negatives included, becomes exactly 0; e.g. -2 and 5e-9 both give 0, while
// 0.5 is kept.
double atLeastZero(double v) { return v < LIGHT_ZERO ? 0.0 : v; }
}  // namespace

// Starts with linear and quadratic attenuation 0, constant attenuation 1 and a cone half-angle of
// pi/4.
vemo_Light::vemo_Light(int lightType)
    : vemo_Shape(OBJ_LIGHT), lightType_(lightType), attenuation_{0.0, 0.0, 1.0}, spotExponent_(0.0),
      spotCutOff_(M_PI / 4.0) {
  setPalette(&palette_);
}

vemo_Light::vemo_Light(const vemo_Light& other)
    : vemo_Shape(other), palette_(other.palette_), lightType_(other.lightType_),
      attenuation_{other.attenuation_[0], other.attenuation_[1], other.attenuation_[2]},
      spotExponent_(other.spotExponent_), spotCutOff_(other.spotCutOff_) {
  // The palette registered is this copy's own member, not the source's.
  setPalette(&palette_);
}

vemo_Light& vemo_Light::operator=(const vemo_Light& other) {
  vemo_Shape::operator=(other);
  palette_ = other.palette_;
  lightType_ = other.lightType_;
  for (int i = 0; i < 3; ++i) attenuation_[i] = other.attenuation_[i];
  spotExponent_ = other.spotExponent_;
  spotCutOff_ = other.spotCutOff_;
  return *this;
}

vemo_Light::~vemo_Light() = default;

void vemo_Light::setAttenuation(double linear, double quadratic, double constant) {
  attenuation_[0] = atLeastZero(linear);
  attenuation_[1] = atLeastZero(quadratic);
  attenuation_[2] = atLeastZero(constant);
  vemo_noteChange();
}

double vemo_Light::getAttenuation(int index) const {
  return (index >= 0 && index < 3) ? attenuation_[index] : 0.0;
}

void vemo_Light::setSpotExponent(double exponent) { spotExponent_ = vemo_changed(atLeastZero(exponent)); }

void vemo_Light::setSpotCutOff(double cutOff) {
  // The result always lies in 0 ... pi/2; e.g. 2.0 gives pi/2 and -0.3 gives 0.
  if (cutOff > M_PI / 2.0)
    spotCutOff_ = M_PI / 2.0;
  else
    spotCutOff_ = atLeastZero(cutOff);
  vemo_noteChange();
}
