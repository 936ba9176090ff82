/*
 * Tests vemout_GridAxis, a line shape holding a square grid in the XZ plane, plus three axis
 * lines, each with its own model. The checks cover the segment layout for even and odd division
 * counts, the planes the three grid models turn the grid into, and the setters ignoring invalid
 * values. They also check how model scales follow the divisions and spacing. The expected axis
 * scales equal half the division count, rounded down, times the spacing: 20 gives 10 × 5 = 50, 3
 * gives 1 × 5 = 5, and 100 at spacing 2 gives 50 × 2 = 100.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/OrthoMatrix.h"
#include "util/GridAxis.h"

namespace {

struct Segment {
  vemo_Vector start, end;
};

// Segment k runs from vertex 2k + 1 to vertex 2k + 2.
std::vector<Segment> segments(vemo_Line& line) {
  std::vector<Segment> out;
  for (int k = 0; k < line.countEdges(); ++k)
    out.push_back({line.getVertex(2 * k + 1).getPos(), line.getVertex(2 * k + 2).getPos()});
  return out;
}

// Every endpoint must lie at y = 0. x must span lo to hi while z spans −hi to −lo, because the
// grid's z runs the opposite way to its x.
void expectSpan(const std::vector<Segment>& grid, double lo, double hi, const char* what) {
  double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
  for (const Segment& s : grid)
    for (const vemo_Vector& p : {s.start, s.end}) {
      EXPECT_EQ(p.y, 0.0) << what;
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minZ = std::min(minZ, p.z);
      maxZ = std::max(maxZ, p.z);
    }
  EXPECT_EQ(minX, lo) << what;
  EXPECT_EQ(maxX, hi) << what;
  EXPECT_EQ(minZ, -hi) << what;
  EXPECT_EQ(maxZ, -lo) << what;
}

TEST(GridAxis, DefaultsAreTwentyDivisionsOfFive) {
  vemout_GridAxis grid;
  EXPECT_EQ(grid.getObjectType(), OBJ_LINE);
  EXPECT_EQ(grid.getGridDivisions(), 20);
  EXPECT_EQ(grid.getGridSpacing(), 5.0);
  std::vector<Segment> lines = segments(grid);
  // 20 divisions give 21 lines in each direction: 42 segments.
  EXPECT_EQ(lines.size(), 42u);
  // The segments stay in grid units, from −10 to 10; the models scale them by the spacing.
  expectSpan(lines, -10, 10, "default grid");
  // Axis i is coloured red, green or blue, and its line runs from the origin to the unit vector of
  // that same colour triple.
  const float colors[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    vemo_Model& axis = grid.getAxisModel(i);
    EXPECT_EQ(axis.getShape(), &grid.getAxisLine(i));
    EXPECT_EQ(axis.getScale(), 50.0) << "axes reach the grid's edge";
    EXPECT_EQ(axis.getLineWidth(), 4.0);
    ASSERT_NE(axis.getLineColor(), nullptr);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(axis.getLineColor()->col[c], colors[i][c]);
    std::vector<Segment> axisLine = segments(grid.getAxisLine(i));
    ASSERT_EQ(axisLine.size(), 1u);
    EXPECT_EQ(axisLine[0].start, vemo_Vector());
    EXPECT_EQ(axisLine[0].end, vemo_Vector(colors[i][0], colors[i][1], colors[i][2]));

    vemo_Model& plane = grid.getGridModel(i);
    EXPECT_EQ(plane.getShape(), &grid);
    EXPECT_EQ(plane.getScale(), 5.0);
    EXPECT_EQ(plane.getLineWidth(), 1.0);
    EXPECT_EQ(plane.getLineColor(), nullptr) << "the grid keeps the inherited line colour";
    EXPECT_EQ(plane.getDrawMode(), DRAW_LINE);
  }
}

TEST(GridAxis, TheThreeGridModelsLieInTheXZXYAndYZPlanes) {
  vemout_GridAxis grid;
  // The normal of the plane that each model puts the grid's XZ plane into.
  const vemo_Vector normal[3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    const vemo_OrthoMatrix& m = grid.getGridModel(i).getRigidMatrix();
    // Three points of the XZ plane, once transformed, must have no component along the plane's
    // normal. Model 0 keeps XZ, model 1 gives XY and model 2 gives YZ.
    for (vemo_Vector p : {vemo_Vector(1, 0, 0), vemo_Vector(0, 0, 1), vemo_Vector(3, 0, -2)}) {
      p *= m;
      EXPECT_NEAR(p * normal[i], 0.0, 1e-9) << "plane " << i;
    }
  }
}

TEST(GridAxis, ZeroDivisionsOrSpacingChangeNothing) {
  vemout_GridAxis grid;
  // Each of these values is rejected, including a positive but tiny spacing, so every default
  // below survives.
  grid.setGridDivisions(0);
  grid.setGridDivisions(-4);
  grid.setGridSpacing(0.0);
  grid.setGridSpacing(1e-9);
  EXPECT_EQ(grid.getGridDivisions(), 20);
  EXPECT_EQ(grid.getGridSpacing(), 5.0);
  EXPECT_EQ(grid.countEdges(), 42);
  EXPECT_EQ(grid.getAxisModel(0).getScale(), 50.0);
  EXPECT_EQ(grid.getGridModel(2).getScale(), 5.0);
}

TEST(GridAxis, FourDivisionsGiveTenSegmentsFromMinusTwoToTwo) {
  vemout_GridAxis grid;
  grid.setGridDivisions(4);
  std::vector<Segment> lines = segments(grid);
  ASSERT_EQ(lines.size(), 10u);
  expectSpan(lines, -2, 2, "four divisions");
  // The first segment runs along Z at x = −2, from z = 2 to −2. The second runs along X at z = 2,
  // so the two directions alternate.
  EXPECT_EQ(lines[0].start, vemo_Vector(-2, 0, 2));
  EXPECT_EQ(lines[0].end, vemo_Vector(-2, 0, -2));
  EXPECT_EQ(lines[1].start, vemo_Vector(-2, 0, 2));
  EXPECT_EQ(lines[1].end, vemo_Vector(2, 0, 2));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(grid.getAxisModel(i).getScale(), 10.0) << "drawn from -10 to 10";
  EXPECT_EQ(grid.getGridModel(0).getScale(), 5.0);
}

TEST(GridAxis, AnOddCountRunsOneFurtherOnThePositiveSide) {
  vemout_GridAxis grid;
  grid.setGridDivisions(3);
  std::vector<Segment> lines = segments(grid);
  ASSERT_EQ(lines.size(), 8u);
  // Lines along Z at x = -1 ... 2, lines along X at z = 1 ... -2, each spanning -1 ... 1.
  for (int i = 0; i <= 3; ++i) {
    EXPECT_EQ(lines[2 * i].start, vemo_Vector(i - 1, 0, 1));
    EXPECT_EQ(lines[2 * i].end, vemo_Vector(i - 1, 0, -1));
    EXPECT_EQ(lines[2 * i + 1].start, vemo_Vector(-1, 0, 1 - i));
    EXPECT_EQ(lines[2 * i + 1].end, vemo_Vector(1, 0, 1 - i));
  }
  // Three divisions halve to 1 when rounded down, so the axis reaches 1 × 5.
  EXPECT_EQ(grid.getAxisModel(1).getScale(), 5.0);
}

TEST(GridAxis, SpacingScalesTheGridModelsAndTheAxes) {
  vemout_GridAxis grid;
  grid.setGridDivisions(100);
  EXPECT_EQ(grid.countEdges(), 202);
  EXPECT_EQ(grid.getAxisModel(2).getScale(), 250.0);
  grid.setGridSpacing(2.0);
  EXPECT_EQ(grid.getAxisModel(2).getScale(), 100.0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(grid.getGridModel(i).getScale(), 2.0);
  EXPECT_EQ(grid.countEdges(), 202) << "the segments stay in grid units";
}

}  // namespace
