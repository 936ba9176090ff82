#pragma once
// An axis-aligned box that grows by points; empty until the first one.
#include "engine/math/Vector.h"

struct vemo_Box {
  vemo_Vector low{1.0, 1.0, 1.0};
  vemo_Vector high{-1.0, -1.0, -1.0};

  bool isEmpty() const { return low.x > high.x; }
  void extend(double x, double y, double z);
  void extend(const vemo_Vector& p) { extend(p.x, p.y, p.z); }
  void extend(const vemo_Box& other);
  vemo_Vector center() const;
  // Half the diagonal: the radius of the sphere through the corners.
  double radius() const;
};
