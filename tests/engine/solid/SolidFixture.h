#pragma once
// A solid of its own for the operation tests: a database and the operation
// layer on it, with hand-built shapes and a full structural audit.
#include <gtest/gtest.h>

#include <string>

#include "engine/shape/PrimitiveMesh.h"
#include "engine/solid/Operation.h"

struct SolidFixture {
  vemo_DataBase db;
  vemo_Operation op{&db};

  vemo_Vertex vertex(double x, double y, double z = 0.0) { return op.makeVertex(vemo_Vector(x, y, z)); }
  vemo_Half half(int32_t id) { return db.getHalf(id); }
  // The half-edge of edge e that starts at v.
  vemo_Half from(const vemo_Edge& e, const vemo_Vertex& v) {
    return e.getLH().getV() == v ? e.getLH() : e.getRH();
  }

  // A closed polygon through the points (counter-clockwise in the xy plane
  // for the loop's side), built with MakeEdge1, 2 and 3, plus its loop.
  // out[k] is the half-edge from corner k to corner k + 1.
  vemo_Loop polygon(const std::vector<vemo_Vector>& points, std::vector<vemo_Half>* out = nullptr);
};

// Every link consistent, every cycle with one loop or none, every vertex's
// half-edges one rotation; empty when all is well, else what is wrong.
std::string auditSolid(const vemo_DataBase& db);

// V - E + (cycles + isolated vertices) = 2 (components - genus); returns 2 * genus,
// or -1 when the relation has no non-negative even solution.
int32_t twiceGenus(const vemo_DataBase& db);

// An icosahedron with every triangle split into four, `levels` times; 1-based faces.
vemo_PrimitiveMesh subdividedIcosahedron(int levels);
