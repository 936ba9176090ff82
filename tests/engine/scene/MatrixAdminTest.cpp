/*
 * Tests vemo_MatrixAdmin, which keeps an object's position, Euler angle, forward and up vectors,
 * per-axis scale and the rigid and full matrices built from them. eigenEuler gives the reference
 * rotation, consistent checks the invariants every operation keeps, and vectorsMatchMatrix checks
 * forward and up against the matrix columns. Snapshot records every observable value bit for bit
 * so failing calls can be shown to change nothing, and a seeded mt19937 makes the random loops
 * repeat.
 */
#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "engine/scene/MatrixAdmin.h"
#include "support/ErrorCapture.h"

namespace {

using Mat4 = Eigen::Matrix<double, 4, 4, Eigen::RowMajor>;

// vemo_OrthoMatrix's m is read as 16 doubles in row-major order, hence the RowMajor Mat4 and the
// Map.
Mat4 toEigen(const vemo_OrthoMatrix& a) { return Eigen::Map<const Mat4>(a.m); }
Eigen::Vector3d toEigen(const vemo_Vector& v) { return Eigen::Vector3d(v.x, v.y, v.z); }
vemo_Vector fromEigen(const Eigen::Vector3d& v) { return vemo_Vector(v.x(), v.y(), v.z()); }

// Heading turns about Y and bank about Z with their signs flipped, pitch about X, applied as Y * X
// * Z: heading pi/2 maps the forward (0, 0, -1) to (1, 0, 0), as FocusOnAxes expects.
Eigen::Matrix3d eigenEuler(const vemo_Angle& a) {
  return (Eigen::AngleAxisd(-a.h, Eigen::Vector3d::UnitY()) * Eigen::AngleAxisd(a.p, Eigen::Vector3d::UnitX()) *
          Eigen::AngleAxisd(-a.b, Eigen::Vector3d::UnitZ()))
      .toRotationMatrix();
}

::testing::AssertionResult near(const vemo_Vector& expected, const vemo_Vector& actual, double tolerance = 1e-12) {
  // Euclidean distance between the two points.
  double error = (expected - actual).length();
  if (error <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "distance " << error << ": expected (" << expected.x << ", " << expected.y
                                       << ", " << expected.z << ") got (" << actual.x << ", " << actual.y << ", "
                                       << actual.z << ")";
}

::testing::AssertionResult near(const Mat4& expected, const Mat4& actual, double tolerance = 1e-12) {
  // Largest absolute entry difference, so one bad entry fails the check.
  double error = (expected - actual).cwiseAbs().maxCoeff();
  if (error <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "max entry error " << error << "\nexpected\n"
                                       << expected << "\nactual\n"
                                       << actual;
}

// The invariants every operation keeps: the matrix is T(position) * Euler(angle)
// and the direction is a unit vector.
::testing::AssertionResult consistent(const vemo_MatrixAdmin& admin) {
  // The rigid matrix holds the rotation top left and the position in the right column; scale plays
  // no part in it.
  Mat4 expected = Mat4::Identity();
  expected.topLeftCorner<3, 3>() = eigenEuler(admin.getAngle());
  expected.topRightCorner<3, 1>() = toEigen(admin.getPosition());
  ::testing::AssertionResult matrix = near(expected, toEigen(admin.getRigidMatrix()), 1e-12);
  if (!matrix) return matrix;
  if (std::fabs(admin.getDirection().length() - 1.0) > 1e-12)
    return ::testing::AssertionFailure() << "direction length " << admin.getDirection().length();
  return ::testing::AssertionSuccess();
}

// The direction and the side of the up vector agree with the matrix.
::testing::AssertionResult vectorsMatchMatrix(const vemo_MatrixAdmin& admin) {
  // Forward is the negated local Z column of the Euler matrix, up its Y column.
  Eigen::Matrix3d e = eigenEuler(admin.getAngle());
  ::testing::AssertionResult d = near(fromEigen(-e.col(2)), admin.getDirection(), 1e-9);
  if (!d) return d;
  return near(fromEigen(e.col(1)), admin.getUpDirection(), 1e-9);
}

// Exact copies of every getter's value; operator== uses == and memcmp rather than tolerances, so
// any change, even rounding, fails. scales[0] is the uniform scale, the rest the per-axis ones.
struct Snapshot {
  double rigid[16];
  vemo_Vector position, direction, up;
  vemo_Angle angle;
  double scales[4];
  bool hasScaling;

  explicit Snapshot(const vemo_MatrixAdmin& a)
      : position(a.getPosition()), direction(a.getDirection()), up(a.getUpDirection()), angle(a.getAngle()),
        scales{a.getScale(), a.getScale(AXIS_X), a.getScale(AXIS_Y), a.getScale(AXIS_Z)},
        hasScaling(a.hasScaling()) {
    std::memcpy(rigid, a.getRigidMatrix().m, sizeof rigid);
  }
  bool operator==(const Snapshot& o) const {
    auto same = [](const vemo_Vector& a, const vemo_Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    return std::memcmp(rigid, o.rigid, sizeof rigid) == 0 && same(position, o.position) &&
           same(direction, o.direction) && same(up, o.up) && angle.h == o.angle.h && angle.p == o.angle.p &&
           angle.b == o.angle.b && std::memcmp(scales, o.scales, sizeof scales) == 0 && hasScaling == o.hasScaling;
  }
};

// A placed, turned and scaled object for the failure and round-trip tests.
vemo_MatrixAdmin busyPlacement() {
  // setScale(1.5) then setScale(2, 0.5, 3) give full-matrix scales 1.5 * 2 = 3, 1.5 * 0.5 = 0.75
  // and 1.5 * 3 = 4.5, as FullMatrixAndInverseMatchEigen expects.
  vemo_MatrixAdmin a;
  a.glPlaceAt(1, -2, 3);
  a.glOrient(0.4, -0.3, 0.2);
  a.setScale(1.5);
  a.setScale(2, 0.5, 3);
  return a;
}

class Random {
public:
  explicit Random(unsigned seed) : engine_(seed) {}
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
  vemo_Vector vector(double r) { return vemo_Vector(uniform(-r, r), uniform(-r, r), uniform(-r, r)); }
  // Pitch stays inside (-1.5, 1.5), clear of gimbal lock at plus or minus pi/2, so a random angle
  // has well-defined heading and bank.
  vemo_Angle angle() { return vemo_Angle(uniform(-3, 3), uniform(-1.5, 1.5), uniform(-3, 3)); }

private:
  std::mt19937 engine_;
};

TEST(MatrixAdmin, FreshPlacement) {
  // A fresh object sits at the origin facing -Z with up +Y, zero angles, identity full matrix and
  // inverse, and scale 1.
  vemo_MatrixAdmin a;
  EXPECT_TRUE(near(vemo_Vector(0, 0, -1), a.getDirection(), 0));
  EXPECT_TRUE(near(vemo_Vector(0, 1, 0), a.getUpDirection(), 0));
  EXPECT_TRUE(near(vemo_Vector(0, 0, 0), a.getPosition(), 0));
  EXPECT_EQ(a.getAngle().h, 0.0);
  EXPECT_EQ(a.getAngle().p, 0.0);
  EXPECT_EQ(a.getAngle().b, 0.0);
  EXPECT_TRUE(near(Mat4::Identity(), toEigen(a.getFullMatrix()), 0));
  EXPECT_TRUE(near(Mat4::Identity(), toEigen(a.getFullInverse()), 0));
  EXPECT_FALSE(a.hasScaling());
  EXPECT_EQ(a.getScale(), 1.0);
  EXPECT_EQ(vemo_MatrixAdmin(OBJ_MODEL).getObjectType(), OBJ_MODEL);
}

// what labels the trace; method, code and message describe the one report the call must make.
struct FailureCase {
  const char* what;
  std::function<bool(vemo_MatrixAdmin&)> call;
  const char* method;
  int code;
  const char* message;
};

TEST(MatrixAdmin, EveryFailureReportsOnceAndChangesNothing) {
  const vemo_Vector p(1, -2, 3);
  // For scale and rotate calls the code tells the overload apart: 1 for the uniform or line form,
  // 2 for the axis or six-double form, 3 for three scales. For focus and up vectors it tells the
  // cause apart: 1 for a zero vector, 2 for one parallel to the direction. Magnitudes such as
  // 1e-9, -5e-9 or an axis of length 1e-7 count as zero, a line from p to p has no direction, and
  // glFocus on a point 1e-7 from the position (1, -2, 3) has nothing to look along.
  const FailureCase cases[] = {
      {"setScale", [](vemo_MatrixAdmin& a) { return a.setScale(1e-9); }, "setScale", 1, "Zero Scale Error."},
      {"setScale negative", [](vemo_MatrixAdmin& a) { return a.setScale(-5e-9); }, "setScale", 1, "Zero Scale Error."},
      {"setScale axis", [](vemo_MatrixAdmin& a) { return a.setScale(0.0, AXIS_Y); }, "setScale", 2,
       "Zero Scale Error."},
      {"setScale axis, bad axis", [](vemo_MatrixAdmin& a) { return a.setScale(0.0, 7); }, "setScale", 2,
       "Zero Scale Error."},
      {"setScale xyz", [](vemo_MatrixAdmin& a) { return a.setScale(1, 2, 0); }, "setScale", 3, "Zero Scale Error."},
      {"prdScale", [](vemo_MatrixAdmin& a) { return a.prdScale(1e-9); }, "prdScale", 1, "Zero Scale Error."},
      {"prdScale axis", [](vemo_MatrixAdmin& a) { return a.prdScale(1e-8, AXIS_Y); }, "prdScale", 2,
       "Zero Scale Error."},
      {"prdScale xyz", [](vemo_MatrixAdmin& a) { return a.prdScale(1, 1e-9, 1); }, "prdScale", 3,
       "Zero Scale Error."},
      {"glRotate line", [p](vemo_MatrixAdmin& a) { return a.glRotate(p, p, 1.0); }, "glRotate", 1,
       "Zero-Vector Defined."},
      {"glRotate six", [](vemo_MatrixAdmin& a) { return a.glRotate(1, 1, 1, 1, 1, 1, 1.0); }, "glRotate", 2,
       "Zero-Vector Defined."},
      {"loRotate line", [p](vemo_MatrixAdmin& a) { return a.loRotate(p, p, 1.0); }, "loRotate", 1,
       "Zero-Vector Defined."},
      {"loRotate six", [](vemo_MatrixAdmin& a) { return a.loRotate(0, 0, 0, 0, 0, 1e-7, 1.0); }, "loRotate", 2,
       "Zero-Vector Defined."},
      {"glRotateWithVec line", [p](vemo_MatrixAdmin& a) { return a.glRotateWithVec(p, p, 1.0); }, "glRotateWithVec",
       1, "Zero-Vector Defined."},
      {"glRotateWithVec six", [](vemo_MatrixAdmin& a) { return a.glRotateWithVec(2, 2, 2, 2, 2, 2, 1.0); },
       "glRotateWithVec", 2, "Zero-Vector Defined."},
      {"loRotateWithVec line", [p](vemo_MatrixAdmin& a) { return a.loRotateWithVec(p, p, 1.0); }, "loRotateWithVec",
       1, "Zero-Vector Defined."},
      {"loRotateWithVec six", [](vemo_MatrixAdmin& a) { return a.loRotateWithVec(0, 0, 0, 0, 0, 0, 1.0); },
       "loRotateWithVec", 2, "Zero-Vector Defined."},
      {"glFocus own position", [p](vemo_MatrixAdmin& a) { return a.glFocus(p); }, "glFocus", 1,
       "Zero-Vector Defined."},
      {"glFocus doubles", [](vemo_MatrixAdmin& a) { return a.glFocus(1, -2, 3 + 1e-7); }, "glFocus", 1,
       "Zero-Vector Defined."},
      {"loFocus zero", [](vemo_MatrixAdmin& a) { return a.loFocus(0, 0, 0); }, "loFocus", 1, "Zero-Vector Defined."},
      {"glVec zero", [](vemo_MatrixAdmin& a) { return a.glVec(vemo_Vector()); }, "glVec", 1, "Zero-Vector Defined."},
      {"glUpvec zero", [](vemo_MatrixAdmin& a) { return a.glUpvec(0, 0, 0); }, "glUpvec", 1,
       "Zero-Vector Defined."},
      {"glUpvec along direction", [](vemo_MatrixAdmin& a) { return a.glUpvec(a.getDirection() * -3.0); }, "glUpvec",
       2, "Up Vector Parallel Error."},
      {"loUpvec zero", [](vemo_MatrixAdmin& a) { return a.loUpvec(vemo_Vector()); }, "loUpvec", 1,
       "UpVector Undefined Error."},
      {"loUpvec along -Z", [](vemo_MatrixAdmin& a) { return a.loUpvec(0, 0, -2); }, "loUpvec", 2,
       "Up Vector Parallel Error."},
      {"VectorToHeadPitch", [](vemo_MatrixAdmin& a) {
         // The angle starts as (1, 2, 3) so the failure can be seen to leave heading and pitch
         // alone.
         vemo_Angle angle(1, 2, 3);
         bool ok = a.VectorToHeadPitch(angle, vemo_Vector(0, 1e-7, 0));
         EXPECT_EQ(angle.h, 1.0);
         EXPECT_EQ(angle.p, 2.0);
         return ok;
       },
       "VectorToHeadPitch", 1, "Zero Vector Error."},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from its own busy placement so one case's changes cannot leak into the
    // next.
    vemo_MatrixAdmin a = busyPlacement();
    Snapshot before(a);
    ErrorCapture capture;
    EXPECT_FALSE(c.call(a));
    EXPECT_TRUE(onlyError(capture, "vemo_MatrixAdmin", c.method, c.code, c.message));
    // Bitwise equality: a failure must not even recompute a value.
    EXPECT_TRUE(Snapshot(a) == before);
  }
}

TEST(MatrixAdmin, FocusOnAxes) {
  ErrorCapture capture;
  vemo_MatrixAdmin a;
  // Looking at +X gives heading pi/2 and pitch exactly 0; +Z gives heading pi.
  ASSERT_TRUE(a.glFocus(1, 0, 0));
  EXPECT_NEAR(a.getAngle().h, M_PI / 2, 1e-15);
  EXPECT_EQ(a.getAngle().p, 0.0);
  EXPECT_TRUE(near(vemo_Vector(1, 0, 0), a.getDirection(), 1e-15));
  ASSERT_TRUE(a.glFocus(0, 0, 5));
  EXPECT_DOUBLE_EQ(a.getAngle().h, M_PI);
  EXPECT_TRUE(near(vemo_Vector(0, 0, 1), a.getDirection(), 1e-15));
  // Straight up: pitch pi/2 with the heading snapped to 0, the bank kept.
  a.glOrient(1.0, 0, 0.25);
  ASSERT_TRUE(a.glFocus(0, 3, 0));
  EXPECT_EQ(a.getAngle().h, 0.0);
  EXPECT_DOUBLE_EQ(a.getAngle().p, M_PI / 2);
  EXPECT_EQ(a.getAngle().b, 0.25);
  EXPECT_TRUE(near(vemo_Vector(0, 1, 0), a.getDirection(), 1e-15));
  EXPECT_TRUE(consistent(a));
  EXPECT_TRUE(noErrors(capture));
}

TEST(MatrixAdmin, FocusThenReadTheAngleBack) {
  Random random(71);
  for (int i = 0; i < 100; ++i) {
    vemo_MatrixAdmin a;
    // Position, bank and target are random; glFocus must aim the forward vector at the target,
    // keep the bank bit for bit and produce an angle that recreates the same matrix in a second
    // object.
    a.glPlaceAt(random.vector(10));
    double bank = random.uniform(-3, 3);
    a.glOrient(0, 0, bank);
    vemo_Vector target = random.vector(10);
    ASSERT_TRUE(a.glFocus(target));
    vemo_Vector expected = target - a.getPosition();
    expected.normalize();
    EXPECT_TRUE(near(expected, a.getDirection(), 1e-12));
    EXPECT_EQ(a.getAngle().b, bank);
    EXPECT_TRUE(consistent(a));
    EXPECT_TRUE(vectorsMatchMatrix(a));
    // The angle read back orients a second object the same way.
    vemo_MatrixAdmin b;
    b.glPlaceAt(a.getPosition());
    b.glOrient(a.getAngle());
    EXPECT_TRUE(near(toEigen(a.getRigidMatrix()), toEigen(b.getRigidMatrix()), 0));
    // The matrix maps the local -Z axis onto the target.
    Eigen::Vector4d seen = toEigen(a.getRigidMatrix()) *
                           Eigen::Vector4d(0, 0, -(target - a.getPosition()).length(), 1);
    EXPECT_TRUE(near(target, vemo_Vector(seen.x(), seen.y(), seen.z()), 1e-11));
  }
}

TEST(MatrixAdmin, LocalFocusLooksAlongTheOwnAxes) {
  vemo_MatrixAdmin a;
  // After a quarter-turn heading the object faces +X, so local (0, 0, -4) lies ahead along +X,
  // while local (2, 0, 0), its right side, is global +Z; the heading then lands on pi or -pi,
  // hence fabs.
  a.glOrient(M_PI / 2, 0, 0);
  ASSERT_TRUE(a.loFocus(0, 0, -4));
  EXPECT_TRUE(near(vemo_Vector(1, 0, 0), a.getDirection(), 1e-15));
  ASSERT_TRUE(a.loFocus(vemo_Vector(2, 0, 0)));
  EXPECT_TRUE(near(vemo_Vector(0, 0, 1), a.getDirection(), 1e-15));
  EXPECT_NEAR(std::fabs(a.getAngle().h), M_PI, 1e-15);
  EXPECT_TRUE(consistent(a));
}

TEST(MatrixAdmin, UpVectorSetsTheBank) {
  ErrorCapture capture;
  vemo_MatrixAdmin a;
  // Facing -Z, up (1, 1, 0) leans the object's top halfway toward +X, bank pi/4; an up vector
  // along -Z is parallel to the direction and is refused with code 2.
  ASSERT_TRUE(a.glUpvec(1, 1, 0));
  EXPECT_TRUE(near(vemo_Vector(std::sqrt(0.5), std::sqrt(0.5), 0), a.getUpDirection(), 1e-15));
  EXPECT_DOUBLE_EQ(a.getAngle().b, M_PI / 4);
  EXPECT_TRUE(consistent(a));
  EXPECT_TRUE(noErrors(capture));
  EXPECT_FALSE(a.glUpvec(0, 0, -1));
  EXPECT_TRUE(onlyError(capture, "vemo_MatrixAdmin", "glUpvec", 2, "Up Vector Parallel Error."));

  // An up vector that is not orthogonal to the direction: only its side counts.
  ASSERT_TRUE(a.glUpvec(-1, 0, -1));
  // The part of (-1, 0, -1) across the forward -Z is -X, giving bank -pi/2, while getUpDirection
  // returns the given vector normalised, not the matrix's Y column.
  EXPECT_DOUBLE_EQ(a.getAngle().b, -M_PI / 2);
  EXPECT_TRUE(near(vemo_Vector(-std::sqrt(0.5), 0, -std::sqrt(0.5)), a.getUpDirection(), 1e-15));

  vemo_MatrixAdmin b;
  // Facing +X, local up (1, 0, 0) is the object's right, global +Z; bank becomes pi/2 and heading
  // stays pi/2.
  b.glOrient(M_PI / 2, 0, 0);
  ASSERT_TRUE(b.loUpvec(1, 0, 0));
  EXPECT_TRUE(near(vemo_Vector(0, 0, 1), b.getUpDirection(), 1e-15));
  EXPECT_DOUBLE_EQ(b.getAngle().b, M_PI / 2);
  EXPECT_NEAR(b.getAngle().h, M_PI / 2, 1e-15);
  EXPECT_TRUE(consistent(b));
  EXPECT_TRUE(noErrors(capture));
}

TEST(MatrixAdmin, UpVectorsFollowRandomOrientations) {
  Random random(73);
  for (int i = 0; i < 100; ++i) {
    vemo_MatrixAdmin a;
    a.glOrient(random.angle());
    vemo_Angle wanted = a.getAngle();
    wanted.b = random.uniform(-3, 3);
    // The Y column of the wanted Euler matrix, scaled by 2, must give back the wanted bank.
    Eigen::Vector3d up = eigenEuler(wanted).col(1);
    ASSERT_TRUE(a.glUpvec(fromEigen(up * 2.0)));
    EXPECT_NEAR(wanted.b, a.getAngle().b, 1e-12);
    EXPECT_TRUE(consistent(a));
    // glVec of the current direction changes nothing but rounding.
    vemo_OrthoMatrix before = a.getRigidMatrix();
    ASSERT_TRUE(a.glVec(a.getDirection() * 5.0));
    EXPECT_TRUE(near(toEigen(before), toEigen(a.getRigidMatrix()), 1e-12));
  }
}

TEST(MatrixAdmin, DirectionStraightUpKeepsAValidMatrix) {
  vemo_MatrixAdmin a;
  // Straight up yields pitch pi/2 with bank 0, and the matrix still meets the invariants.
  ASSERT_TRUE(a.glVec(0, 2, 0));
  EXPECT_DOUBLE_EQ(a.getAngle().p, M_PI / 2);
  EXPECT_EQ(a.getAngle().b, 0.0);
  EXPECT_TRUE(consistent(a));
  EXPECT_TRUE(near(vemo_Vector(0, 1, 0), a.getDirection(), 0));
}

TEST(MatrixAdmin, RotateAboutAnAxisRevolvesWithoutTurning) {
  vemo_MatrixAdmin a;
  a.glPlaceAt(1, 0, 0);
  // glRotate moves only the position: (1, 0, 0) turned a quarter about Y through the origin lands
  // on (0, 0, -1) while the direction stays -Z exactly.
  ASSERT_TRUE(a.glRotate(vemo_Vector(0, 0, 0), AXIS_Y, M_PI / 2));
  EXPECT_TRUE(near(vemo_Vector(0, 0, -1), a.getPosition(), 1e-15));
  EXPECT_TRUE(near(vemo_Vector(0, 0, -1), a.getDirection(), 0));
  EXPECT_TRUE(consistent(a));

  vemo_MatrixAdmin b;
  b.glPlaceAt(1, 0, 0);
  // glRotateWithVec turns the direction as well: -Z goes to -X, heading -pi/2.
  ASSERT_TRUE(b.glRotateWithVec(vemo_Vector(0, 0, 0), AXIS_Y, M_PI / 2));
  EXPECT_TRUE(near(vemo_Vector(0, 0, -1), b.getPosition(), 1e-15));
  EXPECT_TRUE(near(vemo_Vector(-1, 0, 0), b.getDirection(), 1e-15));
  EXPECT_NEAR(b.getAngle().h, -M_PI / 2, 1e-15);
  EXPECT_TRUE(consistent(b));

  vemo_MatrixAdmin c;
  c.glPlaceAt(1, 2, 3);
  // With axis argument 3 the position stays exactly where it was.
  ASSERT_TRUE(c.glRotate(1, 1, 1, 3, 2.0));
  EXPECT_TRUE(near(vemo_Vector(1, 2, 3), c.getPosition(), 0));
}

TEST(MatrixAdmin, RotationsMatchEigenAndReturnWhenReversed) {
  Random random(79);
  for (int i = 0; i < 60; ++i) {
    vemo_MatrixAdmin a;
    a.glPlaceAt(random.vector(5));
    a.glOrient(random.angle());
    const vemo_MatrixAdmin start = a;
    vemo_Vector A = random.vector(3), B = random.vector(3);
    double theta = random.uniform(-3, 3);
    // Eigen's AngleAxis about the unit line from A to B is the reference; reversing the line with
    // the same theta undoes the turn, as does theta followed by -theta.
    Eigen::AngleAxisd turn(theta, (toEigen(B) - toEigen(A)).normalized());

    ASSERT_TRUE(a.glRotateWithVec(A, B, theta));
    Eigen::Vector3d expected = toEigen(A) + turn * (toEigen(start.getPosition()) - toEigen(A));
    EXPECT_TRUE(near(fromEigen(expected), a.getPosition(), 1e-11));
    EXPECT_TRUE(near(fromEigen(turn * toEigen(start.getDirection())), a.getDirection(), 1e-12));
    EXPECT_TRUE(near(fromEigen(turn * toEigen(start.getUpDirection())), a.getUpDirection(), 1e-12));
    EXPECT_TRUE(consistent(a));
    // Back about the reversed line.
    ASSERT_TRUE(a.glRotateWithVec(B.x, B.y, B.z, A.x, A.y, A.z, theta));
    EXPECT_TRUE(near(toEigen(start.getRigidMatrix()), toEigen(a.getRigidMatrix()), 1e-11));

    vemo_MatrixAdmin b = start;
    ASSERT_TRUE(b.glRotate(A, B, theta));
    EXPECT_TRUE(near(fromEigen(expected), b.getPosition(), 1e-11));
    // glRotate keeps the direction bit for bit.
    EXPECT_TRUE(near(start.getDirection(), b.getDirection(), 0));
    ASSERT_TRUE(b.glRotate(A, B, -theta));
    EXPECT_TRUE(near(start.getPosition(), b.getPosition(), 1e-11));

    int axis = i % 3;
    vemo_MatrixAdmin c = start;
    ASSERT_TRUE(c.glRotateWithVec(A, axis, theta));
    ASSERT_TRUE(c.glRotateWithVec(A.x, A.y, A.z, axis, -theta));
    EXPECT_TRUE(near(toEigen(start.getRigidMatrix()), toEigen(c.getRigidMatrix()), 1e-11));
  }
}

TEST(MatrixAdmin, LocalRotationsUseTheObjectsFrame) {
  Random random(83);
  for (int i = 0; i < 60; ++i) {
    vemo_MatrixAdmin a;
    a.glPlaceAt(random.vector(5));
    a.glOrient(random.angle());
    a.setScale(random.uniform(0.5, 2));
    a.setScale(random.uniform(0.5, 2), random.uniform(0.5, 2), random.uniform(0.5, 2));
    const vemo_MatrixAdmin start = a;
    const Mat4 full = toEigen(start.getFullMatrix());
    const Mat4 rigid = toEigen(start.getRigidMatrix());
    vemo_Vector A = random.vector(3), B = random.vector(3);
    double theta = random.uniform(-3, 3);
    // A and B are local coordinates; moved, A + R(0 - A), is where the local origin ends up after
    // the turn.
    Eigen::AngleAxisd turn(theta, (toEigen(B) - toEigen(A)).normalized());
    // Where the local origin goes, in local coordinates.
    Eigen::Vector3d moved = toEigen(A) + turn * (-toEigen(A));

    ASSERT_TRUE(a.loRotate(A, B, theta));
    // loRotate maps the moved origin through the full matrix, scale included, and leaves the
    // direction alone.
    Eigen::Vector4d expected = full * Eigen::Vector4d(moved.x(), moved.y(), moved.z(), 1);
    EXPECT_TRUE(near(vemo_Vector(expected.x(), expected.y(), expected.z()), a.getPosition(), 1e-11));
    EXPECT_TRUE(near(start.getDirection(), a.getDirection(), 0));
    EXPECT_TRUE(consistent(a));

    vemo_MatrixAdmin b = start;
    ASSERT_TRUE(b.loRotateWithVec(A, B, theta));
    // loRotateWithVec maps it through the rigid matrix instead and turns the direction about the
    // line expressed globally, R times turn times R transposed.
    Eigen::Vector4d unscaled = rigid * Eigen::Vector4d(moved.x(), moved.y(), moved.z(), 1);
    EXPECT_TRUE(near(vemo_Vector(unscaled.x(), unscaled.y(), unscaled.z()), b.getPosition(), 1e-11));
    Eigen::Matrix3d globalTurn = rigid.topLeftCorner<3, 3>() * turn.toRotationMatrix() *
                                 rigid.topLeftCorner<3, 3>().transpose();
    EXPECT_TRUE(near(fromEigen(globalTurn * toEigen(start.getDirection())), b.getDirection(), 1e-12));
    EXPECT_TRUE(consistent(b));
    ASSERT_TRUE(b.loRotateWithVec(A.x, A.y, A.z, B.x, B.y, B.z, -theta));
    EXPECT_TRUE(near(toEigen(start.getRigidMatrix()), toEigen(b.getRigidMatrix()), 1e-11));

    vemo_MatrixAdmin c = start;
    ASSERT_TRUE(c.loRotate(vemo_Vector(0, 0, 0), AXIS_Z, theta));
    EXPECT_TRUE(near(start.getPosition(), c.getPosition(), 1e-12));
    // Half a turn about local Z through (1, 0, 0) carries the origin to local (2, 0, 0), which is
    // then mapped through the full matrix.
    ASSERT_TRUE(c.loRotate(1, 0, 0, AXIS_Z, M_PI));
    Eigen::Vector4d twoAlongX = full * Eigen::Vector4d(2, 0, 0, 1);
    EXPECT_TRUE(near(vemo_Vector(twoAlongX.x(), twoAlongX.y(), twoAlongX.z()), c.getPosition(), 1e-11));
    // The axis form of the unscaled local rotation turns about the object's own Y.
    vemo_MatrixAdmin d = start;
    ASSERT_TRUE(d.loRotateWithVec(vemo_Vector(0, 0, 0), AXIS_Y, theta));
    EXPECT_TRUE(near(start.getPosition(), d.getPosition(), 1e-12));
    EXPECT_TRUE(near(start.getUpDirection(), d.getUpDirection(), 1e-12));
  }
}

TEST(MatrixAdmin, GlobalAndLocalShiftOfARotatedObject) {
  vemo_MatrixAdmin a;
  a.glOrient(M_PI / 2, 0, 0);
  a.setScale(3);
  // With heading pi/2 and scale 3, one unit forward moves from the origin to (1, 0, 0): the shift
  // is turned but not scaled; glShift then moves along global -Z.
  ASSERT_TRUE(a.loShift(0, 0, -1));
  EXPECT_TRUE(near(vemo_Vector(1, 0, 0), a.getPosition(), 1e-15));
  ASSERT_TRUE(a.glShift(0, 0, -1));
  EXPECT_TRUE(near(vemo_Vector(1, 0, -1), a.getPosition(), 1e-15));
  EXPECT_TRUE(consistent(a));

  Random random(89);
  for (int i = 0; i < 30; ++i) {
    vemo_MatrixAdmin b;
    b.glOrient(random.angle());
    b.glPlaceAt(random.vector(4));
    vemo_Vector start = b.getPosition(), v = random.vector(3);
    ASSERT_TRUE(b.loShift(v));
    // loShift adds v turned by the current Euler rotation.
    EXPECT_TRUE(near(start + fromEigen(eigenEuler(b.getAngle()) * toEigen(v)), b.getPosition(), 1e-12));
    EXPECT_TRUE(consistent(b));
  }
}

TEST(MatrixAdmin, RelativeOrientationComposesEulerMatrices) {
  Random random(97);
  for (int i = 0; i < 60; ++i) {
    vemo_MatrixAdmin a;
    a.glPlaceAt(random.vector(3));
    vemo_Angle first = random.angle(), second = random.angle();
    a.glOrient(first);
    ASSERT_TRUE(a.loOrient(second));
    // loOrient applies the second angle in the object's own frame, so the result is first's matrix
    // times second's.
    Eigen::Matrix3d expected = eigenEuler(first) * eigenEuler(second);
    EXPECT_TRUE(near(fromEigen(-expected.col(2)), a.getDirection(), 1e-12));
    EXPECT_TRUE(near(fromEigen(expected.col(1)), a.getUpDirection(), 1e-12));
    EXPECT_TRUE(consistent(a));
    Mat4 rotation = Mat4::Identity();
    rotation.topLeftCorner<3, 3>() = expected;
    rotation.topRightCorner<3, 1>() = toEigen(a.getPosition());
    EXPECT_TRUE(near(rotation, toEigen(a.getRigidMatrix()), 1e-11));
  }
  vemo_MatrixAdmin b;
  b.glOrient(0.3, 0.2, 0.1);
  Snapshot before(b);
  // A zero relative angle leaves the rigid matrix within 1e-15 of what it was.
  ASSERT_TRUE(b.loOrient(0, 0, 0));
  EXPECT_TRUE(near(toEigen(vemo_OrthoMatrix(b.getRigidMatrix())), Eigen::Map<const Mat4>(before.rigid), 1e-15));
}

TEST(MatrixAdmin, GlobalOrientKeepsTheGivenAngle) {
  vemo_MatrixAdmin a;
  // Angles outside plus or minus pi, and a pitch of 2 past pi/2, are stored as given, without
  // wrapping.
  ASSERT_TRUE(a.glOrient(4.0, 2.0, -5.0));
  EXPECT_EQ(a.getAngle().h, 4.0);
  EXPECT_EQ(a.getAngle().p, 2.0);
  EXPECT_EQ(a.getAngle().b, -5.0);
  EXPECT_TRUE(consistent(a));
  EXPECT_TRUE(vectorsMatchMatrix(a));
}

TEST(MatrixAdmin, Scales) {
  ErrorCapture capture;
  vemo_MatrixAdmin a;
  ASSERT_TRUE(a.setScale(0.5));
  EXPECT_TRUE(a.hasScaling());
  Mat4 half = Mat4::Identity();
  half.diagonal() << 0.5, 0.5, 0.5, 1;
  EXPECT_TRUE(near(half, toEigen(a.getFullMatrix()), 0));
  // Scales multiply: 0.5 * 2 = 1, so the scaling flag clears.
  ASSERT_TRUE(a.prdScale(2));
  EXPECT_FALSE(a.hasScaling());
  ASSERT_TRUE(a.setScale(3, 7));
  // For axis 7 the calls report no error, hasScaling stays false and getScale(7) reads 0.
  ASSERT_TRUE(a.prdScale(0, 7));
  EXPECT_FALSE(a.hasScaling());
  EXPECT_EQ(a.getScale(7), 0.0);
  ASSERT_TRUE(a.setScale(2, AXIS_Z));
  ASSERT_TRUE(a.prdScale(3, AXIS_Z));
  EXPECT_EQ(a.getScale(AXIS_Z), 6.0);
  // Per axis: x 1 * 2 = 2, y 1 * 0.5 = 0.5, z 6 * -1 = -6; negative scales are accepted.
  ASSERT_TRUE(a.prdScale(2, 0.5, -1));
  EXPECT_EQ(a.getScale(AXIS_X), 2.0);
  EXPECT_EQ(a.getScale(AXIS_Y), 0.5);
  EXPECT_EQ(a.getScale(AXIS_Z), -6.0);
  ASSERT_TRUE(a.setScale(1, 1, 1));
  EXPECT_FALSE(a.hasScaling());
  // A scale 5e-13 away from 1 counts as no scaling.
  ASSERT_TRUE(a.setScale(1 + 5e-13));
  EXPECT_FALSE(a.hasScaling());
  EXPECT_TRUE(noErrors(capture));
}

TEST(MatrixAdmin, FullMatrixAndInverseMatchEigen) {
  vemo_MatrixAdmin a = busyPlacement();
  Mat4 scale = Mat4::Identity();
  scale.diagonal() << 3, 0.75, 4.5, 1;
  // The full matrix is rigid times diag(3, 0.75, 4.5, 1); both inverses are checked against
  // Eigen's general inverse.
  Mat4 expected = toEigen(a.getRigidMatrix()) * scale;
  EXPECT_TRUE(near(expected, toEigen(a.getFullMatrix()), 1e-15));
  EXPECT_TRUE(near(expected.inverse(), toEigen(a.getFullInverse()), 1e-12));
  EXPECT_TRUE(near(toEigen(a.getRigidMatrix()).inverse(), toEigen(a.getRigidInverse()), 1e-12));
}

TEST(MatrixAdmin, DoubleFormsMatchVectorForms) {
  // Both objects take the same calls, one with vector arguments and one with doubles, and must end
  // bit-for-bit equal.
  vemo_MatrixAdmin a = busyPlacement(), b = busyPlacement();
  a.glPlaceAt(vemo_Vector(4, 5, 6));
  b.glPlaceAt(4, 5, 6);
  a.glShift(vemo_Vector(1, 0, 0));
  b.glShift(1, 0, 0);
  a.loShift(vemo_Vector(0, 1, 0));
  b.loShift(0, 1, 0);
  a.glFocus(vemo_Vector(0, 0, 0));
  b.glFocus(0, 0, 0);
  a.loFocus(vemo_Vector(1, 1, -1));
  b.loFocus(1, 1, -1);
  a.glUpvec(vemo_Vector(0, 1, 1));
  b.glUpvec(0, 1, 1);
  a.loUpvec(vemo_Vector(1, 1, 0));
  b.loUpvec(1, 1, 0);
  a.glVec(vemo_Vector(1, 2, 3));
  b.glVec(1, 2, 3);
  a.glRotate(vemo_Vector(1, 1, 1), vemo_Vector(2, 3, 4), 0.5);
  b.glRotate(1, 1, 1, 2, 3, 4, 0.5);
  a.loRotate(vemo_Vector(1, 1, 1), AXIS_X, 0.5);
  b.loRotate(1, 1, 1, AXIS_X, 0.5);
  a.loOrient(vemo_Angle(0.1, 0.2, 0.3));
  b.loOrient(0.1, 0.2, 0.3);
  a.glOrient(vemo_Angle(0.1, 0.2, 0.3));
  b.glOrient(0.1, 0.2, 0.3);
  EXPECT_TRUE(Snapshot(a) == Snapshot(b));
}

TEST(MatrixAdmin, VectorToHeadPitchLeavesTheBank) {
  ErrorCapture capture;
  vemo_Angle angle(9, 9, 0.7);
  // The static helper writes only heading and pitch, leaving bank 0.7; for (-1, 1, 0), heading
  // -pi/2 points left and pitch pi/4 comes from 1 up over 1 across.
  ASSERT_TRUE(vemo_MatrixAdmin::VectorToHeadPitch(angle, vemo_Vector(0, 0, 5)));
  EXPECT_DOUBLE_EQ(angle.h, M_PI);
  EXPECT_EQ(angle.p, 0.0);
  EXPECT_EQ(angle.b, 0.7);
  ASSERT_TRUE(vemo_MatrixAdmin::VectorToHeadPitch(angle, vemo_Vector(-1, 1, 0)));
  EXPECT_DOUBLE_EQ(angle.h, -M_PI / 2);
  EXPECT_DOUBLE_EQ(angle.p, M_PI / 4);
  // Nearly sideways: the heading snaps to pi/2 instead of atan2's value past it.
  ASSERT_TRUE(vemo_MatrixAdmin::VectorToHeadPitch(angle, 2, 0, 1e-9));
  EXPECT_EQ(angle.h, M_PI / 2);
  EXPECT_TRUE(noErrors(capture));
  // The zero vector fails with one code 1 report.
  EXPECT_FALSE(vemo_MatrixAdmin::VectorToHeadPitch(angle, 0, 0, 0));
  EXPECT_TRUE(onlyError(capture, "vemo_MatrixAdmin", "VectorToHeadPitch", 1, "Zero Vector Error."));
}

}  // namespace
