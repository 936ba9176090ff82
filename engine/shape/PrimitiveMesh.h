#pragma once
// Vertex positions and 1-based face lists of the five primitive solids, shared
// by the index face set and the half-edge solid so both number vertices and
// wind faces the same way: every face counter-clockwise seen from outside (the
// disc seen from +z). Division counts below the minimum give an empty mesh.
#include <vector>

#include "engine/math/Vector.h"

struct vemo_PrimitiveMesh {
  std::vector<vemo_Vector> vertices;
  std::vector<std::vector<int>> faces;

  bool empty() const { return vertices.empty(); }
};

// Signs of the block's eight corners, and its six quadrilaterals (0-based).
extern const int BLOCK_SIGNS[8][3];
extern const int BLOCK_FACES[6][4];

vemo_PrimitiveMesh makeBlockMesh(double x, double y, double z);
vemo_PrimitiveMesh makeCircleMesh(int div, double radius);
vemo_PrimitiveMesh makeSphereMesh(int div, double radius);
vemo_PrimitiveMesh makePrismMesh(int div, double topRadius, double bottomRadius, double height);
vemo_PrimitiveMesh makeConeMesh(int div, double radius, double height);
