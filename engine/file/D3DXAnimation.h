#pragma once
// Skin animation that moves the vertices of an index face set: per vertex a
// list of weighted frame influences, evaluated at a time. An animation that
// was never filled from a motion file has no frames and no influences.
#include <cstddef>
#include <vector>

#include "engine/math/Vector.h"

class vemo_D3DXAnimation {
public:
  vemo_D3DXAnimation() = default;
  virtual ~vemo_D3DXAnimation();

  // Brings every frame to the pose at t seconds.
  void setTime(double t);
  // The weighted sum of the influences on the vertex applied to its rest
  // position; (0, 0, 0) for a vertex outside the influence table.
  vemo_Vector getAnimatedPosition(int vertex, const vemo_Vector& rest) const;

private:
  struct Influence {
    int frame;
    double weight;
  };
  std::vector<std::vector<Influence>> influences_;
  double time_ = 0.0;
};
