/*
 * Turns flat reader output into the per-face lists that buildFromFaces takes. buildFromTriangles
 * gives every corner its own vertex and hands a face list to buildFromFaceList, which splits
 * positions into vectors and corner ranges into faces.
 */
#include "engine/shape/ParserData.h"

#include <numeric>

#include "engine/math/Vector.h"

vemo_ParserData::~vemo_ParserData() = default;

bool vemo_ParserData::buildFromFaceList(const vemo_FaceList& list, const std::vector<int>* materialIDs, int flag) {
  std::vector<vemo_Vector> vertices;
  vertices.reserve(list.vertexCount());
  // A trailing partial triple in positions is dropped.
  for (size_t k = 0; k + 2 < list.positions.size(); k += 3)
    vertices.emplace_back(list.positions[k], list.positions[k + 1], list.positions[k + 2]);
  std::vector<std::vector<int>> faces;
  faces.reserve(list.faceCount());
  for (size_t f = 0; f < list.faceCount(); ++f)
    faces.emplace_back(list.corners.begin() + list.faceStart[f], list.corners.begin() + list.faceStart[f + 1]);
  return buildFromFaces(vertices, faces, materialIDs, flag);
}

void vemo_FaceList::setUnsharedCorners(const std::vector<float>& xyz) {
  positions.assign(xyz.begin(), xyz.end());
  corners.resize(xyz.size() / 3);
  std::iota(corners.begin(), corners.end(), 1);
}

bool vemo_ParserData::buildFromTriangles(std::vector<float>& corners, int flag) {
  const size_t cornerCount = corners.size() / 3;
  // Only whole triangles are accepted, and the corner count must fit int32_t. For example, 18
  // floats give 6 corners and faces starting at 0, 3 and 6.
  if (corners.size() % 9 != 0 || cornerCount > INT32_MAX) return false;
  vemo_FaceList list;
  list.setUnsharedCorners(corners);
  list.faceStart.resize(cornerCount / 3 + 1);
  for (size_t f = 0; f < list.faceStart.size(); ++f) list.faceStart[f] = static_cast<int32_t>(3 * f);
  return buildFromFaceList(list, nullptr, flag);
}

// The method and file name are ignored; the read is simply run.
bool vemo_ParserData::runLoad(const char*, const std::string&, const std::function<bool()>& read) { return read(); }
