// The primitive solids of the index face set and their in-place editors. The
// vertex numbering, face order and winding are fixed: code that edits the
// generated vertices by index relies on them.
#include <cmath>
#include "engine/shape/IndexFaceSet.h"
#include "engine/shape/PrimitiveMesh.h"

namespace {

// Builds from a generated mesh; an empty mesh (divisions too small) leaves
// the face set as it was.
void buildFrom(vemo_IndexFaceSet& set, const vemo_PrimitiveMesh& mesh) {
  // Every primitive built here passes no material IDs and flag 1.
  if (!mesh.empty()) set.buildFromFaces(mesh.vertices, mesh.faces, nullptr, 1);
}

constexpr double PI = 3.141592653589793;
// Fewest ring divisions redividePrism accepts before it reads ring vertices by number.
constexpr int MIN_RING_DIVISIONS = 3;

}  // namespace

void vemo_IndexFaceSet::buildBlock(double x, double y, double z) {
  // Six faces of four corners over eight vertices; if allocate fails, nothing is written. Face f
  // fills slots 4f to 4f + 3.
  if (!allocate(6, 4, 8)) return;
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) faceIndex_[static_cast<size_t>(4 * f + k)] = BLOCK_FACES[f][k];
  placeBlock(x, y, z);
  // The edge list is built last, after the faces and positions are in place.
  buildEdgeList();
}

void vemo_IndexFaceSet::placeBlock(double x, double y, double z) {
  // Each coordinate is a BLOCK_SIGNS entry times half the length: a sign of 1 with x = 4 gives 2.
  for (int v = 0; v < 8; ++v)
    storePosition(v, BLOCK_SIGNS[v][0] * x / 2, BLOCK_SIGNS[v][1] * y / 2, BLOCK_SIGNS[v][2] * z / 2);
}

void vemo_IndexFaceSet::buildCircle(int div, double radius) { buildFrom(*this, makeCircleMesh(div, radius)); }

void vemo_IndexFaceSet::buildSphere(int div, double radius) { buildFrom(*this, makeSphereMesh(div, radius)); }

void vemo_IndexFaceSet::buildPrism(int div, double topRadius, double bottomRadius, double height) {
  buildFrom(*this, makePrismMesh(div, topRadius, bottomRadius, height));
}

void vemo_IndexFaceSet::buildCone(int div, double radius, double height) { buildFrom(*this, makeConeMesh(div, radius, height)); }

// The radius is read back from vertex 1's x before the circle is rebuilt with div divisions.
void vemo_IndexFaceSet::redivideCircle(int div) { buildCircle(div, getVertexPosition(1).x); }

void vemo_IndexFaceSet::redivideSphere(int div) { buildSphere(div, getVertexPosition(0).y); }

void vemo_IndexFaceSet::redividePrism(int div) {
  int d = prismDivisions();
  if (d < MIN_RING_DIVISIONS) return;
  // With d = 8, the top radius comes from vertex 10's x, the bottom radius from vertex 1's x and
  // the height from the negated z of vertex 9.
  buildPrism(div, getVertexPosition(d + 2).x, getVertexPosition(1).x, -getVertexPosition(d + 1).z);
}

void vemo_IndexFaceSet::redivideCone(int div) {
  // The radius comes from rim vertex 2's x, and the height from the negated z of apex vertex 1.
  buildCone(div, getVertexPosition(2).x, -getVertexPosition(1).z);
}

// Vertex 0 at (1, 2, 0.5) gives lengths (2, 4, 1).
vemo_Vector vemo_IndexFaceSet::blockLengths() const { return getVertexPosition(0) * 2.0; }

void vemo_IndexFaceSet::resizeBlock(double x, double y, double z) {
  if (isBlock()) placeBlock(x, y, z);
}

void vemo_IndexFaceSet::resizeBlock(double length, int axis) {
  if (!isBlock()) return;
  // An axis other than 0, 1 or 2 re-places the block with its current lengths.
  vemo_Vector size = blockLengths();
  if (axis == 0) size.x = length;
  if (axis == 1) size.y = length;
  if (axis == 2) size.z = length;
  placeBlock(size.x, size.y, size.z);
}

void vemo_IndexFaceSet::scaleBlock(double factor, int axis) {
  if (!isBlock()) return;
  vemo_Vector size = blockLengths();
  if (axis == 0) size.x *= factor;
  if (axis == 1) size.y *= factor;
  if (axis == 2) size.z *= factor;
  placeBlock(size.x, size.y, size.z);
}

void vemo_IndexFaceSet::scaleBlock(double fx, double fy, double fz) {
  if (!isBlock()) return;
  vemo_Vector size = blockLengths();
  placeBlock(size.x * fx, size.y * fy, size.z * fz);
}

void vemo_IndexFaceSet::scaleBlock(double factor) { scaleBlock(factor, factor, factor); }

void vemo_IndexFaceSet::resizeCircle(double radius) {
  if (vertexCount_ < 2) return;
  // The factor is the new radius over vertex 1's x: going from 2 to 3 gives 1.5.
  scaleCircle(radius / getVertexPosition(1).x);
}

void vemo_IndexFaceSet::scaleCircle(double factor) {
  // Vertex 0 is not moved; every other vertex is scaled in x and y and set to z = 0.
  for (int v = 1; v < vertexCount_; ++v) {
    vemo_Vector p = getVertexPosition(v);
    storePosition(v, p.x * factor, p.y * factor, 0.0);
  }
}

void vemo_IndexFaceSet::resizeSphere(double radius) {
  if (vertexCount_ < 1) return;
  scaleSphere(radius / getVertexPosition(0).y);
}

void vemo_IndexFaceSet::scaleSphere(double factor) {
  for (int v = 0; v < vertexCount_; ++v) {
    vemo_Vector p = getVertexPosition(v) * factor;
    storePosition(v, p.x, p.y, p.z);
  }
}

void vemo_IndexFaceSet::resizePrismTop(double radius) {
  const int d = prismDivisions();
  if (d < 1) return;
  const double z = getVertexPosition(d + 2).z;
  for (int k = 0; k < d && d + 2 + k < vertexCount_; ++k) {
    // With d = 4 the ring gets angles 0°, 90°, 180° and 270°, all keeping the z of vertex d + 2.
    double theta = 2 * k * PI / d;
    storePosition(d + 2 + k, radius * std::cos(theta), radius * std::sin(theta), z);
  }
}

void vemo_IndexFaceSet::resizePrismBottom(double radius) {
  const int d = prismDivisions();
  // With d at or below 0 the loop does not run.
  for (int k = 0; k < d && 1 + k < vertexCount_; ++k) {
    double theta = 2 * k * PI / d;
    storePosition(1 + k, radius * std::cos(theta), radius * std::sin(theta), 0.0);
  }
}

void vemo_IndexFaceSet::resizePrismHeight(double height) {
  const int d = prismDivisions();
  if (d < 1) return;
  // Rewrites the z of vertex d + 1 and of ring vertices d + 2 to 2d + 1.
  for (int v = d + 1; v <= 2 * d + 1 && v < vertexCount_; ++v) {
    vemo_Vector p = getVertexPosition(v);
    storePosition(v, p.x, p.y, -height);
  }
}

void vemo_IndexFaceSet::resizeCone(double radius) {
  if (vertexCount_ < 3) return;
  // Vertices 0 and 1 are not on the rim, so 10 vertices give 8 rim vertices 45° apart at z = 0.
  const int rim = vertexCount_ - 2;
  for (int k = 0; k < rim; ++k) {
    double theta = 2 * k * PI / rim;
    storePosition(2 + k, radius * std::cos(theta), radius * std::sin(theta), 0.0);
  }
}

void vemo_IndexFaceSet::resizeConeHeight(double height) {
  if (vertexCount_ < 2) return;
  storePosition(1, 0.0, 0.0, -height);
}
