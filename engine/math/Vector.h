#pragma once
// Three-component double vector. Equality and ordering use the fixed 1e-12
// tolerance; division by zero follows IEEE arithmetic and is not reported.
//
// Operators: a * b is the dot product, a % b the cross product (same
// precedence as *, so a % b + c needs no parentheses). A vector times a
// matrix is written v *= M and means v = (M * (v, 1)).xyz (OrthoMatrix.h).
#include "engine/math/FVector.h"

class vemo_Vector {
public:
  double x;
  double y;
  double z;

  vemo_Vector() : x(0.0), y(0.0), z(0.0) {}
  vemo_Vector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  vemo_Vector(const vemo_Vector&) = default;
  vemo_Vector(const vemo_FVector& f) : x(f.x), y(f.y), z(f.z) {}
  vemo_Vector& operator=(const vemo_Vector&) = default;
  vemo_Vector& operator=(const vemo_FVector& f);
  virtual ~vemo_Vector() = default;

  virtual void set(double x_, double y_, double z_);
  virtual void clear();
  virtual void Print(const char* tag) const;
  virtual void Print() const;

  vemo_Vector& operator*=(double d);
  vemo_Vector& operator/=(double d);
  vemo_Vector& operator+=(const vemo_Vector& v);
  vemo_Vector& operator-=(const vemo_Vector& v);

  double lengthSquared() const { return x * x + y * y + z * z; }
  double length() const;
  bool isZero() const { return lengthSquared() < 1e-12; }
  // False, and the vector unchanged, when its squared length is below 1e-12.
  bool normalize();
  // (0, 0, 0) when b's squared length is below 1e-8.
  vemo_Vector projectOnto(const vemo_Vector& b) const;
  vemo_Vector perpendicularTo(const vemo_Vector& b) const;
};

vemo_Vector operator+(const vemo_Vector& a, const vemo_Vector& b);
vemo_Vector operator-(const vemo_Vector& a, const vemo_Vector& b);
vemo_Vector operator*(const vemo_Vector& a, double d);
vemo_Vector operator*(double d, const vemo_Vector& a);
vemo_Vector operator/(const vemo_Vector& a, double d);
vemo_Vector operator-(const vemo_Vector& a);
double operator*(const vemo_Vector& a, const vemo_Vector& b);
vemo_Vector operator%(const vemo_Vector& a, const vemo_Vector& b);
inline double dot(const vemo_Vector& a, const vemo_Vector& b) { return a * b; }
inline vemo_Vector cross(const vemo_Vector& a, const vemo_Vector& b) { return a % b; }

// Squared distance below 1e-12.
bool operator==(const vemo_Vector& a, const vemo_Vector& b);
bool operator!=(const vemo_Vector& a, const vemo_Vector& b);
// Lexicographic on x, y, z; components within 1e-12 of each other count as equal.
bool operator<(const vemo_Vector& a, const vemo_Vector& b);
bool operator>(const vemo_Vector& a, const vemo_Vector& b);
bool operator<=(const vemo_Vector& a, const vemo_Vector& b);
bool operator>=(const vemo_Vector& a, const vemo_Vector& b);
