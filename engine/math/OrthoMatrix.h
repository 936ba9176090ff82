#pragma once
// Rigid 4 x 4 matrix: 16 doubles row-major, element (r, c) at m[r * 4 + c],
// translation in column 3, column vectors multiplied from the right. Its
// inverse assumes an orthonormal upper-left block. Bad row or column indices
// are reported as "ID Error" and change nothing.
#include "engine/math/Angle.h"
#include "engine/math/HVector.h"

enum vemo_AxisId : int { AXIS_X = 0, AXIS_Y = 1, AXIS_Z = 2 };

class vemo_OrthoMatrix {
public:
  double m[16];

  vemo_OrthoMatrix() { makeIdentity(); }
  vemo_OrthoMatrix(const vemo_OrthoMatrix&) = default;
  vemo_OrthoMatrix& operator=(const vemo_OrthoMatrix&) = default;

  void makeIdentity();

  bool set(unsigned row, unsigned col, double value);
  // The vector forms keep the fourth entry of the row or column.
  bool setRow(unsigned row, const vemo_Vector& v);
  bool setRow(unsigned row, const vemo_HVector& v);
  bool setCol(unsigned col, const vemo_Vector& v);
  bool setCol(unsigned col, const vemo_HVector& v);
  // (0, 0, 0, 1) after reporting a bad index.
  vemo_HVector getRow(unsigned row) const;
  vemo_HVector getCol(unsigned col) const;
  // Unchecked: row must be 0 to 3.
  double* operator[](unsigned row) { return m + 4 * row; }
  const double* operator[](unsigned row) const { return m + 4 * row; }

  // Right-handed rotation about a coordinate axis; any other axis value gives the identity.
  void makeRotation(double angle, int axis);
  void makeTranslation(double x, double y, double z);
  void makeTranslation(const vemo_Vector& v);
  // Ry(-heading) * Rx(pitch) * Rz(-bank): (0, 0, -1) goes to the viewing
  // direction, (0, 1, 0) to the up vector.
  void makeEuler(double heading, double pitch, double bank);
  void makeEuler(const vemo_Angle& a);

  void transpose();
  // Rigid inverse: the upper-left block is transposed, t becomes -R^T t.
  bool invert();
  vemo_OrthoMatrix getInverse() const;

  vemo_OrthoMatrix& operator*=(const vemo_OrthoMatrix& b);

  // "Matrix = " or "Matrix[tag] = ", then one line per row.
  void Print(const char* tag = "") const;
};

bool operator==(const vemo_OrthoMatrix& a, const vemo_OrthoMatrix& b);
bool operator!=(const vemo_OrthoMatrix& a, const vemo_OrthoMatrix& b);
// v = (M * (v, 1)).xyz
vemo_Vector& operator*=(vemo_Vector& v, const vemo_OrthoMatrix& a);
// h = M * h
vemo_HVector& operator*=(vemo_HVector& h, const vemo_OrthoMatrix& a);

// out = a * b for row-major 4 x 4 arrays; out must not alias a or b.
inline void vemo_multiply4x4(const double* __restrict a, const double* __restrict b, double* __restrict out) {
  for (int r = 0; r < 4; ++r) {
    const double a0 = a[4 * r], a1 = a[4 * r + 1], a2 = a[4 * r + 2], a3 = a[4 * r + 3];
    for (int c = 0; c < 4; ++c) out[4 * r + c] = a0 * b[c] + a1 * b[4 + c] + a2 * b[8 + c] + a3 * b[12 + c];
  }
}

// out = a * (x, y, z, w)
inline void vemo_multiply4x1(const double* __restrict a, double x, double y, double z, double w,
                             double* __restrict out) {
  for (int r = 0; r < 4; ++r) {
    const double* ar = a + 4 * r;
    out[r] = ar[0] * x + ar[1] * y + ar[2] * z + ar[3] * w;
  }
}

// The products are inline: they sit in the inner loops of drawing and picking.
inline vemo_OrthoMatrix operator*(const vemo_OrthoMatrix& a, const vemo_OrthoMatrix& b) {
  vemo_OrthoMatrix product;
  vemo_multiply4x4(a.m, b.m, product.m);
  return product;
}

inline vemo_HVector operator*(const vemo_OrthoMatrix& a, const vemo_HVector& v) {
  double out[4];
  vemo_multiply4x1(a.m, v.x, v.y, v.z, v.w, out);
  return vemo_HVector(out[0], out[1], out[2], out[3]);
}
