/*
 * Mat4 is row-major, so an engine matrix's flat m array maps entry for entry onto it, m[4*r+c]
 * becoming entry (r, c). The near helpers return gtest AssertionResult values, so a failing
 * EXPECT_TRUE prints the error and both operands. A RandomSource seeded with a fixed number yields
 * the same values every run as long as its draws keep their order.
 */
#pragma once
// Conversions between the engine's math types and Eigen, the independent
// oracle of the math tests, plus a seeded source of random test values.
#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <random>

#include "engine/math/GeneralMatrix.h"

using Mat4 = Eigen::Matrix<double, 4, 4, Eigen::RowMajor>;

// Copies through a row-major map, so m[1] becomes entry (0, 1).
inline Mat4 toEigen(const vemo_OrthoMatrix& a) { return Eigen::Map<const Mat4>(a.m); }

inline vemo_GeneralMatrix fromEigen(const Mat4& e) {
  vemo_GeneralMatrix a;
  Eigen::Map<Mat4>(a.m) = e;
  return a;
}

inline Eigen::Vector3d toEigen(const vemo_Vector& v) { return Eigen::Vector3d(v.x, v.y, v.z); }

// The axis is normalized first; the result has zero translation and a 1 in the corner.
inline Mat4 eigenRotation(double angle, const Eigen::Vector3d& axis) {
  Mat4 r = Mat4::Identity();
  r.topLeftCorner<3, 3>() = Eigen::AngleAxisd(angle, axis.normalized()).toRotationMatrix();
  return r;
}

// Ry(-h) * Rx(p) * Rz(-b) built from Eigen's own rotations.
inline Mat4 eigenEuler(double h, double p, double b) {
  // The rightmost factor acts first on a column vector: bank about Z, then pitch about X, then
  // heading about Y.
  return eigenRotation(-h, Eigen::Vector3d::UnitY()) * eigenRotation(p, Eigen::Vector3d::UnitX()) *
         eigenRotation(-b, Eigen::Vector3d::UnitZ());
}

inline ::testing::AssertionResult nearMatrix(const Mat4& expected, const Mat4& actual, double tolerance) {
  // Largest absolute entry difference; a tolerance of 0 demands exact equality.
  double error = (expected - actual).cwiseAbs().maxCoeff();
  if (error <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "max entry error " << error << "\nexpected\n"
                                       << expected << "\nactual\n"
                                       << actual;
}

inline ::testing::AssertionResult nearVector(const vemo_Vector& expected, const vemo_Vector& actual,
                                             double tolerance) {
  double error = (expected - actual).length();
  if (error <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "distance " << error << ": expected (" << expected.x << ", "
                                       << expected.y << ", " << expected.z << ") got (" << actual.x << ", "
                                       << actual.y << ", " << actual.z << ")";
}

class RandomSource {
public:
  explicit RandomSource(unsigned seed) : engine_(seed) {}
  // Each call advances engine_, so the order of draws decides every later value.
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
  vemo_Vector vector(double range) { return vemo_Vector(uniform(-range, range), uniform(-range, range), uniform(-range, range)); }
  Mat4 matrix(double range) {
    Mat4 e;
    for (int i = 0; i < 16; ++i) e.data()[i] = uniform(-range, range);
    return e;
  }

private:
  std::mt19937 engine_;
};
