#pragma once
// Base of parametric curves over t in [0, 1]. A subclass gives the position
// and the derivative; the base keeps them sampled at division + 1 evenly
// spaced parameters for drawing, refreshed lazily after the division changes.
// Reports nothing.
#include <cstdint>
#include <vector>

#include "engine/BaseObject.h"
#include "engine/math/Vector.h"

class vemo_Curve : public vemo_BaseObject {
public:
  vemo_Curve() : vemo_BaseObject(OBJ_CURVE) {}
  ~vemo_Curve() override;

  virtual vemo_Vector positionAt(double t) const = 0;
  virtual vemo_Vector derivativeAt(double t) const = 0;

  // Ignored unless n > 0 and differs from the current division.
  void setDivision(int n);
  int getDivision() const { return division_; }
  void updateSamples();
  const std::vector<vemo_Vector>& getSamplePositions() const { return samplePos_; }
  const std::vector<vemo_Vector>& getSampleDerivatives() const { return sampleDiff_; }

private:
  int32_t division_ = -1;
  std::vector<vemo_Vector> samplePos_;
  std::vector<vemo_Vector> sampleDiff_;
  bool samplesDirty_ = true;
};
