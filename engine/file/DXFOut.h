#pragma once
// Writes a face set or a half-edge solid as DXF, one 3DFACE entity per face.
// Fails when there is no shape, the file cannot be opened, or a solid loop
// has other than three or four vertices; a partly written file stays.
#include <string>

#include "engine/file/WriterBase.h"

class vemo_IndexFaceSet;
class vemo_Solid;

class vemo_DXFOut : public vemo_WriterBase {
public:
  explicit vemo_DXFOut(vemo_Solid* s) : solid(s) {}
  explicit vemo_DXFOut(vemo_IndexFaceSet* f) : faceSet(f) {}
  virtual ~vemo_DXFOut();

  // triFlag: a triangle gets three corners instead of a repeated third one.
  bool writeDXFFile(const std::string& fileName, bool triFlag);

private:
  vemo_Solid* solid = nullptr;
  vemo_IndexFaceSet* faceSet = nullptr;
};
