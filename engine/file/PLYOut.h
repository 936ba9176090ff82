#pragma once
// Writes a face set, a half-edge solid or a point cloud as a PLY file, ASCII
// or binary of either byte order (vemo_PLYFormat): float x, y, z per vertex,
// with nx, ny, nz when the shape has vertex normals (every vertex of a face
// set; a solid's stored ones, zero for a vertex without one), a colour
// (uchar red, green, blue, alpha) and a per-point label when a cloud has
// them, and one vertex_indices list per face (a solid loop keeps all its
// corners) with the diffuse colour of the face's palette material (uchar
// red, green, blue, alpha) when any face names one. Fails, with the reason in
// getFailure, when there is no shape, the format is unknown or the file
// cannot be written (the system's reason: a missing folder, a full disk); a
// partly written file stays.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/file/WriterBase.h"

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

class vemo_PLYOut : public vemo_WriterBase {
public:
  // Without a shape it writes point clouds only.
  vemo_PLYOut() = default;
  explicit vemo_PLYOut(vemo_Solid* s) : solid(s) {}
  explicit vemo_PLYOut(vemo_IndexFaceSet* f) : faceSet(f) {}
  virtual ~vemo_PLYOut();

  bool writePLYFile(const std::string& fileName, int format);
  bool writePoints(const std::string& fileName, int format, const vemo_PLYPoints& points);

private:
  // Null, with the reason, for an unknown format or a file that cannot be made.
  vemo_FilePtr openFor(const std::string& fileName, int format);

  vemo_Solid* solid = nullptr;
  vemo_IndexFaceSet* faceSet = nullptr;
};
