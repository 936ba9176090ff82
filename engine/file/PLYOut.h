#pragma once
// Writes a face set, a half-edge solid or a point cloud as a PLY file, ASCII
// or binary of either byte order (vemo_PLYFormat): float x, y, z per vertex,
// a colour (uchar red, green, blue, alpha) and a per-point label when a
// cloud has them, and one vertex_indices list per face (a solid loop keeps
// all its corners). Fails when there is no shape, the format is unknown or
// the file cannot be written; a partly written file stays.
#include <cstddef>
#include <cstdint>
#include <string>

class vemo_IndexFaceSet;
class vemo_Solid;

// A point cloud in flat arrays, as a viewer or a tool holds one.
struct vemo_PLYPoints {
  size_t count = 0;
  const float* positions = nullptr;  // x, y, z per point
  const uint8_t* colors = nullptr;   // red, green, blue, alpha per point, or null
  const uint8_t* labels = nullptr;   // one byte per point, or null
  std::string labelName = "label";
};

class vemo_PLYOut {
public:
  explicit vemo_PLYOut(vemo_Solid* s) : solid(s) {}
  explicit vemo_PLYOut(vemo_IndexFaceSet* f) : faceSet(f) {}
  virtual ~vemo_PLYOut();

  bool writePLYFile(const std::string& fileName, int format);
  static bool writePoints(const std::string& fileName, int format, const vemo_PLYPoints& points);

private:
  vemo_Solid* solid = nullptr;
  vemo_IndexFaceSet* faceSet = nullptr;
};
