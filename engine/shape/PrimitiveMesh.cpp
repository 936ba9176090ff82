/*
 * Builds vertex positions and 1-based faces for a block, a disc, a sphere, a prism and a cone,
 * each returned by value in a fresh mesh. Round shapes take divisions per quarter turn, while
 * prism and cone take the corner count of their ring; too small a count returns before any vertex
 * is added. Triangles are added through addFace, which shifts 0-based indices, while block quads
 * are shifted inline.
 */
#include "engine/shape/PrimitiveMesh.h"

#include <cmath>

namespace {

constexpr double PI = 3.141592653589793;

// Smallest division counts that give a closed, non-degenerate solid.
constexpr int MIN_ROUND_DIVISIONS = 1;
// Prism and cone need at least three ring corners to form a polygon, whereas one division per
// quarter turn already gives four rim points.
constexpr int MIN_RING_DIVISIONS = 3;

// Faces are listed 0-based here and handed over 1-based.
void addFace(vemo_PrimitiveMesh& mesh, int a, int b, int c) { mesh.faces.push_back({a + 1, b + 1, c + 1}); }

}  // namespace

// Bit 0 of the corner index flips x, bit 1 flips y and bit 2 flips z, so corner 0 is (+,+,+),
// corner 3 is (-,-,+) and corner 5 is (-,+,-).
const int BLOCK_SIGNS[8][3] = {
    {+1, +1, +1}, {-1, +1, +1}, {+1, -1, +1}, {-1, -1, +1},
    {+1, +1, -1}, {-1, +1, -1}, {+1, -1, -1}, {-1, -1, -1},
};

// Face 0 runs 0, 1, 3, 2, that is (+x,+y), (-x,+y), (-x,-y), (+x,-y) on the +z side.
const int BLOCK_FACES[6][4] = {
    {0, 1, 3, 2}, {4, 6, 7, 5}, {2, 6, 4, 0}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6},
};

// The arguments are full edge lengths centred on the origin, so x = 2 puts the corners at x = ±1.
vemo_PrimitiveMesh makeBlockMesh(double x, double y, double z) {
  vemo_PrimitiveMesh mesh;
  for (const int* s : BLOCK_SIGNS) mesh.vertices.emplace_back(s[0] * x / 2, s[1] * y / 2, s[2] * z / 2);
  for (const int* f : BLOCK_FACES) mesh.faces.push_back({f[0] + 1, f[1] + 1, f[2] + 1, f[3] + 1});
  return mesh;
}

// n = 4·div rim points at steps of π/(2·div); div = 2 gives 8 points 45° apart and 8 triangles
// fanned from centre vertex 0.
vemo_PrimitiveMesh makeCircleMesh(int div, double radius) {
  vemo_PrimitiveMesh mesh;
  if (div < MIN_ROUND_DIVISIONS) return mesh;
  const int n = 4 * div;
  mesh.vertices.reserve(static_cast<size_t>(n) + 1);
  mesh.vertices.emplace_back(0.0, 0.0, 0.0);
  for (int k = 0; k < n; ++k) {
    double theta = k * PI / (2 * div);
    mesh.vertices.emplace_back(radius * std::cos(theta), radius * std::sin(theta), 0.0);
  }
  mesh.faces.reserve(static_cast<size_t>(n));
  // The modulo closes the fan: for div = 2, k = 7 gives the triangle (0, 8, 1).
  for (int k = 0; k < n; ++k) addFace(mesh, 0, 1 + k, 1 + (k + 1) % n);
  return mesh;
}

// div = 1 gives n = 4, one ring and south pole index 5, which makes 6 vertices and 8 triangles, an
// octahedron.
vemo_PrimitiveMesh makeSphereMesh(int div, double radius) {
  vemo_PrimitiveMesh mesh;
  if (div < MIN_ROUND_DIVISIONS) return mesh;
  const int n = 4 * div;
  const int rings = 2 * div - 1;
  const int south = n * rings + 1;
  // The leading 1 skips the north pole, and j % n wraps the seam, so with n = 4, ring(0, 4) is
  // ring(0, 0), which is 1.
  auto ring = [n](int i, int j) { return 1 + n * i + j % n; };

  mesh.vertices.reserve(static_cast<size_t>(south) + 1);
  mesh.vertices.emplace_back(0.0, radius, 0.0);
  for (int i = 0; i < rings; ++i) {
    // phi is measured from +y, so ring 0 sits one step below the north pole and ring rings-1 one
    // step above the south pole.
    double phi = (i + 1) * PI / (2 * div);
    double h = radius * std::sin(phi);
    double y = radius * std::cos(phi);
    for (int j = 0; j < n; ++j) {
      double theta = j * PI / (2 * div);
      mesh.vertices.emplace_back(h * std::cos(theta), y, h * std::sin(theta));
    }
  }
  mesh.vertices.emplace_back(0.0, -radius, 0.0);

  mesh.faces.reserve(static_cast<size_t>(2 * n * (rings + 1)));
  // The north cap takes j+1 before j and the south cap takes j before j+1, which winds the two
  // caps in opposite directions so both face outward.
  for (int j = 0; j < n; ++j) addFace(mesh, 0, ring(0, j + 1), ring(0, j));
  const int last = rings - 1;
  for (int j = 0; j < n; ++j) addFace(mesh, south, ring(last, j), ring(last, j + 1));
  // Each band between neighbouring rings is split into two triangles per column, and both
  // triangles share the diagonal from (i, j) to (i+1, j+1).
  for (int i = 0; i < rings - 1; ++i)
    for (int j = 0; j < n; ++j) {
      addFace(mesh, ring(i, j), ring(i, j + 1), ring(i + 1, j + 1));
      addFace(mesh, ring(i, j), ring(i + 1, j + 1), ring(i + 1, j));
    }
  return mesh;
}

// The bottom ring has radius bottomRadius at z = 0, with centre 0 and rim 1 to div; the top ring
// has radius topRadius at z = -height, with centre div+1 and rim div+2 to 2·div+1. div = 3 gives 8
// vertices and 12 triangles.
vemo_PrimitiveMesh makePrismMesh(int div, double topRadius, double bottomRadius, double height) {
  vemo_PrimitiveMesh mesh;
  if (div < MIN_RING_DIVISIONS) return mesh;
  mesh.vertices.reserve(2 * static_cast<size_t>(div) + 2);
  mesh.vertices.emplace_back(0.0, 0.0, 0.0);
  for (int k = 0; k < div; ++k) {
    double theta = 2 * k * PI / div;
    mesh.vertices.emplace_back(bottomRadius * std::cos(theta), bottomRadius * std::sin(theta), 0.0);
  }
  mesh.vertices.emplace_back(0.0, 0.0, -height);
  for (int k = 0; k < div; ++k) {
    double theta = 2 * k * PI / div;
    mesh.vertices.emplace_back(topRadius * std::cos(theta), topRadius * std::sin(theta), -height);
  }
  mesh.faces.reserve(4 * static_cast<size_t>(div));
  for (int k = 0; k < div; ++k) {
    int next = (k + 1) % div;
    int b = 1 + k, bNext = 1 + next, t = div + 2 + k, tNext = div + 2 + next;
    addFace(mesh, 0, b, bNext);
    addFace(mesh, div + 1, tNext, t);
    addFace(mesh, b, t, bNext);
    addFace(mesh, t, tNext, bNext);
  }
  return mesh;
}

// Base centre 0 and rim 2 to div+1 lie at z = 0, and the apex, vertex 1, lies at z = -height; each
// k adds a base triangle and a side triangle wound in opposite orders.
vemo_PrimitiveMesh makeConeMesh(int div, double radius, double height) {
  vemo_PrimitiveMesh mesh;
  if (div < MIN_RING_DIVISIONS) return mesh;
  mesh.vertices.reserve(static_cast<size_t>(div) + 2);
  mesh.vertices.emplace_back(0.0, 0.0, 0.0);
  mesh.vertices.emplace_back(0.0, 0.0, -height);
  for (int k = 0; k < div; ++k) {
    double theta = 2 * k * PI / div;
    mesh.vertices.emplace_back(radius * std::cos(theta), radius * std::sin(theta), 0.0);
  }
  mesh.faces.reserve(2 * static_cast<size_t>(div));
  for (int k = 0; k < div; ++k) {
    int c = 2 + k, cNext = 2 + (k + 1) % div;
    addFace(mesh, 0, c, cNext);
    addFace(mesh, 1, cNext, c);
  }
  return mesh;
}
