/*
 * Checks vemo_Angle wrapping and printing, then vemo_Quaternion arithmetic, inversion, Euler and
 * matrix conversion, the direction-to-angle helpers and interpolation, mostly against Eigen's
 * quaternion as the reference. toEigen and fromEigen move between the (s; v) layout and Eigen's
 * (w, x, y, z) constructor order, and nearQuaternion judges results by four-component distance.
 * Random loops draw from a seeded RandomSource so every run sees the same values, and ErrorCapture
 * observes what each call reports.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Angle.h"
#include "engine/math/Quaternion.h"
#include "support/ErrorCapture.h"
#include "EigenOracle.h"

namespace {

// Eigen's constructor takes the scalar first, so s becomes w and v becomes x, y, z; fromEigen
// reads them back in the same order.
Eigen::Quaterniond toEigen(const vemo_Quaternion& q) { return Eigen::Quaterniond(q.s, q.v.x, q.v.y, q.v.z); }

vemo_Quaternion fromEigen(const Eigen::Quaterniond& e) { return vemo_Quaternion(e.w(), e.x(), e.y(), e.z()); }

// init runs before setRotate so the result is defined even where setRotate leaves the quaternion
// unchanged, as it does for a near-zero axis.
vemo_Quaternion rotation(double angle, const vemo_Vector& axis) {
  vemo_Quaternion q;
  q.init();
  q.setRotate(angle, axis);
  return q;
}

::testing::AssertionResult nearQuaternion(const vemo_Quaternion& expected, const vemo_Quaternion& actual,
                                          double tolerance) {
  // The distance covers all four components, so q and -q, which describe the same rotation, count
  // as far apart; the slerp tests pick b or -b for that reason.
  double error = std::sqrt((expected - actual).normSquared());
  if (error <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "error " << error << ": expected (" << expected.s << "; " << expected.v.x
                                       << ", " << expected.v.y << ", " << expected.v.z << ") got (" << actual.s
                                       << "; " << actual.v.x << ", " << actual.v.y << ", " << actual.v.z << ")";
}

// Embeds a 3x3 rotation in an otherwise identity 4x4 so it can be compared with the Mat4 values
// from eigenEuler and getMatrix.
Mat4 rotationPart(const Eigen::Matrix3d& r) {
  Mat4 m = Mat4::Identity();
  m.topLeftCorner<3, 3>() = r;
  return m;
}

TEST(Angle, SumKeepsEachComponentInRange) {
  // Heading 3 + 1 = 4 lies past pi and wraps to 4 - 2pi, about -2.28; bank -3 - 1 = -4 wraps to
  // about 2.28; pitch 0.5 is already in range.
  vemo_Angle sum = vemo_Angle(3, 0, -3) + vemo_Angle(1, 0.5, -1);
  EXPECT_DOUBLE_EQ(sum.h, 4 - 2 * M_PI);
  EXPECT_DOUBLE_EQ(sum.p, 0.5);
  EXPECT_DOUBLE_EQ(sum.b, -4 + 2 * M_PI);
  // Adding zero keeps pi itself exactly, so the upper end of the range is kept rather than wrapped
  // to -pi.
  vemo_Angle a(M_PI, 0, 0);
  a += vemo_Angle(0, 0, 0);
  EXPECT_EQ(a.h, M_PI);
  a.set(1, 2, 3);
  EXPECT_EQ(a.b, 3.0);
}

TEST(Angle, PrintReportsUnderTheAngleClass) {
  ErrorCapture capture;
  vemo_Angle(0.5, 0, -1.25).Print();
  // The unlabelled Print reports code 1 in short number form, the labelled one code 2 with six
  // decimals and a trailing newline.
  EXPECT_TRUE(onlyError(capture, "vemo_Angle", "Print", 1, "Angle = (0.5, 0, -1.25)"));
  vemo_Angle(0.5, 0, 0).Print("cam");
  EXPECT_TRUE(onlyError(capture, "vemo_Angle", "Print", 2, "Angle(cam) = (0.500000, 0.000000, 0.000000)\n"));
}

TEST(Quaternion, ConstructionAndSetRotate) {
  // A default quaternion is all zeros, not the identity rotation.
  vemo_Quaternion zero;
  EXPECT_EQ(zero.s, 0.0);
  EXPECT_TRUE(zero.v.isZero());
  vemo_Quaternion q;
  // Angle pi about an axis of length 2 gives (0; 0, 0, 1): cos(pi/2) = 0 and sin(pi/2) = 1 times
  // the normalised axis, so the axis length does not matter.
  q.setRotate(M_PI, vemo_Vector(0, 0, 2));
  EXPECT_TRUE(nearQuaternion(vemo_Quaternion(0, 0, 0, 1), q, 1e-15));
  vemo_Quaternion kept(0.5, 1, 2, 3);
  // A zero axis, or one of length 1e-13, leaves the previous value untouched instead of dividing
  // by the tiny length.
  kept.setRotate(1, vemo_Vector(0, 0, 0));
  EXPECT_TRUE(kept == vemo_Quaternion(0.5, 1, 2, 3));
  kept.setRotate(1, 0, 0, 1e-13);
  EXPECT_TRUE(kept == vemo_Quaternion(0.5, 1, 2, 3));
  kept.set(1, vemo_Vector(4, 5, 6));
  EXPECT_TRUE(kept == vemo_Quaternion(1, 4, 5, 6));
}

TEST(Quaternion, ProductRotationAndNormsMatchEigen) {
  RandomSource random(31);
  for (int i = 0; i < 50; ++i) {
    // Components lie in [-2, 2], so a and b are not unit quaternions and the product, norm and dot
    // checks cover general quaternions.
    vemo_Quaternion a(random.uniform(-2, 2), random.vector(2)), b(random.uniform(-2, 2), random.vector(2));
    EXPECT_TRUE(nearQuaternion(fromEigen(toEigen(a) * toEigen(b)), a * b, 1e-13));
    vemo_Quaternion c = a;
    c *= b;
    EXPECT_TRUE(c == a * b);
    EXPECT_NEAR(a.norm(), toEigen(a).norm(), 1e-14);
    EXPECT_NEAR(dot(a, b), toEigen(a).coeffs().dot(toEigen(b).coeffs()), 1e-14);

    vemo_Quaternion unit = a;
    // Rotating a point is compared only for the normalised copy; normalize returns false for
    // near-zero input, which would make the rest meaningless, hence ASSERT.
    ASSERT_TRUE(unit.normalize());
    vemo_Vector p = random.vector(5);
    Eigen::Vector3d expected = toEigen(unit) * toEigen(p);
    EXPECT_TRUE(nearVector(vemo_Vector(expected.x(), expected.y(), expected.z()), unit * p, 1e-13));

    // The inverse of a non-unit a is checked against Eigen's and by a times it giving (1; 0, 0,
    // 0).
    vemo_Quaternion inverse = a.getInverse();
    EXPECT_TRUE(nearQuaternion(fromEigen(toEigen(a).inverse()), inverse, 1e-12));
    EXPECT_TRUE(nearQuaternion(vemo_Quaternion(1, 0, 0, 0), a * inverse, 1e-13));
  }
}

// Turns about one axis compose by adding angles: 0.4 + 0.5 = 0.9 and -3 + 0.5 = -2.5.
TEST(Quaternion, RotationsAboutOneAxisAdd) {
  vemo_Vector axis(1, -2, 0.5);
  EXPECT_TRUE(nearQuaternion(rotation(0.9, axis), rotation(0.4, axis) * rotation(0.5, axis), 1e-15));
  EXPECT_TRUE(nearQuaternion(rotation(-2.5, axis), rotation(-3, axis) * rotation(0.5, axis), 1e-15));
}

TEST(Quaternion, DegenerateNormalizeAndInvertRefuseSilently) {
  ErrorCapture capture;
  // A scalar of 1e-7 with a zero vector counts as degenerate: normalize and invert return false, s
  // is left as it was, getInverse returns an equal copy and nothing is reported.
  vemo_Quaternion tiny(1e-7, 0, 0, 0);
  EXPECT_FALSE(tiny.normalize());
  EXPECT_FALSE(tiny.invert());
  EXPECT_EQ(tiny.s, 1e-7);
  EXPECT_TRUE(tiny.getInverse() == tiny);
  EXPECT_TRUE(noErrors(capture));
  vemo_Quaternion q(1, 2, 3, 4);
  q.conjugate();
  EXPECT_TRUE(q == vemo_Quaternion(1, -2, -3, -4));
  EXPECT_TRUE(q.getConjugate() == vemo_Quaternion(1, 2, 3, 4));
  // q now holds the conjugate (1; -2, -3, -4), and negation flips every sign, giving (-1; 2, 3,
  // 4).
  EXPECT_TRUE(-q == vemo_Quaternion(-1, 2, 3, 4));
  EXPECT_TRUE(q / 2 * 2 == q);
  EXPECT_TRUE(2 * q - q == q);
  // 2q minus (1; -2, -3, -4) is q again, since q equals that value here, and multiplying then
  // dividing by 3 returns to it.
  q += q;
  q -= vemo_Quaternion(1, -2, -3, -4);
  q *= 3;
  q /= 3;
  EXPECT_TRUE(q == vemo_Quaternion(1, -2, -3, -4));
}

TEST(Quaternion, EulerAgreesWithTheMatrixAndWithEigen) {
  RandomSource random(37);
  for (int i = 0; i < 100; ++i) {
    // Angles are drawn from [-4, 4], beyond plus or minus pi, so makeEuler must accept unwrapped
    // input; the quaternion is checked both as a matrix and by rotating a vector against
    // vemo_OrthoMatrix::makeEuler.
    double h = random.uniform(-4, 4), p = random.uniform(-4, 4), b = random.uniform(-4, 4);
    vemo_Quaternion q;
    q.makeEuler(vemo_Angle(h, p, b));
    Mat4 expected = eigenEuler(h, p, b);
    EXPECT_TRUE(nearMatrix(expected, rotationPart(toEigen(q).toRotationMatrix()), 1e-14));
    vemo_OrthoMatrix m;
    m.makeEuler(h, p, b);
    vemo_Vector v = random.vector(3);
    // The weight 0 makes the HVector a direction, so only the rotation part of m acts on it.
    EXPECT_TRUE(nearVector((m * vemo_HVector(v, 0)).getVector(), q * v, 1e-13));
  }
  vemo_Quaternion q;
  q.makeEuler(M_PI / 2, 0, 0);
  // Heading pi/2 turns the forward -Z axis onto +X.
  EXPECT_TRUE(nearVector(vemo_Vector(1, 0, 0), q * vemo_Vector(0, 0, -1), 1e-15));
  vemo_Angle a = q.getAngle();
  EXPECT_NEAR(a.h, M_PI / 2, 1e-15);
  EXPECT_NEAR(a.p, 0, 1e-15);
  EXPECT_NEAR(a.b, 0, 1e-15);
}

TEST(Quaternion, AngleRoundTripInsideTheRange) {
  RandomSource random(41);
  for (int i = 0; i < 200; ++i) {
    // Heading and bank stay inside (-pi, pi) and pitch inside (-pi/2, pi/2), where the angle for a
    // rotation is unique, so the round trip can hold to 1e-12.
    vemo_Angle in(random.uniform(-3.1, 3.1), random.uniform(-1.5, 1.5), random.uniform(-3.1, 3.1));
    vemo_Quaternion q;
    q.makeEuler(in);
    q *= 2.5;  // getAngle works on a normalised copy
    vemo_Angle out = q.getAngle();
    EXPECT_NEAR(in.h, out.h, 1e-12);
    EXPECT_NEAR(in.p, out.p, 1e-12);
    EXPECT_NEAR(in.b, out.b, 1e-12);
  }
}

TEST(Quaternion, MatrixRoundTripMatchesEigenIncludingGimbalLock) {
  RandomSource random(43);
  for (int i = 0; i < 100; ++i) {
    // Components in [-1, 1] leave e unnormalised; getMatrix must still give the rotation of the
    // normalised quaternion.
    Eigen::Quaterniond e(random.uniform(-1, 1), random.uniform(-1, 1), random.uniform(-1, 1), random.uniform(-1, 1));
    vemo_Quaternion q = fromEigen(e);
    EXPECT_TRUE(nearMatrix(rotationPart(e.normalized().toRotationMatrix()), toEigen(q.getMatrix()), 1e-12));
  }
  // Pitch +-pi/2: heading and bank turn about one axis, the angle is not
  // unique, but the rotation it gives back is.
  for (double pitch : {M_PI / 2, -M_PI / 2, M_PI / 2 - 1e-10}) {
    for (double h : {0.0, 0.4, -2.0}) {
      vemo_Quaternion q;
      q.makeEuler(h, pitch, 0.3);
      vemo_Angle a = q.getAngle();
      EXPECT_NEAR(a.p, pitch, 1e-7);
      EXPECT_TRUE(nearMatrix(eigenEuler(h, pitch, 0.3), toEigen(q.getMatrix()), 1e-7));
    }
  }
}

TEST(Quaternion, VectorToHeadPitchTable) {
  struct Case {
    vemo_Vector v;
    double h, p;
  };
  // Forward -Z is heading 0 and +X heading pi/2; +Y is pitch pi/2 with heading 0; vector length
  // does not count, and (1e-9, 1, 0), all but vertical, still reports heading 0.
  const Case cases[] = {
      {{0, 0, -1}, 0, 0},           {{1, 0, 0}, M_PI / 2, 0},         {{-3, 0, 0}, -M_PI / 2, 0},
      {{0, 0, 5}, M_PI, 0},         {{0, 1, 0}, 0, M_PI / 2},         {{0, -2, 0}, 0, -M_PI / 2},
      {{1, 0, -1}, M_PI / 4, 0},    {{0, 1, -1}, 0, M_PI / 4},        {{1e-9, 1, 0}, 0, M_PI / 2},
  };
  ErrorCapture capture;
  for (const Case& c : cases) {
    vemo_Angle a = vemo_Quaternion::VectorToHeadPitch(c.v);
    EXPECT_NEAR(a.h, c.h, 1e-15) << c.v.x << "," << c.v.y << "," << c.v.z;
    EXPECT_NEAR(a.p, c.p, 1e-15) << c.v.x << "," << c.v.y << "," << c.v.z;
    EXPECT_EQ(a.b, 0.0);
  }
  EXPECT_TRUE(noErrors(capture));
  // The zero vector is reported once with code 1 and yields heading and pitch 0.
  vemo_Angle zero = vemo_Quaternion::VectorToHeadPitch(vemo_Vector(0, 0, 0));
  EXPECT_TRUE(onlyError(capture, "vemo_Quaternion", "VectorToHeadPitch", 1, "Zero Vector Error."));
  EXPECT_EQ(zero.h, 0.0);
  EXPECT_EQ(zero.p, 0.0);
}

TEST(Quaternion, VectorToAngleRecoversTheBank) {
  RandomSource random(47);
  for (int i = 0; i < 100; ++i) {
    vemo_Angle in(random.uniform(-3, 3), random.uniform(-1.5, 1.5), random.uniform(-3, 3));
    vemo_OrthoMatrix e;
    e.makeEuler(in);
    // direction is the object's local -Z and up its local +Y, scaled by 3 to show that up's length
    // is ignored while VectorToAngle recovers all three angles, bank included.
    vemo_Vector direction = (e * vemo_HVector(0, 0, -1, 0)).getVector();
    vemo_Vector up = (e * vemo_HVector(0, 1, 0, 0)).getVector() * 3.0;
    vemo_Angle out = vemo_Quaternion::VectorToAngle(direction, up);
    EXPECT_NEAR(in.h, out.h, 1e-12);
    EXPECT_NEAR(in.p, out.p, 1e-12);
    EXPECT_NEAR(in.b, out.b, 1e-12);
  }
  // With forward -Z, up along -X gives bank -pi/2; an up vector parallel to the direction gives
  // bank exactly 0.
  vemo_Angle sideways = vemo_Quaternion::VectorToAngle(vemo_Vector(0, 0, -1), vemo_Vector(-1, 0, 0));
  EXPECT_NEAR(sideways.b, -M_PI / 2, 1e-15);
  vemo_Angle along = vemo_Quaternion::VectorToAngle(vemo_Vector(0, 0, -1), vemo_Vector(0, 0, -1));
  EXPECT_EQ(along.b, 0.0);
}

TEST(Quaternion, SlerpMatchesEigenAndTakesTheShortArc) {
  vemo_Quaternion identity;
  identity.init();
  vemo_Vector y(0, 1, 0);
  // Halfway from the identity to a quarter turn about Y is an eighth turn.
  EXPECT_TRUE(nearQuaternion(rotation(M_PI / 4, y), vemo_Quaternion::slerp(identity, rotation(M_PI / 2, y), 0.5),
                             1e-15));
  RandomSource random(53);
  for (int i = 0; i < 100; ++i) {
    vemo_Quaternion a(random.uniform(-1, 1), random.vector(1)), b(random.uniform(-1, 1), random.vector(1));
    a.normalize();
    b.normalize();
    double t = random.uniform(0, 1);
    vemo_Quaternion expected = fromEigen(toEigen(a).slerp(t, toEigen(b)));
    EXPECT_TRUE(nearQuaternion(expected, vemo_Quaternion::slerp(a, b, t), 1e-12));
    vemo_Quaternion end = vemo_Quaternion::slerp(a, b, 1.0);
    // At t = 1 the result is b when a and b lie in the same hemisphere and -b otherwise: slerp
    // flips b to take the shorter arc.
    EXPECT_TRUE(nearQuaternion(dot(a, b) >= 0 ? b : -b, end, 1e-12));
    EXPECT_TRUE(nearQuaternion(a, vemo_Quaternion::slerp(a, b, 0.0), 1e-12));
  }
}

TEST(Quaternion, SlerpOfOppositeOrNearlyEqualQuaternions) {
  vemo_Quaternion q = rotation(0.7, vemo_Vector(1, 1, 0));
  // q and -q are the same rotation, so every t returns q, as does slerp between q and itself.
  for (double t : {0.0, 0.5, 1.0}) EXPECT_TRUE(vemo_Quaternion::slerp(q, -q, t) == q);
  EXPECT_TRUE(vemo_Quaternion::slerp(q, q, 0.3) == q);
  // Nearly opposite: interpolates toward -q2, which is close to q.
  vemo_Quaternion nearOpposite = -rotation(0.7 + 1e-6, vemo_Vector(1, 1, 0));
  vemo_Quaternion mid = vemo_Quaternion::slerp(q, nearOpposite, 0.5);
  // Negated, nearOpposite is a turn of 0.7 + 1e-6, so the midpoint is 0.7 + 5e-7.
  EXPECT_TRUE(nearQuaternion(rotation(0.7 + 5e-7, vemo_Vector(1, 1, 0)), mid, 1e-12));
  // Nearly equal: sin(theta) underflows the tolerance and lerp takes over.
  vemo_Quaternion close = q;
  close.s += 1e-13;
  vemo_Quaternion lerped = vemo_Quaternion::slerp(q, close, 0.5);
  // The lerp fallback still yields a unit quaternion.
  EXPECT_NEAR(lerped.norm(), 1.0, 1e-15);
  EXPECT_TRUE(nearQuaternion(q, lerped, 1e-12));
}

TEST(Quaternion, LerpNormalisesTheBlend) {
  vemo_Quaternion identity;
  identity.init();
  // Both ends are unit quaternions, so their normalised sum lies halfway between them: (1; 0, 0,
  // 0) and the quarter turn about Z blend to exactly the pi/4 turn.
  vemo_Quaternion half = vemo_Quaternion::lerp(identity, rotation(M_PI / 2, vemo_Vector(0, 0, 1)), 0.5);
  EXPECT_TRUE(nearQuaternion(rotation(M_PI / 4, vemo_Vector(0, 0, 1)), half, 1e-15));
}

}  // namespace
