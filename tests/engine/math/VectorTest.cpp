/*
 * Checks vemo_Vector's tolerance-based equality and ordering, normalisation, projection,
 * arithmetic against Eigen, IEEE division, the round trip through the float vemo_FVector and
 * Print, then vemo_HVector's weight handling through the set, clear and Print it overrides.
 * onlyMessage drains ErrorCapture after each Print so every check sees just the latest output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/math/FVector.h"
#include "engine/math/HVector.h"
#include "engine/math/Vector.h"
#include "support/ErrorCapture.h"
#include "EigenOracle.h"

namespace {

// Returns the message only when exactly one record without a header was captured; otherwise a text
// that no expected message matches.
std::string onlyMessage(ErrorCapture& capture) {
  std::vector<vemo_ErrorRecord> records = capture.take();
  if (records.size() != 1 || records[0].header) return "<expected one record without header>";
  return records[0].message;
}

TEST(Vector, EqualityUsesSquaredDistanceBelowTolerance) {
  // Equality compares squared distance: 5e-7 squared is 2.5e-13 and counts as equal, 2e-6 squared
  // is 4e-12 and does not.
  EXPECT_TRUE(vemo_Vector(1, 2, 3) == vemo_Vector(1, 2, 3 + 5e-7));
  EXPECT_FALSE(vemo_Vector(1, 2, 3) == vemo_Vector(1, 2, 3 + 2e-6));
  EXPECT_TRUE(vemo_Vector(1, 2, 3) != vemo_Vector(1, 2, 3 + 2e-6));
}

struct OrderCase {
  vemo_Vector a, b;
  bool less, greater;
};

TEST(Vector, OrderingIsLexicographicWithTolerance) {
  // x decides first, then y, then z, each with a tolerance: in the third case x differs by 1e-13
  // and ties, y ties and z 2 > 1 decides; in the fourth the 5e-13 gap in z ties too; in the fifth
  // y's 1e-6 gap exceeds the tolerance and decides before z.
  const OrderCase cases[] = {
      {{0, 5, 5}, {1, 0, 0}, true, false},
      {{1, 0, 0}, {0, 5, 5}, false, true},
      {{1, 1, 2}, {1 + 1e-13, 1, 1}, false, true},  // x within the tolerance, y equal: z decides
      {{1, 1, 1}, {1, 1, 1 + 5e-13}, false, false},
      {{1, 2, 3}, {1, 2 + 1e-6, 0}, true, false},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << "," << c.a.z);
    bool equal = !c.less && !c.greater;
    EXPECT_EQ(c.a < c.b, c.less);
    EXPECT_EQ(c.a > c.b, c.greater);
    EXPECT_EQ(c.a <= c.b, c.less || equal);
    EXPECT_EQ(c.a >= c.b, c.greater || equal);
  }
}

TEST(Vector, NormalizeRejectsNearZeroAndKeepsTheVector) {
  // A length of 1e-7 is too short to normalise, so normalize returns false and leaves x; (0, 3, 4)
  // has length 5 and becomes (0, 0.6, 0.8).
  vemo_Vector tiny(1e-7, 0, 0);
  EXPECT_FALSE(tiny.normalize());
  EXPECT_EQ(tiny.x, 1e-7);
  vemo_Vector v(0, 3, 4);
  EXPECT_TRUE(v.normalize());
  EXPECT_DOUBLE_EQ(v.y, 0.6);
  EXPECT_DOUBLE_EQ(v.z, 0.8);
  EXPECT_TRUE(vemo_Vector(1e-7, 0, 0).isZero());
  EXPECT_FALSE(vemo_Vector(2e-6, 0, 0).isZero());
}

TEST(Vector, ProjectionOntoShortVectorIsZero) {
  vemo_Vector v(3, -2, 7);
  // Onto a vector of length 1e-5 the projection is exactly zero and the perpendicular part is v
  // itself, compared with tolerance 0.
  vemo_Vector p = v.projectOnto(vemo_Vector(0, 0, 1e-5));
  EXPECT_EQ(p.x, 0.0);
  EXPECT_EQ(p.y, 0.0);
  EXPECT_EQ(p.z, 0.0);
  EXPECT_TRUE(nearVector(v, v.perpendicularTo(vemo_Vector(0, 0, 1e-5)), 0));
  vemo_Vector b(0, 0, 2);
  EXPECT_TRUE(nearVector(vemo_Vector(0, 0, 7), v.projectOnto(b), 1e-15));
  EXPECT_TRUE(nearVector(vemo_Vector(3, -2, 0), v.perpendicularTo(b), 1e-15));
}

TEST(Vector, ArithmeticMatchesEigen) {
  RandomSource random(7);
  for (int i = 0; i < 50; ++i) {
    vemo_Vector a = random.vector(10), b = random.vector(10);
    double d = random.uniform(-3, 3);
    Eigen::Vector3d ea = toEigen(a), eb = toEigen(b);
    EXPECT_NEAR(a * b, ea.dot(eb), 1e-12);
    EXPECT_TRUE(nearVector(vemo_Vector(ea.cross(eb).x(), ea.cross(eb).y(), ea.cross(eb).z()), a % b, 1e-12));
    EXPECT_TRUE(nearVector(cross(a, b), a % b, 0));
    EXPECT_NEAR(a.length(), ea.norm(), 1e-12);
    // -(-a) / 2 is +a / 2, which is why the Eigen sum adds ea / 2.
    vemo_Vector sum = a + b * d - (-a) / 2.0;
    Eigen::Vector3d esum = ea + eb * d + ea / 2.0;
    EXPECT_TRUE(nearVector(vemo_Vector(esum.x(), esum.y(), esum.z()), sum, 1e-12));
    vemo_Vector c = a;
    c += b;
    c -= a;
    c *= d;
    c /= d;
    EXPECT_TRUE(nearVector(b, c, 1e-12));
    EXPECT_TRUE(nearVector(d * a, a * d, 0));
  }
}

TEST(Vector, DivisionByZeroFollowsIeee) {
  vemo_Vector v(1, -1, 0);
  // Division does no zero check: 1/0 is +inf, -1/0 is -inf and 0/0 is NaN.
  v /= 0.0;
  EXPECT_TRUE(std::isinf(v.x) && v.x > 0);
  EXPECT_TRUE(std::isinf(v.y) && v.y < 0);
  EXPECT_TRUE(std::isnan(v.z));
}

TEST(Vector, FloatVectorRoundsEachComponent) {
  // Each component is rounded to float on its own: 0.1 becomes the nearest float, 1e40 overflows
  // to inf, and converting back keeps the float value rather than 0.1.
  vemo_FVector f(vemo_Vector(0.1, 1e40, -2.5));
  EXPECT_EQ(f.x, 0.1f);
  EXPECT_TRUE(std::isinf(f.y));
  EXPECT_EQ(f.z, -2.5f);
  vemo_Vector back(f);
  EXPECT_EQ(back.x, static_cast<double>(0.1f));
  vemo_Vector assigned;
  assigned = vemo_FVector(1, 2, 3);
  EXPECT_EQ(assigned, vemo_Vector(1, 2, 3));
  f = vemo_Vector(4, 5, 6);
  EXPECT_EQ(f.y, 5.0f);
}

TEST(Vector, PrintWritesMessagesWithoutHeader) {
  ErrorCapture capture;
  vemo_Vector v(1.5, -2, 1e-20);
  v.Print();
  // vemo_Vector labels with brackets, vemo_HVector with parentheses; printing through a
  // vemo_Vector reference still gives the HVector form, so Print is dispatched virtually.
  EXPECT_EQ(onlyMessage(capture), "Vector = (1.5, -2, 1e-20)");
  v.Print("pos");
  EXPECT_EQ(onlyMessage(capture), "Vector[pos] = (1.5, -2, 1e-20)");
  vemo_HVector h(1, 2, 3, 0);
  h.Print();
  EXPECT_EQ(onlyMessage(capture), "HVector = (1, 2, 3, 0)");
  h.Print("dir");
  EXPECT_EQ(onlyMessage(capture), "HVector(dir) = (1, 2, 3, 0)");
  const vemo_Vector& base = h;
  base.Print();
  EXPECT_EQ(onlyMessage(capture), "HVector = (1, 2, 3, 0)");
}

TEST(HVector, VirtualSetAndClearRestoreThePositionWeight) {
  vemo_HVector h(1, 2, 3, 0);
  vemo_Vector& base = h;
  // set and clear reached through the base reference reset w to 1, even after toDirection set it
  // to 0.
  base.set(4, 5, 6);
  EXPECT_EQ(h.w, 1.0);
  h.toDirection();
  base.clear();
  EXPECT_EQ(h, vemo_HVector(0, 0, 0, 1));
  vemo_Vector plain(1, 1, 1);
  plain.clear();
  EXPECT_EQ(plain, vemo_Vector(0, 0, 0));
}

TEST(HVector, ConstructionAssignmentAndSetters) {
  vemo_HVector h;
  EXPECT_EQ(h.w, 1.0);
  vemo_HVector d(vemo_Vector(1, 2, 3), 0);
  EXPECT_EQ(d.getW(), 0.0);
  // Assigning a plain vemo_Vector, or set without a weight, gives w 1.
  d = vemo_Vector(7, 8, 9);
  EXPECT_EQ(d, vemo_HVector(7, 8, 9, 1));
  vemo_HVector copy;
  copy = vemo_HVector(1, 2, 3, 4);
  EXPECT_EQ(copy.w, 4.0);
  copy.set(vemo_Vector(1, 1, 1), 0.5);
  EXPECT_EQ(copy, vemo_HVector(1, 1, 1, 0.5));
  copy.set(vemo_Vector(2, 2, 2));
  EXPECT_EQ(copy.w, 1.0);
  copy.setW(3);
  copy.toDirection();
  EXPECT_EQ(copy.w, 0.0);
  copy.toPosition();
  EXPECT_EQ(copy.w, 1.0);
  EXPECT_EQ(copy.getVector(), vemo_Vector(2, 2, 2));
}

TEST(HVector, EqualityAlsoComparesTheWeight) {
  // w is compared with a tolerance too: 5e-13 apart is equal, 2e-12 apart is not; dot4 uses all
  // four components, 5 + 12 + 21 + 32 = 70.
  EXPECT_TRUE(vemo_HVector(1, 2, 3, 1) == vemo_HVector(1, 2, 3, 1 + 5e-13));
  EXPECT_FALSE(vemo_HVector(1, 2, 3, 1) == vemo_HVector(1, 2, 3, 1 + 2e-12));
  EXPECT_TRUE(vemo_HVector(1, 2, 3, 1) != vemo_HVector(1, 2, 3, 0));
  EXPECT_DOUBLE_EQ(dot4(vemo_HVector(1, 2, 3, 4), vemo_HVector(5, 6, 7, 8)), 70.0);
}

}  // namespace
