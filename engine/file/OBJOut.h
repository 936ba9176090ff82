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
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
  // Texture coordinates to write, s and t per vertex of the face set,
  // image-relative; each vertex that has one gets a vt line named by its
  // corners.
  void setTexCoords(std::vector<float> perVertex) { texCoords_ = std::move(perVertex); }
  // Per vertex of the face set, the vertex whose v line it shares (itself,
  // or the first copy of a seam), so seam copies are one vertex in the file.
  void setSharedPositions(std::vector<int32_t> first) { sharedPosition_ = std::move(first); }

private:
  bool writeMaterials(vemo_Shape& shape, const std::string& fileName);

  vemo_Solid* solid = nullptr;
  vemo_IndexFaceSet* faceSet = nullptr;
  std::vector<float> texCoords_;
  std::vector<int32_t> sharedPosition_;
};
