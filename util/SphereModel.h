#pragma once
// A cubic model whose face set holds a sphere; empty until setSphere.
#include "util/CubicModel.h"

class vemout_SphereModel : public vemout_CubicModel {
public:
  vemout_SphereModel() = default;

  void setSphere(int divisions, double radius);
  double getRadius() const { return radius_; }

private:
  double radius_ = 0.0;
};
