#pragma once
// Writes a face set or a half-edge solid as a VRML 2.0 file with one indexed
// face set, optionally with a material and a coordinate animation. Fails
// when there is no shape or the file cannot be opened.
#include <string>

#include "engine/file/WriterBase.h"
#include <vector>

#include "engine/math/Vector.h"

class vemo_IndexFaceSet;
class vemo_Material;
class vemo_Solid;

class vemo_VRMLOut : public vemo_WriterBase {
public:
  explicit vemo_VRMLOut(vemo_Solid* s) : solid(s) {}
  explicit vemo_VRMLOut(vemo_IndexFaceSet* f) : faceSet(f) {}
  virtual ~vemo_VRMLOut();

  // triFlag: a solid loop of four vertices is written as two triangles.
  bool writeVRMLFile(const std::string& fileName, const vemo_Material* material, bool triFlag);
  // With key times and, per key, one position per written vertex.
  bool writeVRMLFile(const std::string& fileName, const std::vector<double>& keyTimes,
                     const std::vector<vemo_Vector>& keyPositions, const vemo_Material* material, bool triFlag);

private:
  bool write(const std::string& fileName, const std::vector<double>* keyTimes,
             const std::vector<vemo_Vector>* keyPositions, const vemo_Material* material, bool triFlag);

  vemo_Solid* solid = nullptr;
  vemo_IndexFaceSet* faceSet = nullptr;
};
