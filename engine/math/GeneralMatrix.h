#pragma once
// General 4 x 4 matrix: adds scaling, sums and differences, and inversion of
// any regular matrix by LU decomposition. A singular matrix is left unchanged
// by invert, which then returns false.
#include "engine/math/OrthoMatrix.h"

class vemo_GeneralMatrix : public vemo_OrthoMatrix {
public:
  vemo_GeneralMatrix() = default;
  vemo_GeneralMatrix(const vemo_OrthoMatrix& a) : vemo_OrthoMatrix(a) {}
  vemo_GeneralMatrix& operator=(const vemo_OrthoMatrix& a);

  void makeScaling(double sx, double sy, double sz);
  void makeScaling(const vemo_Vector& s);

  vemo_GeneralMatrix& operator+=(const vemo_OrthoMatrix& b);
  vemo_GeneralMatrix& operator-=(const vemo_OrthoMatrix& b);
  vemo_GeneralMatrix& operator*=(const vemo_OrthoMatrix& b);

  bool invert();
  // An unchanged copy when the matrix is singular.
  vemo_GeneralMatrix getInverse() const;
  // LU decomposition fails or a diagonal entry of U is below 1e-12 in magnitude.
  bool isSingular() const;
  bool isRegular() const { return !isSingular(); }
};

vemo_GeneralMatrix operator+(const vemo_OrthoMatrix& a, const vemo_OrthoMatrix& b);
vemo_GeneralMatrix operator-(const vemo_OrthoMatrix& a, const vemo_OrthoMatrix& b);
inline vemo_GeneralMatrix operator*(const vemo_GeneralMatrix& a, const vemo_OrthoMatrix& b) {
  vemo_GeneralMatrix product;
  vemo_multiply4x4(a.m, b.m, product.m);
  return product;
}

inline vemo_GeneralMatrix operator*(const vemo_OrthoMatrix& a, const vemo_GeneralMatrix& b) {
  vemo_GeneralMatrix product;
  vemo_multiply4x4(a.m, b.m, product.m);
  return product;
}

inline vemo_GeneralMatrix operator*(const vemo_GeneralMatrix& a, const vemo_GeneralMatrix& b) {
  vemo_GeneralMatrix product;
  vemo_multiply4x4(a.m, b.m, product.m);
  return product;
}

// (alpha, beta, gamma) with alpha * a + beta * b + gamma * c = target;
// (0, 0, 0) when a, b, c do not form a basis.
vemo_Vector solveBasis(const vemo_Vector& target, const vemo_Vector& a, const vemo_Vector& b, const vemo_Vector& c);
