#pragma once
// The shape that makes a model a light source. The light shines from the
// model's global placement with the colours of its global material. Values
// out of range are clamped, never reported.
#include "engine/ChangeCount.h"
#include "engine/shape/Palette.h"
#include "engine/shape/Shape.h"

enum : int {
  LIGHT_PARALLEL = 0,
  LIGHT_POINT = 1,
  LIGHT_SPOT = 2,
};

class vemo_Light : public vemo_Shape {
public:
  explicit vemo_Light(int lightType = LIGHT_PARALLEL);
  vemo_Light(const vemo_Light& other);
  vemo_Light& operator=(const vemo_Light& other);
  ~vemo_Light() override;

  void setLightType(int lightType) { lightType_ = vemo_changed(lightType); }
  int getLightType() const { return lightType_; }
  // Values below 1e-8 are stored as 0.
  void setAttenuation(double linear, double quadratic, double constant);
  // 0 linear, 1 quadratic, 2 constant; 0 for any other index.
  double getAttenuation(int index) const;
  void setSpotExponent(double exponent);
  double getSpotExponent() const { return spotExponent_; }
  // Half-angle of the cone in radians, clamped to 0 ... pi/2.
  void setSpotCutOff(double cutOff);
  double getSpotCutOff() const { return spotCutOff_; }

private:
  vemo_Palette palette_;
  int lightType_;
  double attenuation_[3];
  double spotExponent_;
  double spotCutOff_;
};
