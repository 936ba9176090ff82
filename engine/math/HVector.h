#pragma once
// Homogeneous vector: x, y, z and a weight w, 1 for a position, 0 for a direction.
#include "engine/math/Vector.h"

class vemo_HVector : public vemo_Vector {
public:
  double w;

  vemo_HVector() : vemo_Vector(), w(1.0) {}
  vemo_HVector(double x_, double y_, double z_, double w_) : vemo_Vector(x_, y_, z_), w(w_) {}
  vemo_HVector(const vemo_Vector& v, double w_) : vemo_Vector(v), w(w_) {}
  vemo_HVector(const vemo_HVector&) = default;
  vemo_HVector& operator=(const vemo_HVector&) = default;
  // Takes x, y, z and makes the result a position (w = 1).
  vemo_HVector& operator=(const vemo_Vector& v);
  ~vemo_HVector() override = default;

  void set(double x_, double y_, double z_) override;
  void clear() override;
  void Print(const char* tag) const override;
  void Print() const override;

  void set(double x_, double y_, double z_, double w_);
  void set(const vemo_Vector& v);
  void set(const vemo_Vector& v, double w_);
  void setW(double w_) { w = w_; }
  double getW() const { return w; }
  void toPosition() { w = 1.0; }
  void toDirection() { w = 0.0; }
  vemo_Vector getVector() const { return vemo_Vector(x, y, z); }
};

// x, y, z equal as vectors and the weights within 1e-12.
bool operator==(const vemo_HVector& a, const vemo_HVector& b);
bool operator!=(const vemo_HVector& a, const vemo_HVector& b);
double dot4(const vemo_HVector& a, const vemo_HVector& b);
