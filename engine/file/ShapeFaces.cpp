/*
 * Flattens a half-edge solid or an index face set into vemo_ShapeFaces: positions, per-face lists
 * of vertex numbers and material IDs, plus, for solids, each face's loop and a map from vertex ID
 * to its 0-based number. collect must run before tesselate, which reads the loops and solidNumbers
 * that collect filled. collectNormals walks vertices in the same order as collect, so normals line
 * up with positions. vemo_putVertexNormals goes the other way, writing a file's per-vertex normals
 * back into a face set or a solid.
 */
#include "engine/file/ShapeFaces.h"

#include <algorithm>
#include <unordered_map>

#include "engine/shape/IndexFaceSet.h"
#include "engine/solid/Solid.h"

namespace {
// Numbers vertices in the order nextVertex yields them, then writes each loop as those numbers;
// emplace keeps the first number if an ID comes twice.
void collectSolid(vemo_Solid& solid, vemo_ShapeFaces& out) {
  std::unordered_map<int32_t, int>& number = out.solidNumbers;
  for (vemo_Vertex v = solid.nextVertex(vemo_Vertex()); v; v = solid.nextVertex(v)) {
    number.emplace(v.getID(), static_cast<int>(out.positions.size()));
    out.positions.push_back(v.getPos());
  }
  for (vemo_Loop l = solid.nextLoop(vemo_Loop()); l; l = solid.nextLoop(l)) {
    std::vector<int> face;
    const vemo_Half first = l.getOneH();
    vemo_Half h = first;
    // Walks at most countHalves half-edges from getOneH and stops early on a null half, so a
    // broken ring cannot loop forever.
    for (int32_t n = l.countHalves(); n > 0 && h; --n, h = h.getNH()) face.push_back(number[h.getV().getID()]);
    out.faces.push_back(face);
    out.materialIDs.push_back(l.getMaterialID());
    out.loops.push_back(l);
  }
}

// The face set is copied as is, so face vertex lists keep the set's own numbering and need no ID
// map.
void collectFaceSet(const vemo_IndexFaceSet& set, vemo_ShapeFaces& out) {
  for (int i = 0; i < set.getVertexCount(); ++i) out.positions.push_back(set.getVertexPosition(i));
  for (int f = 0; f < set.getFaceCount(); ++f) {
    out.faces.push_back(set.getFaceVertices(f));
    out.materialIDs.push_back(set.getFaceMaterialID(f));
  }
}
}  // namespace

bool vemo_ShapeFaces::collect(vemo_Solid* solid, vemo_IndexFaceSet* faceSet) {
  if (solid) collectSolid(*solid, *this);
  else if (faceSet) collectFaceSet(*faceSet, *this);
  // True whenever a shape was given, even one with no vertices.
  return solid || faceSet;
}

void vemo_ShapeFaces::collectNormals(vemo_Solid* solid, vemo_IndexFaceSet* faceSet) {
  normals.clear();
  hasNormal.clear();
  if (solid) {
    for (vemo_Vertex v = solid->nextVertex(vemo_Vertex()); v; v = solid->nextVertex(v)) {
      // A vertex counts as having a normal only when it is flagged valid and its pointer is
      // non-null; otherwise a zero vector keeps the list aligned with positions.
      const bool valid = v.isNormValid() && v.getNorm();
      normals.push_back(valid ? *v.getNorm() : vemo_Vector());
      hasNormal.push_back(valid);
    }
    return;
  }
  if (!faceSet) return;
  // Face-set normals are recomputed first and every vertex is marked as having one.
  faceSet->updateVertexNormals();
  for (int i = 0; i < faceSet->getVertexCount(); ++i) normals.push_back(faceSet->getVertexNormal(i));
  hasNormal.assign(normals.size(), 1);
}

bool vemo_ShapeFaces::anyNormal() const {
  return std::find(hasNormal.begin(), hasNormal.end(), 1) != hasNormal.end();
}

void vemo_ShapeFaces::tesselate(size_t face, std::vector<int>& corners) {
  // The tesselation is made only while the loop's flag is on.
  vemo_Loop& loop = loops[face];
  // The caller's mode is saved and put back after the lookup, so forcing it to 1 here leaves no
  // trace.
  const uint8_t formerMode = loop.getLoopTesselateMode();
  loop.setLoopTesselateMode(1);
  if (loop.isTesselated()) {
    const std::vector<int32_t>& ids = loop.getTessVertices();
    const std::vector<int32_t>& tess = loop.getTessIndices();
    // Takes complete triples only: with 7 indices, k runs 0 and 3 and the last index is dropped;
    // each index picks a vertex ID, mapped to its number through solidNumbers.
    for (size_t k = 0; k + 2 < tess.size(); k += 3)
      for (size_t c = k; c < k + 3; ++c) corners.push_back(solidNumbers[ids[size_t(tess[c])]]);
  }
  loop.setLoopTesselateMode(formerMode);
}

void vemo_putVertexNormals(vemo_ParserData& shape, const std::vector<float>& normals) {
  auto* faceSet = dynamic_cast<vemo_IndexFaceSet*>(&shape);
  auto* solid = dynamic_cast<vemo_Solid*>(&shape);
  if (normals.empty() || (!faceSet && !solid)) return;
  // Recomputed before the file's normals are set, so a vertex whose file normal is skipped still
  // has a computed one.
  if (faceSet) faceSet->updateVertexNormals();
  // Whole triples only: with 7 floats, two normals are used and the last float is ignored.
  for (size_t v = 0; v < normals.size() / 3; ++v) {
    vemo_Vector n(normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]);
    const double length = n.length();
    // A zero or NaN length fails this test and is skipped, leaving the vertex's normal as it was.
    if (!(length > 0.0)) continue;
    n = n * (1.0 / length);
    // Solid vertex IDs are taken as number + 1, so triple 0 goes to vertex 1; IDs the solid lacks
    // are skipped.
    const int32_t id = static_cast<int32_t>(v + 1);
    if (faceSet) faceSet->setVertexNormal(static_cast<int>(v), n);
    else if (solid->existVertex(id)) solid->getVertex(id).setNorm(n);
  }
}
