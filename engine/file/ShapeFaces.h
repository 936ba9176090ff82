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
class vemo_ParserData;
class vemo_Solid;

struct vemo_ShapeFaces {
  std::vector<vemo_Vector> positions;
  std::vector<std::vector<int>> faces;  // 0-based vertex numbers
  std::vector<int> materialIDs;         // per face, -1 for none
  std::vector<vemo_Loop> loops;         // per face, solids only

  std::unordered_map<int32_t, int> solidNumbers;  // solid vertex ID -> number
  // Per vertex, after collectNormals: the normal the shape draws it with (a
  // face set's vertex normal, a solid vertex's stored one), zero for none.
  std::vector<vemo_Vector> normals;
  std::vector<uint8_t> hasNormal;

  // Takes the solid when it is given, otherwise the face set; false with neither.
  bool collect(vemo_Solid* solid, vemo_IndexFaceSet* faceSet);
  // Fills normals and hasNormal in the order of positions; a face set's
  // normals are brought up to date first.
  void collectNormals(vemo_Solid* solid, vemo_IndexFaceSet* faceSet);
  bool anyNormal() const;
  // Appends the triangles of solid loop `face` from its tesselation, three
  // vertex numbers each; the loop's tesselation flag keeps its value.
  void tesselate(size_t face, std::vector<int>& corners);
};

// A file's normals, three floats per vertex numbered from 0 as the shape
// was built (zero for a vertex without one), made unit length, into a face set's vertex normals
// (kept until a vertex moves) or a solid's stored vertex normals (vertex ID
// k + 1; copies of vertices that its load repairs made get none). Nothing for
// other shapes or an empty list.
void vemo_putVertexNormals(vemo_ParserData& shape, const std::vector<float>& normals);
