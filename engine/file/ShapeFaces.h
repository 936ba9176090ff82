#pragma once
// The vertices and faces of a face set or a half-edge solid in the order the
// model-file writers put them out: solid vertices numbered from 0 in ID
// order, solid loops in ID order with their vertices in loop order.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/solid/Topology.h"

class vemo_IndexFaceSet;
class vemo_Solid;

struct vemo_ShapeFaces {
  std::vector<vemo_Vector> positions;
  std::vector<std::vector<int>> faces;  // 0-based vertex numbers
  std::vector<int> materialIDs;         // per face, -1 for none
  std::vector<vemo_Loop> loops;         // per face, solids only

  std::unordered_map<int32_t, int> solidNumbers;  // solid vertex ID -> number

  // Takes the solid when it is given, otherwise the face set; false with neither.
  bool collect(vemo_Solid* solid, vemo_IndexFaceSet* faceSet);
  // Appends the triangles of solid loop `face` from its tesselation, three
  // vertex numbers each; the loop's tesselation flag keeps its value.
  void tesselate(size_t face, std::vector<int>& corners);
};
