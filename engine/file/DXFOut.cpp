/*
 * Writes the faces that vemo_ShapeFaces collects from the solid or the face set as 3DFACE entities
 * in one ENTITIES section. Each corner k is written as the group codes 1k, 2k and 3k, followed by
 * its x, y and z values.
 */
#include "engine/file/DXFOut.h"

#include <cstdio>
#include <string>

#include "engine/file/ShapeFaces.h"

namespace {
// For k = 2 this writes " 12", x, " 22", y, " 32", z: the codes and values of an entity's third
// corner.
void writeCorner(FILE* f, int k, const vemo_Vector& p) {
  std::fprintf(f, " 1%d\n%f\n 2%d\n%f\n 3%d\n%f\n", k, p.x, k, p.y, k, p.z);
}
}  // namespace

vemo_DXFOut::~vemo_DXFOut() = default;

bool vemo_DXFOut::writeDXFFile(const std::string& fileName, bool triFlag) {
  if (!solid && !faceSet) return fail("neither a face set nor a solid to write");
  vemo_FilePtr file = openOutput(fileName, "w");
  if (!file) return false;
  FILE* f = file.get();
  vemo_ShapeFaces shape;
  shape.collect(solid, faceSet);
  std::fputs(" 0\nSECTION\n 2\nENTITIES\n 999\nCreated By Velmoro ToolKit\n", f);
  for (size_t i = 0; i < shape.faces.size(); ++i) {
    const std::vector<int>& face = shape.faces[i];
    // The check is made before the entity starts, so a bad face stops the write after the last
    // whole entity and without the ENDSEC and EOF lines.
    if (face.size() != 3 && face.size() != 4)
      return fail("face " + std::to_string(i + 1) + " has " + std::to_string(face.size()) +
                  " corners; a 3DFACE takes 3 or 4");
    std::fputs(" 0\n3DFACE\n 8\nlayer1\n", f);
    for (size_t k = 0; k < face.size(); ++k)
      writeCorner(f, static_cast<int>(k), shape.positions[static_cast<size_t>(face[k])]);
    // A triangle's third corner is written again under codes 13, 23 and 33, so a reader that
    // expects four corners sees a degenerate fourth one.
    if (face.size() == 3 && !triFlag) writeCorner(f, 3, shape.positions[static_cast<size_t>(face[2])]);
  }
  std::fputs(" 0\nENDSEC\n 0\nEOF\n", f);
  return finishOutput(file, fileName);
}
