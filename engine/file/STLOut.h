#pragma once
// Writes a face set or a half-edge solid as an ASCII or a binary STL file.
// Fails when there is no shape, the file cannot be opened, or a solid loop
// has no normal (the loop reports that itself); a partly written file stays.
// Binary STL holds triangles only: a face set's quad becomes two triangles,
// a solid loop of more than three vertices the triangles of its tesselation.
#include <cstddef>
#include <string>

#include "engine/file/WriterBase.h"

class vemo_IndexFaceSet;
class vemo_Solid;

class vemo_STLOut : public vemo_WriterBase {
public:
  explicit vemo_STLOut(vemo_Solid* s) : solid(s) {}
  explicit vemo_STLOut(vemo_IndexFaceSet* f) : faceSet(f) {}
  virtual ~vemo_STLOut();

  bool writeSTLFile(const std::string& fileName);
  bool writeBinarySTLFile(const std::string& fileName);

private:
  bool failNormal(size_t face);

  vemo_Solid* solid = nullptr;
  vemo_IndexFaceSet* faceSet = nullptr;
};
