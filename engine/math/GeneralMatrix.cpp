/*
 * Adds general matrix work on the inherited row-major array: scaling, entry-wise sums and
 * differences, products and inversion. invert runs one LU decomposition, then solves A x = e for
 * each unit column e and writes the solutions into the matrix column by column. isSingular runs
 * the same decomposition and discards it. solveBasis uses invert to express a vector in a
 * three-vector basis.
 */
#include "engine/math/GeneralMatrix.h"

#include <cmath>
#include <utility>

namespace {

constexpr double SINGULAR_EPS = 1e-12;
constexpr double TINY_PIVOT = 1e-16;

struct LUDecomposition {
  double a[16];   // L below the diagonal (unit diagonal implied), U on and above
  int pivot[4];   // row swapped into place at each column
};

// Crout decomposition with implicit (scaled) partial pivoting; false when the
// matrix is singular.
bool decompose(const double* source, LUDecomposition& lu) {
  double* a = lu.a;
  for (int i = 0; i < 16; ++i) a[i] = source[i];
  double rowScale[4];
  for (int i = 0; i < 4; ++i) {
    double big = 0.0;
    for (int j = 0; j < 4; ++j) big = std::fmax(big, std::fabs(a[i * 4 + j]));
    // A row with every entry below 1e-12 in magnitude makes the matrix singular before any
    // elimination.
    if (big < SINGULAR_EPS) return false;
    rowScale[i] = 1.0 / big;
  }
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < j; ++i) {
      double sum = a[i * 4 + j];
      for (int k = 0; k < i; ++k) sum -= a[i * 4 + k] * a[k * 4 + j];
      a[i * 4 + j] = sum;
    }
    double big = 0.0;
    int best = j;
    for (int i = j; i < 4; ++i) {
      double sum = a[i * 4 + j];
      for (int k = 0; k < j; ++k) sum -= a[i * 4 + k] * a[k * 4 + j];
      a[i * 4 + j] = sum;
      // Greater or equal: the last of equal candidates becomes the pivot.
      double weighted = rowScale[i] * std::fabs(sum);
      if (weighted >= big) {
        big = weighted;
        best = i;
      }
    }
    if (best != j) {
      for (int k = 0; k < 4; ++k) std::swap(a[best * 4 + k], a[j * 4 + k]);
      // Row scales move with their rows, so later columns weigh each row by its own scale.
      std::swap(rowScale[best], rowScale[j]);
    }
    // substitute replays this swap on the right-hand side.
    lu.pivot[j] = best;
    // A near-zero pivot becomes 1e-16 so the divisions stay finite; the diagonal check after the
    // loop still rejects it.
    if (std::fabs(a[j * 4 + j]) < SINGULAR_EPS) a[j * 4 + j] = TINY_PIVOT;
    const double inversePivot = 1.0 / a[j * 4 + j];
    for (int i = j + 1; i < 4; ++i) a[i * 4 + j] *= inversePivot;
  }
  // a[i * 5] is the diagonal entry of row i: indices 0, 5, 10, 15.
  for (int i = 0; i < 4; ++i)
    if (std::fabs(a[i * 5]) < SINGULAR_EPS) return false;
  return true;
}

// Solves A x = b in place with the decomposed A.
void substitute(const LUDecomposition& lu, double* b) {
  const double* a = lu.a;
  for (int i = 0; i < 4; ++i) {
    const int p = lu.pivot[i];
    // Applies the recorded row swap to b while solving L y = b; L has a unit diagonal, so no
    // division is needed.
    double sum = b[p];
    b[p] = b[i];
    for (int j = 0; j < i; ++j) sum -= a[i * 4 + j] * b[j];
    b[i] = sum;
  }
  for (int i = 3; i >= 0; --i) {
    double sum = b[i];
    for (int j = i + 1; j < 4; ++j) sum -= a[i * 4 + j] * b[j];
    b[i] = sum / a[i * 5];
  }
}

}  // namespace

vemo_GeneralMatrix& vemo_GeneralMatrix::operator=(const vemo_OrthoMatrix& a) {
  vemo_OrthoMatrix::operator=(a);
  return *this;
}

void vemo_GeneralMatrix::makeScaling(double sx, double sy, double sz) {
  makeIdentity();
  m[0] = sx;
  m[5] = sy;
  m[10] = sz;
}

void vemo_GeneralMatrix::makeScaling(const vemo_Vector& s) { makeScaling(s.x, s.y, s.z); }

vemo_GeneralMatrix& vemo_GeneralMatrix::operator+=(const vemo_OrthoMatrix& b) {
  for (int i = 0; i < 16; ++i) m[i] += b.m[i];
  return *this;
}

vemo_GeneralMatrix& vemo_GeneralMatrix::operator-=(const vemo_OrthoMatrix& b) {
  for (int i = 0; i < 16; ++i) m[i] -= b.m[i];
  return *this;
}

vemo_GeneralMatrix& vemo_GeneralMatrix::operator*=(const vemo_OrthoMatrix& b) {
  vemo_OrthoMatrix::operator*=(b);
  return *this;
}

bool vemo_GeneralMatrix::invert() {
  LUDecomposition lu;
  // decompose works on a copy, so a singular matrix leaves m as it was.
  if (!decompose(m, lu)) return false;
  for (int col = 0; col < 4; ++col) {
    double unit[4] = {0.0, 0.0, 0.0, 0.0};
    unit[col] = 1.0;
    substitute(lu, unit);
    for (int row = 0; row < 4; ++row) m[row * 4 + col] = unit[row];
  }
  return true;
}

vemo_GeneralMatrix vemo_GeneralMatrix::getInverse() const {
  vemo_GeneralMatrix inverse(*this);
  inverse.invert();
  return inverse;
}

bool vemo_GeneralMatrix::isSingular() const {
  LUDecomposition lu;
  return !decompose(m, lu);
}

vemo_GeneralMatrix operator+(const vemo_OrthoMatrix& a, const vemo_OrthoMatrix& b) {
  vemo_GeneralMatrix sum(a);
  sum += b;
  return sum;
}

vemo_GeneralMatrix operator-(const vemo_OrthoMatrix& a, const vemo_OrthoMatrix& b) {
  vemo_GeneralMatrix difference(a);
  difference -= b;
  return difference;
}

vemo_Vector solveBasis(const vemo_Vector& target, const vemo_Vector& a, const vemo_Vector& b, const vemo_Vector& c) {
  // A new matrix is the identity and setCol fills only the first three entries. The bottom row and
  // the last column therefore stay those of the identity, and the inverse is the 3 x 3 inverse of
  // the columns a, b, c.
  vemo_GeneralMatrix basis;
  basis.setCol(0, a);
  basis.setCol(1, b);
  basis.setCol(2, c);
  if (!basis.invert()) return vemo_Vector();
  vemo_Vector coefficients(target);
  coefficients *= basis;
  return coefficients;
}
