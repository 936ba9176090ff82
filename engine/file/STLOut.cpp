#include "engine/file/STLOut.h"

#include <cstdio>
#include <memory>

#include "engine/file/ShapeFaces.h"

vemo_STLOut::~vemo_STLOut() = default;

bool vemo_STLOut::writeSTLFile(const std::string& fileName) {
  vemo_ShapeFaces shape;
  if (!solid && !faceSet) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(fileName.c_str(), "w"), std::fclose);
  if (!file) return false;
  FILE* f = file.get();
  shape.collect(solid, faceSet);
  std::fputs("solid design\n", f);
  for (size_t i = 0; i < shape.faces.size(); ++i) {
    const std::vector<int>& face = shape.faces[i];
    vemo_Vector normal;
    if (solid) {
      const vemo_Vector* n = shape.loops[i].getNormal();
      if (!n) return false;
      normal = *n;
    } else {
      const vemo_Vector& p0 = shape.positions[face[0]];
      const vemo_Vector& p1 = shape.positions[face[1]];
      const vemo_Vector& p2 = shape.positions[face[2]];
      normal = (p1 - p0) % (p2 - p1);
      normal.normalize();
    }
    std::fprintf(f, " facet normal %e %e %e\n  outer loop\n", normal.x, normal.y, normal.z);
    for (int v : face) {
      const vemo_Vector& p = shape.positions[static_cast<size_t>(v)];
      std::fprintf(f, "   vertex %e %e %e\n", p.x, p.y, p.z);
    }
    std::fputs("  endloop\n endfacet\n", f);
  }
  std::fputs("endsolid design\n", f);
  return true;
}
