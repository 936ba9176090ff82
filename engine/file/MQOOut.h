#pragma once
// Writes a face set or a half-edge solid as a Metasequoia document (MQO
// text): the palette as materials, one object "obj1" with its vertices and
// faces. Solid loops of five or more vertices are written as the triangles
// of their tesselation. Fails when there is no shape, the solid has no
// database (the file is then left empty) or the file cannot be opened.
#include <cstdint>
#include <map>
#include <string>

#include "engine/file/WriterBase.h"
#include <vector>

class vemo_IndexFaceSet;
class vemo_Solid;
class vemo_Shape;

class vemo_MQOOut : public vemo_WriterBase {
public:
  vemo_MQOOut() = default;
  explicit vemo_MQOOut(vemo_Solid* s) : solid(s) {}
  explicit vemo_MQOOut(vemo_IndexFaceSet* f) : faceSet(f) {}
  virtual ~vemo_MQOOut();
  vemo_MQOOut(const vemo_MQOOut&) = delete;
  vemo_MQOOut& operator=(const vemo_MQOOut&) = delete;

  bool writeMQOFile(const std::string& fileName);

private:
  void buildMaterialLines(vemo_Shape& shape);
  void buildSolidLines();
  void buildFaceSetLines();
  void addFaceLine(const std::vector<int>& numbers, int material);

  vemo_Solid* solid = nullptr;
  vemo_IndexFaceSet* faceSet = nullptr;
  // Solid vertex ID -> the 0-based number it is written under.
  std::map<int32_t, int> vertexIndex;
  std::vector<std::string> materialLines;
  std::vector<std::string> vertexLines;
  std::vector<std::string> faceLines;
};
