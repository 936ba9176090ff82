#pragma once
// The interface through which the model-file readers and writers fill and
// dump a polygon shape; the index face set and the half-edge solid implement it.
#include <string>
#include <vector>

#include "engine/shape/Shape.h"

class vemo_Vector;

class vemo_ParserData : public vemo_Shape {
public:
  explicit vemo_ParserData(int32_t objectType = OBJ_SHAPE) : vemo_Shape(objectType) {}
  ~vemo_ParserData() override;

  // Faces hold 1-based vertex indices; materialIDs may be null.
  virtual bool buildFromFaces(const std::vector<vemo_Vector>& vertices,
                              const std::vector<std::vector<int>>& faces,
                              const std::vector<int>* materialIDs, int flag) = 0;
  virtual void clearData() = 0;
  virtual bool loadSMF(std::string fileName) = 0;
  virtual bool loadVRML(std::string fileName, bool materialFlag, bool mergeFlag) = 0;
  virtual bool loadSTL(std::string fileName, bool mergeFlag, double unused) = 0;
  virtual bool loadHRC(std::string fileName) = 0;
  virtual bool loadRDS(std::string fileName, bool mergeFlag) = 0;
  virtual bool loadDXF(std::string fileName, bool mergeFlag) = 0;
  virtual bool loadMQO(std::string fileName, std::string objectName, int buildFlag, int splitSeams,
                       int materialFlag) = 0;
  virtual bool saveVRML(std::string fileName, const std::vector<double>& keyTimes,
                        const std::vector<vemo_Vector>& keyPositions, const vemo_Material* material,
                        bool triFlag) = 0;
  virtual bool saveVRML(std::string fileName, const vemo_Material* material, bool triFlag) = 0;
  virtual bool saveSTL(std::string fileName) = 0;
  virtual bool saveDXF(std::string fileName, bool triFlag) = 0;

protected:
  vemo_ParserData(const vemo_ParserData& other) = default;
  vemo_ParserData& operator=(const vemo_ParserData& other) = default;
};
