#pragma once
// A reader target that keeps what the reader hands to buildFromFaces, so a
// test sees the vertex and face lists before any shape rules apply.
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/shape/ParserData.h"

class FaceCollector : public vemo_ParserData {
public:
  bool buildFromFaces(const std::vector<vemo_Vector>& v, const std::vector<std::vector<int>>& f,
                      const std::vector<int>* ids, int flag) override {
    vertices = v;
    faces = f;
    materialIDs = ids ? *ids : std::vector<int>();
    buildFlag = flag;
    ++builds;
    return true;
  }
  void clearData() override { ++clears; }
  bool loadSMF(std::string) override { return false; }
  bool loadVRML(std::string, bool, bool) override { return false; }
  bool loadSTL(std::string, bool, double) override { return false; }
  bool loadHRC(std::string) override { return false; }
  bool loadRDS(std::string, bool) override { return false; }
  bool loadDXF(std::string, bool) override { return false; }
  bool loadMQO(std::string, std::string, int, int, int) override { return false; }
  bool saveVRML(std::string, const std::vector<double>&, const std::vector<vemo_Vector>&, const vemo_Material*,
                bool) override {
    return false;
  }
  bool saveVRML(std::string, const vemo_Material*, bool) override { return false; }
  bool saveSTL(std::string) override { return false; }
  bool saveDXF(std::string, bool) override { return false; }

  size_t cornerCount() const {
    size_t n = 0;
    for (const std::vector<int>& face : faces) n += face.size();
    return n;
  }

  std::vector<vemo_Vector> vertices;
  std::vector<std::vector<int>> faces;
  std::vector<int> materialIDs;
  int buildFlag = -1;
  int builds = 0;
  int clears = 0;
};
