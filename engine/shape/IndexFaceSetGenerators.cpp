// The primitive solids of the index face set and their in-place editors. The
// vertex numbering, face order and winding are fixed: code that edits the
// generated vertices by index relies on them.
#include <cmath>
#include <vector>

#include "engine/shape/IndexFaceSet.h"

namespace {

constexpr double PI = 3.141592653589793;

// Smallest division counts that give a closed, non-degenerate solid.
constexpr int MIN_ROUND_DIVISIONS = 1;
constexpr int MIN_RING_DIVISIONS = 3;

const int BLOCK_SIGNS[8][3] = {
    {+1, +1, +1}, {-1, +1, +1}, {+1, -1, +1}, {-1, -1, +1},
    {+1, +1, -1}, {-1, +1, -1}, {+1, -1, -1}, {-1, -1, -1},
};

const int BLOCK_FACES[6][4] = {
    {0, 1, 3, 2}, {4, 6, 7, 5}, {2, 6, 4, 0}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6},
};

using FaceList = std::vector<std::vector<int>>;

// Faces are listed 0-based here and handed over 1-based.
void addFace(FaceList& faces, int a, int b, int c) { faces.push_back({a + 1, b + 1, c + 1}); }

}  // namespace

void vemo_IndexFaceSet::buildBlock(double x, double y, double z) {
  if (!allocate(6, 4, 8)) return;
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) faceIndex_[static_cast<size_t>(4 * f + k)] = BLOCK_FACES[f][k];
  placeBlock(x, y, z);
  buildEdgeList();
}

void vemo_IndexFaceSet::placeBlock(double x, double y, double z) {
  for (int v = 0; v < 8; ++v)
    storePosition(v, BLOCK_SIGNS[v][0] * x / 2, BLOCK_SIGNS[v][1] * y / 2, BLOCK_SIGNS[v][2] * z / 2);
}

void vemo_IndexFaceSet::buildCircle(int div, double radius) {
  if (div < MIN_ROUND_DIVISIONS) return;
  const int n = 4 * div;
  std::vector<vemo_Vector> vertices;
  vertices.reserve(static_cast<size_t>(n) + 1);
  vertices.emplace_back(0.0, 0.0, 0.0);
  for (int k = 0; k < n; ++k) {
    double theta = k * PI / (2 * div);
    vertices.emplace_back(radius * std::cos(theta), radius * std::sin(theta), 0.0);
  }
  FaceList faces;
  faces.reserve(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) addFace(faces, 0, 1 + k, 1 + (k + 1) % n);
  buildFromFaces(vertices, faces, nullptr, 1);
}

void vemo_IndexFaceSet::buildSphere(int div, double radius) {
  if (div < MIN_ROUND_DIVISIONS) return;
  const int n = 4 * div;
  const int rings = 2 * div - 1;
  const int south = n * rings + 1;
  auto ring = [n](int i, int j) { return 1 + n * i + j % n; };

  std::vector<vemo_Vector> vertices;
  vertices.reserve(static_cast<size_t>(south) + 1);
  vertices.emplace_back(0.0, radius, 0.0);
  for (int i = 0; i < rings; ++i) {
    double phi = (i + 1) * PI / (2 * div);
    double h = radius * std::sin(phi);
    double y = radius * std::cos(phi);
    for (int j = 0; j < n; ++j) {
      double theta = j * PI / (2 * div);
      vertices.emplace_back(h * std::cos(theta), y, h * std::sin(theta));
    }
  }
  vertices.emplace_back(0.0, -radius, 0.0);

  FaceList faces;
  faces.reserve(static_cast<size_t>(2 * n * (rings + 1)));
  for (int j = 0; j < n; ++j) addFace(faces, 0, ring(0, j + 1), ring(0, j));
  const int last = rings - 1;
  for (int j = 0; j < n; ++j) addFace(faces, south, ring(last, j), ring(last, j + 1));
  for (int i = 0; i < rings - 1; ++i)
    for (int j = 0; j < n; ++j) {
      addFace(faces, ring(i, j), ring(i, j + 1), ring(i + 1, j + 1));
      addFace(faces, ring(i, j), ring(i + 1, j + 1), ring(i + 1, j));
    }
  buildFromFaces(vertices, faces, nullptr, 1);
}

void vemo_IndexFaceSet::buildPrism(int div, double topRadius, double bottomRadius, double height) {
  if (div < MIN_RING_DIVISIONS) return;
  std::vector<vemo_Vector> vertices;
  vertices.reserve(2 * static_cast<size_t>(div) + 2);
  vertices.emplace_back(0.0, 0.0, 0.0);
  for (int k = 0; k < div; ++k) {
    double theta = 2 * k * PI / div;
    vertices.emplace_back(bottomRadius * std::cos(theta), bottomRadius * std::sin(theta), 0.0);
  }
  vertices.emplace_back(0.0, 0.0, -height);
  for (int k = 0; k < div; ++k) {
    double theta = 2 * k * PI / div;
    vertices.emplace_back(topRadius * std::cos(theta), topRadius * std::sin(theta), -height);
  }
  FaceList faces;
  faces.reserve(4 * static_cast<size_t>(div));
  for (int k = 0; k < div; ++k) {
    int next = (k + 1) % div;
    int b = 1 + k, bNext = 1 + next, t = div + 2 + k, tNext = div + 2 + next;
    addFace(faces, 0, b, bNext);
    addFace(faces, div + 1, tNext, t);
    addFace(faces, b, t, bNext);
    addFace(faces, t, tNext, bNext);
  }
  buildFromFaces(vertices, faces, nullptr, 1);
}

void vemo_IndexFaceSet::buildCone(int div, double radius, double height) {
  if (div < MIN_RING_DIVISIONS) return;
  std::vector<vemo_Vector> vertices;
  vertices.reserve(static_cast<size_t>(div) + 2);
  vertices.emplace_back(0.0, 0.0, 0.0);
  vertices.emplace_back(0.0, 0.0, -height);
  for (int k = 0; k < div; ++k) {
    double theta = 2 * k * PI / div;
    vertices.emplace_back(radius * std::cos(theta), radius * std::sin(theta), 0.0);
  }
  FaceList faces;
  faces.reserve(2 * static_cast<size_t>(div));
  for (int k = 0; k < div; ++k) {
    int c = 2 + k, cNext = 2 + (k + 1) % div;
    addFace(faces, 0, c, cNext);
    addFace(faces, 1, cNext, c);
  }
  buildFromFaces(vertices, faces, nullptr, 1);
}

void vemo_IndexFaceSet::redivideCircle(int div) { buildCircle(div, getVertexPosition(1).x); }

void vemo_IndexFaceSet::redivideSphere(int div) { buildSphere(div, getVertexPosition(0).y); }

void vemo_IndexFaceSet::redividePrism(int div) {
  int d = prismDivisions();
  if (d < MIN_RING_DIVISIONS) return;
  buildPrism(div, getVertexPosition(d + 2).x, getVertexPosition(1).x, -getVertexPosition(d + 1).z);
}

void vemo_IndexFaceSet::redivideCone(int div) {
  buildCone(div, getVertexPosition(2).x, -getVertexPosition(1).z);
}

vemo_Vector vemo_IndexFaceSet::blockLengths() const { return getVertexPosition(0) * 2.0; }

void vemo_IndexFaceSet::resizeBlock(double x, double y, double z) {
  if (isBlock()) placeBlock(x, y, z);
}

void vemo_IndexFaceSet::resizeBlock(double length, int axis) {
  if (!isBlock()) return;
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
  scaleCircle(radius / getVertexPosition(1).x);
}

void vemo_IndexFaceSet::scaleCircle(double factor) {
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
    double theta = 2 * k * PI / d;
    storePosition(d + 2 + k, radius * std::cos(theta), radius * std::sin(theta), z);
  }
}

void vemo_IndexFaceSet::resizePrismBottom(double radius) {
  const int d = prismDivisions();
  for (int k = 0; k < d && 1 + k < vertexCount_; ++k) {
    double theta = 2 * k * PI / d;
    storePosition(1 + k, radius * std::cos(theta), radius * std::sin(theta), 0.0);
  }
}

void vemo_IndexFaceSet::resizePrismHeight(double height) {
  const int d = prismDivisions();
  if (d < 1) return;
  for (int v = d + 1; v <= 2 * d + 1 && v < vertexCount_; ++v) {
    vemo_Vector p = getVertexPosition(v);
    storePosition(v, p.x, p.y, -height);
  }
}

void vemo_IndexFaceSet::resizeCone(double radius) {
  if (vertexCount_ < 3) return;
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
