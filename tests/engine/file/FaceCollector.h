#pragma once
// A reader target that keeps what the reader hands to buildFromFaces, so a
// test sees the vertex and face lists before any shape rules apply.
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "support/ListTarget.h"

class FaceCollector : public ListTarget {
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
