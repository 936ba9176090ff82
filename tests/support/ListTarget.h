#pragma once
// A reader target that is no shape: it only sees the lists a reader hands to
// buildFromFaces (which each user defines), and every file operation of a
// shape answers false. The tests and the fuzz targets build on it.
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/shape/ParserData.h"

class ListTarget : public vemo_ParserData {
public:
  void clearData() override {}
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
};
