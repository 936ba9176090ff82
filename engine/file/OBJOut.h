#pragma once
// Writes a face set or a half-edge solid as a Wavefront OBJ file: one vertex
// line per vertex in the shortest form that reads back to the same number,
// one vn line per vertex normal the shape draws with (every vertex of a face
// set, the solid's vertices that have one stored) named by the corners, one
// face line per face (a solid's loops with all their corners), and, when
// the shape has a palette, its materials as an MTL file beside it (the OBJ's
// name with ".mtl"), named "mate0", "mate1" and so on, with usemtl lines
// before the faces that change material. Fails when there is no shape or a
// file cannot be written; a partly written file stays.
#include <string>

#include "engine/file/WriterBase.h"

class vemo_IndexFaceSet;
class vemo_Shape;
class vemo_Solid;

class vemo_OBJOut : public vemo_WriterBase {
public:
  explicit vemo_OBJOut(vemo_Solid* s) : solid(s) {}
  explicit vemo_OBJOut(vemo_IndexFaceSet* f) : faceSet(f) {}
  virtual ~vemo_OBJOut();

  bool writeOBJFile(const std::string& fileName);

private:
  bool writeMaterials(vemo_Shape& shape, const std::string& fileName);

  vemo_Solid* solid = nullptr;
  vemo_IndexFaceSet* faceSet = nullptr;
};
