/*
 * Compares vemo_OrthoMatrix and vemo_GeneralMatrix with Eigen, using fixed seeds for random cases.
 * numbered() fills all 16 entries with distinct nonzero values, so a bitwise comparison against it
 * catches any entry a refused call touched. ErrorCapture collects what the matrix code reports, so
 * tests can demand exactly one ID Error for a bad index, none for valid access, and exact text
 * from Print.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "engine/math/GeneralMatrix.h"
#include "support/ErrorCapture.h"
#include "EigenOracle.h"

namespace {

vemo_GeneralMatrix numbered() {
  vemo_GeneralMatrix a;
  // Entry (r, c) holds 4r + c + 1, so row 1 is 5, 6, 7, 8.
  for (int i = 0; i < 16; ++i) a.m[i] = i + 1;
  return a;
}

bool sameEntries(const vemo_OrthoMatrix& a, const vemo_OrthoMatrix& b) {
  // Bitwise, and so stricter than operator==, which allows a small per-entry difference.
  return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

vemo_HVector transformed(const vemo_OrthoMatrix& a, const vemo_Vector& v, double w) {
  return a * vemo_HVector(v, w);
}

// className, method and code are the fields the single reported error must carry.
struct BadIndexCase {
  const char* what;
  std::function<void(vemo_GeneralMatrix&)> call;
  const char* className;
  const char* method;
  int code;
};

TEST(OrthoMatrix, BadIndicesReportOnceAndChangeNothing) {
  const BadIndexCase cases[] = {
      {"set row", [](vemo_GeneralMatrix& a) { EXPECT_FALSE(a.set(4, 0, 1.0)); }, "vemo_OrthoMatrix", "set", 1},
      {"set col", [](vemo_GeneralMatrix& a) { EXPECT_FALSE(a.set(0, 4, 1.0)); }, "vemo_OrthoMatrix", "set", 1},
      {"setRow vector", [](vemo_GeneralMatrix& a) { EXPECT_FALSE(a.setRow(4, vemo_Vector(9, 9, 9))); },
       "vemo_OrthoMatrix", "setRow", 1},
      {"setRow hvector", [](vemo_GeneralMatrix& a) { EXPECT_FALSE(a.setRow(9, vemo_HVector(9, 9, 9, 9))); },
       "vemo_OrthoMatrix", "setRow", 2},
      {"setCol vector", [](vemo_GeneralMatrix& a) { EXPECT_FALSE(a.setCol(4, vemo_Vector(9, 9, 9))); },
       "vemo_OrthoMatrix", "setCol", 1},
      {"setCol hvector", [](vemo_GeneralMatrix& a) { EXPECT_FALSE(a.setCol(100, vemo_HVector(9, 9, 9, 9))); },
       "vemo_OrthoMatrix", "setCol", 2},
      {"getRow", [](vemo_GeneralMatrix& a) { EXPECT_EQ(a.getRow(4), vemo_HVector(0, 0, 0, 1)); },
       "vemo_OrthMatrix", "getRow", 1},
      {"getCol", [](vemo_GeneralMatrix& a) { EXPECT_EQ(a.getCol(7), vemo_HVector(0, 0, 0, 1)); },
       "vemo_OrthMatrix", "getCol", 1},
  };
  // Each case gets a fresh matrix and its own capture, so no record counts against another case;
  // out-of-range getters return (0, 0, 0, 1).
  for (const BadIndexCase& c : cases) {
    SCOPED_TRACE(c.what);
    ErrorCapture capture;
    vemo_GeneralMatrix a = numbered();
    c.call(a);
    EXPECT_TRUE(onlyError(capture, c.className, c.method, c.code, "ID Error"));
    EXPECT_TRUE(sameEntries(a, numbered()));
  }
}

TEST(OrthoMatrix, RowAndColumnAccess) {
  ErrorCapture capture;
  vemo_OrthoMatrix a = numbered();
  EXPECT_EQ(a.getRow(1), vemo_HVector(5, 6, 7, 8));
  EXPECT_EQ(a.getCol(2), vemo_HVector(3, 7, 11, 15));
  EXPECT_EQ(a[2][1], 10.0);
  a[3][3] = -1;
  EXPECT_EQ(a.m[15], -1.0);
  // A 3-vector replaces the first three entries and keeps the fourth, so row 0 goes from 1, 2, 3,
  // 4 to -1, -2, -3, 4.
  EXPECT_TRUE(a.setRow(0, vemo_Vector(-1, -2, -3)));
  EXPECT_EQ(a.getRow(0), vemo_HVector(-1, -2, -3, 4));
  EXPECT_TRUE(a.setRow(1, vemo_HVector(-5, -6, -7, -8)));
  EXPECT_EQ(a.getRow(1), vemo_HVector(-5, -6, -7, -8));
  EXPECT_TRUE(a.setCol(3, vemo_Vector(0.5, 0.5, 0.5)));
  EXPECT_EQ(a.getCol(3), vemo_HVector(0.5, 0.5, 0.5, -1));
  EXPECT_TRUE(a.setCol(0, vemo_HVector(1, 2, 3, 4)));
  EXPECT_EQ(a.getCol(0), vemo_HVector(1, 2, 3, 4));
  EXPECT_TRUE(a.set(3, 3, 42));
  EXPECT_EQ(a.m[15], 42.0);
  EXPECT_TRUE(noErrors(capture));
}

TEST(OrthoMatrix, RotationsMatchEigenAndUnknownAxisIsIdentity) {
  const Eigen::Vector3d axes[] = {Eigen::Vector3d::UnitX(), Eigen::Vector3d::UnitY(), Eigen::Vector3d::UnitZ()};
  // 7.5 is beyond a full turn; axis 0, 1 and 2 select X, Y and Z.
  for (double angle : {0.0, 0.3, -1.2, M_PI / 2, M_PI, 7.5}) {
    for (int axis = 0; axis < 3; ++axis) {
      vemo_OrthoMatrix r;
      r.makeRotation(angle, axis);
      EXPECT_TRUE(nearMatrix(eigenRotation(angle, axes[axis]), toEigen(r), 1e-15));
    }
    // Starting from numbered() shows that axis 3 or -1 overwrites every entry with the identity.
    vemo_OrthoMatrix none = numbered();
    none.makeRotation(angle, 3);
    EXPECT_TRUE(sameEntries(none, vemo_OrthoMatrix()));
    none.makeRotation(angle, -1);
    EXPECT_TRUE(sameEntries(none, vemo_OrthoMatrix()));
  }
}

TEST(OrthoMatrix, EulerIsRyRxRzWithNegatedHeadingAndBank) {
  RandomSource random(11);
  for (int i = 0; i < 100; ++i) {
    // Angles in [-7, 7) cover more than a full turn both ways; the vemo_Angle overload must give
    // bitwise the same matrix.
    double h = random.uniform(-7, 7), p = random.uniform(-7, 7), b = random.uniform(-7, 7);
    vemo_OrthoMatrix e;
    e.makeEuler(h, p, b);
    EXPECT_TRUE(nearMatrix(eigenEuler(h, p, b), toEigen(e), 1e-14));
    vemo_OrthoMatrix fromAngle;
    fromAngle.makeEuler(vemo_Angle(h, p, b));
    EXPECT_TRUE(sameEntries(e, fromAngle));
  }
}

TEST(OrthoMatrix, EulerTurnsTheReferenceFrame) {
  vemo_OrthoMatrix e;
  // (0, 0, -1) turns to (1, 0, 0) under heading pi/2 and to (0, 1, 0) under pitch pi/2; bank pi/2
  // turns (0, 1, 0) to (1, 0, 0).
  e.makeEuler(M_PI / 2, 0, 0);
  EXPECT_TRUE(nearVector(vemo_Vector(1, 0, 0), transformed(e, vemo_Vector(0, 0, -1), 0), 1e-15));
  e.makeEuler(0, M_PI / 2, 0);
  EXPECT_TRUE(nearVector(vemo_Vector(0, 1, 0), transformed(e, vemo_Vector(0, 0, -1), 0), 1e-15));
  e.makeEuler(0, 0, M_PI / 2);
  EXPECT_TRUE(nearVector(vemo_Vector(1, 0, 0), transformed(e, vemo_Vector(0, 1, 0), 0), 1e-15));
  // Gimbal lock: at pitch +pi/2 heading and bank turn about the same axis.
  vemo_OrthoMatrix a, b;
  // With pitch pi/2, Rx carries Z onto -Y, so Ry(-h) Rx Rz(-b) equals Ry(b - h) Rx; both pairs
  // give b - h = -0.5.
  a.makeEuler(0.7, M_PI / 2, 0.2);
  b.makeEuler(0.5, M_PI / 2, 0.0);
  EXPECT_TRUE(nearMatrix(toEigen(a), toEigen(b), 1e-15));
}

TEST(OrthoMatrix, TranslationAndRigidInverse) {
  vemo_OrthoMatrix t;
  t.makeTranslation(1, 2, 3);
  vemo_OrthoMatrix expected;
  expected.makeTranslation(vemo_Vector(-1, -2, -3));
  // A translation by (1, 2, 3) inverts to one by (-1, -2, -3); invert() does it in place and
  // returns true.
  EXPECT_TRUE(t.getInverse() == expected);
  EXPECT_TRUE(t.invert());
  EXPECT_TRUE(t == expected);

  RandomSource random(3);
  for (int i = 0; i < 50; ++i) {
    vemo_OrthoMatrix rotation, translation;
    rotation.makeEuler(random.uniform(-4, 4), random.uniform(-4, 4), random.uniform(-4, 4));
    translation.makeTranslation(random.vector(100));
    // Translation times rotation is a rigid motion, for which the transpose-based inverse matches
    // Eigen's general one.
    vemo_OrthoMatrix rigid = translation * rotation;
    EXPECT_TRUE(nearMatrix(toEigen(rigid).inverse(), toEigen(rigid.getInverse()), 1e-12));
    EXPECT_TRUE(nearMatrix(Mat4::Identity(), toEigen(rigid * rigid.getInverse()), 1e-13));
  }
}

// The 3x3 block with rows (2, 1, 0), (0, 1, 0), (0, 0, 1) is not orthonormal. getInverse uses its
// transpose and minus the transpose times the translation (1, 0, 0), giving (-2, -1, 0) as the
// last column, which differs from the true inverse, as the final check confirms.
TEST(OrthoMatrix, RigidInverseOfNonOrthonormalBlockIsTransposeBased) {
  vemo_OrthoMatrix a;
  a.set(0, 0, 2.0);
  a.set(0, 1, 1.0);
  a.set(0, 3, 1.0);
  vemo_OrthoMatrix inverse = a.getInverse();
  Mat4 expected = Mat4::Identity();
  expected(0, 0) = 2;
  expected(1, 0) = 1;
  expected(0, 3) = -2;
  expected(1, 3) = -1;
  EXPECT_TRUE(nearMatrix(expected, toEigen(inverse), 0));
  EXPECT_FALSE(nearMatrix(toEigen(a).inverse(), toEigen(inverse), 1e-6));
}

TEST(OrthoMatrix, TransposeSwapsAllSixteenEntries) {
  vemo_OrthoMatrix a = numbered();
  // numbered() has no zero or repeated entries, so any entry left unswapped, translation included,
  // shows.
  Mat4 expected = toEigen(a).transpose();
  a.transpose();
  EXPECT_TRUE(nearMatrix(expected, toEigen(a), 0));
}

TEST(OrthoMatrix, ProductsMatchEigen) {
  RandomSource random(5);
  for (int i = 0; i < 50; ++i) {
    // Full random matrices, not rigid ones, so the products are general 4x4 products.
    Mat4 ea = random.matrix(10), eb = random.matrix(10);
    vemo_OrthoMatrix a = fromEigen(ea), b = fromEigen(eb);
    vemo_OrthoMatrix product = a * b;
    EXPECT_TRUE(nearMatrix(ea * eb, toEigen(product), 1e-12));
    vemo_OrthoMatrix inPlace = a;
    inPlace *= b;
    EXPECT_TRUE(sameEntries(product, inPlace));
    inPlace = a;
    // Squaring in place must equal ea * ea, so the product cannot read entries it has already
    // overwritten.
    inPlace *= inPlace;
    EXPECT_TRUE(nearMatrix(ea * ea, toEigen(inPlace), 1e-12));

    vemo_Vector v = random.vector(10);
    Eigen::Vector4d ev(v.x, v.y, v.z, 0.25);
    Eigen::Vector4d expected = ea * ev;
    vemo_HVector h = a * vemo_HVector(v, 0.25);
    EXPECT_TRUE(vemo_HVector(expected(0), expected(1), expected(2), expected(3)) == h);
    vemo_HVector hh(v, 0.25);
    // hh *= a must equal a * hh, with the matrix on the left.
    hh *= a;
    EXPECT_TRUE(hh == h);
    vemo_Vector vv = v;
    // A plain vector is taken as the point (v, 1), and the first three result entries are kept
    // without dividing by the fourth.
    vv *= a;
    Eigen::Vector4d asPosition = ea * Eigen::Vector4d(v.x, v.y, v.z, 1);
    EXPECT_TRUE(nearVector(vemo_Vector(asPosition(0), asPosition(1), asPosition(2)), vv, 1e-12));
  }
}

TEST(OrthoMatrix, EqualityUsesEntryTolerance) {
  vemo_OrthoMatrix a = numbered(), b = numbered();
  // 5e-13 stays within the per-entry tolerance; the total 1.5e-12 after the next step does not.
  b.m[7] += 5e-13;
  EXPECT_TRUE(a == b);
  b.m[7] += 1e-12;
  EXPECT_TRUE(a != b);
}

TEST(OrthoMatrix, PrintShowsHeaderAndFourFixedWidthRows) {
  ErrorCapture capture;
  vemo_OrthoMatrix a;
  a.set(1, 3, -12.5);
  // Print writes five non-header records: the title and four rows, each entry 11 characters wide
  // with six decimals.
  a.Print("M");
  std::vector<vemo_ErrorRecord> records = capture.take();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].message, "Matrix[M] = ");
  EXPECT_EQ(records[1].message, "\t|   1.000000   0.000000   0.000000   0.000000 |");
  EXPECT_EQ(records[2].message, "\t|   0.000000   1.000000   0.000000 -12.500000 |");
  for (const vemo_ErrorRecord& r : records) EXPECT_FALSE(r.header);
  a.Print("");
  records = capture.take();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].message, "Matrix = ");
  a.Print();
  EXPECT_EQ(capture.take()[0].message, "Matrix = ");
}

TEST(GeneralMatrix, InverseMatchesEigenOverRandomAndScaledMatrices) {
  RandomSource random(17);
  for (int i = 0; i < 100; ++i) {
    // Entries within ±1 for the first 50 matrices and ±1000 for the rest; draws with |det| < 1e-3
    // are skipped, and the tolerance scales with the largest entry of the inverse.
    Mat4 e = random.matrix(i < 50 ? 1.0 : 1000.0);
    if (std::fabs(e.determinant()) < 1e-3) continue;
    vemo_GeneralMatrix a = fromEigen(e);
    EXPECT_TRUE(a.isRegular());
    Mat4 expected = e.inverse();
    double tolerance = 1e-9 * expected.cwiseAbs().maxCoeff();
    EXPECT_TRUE(nearMatrix(expected, toEigen(a.getInverse()), tolerance));
    EXPECT_TRUE(a.invert());
    EXPECT_TRUE(nearMatrix(expected, toEigen(a), tolerance));
  }
  vemo_GeneralMatrix scaling;
  // A diagonal scaling inverts exactly to the reciprocals 0.5, -0.25 and 2, keeping 1 in the
  // corner.
  scaling.makeScaling(vemo_Vector(2, -4, 0.5));
  EXPECT_TRUE(nearMatrix(Eigen::Vector4d(0.5, -0.25, 2, 1).asDiagonal().toDenseMatrix(),
                         toEigen(scaling.getInverse()), 0));
}

TEST(GeneralMatrix, PivotingHandlesZeroLeadingEntries) {
  // A permutation with zeros where an unpivoted elimination would divide.
  Mat4 e;
  e << 0, 1, 0, 0,
       0, 0, 0, 2,
       3, 0, 0, 0,
       0, 0, 4, 0;
  // Entry (0, 0) is 0, so inversion must swap rows; the inverse has the transposed pattern with
  // entries 1, 1/2, 1/3, 1/4.
  vemo_GeneralMatrix a = fromEigen(e);
  ASSERT_TRUE(a.invert());
  EXPECT_TRUE(nearMatrix(e.inverse(), toEigen(a), 1e-15));
}

TEST(GeneralMatrix, SingularMatricesAreRefusedAndKept) {
  Mat4 equalRows = Mat4::Identity();
  equalRows.row(2) = equalRows.row(1);
  Mat4 zeroRow = Mat4::Identity();
  zeroRow.row(0).setZero();
  Mat4 dependent;
  dependent << 1, 2, 3, 4,
               2, 1, 0, 5,
               3, 3, 3, 9,
               0, 0, 0, 1;
  // Determinant 1e-13, which must already count as singular.
  Mat4 tinyPivot = Mat4::Identity();
  tinyPivot(3, 3) = 1e-13;
  const Mat4 cases[] = {equalRows, zeroRow, dependent, Mat4::Zero(), tinyPivot};
  for (const Mat4& e : cases) {
    SCOPED_TRACE(testing::Message() << e);
    EXPECT_NEAR(e.determinant(), 0.0, 1e-12);
    vemo_GeneralMatrix a = fromEigen(e);
    EXPECT_TRUE(a.isSingular());
    EXPECT_FALSE(a.isRegular());
    // For a singular matrix getInverse returns the entries unchanged, and invert leaves them in
    // place.
    EXPECT_TRUE(sameEntries(a.getInverse(), a));
    EXPECT_FALSE(a.invert());
    EXPECT_TRUE(sameEntries(a, fromEigen(e)));
  }
}

TEST(GeneralMatrix, SumsDifferencesAndMixedProducts) {
  RandomSource random(23);
  Mat4 ea = random.matrix(5), eb = random.matrix(5);
  vemo_GeneralMatrix a = fromEigen(ea);
  // b is an OrthoMatrix, so each operator is tried with the two types in both orders.
  vemo_OrthoMatrix b = fromEigen(eb);
  EXPECT_TRUE(nearMatrix(ea + eb, toEigen(a + b), 1e-14));
  EXPECT_TRUE(nearMatrix(eb - ea, toEigen(b - a), 1e-14));
  EXPECT_TRUE(nearMatrix(ea * eb, toEigen(a * b), 1e-12));
  EXPECT_TRUE(nearMatrix(eb * ea, toEigen(b * a), 1e-12));
  EXPECT_TRUE(nearMatrix(ea * ea, toEigen(a * a), 1e-12));
  vemo_GeneralMatrix c = a;
  c += b;
  c -= a;
  EXPECT_TRUE(nearMatrix(eb, toEigen(c), 1e-13));
  c = b;
  c *= a;
  EXPECT_TRUE(nearMatrix(eb * ea, toEigen(c), 1e-12));
  vemo_GeneralMatrix fromOrtho(b);
  EXPECT_TRUE(sameEntries(fromOrtho, b));
}

TEST(GeneralMatrix, SolveBasisMatchesEigenAndRejectsFlatBases) {
  RandomSource random(29);
  for (int i = 0; i < 30; ++i) {
    vemo_Vector a = random.vector(3), b = random.vector(3), c = random.vector(3), target = random.vector(3);
    Eigen::Matrix3d basis;
    // a, b and c become columns, so Eigen solves k.x a + k.y b + k.z c = target; bases with |det|
    // < 1e-2 are skipped.
    basis << toEigen(a), toEigen(b), toEigen(c);
    if (std::fabs(basis.determinant()) < 1e-2) continue;
    Eigen::Vector3d expected = basis.colPivHouseholderQr().solve(toEigen(target));
    vemo_Vector k = solveBasis(target, a, b, c);
    EXPECT_TRUE(nearVector(vemo_Vector(expected.x(), expected.y(), expected.z()), k, 1e-9));
    EXPECT_TRUE(nearVector(target, k.x * a + k.y * b + k.z * c, 1e-9));
  }
  // c = a + b makes the basis flat, and the result is the zero vector.
  vemo_Vector flat = solveBasis(vemo_Vector(1, 2, 3), vemo_Vector(1, 0, 0), vemo_Vector(0, 1, 0),
                                vemo_Vector(1, 1, 0));
  EXPECT_TRUE(nearVector(vemo_Vector(0, 0, 0), flat, 0));
}

}  // namespace
