/*
 * Holds a mesh of all triangles or all quadrilaterals as packed float positions and 32-bit corner
 * indices, builds it from several input forms, and keeps edges, face normals and vertex normals
 * derived from it. Every build goes through allocate, which drops all derived arrays. A mesh whose
 * corners share no vertex then takes a shortcut; any other mesh gets an edge list and leaves the
 * normals to the update methods. Moving a vertex records it once in movedVertices_, and
 * updateFaceNormals later recomputes only the faces around those vertices. Each recomputed face
 * queues its corners in pendingVertices_ for updateVertexNormals, while clones copy a source's
 * arrays and borrow its animation through the clone links.
 */
#include "engine/shape/IndexFaceSet.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/ChangeCount.h"
#include "engine/shape/D3DXAnimation.h"

namespace {
// Edge rows longer than this are freed of repeats through a mark per vertex.
constexpr int32_t LONG_EDGE_ROW = 32;

// Scales the triple to unit length; a zero or non-finite length leaves it as it is, so a zero-area
// face keeps the zero vector instead of dividing by zero.
inline void normalizeInto(double x, double y, double z, float* out) {
  double len = std::sqrt(x * x + y * y + z * z);
  if (len > 0.0 && std::isfinite(len)) {
    x /= len;
    y /= len;
    z /= len;
  }
  out[0] = static_cast<float>(x);
  out[1] = static_cast<float>(y);
  out[2] = static_cast<float>(z);
}

// (b - a) x (c - b) for three float triples, in double precision.
inline void cornerCross(const float* a, const float* b, const float* c, double* n) {
  double ux = double(b[0]) - a[0], uy = double(b[1]) - a[1], uz = double(b[2]) - a[2];
  double vx = double(c[0]) - b[0], vy = double(c[1]) - b[1], vz = double(c[2]) - b[2];
  n[0] = uy * vz - uz * vy;
  n[1] = uz * vx - ux * vz;
  n[2] = ux * vy - uy * vx;
}

// Reads the triple at index, or returns a default-constructed vector when index is negative or its
// three floats would pass the end of the array.
inline vemo_Vector readTriple(const std::vector<float>& array, int index) {
  if (index < 0 || 3 * static_cast<size_t>(index) + 2 >= array.size()) return vemo_Vector();
  const float* p = &array[3 * static_cast<size_t>(index)];
  return vemo_Vector(p[0], p[1], p[2]);
}

// Writes the triple at index, narrowing to float; returns false and writes nothing when index is
// outside the array.
inline bool writeTriple(std::vector<float>& array, int index, const vemo_Vector& v) {
  if (index < 0 || 3 * static_cast<size_t>(index) + 2 >= array.size()) return false;
  float* p = &array[3 * static_cast<size_t>(index)];
  p[0] = static_cast<float>(v.x);
  p[1] = static_cast<float>(v.y);
  p[2] = static_cast<float>(v.z);
  return true;
}

}  // namespace

// The palette pointer refers to this object's own member, which stays valid because copying and
// assignment are deleted.
vemo_IndexFaceSet::vemo_IndexFaceSet() : vemo_ParserData(OBJ_SHAPE) {
  setPalette(&palette_);
  setObjectType(OBJ_INDEX_FACE_SET);
}

// Leaves the clone tree and frees an owned animation, so no clone keeps a pointer to this set or
// to its animation.
vemo_IndexFaceSet::~vemo_IndexFaceSet() { releaseAnimationLinks(); }

// Zero before the first build, which makes getFaceVertex return -1 and getFaceVertices an empty
// list.
int vemo_IndexFaceSet::getCornerCount() const {
  if (faceType_ == FACE_TYPE_TRIANGLE) return 3;
  if (faceType_ == FACE_TYPE_QUAD) return 4;
  return 0;
}

vemo_Vector vemo_IndexFaceSet::getVertexPosition(int vertex) const {
  if (vertex < 0 || vertex >= vertexCount_) return vemo_Vector();
  return readTriple(pos_, vertex);
}

// Adds every stored position to box; returns false when there is none, as before any build, so the
// caller knows the box is unchanged.
bool vemo_IndexFaceSet::extendBounds(vemo_Box& box) const {
  const int n = getVertexCount();
  for (int i = 0; i < n; ++i) box.extend(pos_[3 * i], pos_[3 * i + 1], pos_[3 * i + 2]);
  return n > 0;
}

int vemo_IndexFaceSet::getFaceVertex(int face, int corner) const {
  int corners = getCornerCount();
  if (face < 0 || face >= faceCount_ || corner < 0 || corner >= corners) return -1;
  return faceIndex_[static_cast<size_t>(face) * corners + corner];
}

// Copies the face's 0-based corner indices into a new vector; empty for an unbuilt set or a face
// out of range.
std::vector<int> vemo_IndexFaceSet::getFaceVertices(int face) const {
  int corners = getCornerCount();
  if (face < 0 || face >= faceCount_ || corners == 0) return {};
  const int32_t* first = &faceIndex_[static_cast<size_t>(face) * corners];
  return std::vector<int>(first, first + corners);
}

bool vemo_IndexFaceSet::moveVertex(int vertex, const vemo_Vector& p, int order) {
  return moveVertex(vertex, p.x, p.y, p.z, order);
}

bool vemo_IndexFaceSet::moveVertex(int vertex, const double p[3], int order) {
  return moveVertex(vertex, p[0], p[1], p[2], order);
}

// order is subtracted first, so a caller counting from 1 passes order 1 and vertex 1 moves index
// 0.
bool vemo_IndexFaceSet::moveVertex(int vertex, double x, double y, double z, int order) {
  int index = vertex - order;
  if (index < 0 || index >= vertexCount_) return false;
  storePosition(index, x, y, z);
  return true;
}

// The counter is shared by every face set, so no two changes anywhere get the same version and a
// drawer cannot mistake one set's version for another's.
void vemo_IndexFaceSet::markGeometryChanged() {
  static uint64_t lastVersion = 0;
  geometryVersion_ = ++lastVersion;
  vemo_noteChange();
}

// Stores the position and records the vertex for the next normal update; movedMark_ keeps a vertex
// moved twice from entering movedVertices_ twice, so its faces are visited once per pass.
void vemo_IndexFaceSet::storePosition(int index, double x, double y, double z) {
  float* p = &pos_[3 * static_cast<size_t>(index)];
  p[0] = static_cast<float>(x);
  p[1] = static_cast<float>(y);
  p[2] = static_cast<float>(z);
  modifyFlag_ = true;
  markGeometryChanged();
  if (!movedMark_[static_cast<size_t>(index)]) {
    movedMark_[static_cast<size_t>(index)] = 1;
    movedVertices_.push_back(index);
  }
}

vemo_Vector vemo_IndexFaceSet::getFaceNormal(int face, int order) const {
  return readTriple(faceNormal_, face - order);
}

// A face normal set here raises the change note but, unlike a vertex normal, not the geometry
// version.
bool vemo_IndexFaceSet::setFaceNormal(int face, const vemo_Vector& n, int order) {
  if (!writeTriple(faceNormal_, face - order, n)) return false;
  vemo_noteChange();
  return true;
}

vemo_Vector vemo_IndexFaceSet::getVertexNormal(int vertex, int order) const {
  return readTriple(vertexNormal_, vertex - order);
}

bool vemo_IndexFaceSet::setVertexNormal(int vertex, const vemo_Vector& n, int order) {
  if (!writeTriple(vertexNormal_, vertex - order, n)) return false;
  markGeometryChanged();
  return true;
}

// The first successful call marks material IDs as in use.
bool vemo_IndexFaceSet::setFaceMaterialID(int face, int id) {
  if (face < 0 || static_cast<size_t>(face) >= faceMaterialID_.size()) return false;
  faceMaterialID_[static_cast<size_t>(face)] = id;
  faceMaterialUsed_ = true;
  vemo_noteChange();
  return true;
}

int vemo_IndexFaceSet::getFaceMaterialID(int face) const {
  if (face < 0 || static_cast<size_t>(face) >= faceMaterialID_.size()) return -1;
  return faceMaterialID_[static_cast<size_t>(face)];
}

// Rejects zero faces, a corner count other than 3 or 4, or fewer than three vertices, keeping the
// old content. Otherwise it clears every derived array, so the empty normal arrays make the next
// update compute them all, and it resets the move records and sets each material ID to -1.
bool vemo_IndexFaceSet::allocate(int faceCount, int vertsPerFace, int vertexCount, std::vector<float>* positions) {
  if (faceCount <= 0 || (vertsPerFace != 3 && vertsPerFace != 4) || vertexCount < 3) return false;
  vertexNormal_.clear();
  faceNormal_.clear();
  edgeIndex_.clear();
  vertexFaceStart_.clear();
  vertexFaceList_.clear();
  vertexNormalFlag_.clear();
  pendingVertices_.clear();
  faceNormalFlag_.clear();
  movedVertices_.clear();
  if (positions) {
    // positions must already hold 3 * vertexCount floats; the caller's vector is left empty after
    // the move.
    pos_ = std::move(*positions);
    positions->clear();
  } else {
    pos_.assign(3 * static_cast<size_t>(vertexCount), 0.0f);
  }
  faceIndex_.assign(static_cast<size_t>(faceCount) * vertsPerFace, 0);
  movedMark_.assign(static_cast<size_t>(vertexCount), 0);
  faceType_ = vertsPerFace == 3 ? FACE_TYPE_TRIANGLE : FACE_TYPE_QUAD;
  vertexCount_ = vertexCount;
  faceCount_ = faceCount;
  faceMaterialID_.assign(static_cast<size_t>(faceCount), -1);
  faceMaterialUsed_ = false;
  modifyFlag_ = true;
  faceNormalComputations_ = 0;
  markGeometryChanged();
  return true;
}

bool vemo_IndexFaceSet::buildFromFaces(const std::vector<vemo_Vector>& vertices,
                                       const std::vector<std::vector<int>>& faces,
                                       const std::vector<int>* materialIDs, int) {
  // An empty face list counts as success and leaves the earlier mesh untouched.
  if (faces.empty()) return true;
  // The first face fixes the corner count; a face of any other size rejects the whole list below.
  const size_t corners = faces.front().size();
  if (corners != 3 && corners != 4) return false;
  const int vertexCount = static_cast<int>(vertices.size());
  // An index outside the vertex list would make every later normal update
  // read and write outside the arrays, so such a face list is refused.
  for (const std::vector<int>& face : faces) {
    if (face.size() != corners) return false;
    for (int index : face)
      if (index < 1 || index > vertexCount) return false;
  }
  if (!allocate(static_cast<int>(faces.size()), static_cast<int>(corners), vertexCount)) return false;
  for (int v = 0; v < vertexCount; ++v) {
    const vemo_Vector& p = vertices[static_cast<size_t>(v)];
    float* out = &pos_[3 * static_cast<size_t>(v)];
    out[0] = static_cast<float>(p.x);
    out[1] = static_cast<float>(p.y);
    out[2] = static_cast<float>(p.z);
  }
  int32_t* out = faceIndex_.data();
  // Converts the 1-based input to the 0-based indices that are stored.
  for (const std::vector<int>& face : faces)
    for (int index : face) *out++ = index - 1;
  finishFaceBuild(materialIDs);
  return true;
}

bool vemo_IndexFaceSet::buildFromFaceList(const vemo_FaceList& list, const std::vector<int>* materialIDs, int) {
  const size_t faceCount = list.faceCount();
  if (faceCount == 0) return true;
  // All faces must have the first face's corner count: the start table is checked to be exactly 0,
  // c, 2c, ..., so a list mixing triangles and quadrilaterals is refused.
  const size_t corners = static_cast<size_t>(list.faceStart[1] - list.faceStart[0]);
  if (corners != 3 && corners != 4) return false;
  // Guards the 32-bit storage: faceCount * corners and the vertex count must both fit in int32.
  if (faceCount > INT32_MAX / corners || list.vertexCount() > INT32_MAX) return false;
  const int32_t* start = list.faceStart.data();
  for (size_t f = 0; f <= faceCount; ++f)
    if (static_cast<size_t>(start[f]) != f * corners) return false;
  const int32_t vertexCount = static_cast<int32_t>(list.vertexCount());
  const int32_t* index = list.corners.data();
  const size_t indexCount = faceCount * corners;
  for (size_t i = 0; i < indexCount; ++i)
    if (index[i] < 1 || index[i] > vertexCount) return false;
  if (!allocate(static_cast<int>(faceCount), static_cast<int>(corners), vertexCount)) return false;
  const double* p = list.positions.data();
  float* pos = pos_.data();
  // Narrows each double coordinate to float, three per vertex.
  for (size_t k = 0; k < pos_.size(); ++k) pos[k] = static_cast<float>(p[k]);
  int32_t* out = faceIndex_.data();
  for (size_t i = 0; i < indexCount; ++i) out[i] = index[i] - 1;
  finishFaceBuild(materialIDs);
  return true;
}

bool vemo_IndexFaceSet::buildFromTriangles(std::vector<float>& corners, int) {
  // Nine floats per triangle; a size not divisible by nine is refused. Each triangle gets its own
  // three vertices, so the faces read 0, 1, 2, ... and finishFaceBuild takes its shortcut.
  const size_t faceCount = corners.size() / 9;
  if (corners.size() != 9 * faceCount || faceCount > INT32_MAX / 3) return false;
  if (faceCount == 0) return true;
  const int32_t vertexCount = static_cast<int32_t>(3 * faceCount);
  // The corner floats move into pos_, leaving the caller's vector empty.
  if (!allocate(static_cast<int>(faceCount), 3, vertexCount, &corners)) return false;
  std::iota(faceIndex_.begin(), faceIndex_.end(), 0);
  finishFaceBuild(nullptr);
  return true;
}

void vemo_IndexFaceSet::finishFaceBuild(const std::vector<int>* materialIDs) {
  // Corners that share no vertex need neither edge rows nor a vertex-face table. The general path
  // builds edges, and updateVertexNormals reaches the face normals through its full computation.
  if (cornersUnshared()) {
    buildUnsharedEdgeList();
    if (faceType_ == FACE_TYPE_TRIANGLE) {
      computeUnsharedTriangleNormals();
    } else {
      // Face normals come first, while vertexNormal_ is still empty so no vertex is queued; the
      // vertex normals then copy them.
      computeAllFaceNormals();
      computeUnsharedVertexNormals();
    }
  } else {
    buildEdgeList();
    updateVertexNormals();
  }
  // Material IDs are taken only when there is exactly one per face; otherwise they stay -1 and are
  // not marked as used.
  if (materialIDs && materialIDs->size() == static_cast<size_t>(faceCount_)) {
    std::copy(materialIDs->begin(), materialIDs->end(), faceMaterialID_.begin());
    faceMaterialUsed_ = true;
  }
}

// Indices here count from order, not from 1. Only the edge list is built; normals follow on the
// next update because allocate cleared them.
bool vemo_IndexFaceSet::buildFromArrays(int faceCount, int vertsPerFace, const int* indices, int vertexCount,
                                        const vemo_Vector* positions, int order) {
  if (!indices || !positions || faceCount <= 0 || vertexCount < 0) return false;
  if (vertsPerFace != 3 && vertsPerFace != 4) return false;
  const size_t indexCount = static_cast<size_t>(faceCount) * vertsPerFace;
  for (size_t i = 0; i < indexCount; ++i) {
    long index = static_cast<long>(indices[i]) - order;
    // Any index out of range rejects the build before allocate, keeping the earlier mesh.
    if (index < 0 || index >= vertexCount) return false;
  }
  if (!allocate(faceCount, vertsPerFace, vertexCount)) return false;
  for (int v = 0; v < vertexCount; ++v) {
    float* out = &pos_[3 * static_cast<size_t>(v)];
    out[0] = static_cast<float>(positions[v].x);
    out[1] = static_cast<float>(positions[v].y);
    out[2] = static_cast<float>(positions[v].z);
  }
  for (size_t i = 0; i < indexCount; ++i) faceIndex_[i] = indices[i] - order;
  buildEdgeList();
  return true;
}

// Lists each undirected edge once as a pair (smaller, larger), sorted by the smaller end.
// Triangles (0,1,2) and (2,1,3) give rows 0: {1,2}, 1: {2,2,3}, 2: {3}; dropping the repeated 2
// yields edges 0-1, 0-2, 1-2, 1-3, 2-3.
void vemo_IndexFaceSet::buildEdgeList() {
  const int corners = getCornerCount();
  const size_t indexCount = faceIndex_.size();
  // Rows by smaller vertex index, each in first-seen order: count, place, then
  // drop repeats within each row.
  std::vector<int32_t> rowStart(static_cast<size_t>(vertexCount_) + 1, 0);
  for (size_t base = 0; base < indexCount; base += corners)
    for (int k = 0; k < corners; ++k) {
      int32_t a = faceIndex_[base + k], b = faceIndex_[base + (k + 1) % corners];
      // Counted at slot min + 1, so the prefix sum below turns counts into row starts: counts 2,
      // 3, 1 for vertices 0 to 2 become starts 0, 2, 5, 6.
      ++rowStart[static_cast<size_t>(std::min(a, b)) + 1];
    }
  for (size_t v = 0; v < static_cast<size_t>(vertexCount_); ++v) rowStart[v + 1] += rowStart[v];
  std::vector<int32_t> larger(indexCount);
  for (size_t base = 0; base < indexCount; base += corners)
    for (int k = 0; k < corners; ++k) {
      int32_t a = faceIndex_[base + k], b = faceIndex_[base + (k + 1) % corners];
      // Each placement advances its row's start, which is why the starts end up one row ahead.
      larger[static_cast<size_t>(rowStart[static_cast<size_t>(std::min(a, b))]++)] = std::max(a, b);
    }
  // Placing moved each row's start to the next row's; shift them back.
  std::copy_backward(rowStart.begin(), rowStart.end() - 1, rowStart.end());
  rowStart[0] = 0;
  edgeIndex_.clear();
  // At most one edge per corner, two ints each.
  edgeIndex_.reserve(indexCount * 2);
  // A short row is searched for repeats; a long one (the hub of a fan, an
  // edge shared by many faces) marks the ends it has taken, or the search
  // would grow with the square of the row.
  std::vector<int32_t> takenInRow;
  for (int32_t v = 0; v < vertexCount_; ++v) {
    const int32_t* row = larger.data() + rowStart[static_cast<size_t>(v)];
    const int32_t length = rowStart[static_cast<size_t>(v) + 1] - rowStart[static_cast<size_t>(v)];
    const bool marking = length > LONG_EDGE_ROW;
    // The mark table is made once, for the first long row, and reused: each entry holds the last
    // row that took that end, so it needs no clearing between rows.
    if (marking && takenInRow.empty()) takenInRow.assign(static_cast<size_t>(vertexCount_), -1);
    for (int32_t i = 0; i < length; ++i) {
      if (marking) {
        int32_t& taken = takenInRow[static_cast<size_t>(row[i])];
        if (taken == v) continue;
        taken = v;
      } else if (std::find(row, row + i, row[i]) != row + i) {
        continue;
      }
      edgeIndex_.push_back(v);
      edgeIndex_.push_back(row[i]);
    }
  }
  edgeIndex_.shrink_to_fit();
}

// True only when faceIndex_ is exactly 0, 1, 2, ... over every vertex, which buildFromTriangles
// always produces.
bool vemo_IndexFaceSet::cornersUnshared() const {
  if (faceIndex_.size() != static_cast<size_t>(vertexCount_)) return false;
  const int32_t* index = faceIndex_.data();
  for (int32_t i = 0; i < vertexCount_; ++i)
    if (index[i] != i) return false;
  return true;
}

void vemo_IndexFaceSet::buildUnsharedEdgeList() {
  // Each face has its own vertices, numbered on from base: its edges are
  // all new, and the general rule (rows by smaller end, first-seen order)
  // gives base's two edges first, then each later corner's edge to the next.
  const int32_t corners = getCornerCount();
  // One edge per corner, two ints each. A quadrilateral at base 4 writes 4-5, 4-7, 5-6, 6-7.
  edgeIndex_.resize(2 * faceIndex_.size());
  int32_t* out = edgeIndex_.data();
  for (int32_t base = 0; base < vertexCount_; base += corners) {
    *out++ = base;
    *out++ = base + 1;
    *out++ = base;
    *out++ = base + corners - 1;
    for (int32_t k = 1; k + 1 < corners; ++k) {
      *out++ = base + k;
      *out++ = base + k + 1;
    }
  }
}

void vemo_IndexFaceSet::computeUnsharedTriangleNormals() {
  // Each triangle's normal from its own three corners, then each corner's
  // vertex normal from it alone, in one pass: what the full computations of
  // face and vertex normals give here, without their bookkeeping per face.
  faceNormal_.resize(3 * static_cast<size_t>(faceCount_));
  // A flag of 1 leaves each face ready for the next update pass; vertex flags of 0 and an empty
  // pending list mean no vertex normal is outstanding.
  faceNormalFlag_.assign(static_cast<size_t>(faceCount_), 1);
  vertexNormal_.resize(3 * static_cast<size_t>(vertexCount_));
  vertexNormalFlag_.assign(static_cast<size_t>(vertexCount_), 0);
  pendingVertices_.clear();
  const float* p = pos_.data();
  float* face = faceNormal_.data();
  float* vertex = vertexNormal_.data();
  // Triangle f owns vertices 3f to 3f+2, whose nine floats are consecutive, so positions and
  // vertex normals both step by nine.
  for (int32_t f = 0; f < faceCount_; ++f, p += 9, face += 3, vertex += 9) {
    double n[3];
    cornerCross(p, p + 3, p + 6, n);
    normalizeInto(n[0], n[1], n[2], face);
    // The float face normal is normalized again, as computeVertexNormal does with a one-term sum,
    // so both paths give the same result.
    normalizeInto(face[0], face[1], face[2], vertex);
    std::copy(vertex, vertex + 3, vertex + 3);
    std::copy(vertex, vertex + 3, vertex + 6);
  }
  faceNormalComputations_ += static_cast<uint64_t>(faceCount_);
  // allocate already emptied the moved list, so updateFaceNormals has nothing left to do.
  modifyFlag_ = false;
}

void vemo_IndexFaceSet::computeUnsharedVertexNormals() {
  // A vertex's only face gives its normal, normalized as a one-term sum.
  const size_t corners = static_cast<size_t>(getCornerCount());
  vertexNormal_.resize(3 * static_cast<size_t>(vertexCount_));
  vertexNormalFlag_.assign(static_cast<size_t>(vertexCount_), 0);
  pendingVertices_.clear();
  const float* face = faceNormal_.data();
  float* out = vertexNormal_.data();
  // Vertex normals are written in corner order, which equals vertex order because each corner is
  // its own vertex.
  for (size_t f = 0; f < static_cast<size_t>(faceCount_); ++f, face += 3) {
    float n[3];
    normalizeInto(face[0], face[1], face[2], n);
    for (size_t k = 0; k < corners; ++k, out += 3) std::copy(n, n + 3, out);
  }
}

// Builds the faces around each vertex by counting, prefix-summing and placing, as buildEdgeList
// does. A face is listed once for each of its corners at a vertex: faces (0,1,2) and (2,1,3) give
// vertex 1 the faces 0 and 1, and vertex 3 only face 1.
void vemo_IndexFaceSet::buildVertexFaces() {
  const int corners = getCornerCount();
  vertexFaceStart_.assign(static_cast<size_t>(vertexCount_) + 1, 0);
  for (int32_t index : faceIndex_) ++vertexFaceStart_[static_cast<size_t>(index) + 1];
  for (size_t v = 0; v < static_cast<size_t>(vertexCount_); ++v) vertexFaceStart_[v + 1] += vertexFaceStart_[v];
  vertexFaceList_.assign(faceIndex_.size(), 0);
  for (size_t i = 0; i < faceIndex_.size(); ++i)
    vertexFaceList_[static_cast<size_t>(vertexFaceStart_[static_cast<size_t>(faceIndex_[i])]++)] =
        static_cast<int32_t>(i / static_cast<size_t>(corners));
  // Placing moved each vertex's start to the next vertex's; shift them back.
  std::copy_backward(vertexFaceStart_.begin(), vertexFaceStart_.end() - 1, vertexFaceStart_.end());
  vertexFaceStart_[0] = 0;
}

// Computes one face normal and clears that face's flag so the same pass skips it. It then queues
// each corner for a vertex-normal update unless it is already queued; nothing is queued while
// vertexNormal_ is empty, as during a first full computation.
void vemo_IndexFaceSet::computeFaceNormal(int face) {
  const int corners = getCornerCount();
  const int32_t* index = &faceIndex_[static_cast<size_t>(face) * corners];
  const float* p[4];
  for (int k = 0; k < corners; ++k) p[k] = &pos_[3 * static_cast<size_t>(index[k])];
  float* out = &faceNormal_[3 * static_cast<size_t>(face)];
  double sum[3] = {0.0, 0.0, 0.0};
  if (corners == 3) {
    cornerCross(p[0], p[1], p[2], sum);
  } else {
    // Corner crosses that disagree with the overall turn are flipped, so a
    // bent or bow-tie quadrilateral still gets the normal of its main side.
    double n[4][3];
    // Cross at each corner from the edges into and out of it. For the unit square (0,0,0),
    // (1,0,0), (1,1,0), (0,1,0) each is (0,0,1), summing to (0,0,4), normalized to (0,0,1).
    for (int k = 1; k <= 4; ++k) {
      cornerCross(p[(k - 1) % 4], p[k % 4], p[(k + 1) % 4], n[k - 1]);
      for (int c = 0; c < 3; ++c) sum[c] += n[k - 1][c];
    }
    double total[3] = {sum[0], sum[1], sum[2]};
    sum[0] = sum[1] = sum[2] = 0.0;
    for (int k = 0; k < 4; ++k) {
      // A corner whose cross points against the total counts negated; a zero total gives a dot of
      // 0 and keeps every sign.
      double sign = n[k][0] * total[0] + n[k][1] * total[1] + n[k][2] * total[2] < 0.0 ? -1.0 : 1.0;
      for (int c = 0; c < 3; ++c) sum[c] += sign * n[k][c];
    }
  }
  normalizeInto(sum[0], sum[1], sum[2], out);
  faceNormalFlag_[static_cast<size_t>(face)] = 0;
  ++faceNormalComputations_;
  if (vertexNormal_.empty()) return;
  for (int k = 0; k < corners; ++k) {
    uint8_t& flag = vertexNormalFlag_[static_cast<size_t>(index[k])];
    if (flag) continue;
    flag = 1;
    pendingVertices_.push_back(index[k]);
  }
}

// Unweighted sum of the unit normals of the faces around the vertex: faces with (0,0,1) and
// (1,0,0) give (1,0,1), stored as about (0.707, 0, 0.707). A vertex in no face keeps the zero
// vector.
void vemo_IndexFaceSet::computeVertexNormal(int vertex) {
  double sum[3] = {0.0, 0.0, 0.0};
  for (int32_t i = vertexFaceStart_[static_cast<size_t>(vertex)]; i < vertexFaceStart_[static_cast<size_t>(vertex) + 1];
       ++i) {
    const float* n = &faceNormal_[3 * static_cast<size_t>(vertexFaceList_[static_cast<size_t>(i)])];
    sum[0] += n[0];
    sum[1] += n[1];
    sum[2] += n[2];
  }
  normalizeInto(sum[0], sum[1], sum[2], &vertexNormal_[3 * static_cast<size_t>(vertex)]);
  vertexNormalFlag_[static_cast<size_t>(vertex)] = 0;
}

// Recomputes every face, then sets all flags back to 1 because computeFaceNormal cleared them. The
// moved records are emptied since no face is left out of date; if vertex normals exist, every
// vertex ends up queued.
void vemo_IndexFaceSet::computeAllFaceNormals() {
  faceNormal_.assign(3 * static_cast<size_t>(faceCount_), 0.0f);
  faceNormalFlag_.assign(static_cast<size_t>(faceCount_), 1);
  for (int f = 0; f < faceCount_; ++f) computeFaceNormal(f);
  std::fill(faceNormalFlag_.begin(), faceNormalFlag_.end(), 1);
  for (int32_t v : movedVertices_) movedMark_[static_cast<size_t>(v)] = 0;
  movedVertices_.clear();
  modifyFlag_ = false;
}

void vemo_IndexFaceSet::computeAllVertexNormals() {
  // Face normals must be current, including those around vertices moved
  // since the face normals were last brought up to date.
  updateFaceNormals();
  // The faces around each vertex are what later updates need too; summing
  // through them saves a double-precision sum array for every vertex.
  if (vertexFaceStart_.empty()) buildVertexFaces();
  vertexNormal_.assign(3 * static_cast<size_t>(vertexCount_), 0.0f);
  vertexNormalFlag_.assign(static_cast<size_t>(vertexCount_), 0);
  pendingVertices_.clear();
  for (int v = 0; v < vertexCount_; ++v) computeVertexNormal(v);
}

void vemo_IndexFaceSet::updateFaceNormals() {
  // A negative count means nothing was ever built.
  if (faceCount_ < 0) return;
  if (faceNormal_.empty()) {
    computeAllFaceNormals();
    return;
  }
  // No vertex moved since the last pass.
  if (!modifyFlag_) return;
  if (vertexFaceStart_.empty()) buildVertexFaces();
  for (int32_t v : movedVertices_)
    for (int32_t i = vertexFaceStart_[static_cast<size_t>(v)]; i < vertexFaceStart_[static_cast<size_t>(v) + 1]; ++i) {
      int32_t face = vertexFaceList_[static_cast<size_t>(i)];
      // A face around two moved vertices is found twice but computed once, since the first
      // computation cleared its flag.
      if (faceNormalFlag_[static_cast<size_t>(face)]) computeFaceNormal(face);
    }
  // Only the faces of this pass lost their flag; giving it back to them alone
  // keeps the pass proportional to the moved vertices.
  for (int32_t v : movedVertices_) {
    for (int32_t i = vertexFaceStart_[static_cast<size_t>(v)]; i < vertexFaceStart_[static_cast<size_t>(v) + 1]; ++i)
      faceNormalFlag_[static_cast<size_t>(vertexFaceList_[static_cast<size_t>(i)])] = 1;
    movedMark_[static_cast<size_t>(v)] = 0;
  }
  movedVertices_.clear();
  modifyFlag_ = false;
}

// Without vertex normals everything is computed in full. Otherwise face normals are brought up to
// date first, which queues the corners of each recomputed face.
void vemo_IndexFaceSet::updateVertexNormals() {
  if (faceCount_ < 0) return;
  if (vertexNormal_.empty()) {
    computeAllVertexNormals();
    return;
  }
  if (modifyFlag_) updateFaceNormals();
  // Face updates run on their own (flat drawing) also flag vertices, so the
  // pending list is worked off even when no vertex moved since.
  for (int32_t v : pendingVertices_)
    if (vertexNormalFlag_[static_cast<size_t>(v)]) computeVertexNormal(v);
  pendingVertices_.clear();
}

// Before any face normal exists, only face normals are computed; after that, vertex normals are
// kept current too, which also updates the faces.
void vemo_IndexFaceSet::updateNormals() {
  if (faceNormal_.empty())
    updateFaceNormals();
  else
    updateVertexNormals();
}

// Ignores null and itself. Leaves any earlier source first; if it owned an animation, clears that
// pointer in every clone below before deleting it, so none keeps the freed object.
void vemo_IndexFaceSet::cloneShape(vemo_IndexFaceSet* source) {
  if (!source || source == this) return;
  forgetSource();
  if (ownsAnimation_) {
    clearCloneAnimations();
    delete animation_;
  }
  vemo_Shape::operator=(*source);
  palette_ = source->palette_;
  pos_ = source->pos_;
  restPos_ = source->restPos_;
  // The copy gets a version of its own even though its content equals the source's.
  markGeometryChanged();
  vertexNormal_ = source->vertexNormal_;
  faceNormal_ = source->faceNormal_;
  faceIndex_ = source->faceIndex_;
  edgeIndex_ = source->edgeIndex_;
  vertexFaceStart_ = source->vertexFaceStart_;
  vertexFaceList_ = source->vertexFaceList_;
  modifyFlag_ = source->modifyFlag_;
  vertexNormalFlag_ = source->vertexNormalFlag_;
  pendingVertices_ = source->pendingVertices_;
  faceNormalFlag_ = source->faceNormalFlag_;
  movedVertices_ = source->movedVertices_;
  movedMark_ = source->movedMark_;
  faceMaterialID_ = source->faceMaterialID_;
  faceMaterialUsed_ = source->faceMaterialUsed_;
  vertexCount_ = source->vertexCount_;
  faceCount_ = source->faceCount_;
  faceType_ = source->faceType_;
  // The animation is shared but not owned, so only the source deletes it.
  animation_ = source->animation_;
  ownsAnimation_ = false;
  cloneFlag_ = true;
  cloneSource_ = source;
  // The source's list lets it reach this clone when its animation goes away.
  source->clones_.push_back(this);
}

// Removes this set from its source's clone list and clears the link; a set with no source is left
// as it is.
void vemo_IndexFaceSet::forgetSource() {
  if (!cloneSource_) return;
  std::vector<vemo_IndexFaceSet*>& siblings = cloneSource_->clones_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  cloneSource_ = nullptr;
  cloneFlag_ = false;
}

// The owned animation is deleted first and the clones' pointers to it are cleared right after. The
// direct clones then lose their source link and become ordinary sets, while clones further down
// keep theirs.
void vemo_IndexFaceSet::releaseAnimationLinks() {
  forgetSource();
  if (ownsAnimation_) delete animation_;
  animation_ = nullptr;
  ownsAnimation_ = false;
  clearCloneAnimations();
  for (vemo_IndexFaceSet* clone : clones_) {
    clone->cloneFlag_ = false;
    clone->cloneSource_ = nullptr;
  }
  clones_.clear();
}

// Clones further down lose only the animation pointer; their own clone links
// stay, so that every face set still finds its source when it goes.
void vemo_IndexFaceSet::clearCloneAnimations() {
  // Walks the whole tree below this set with an explicit stack instead of recursion.
  std::vector<vemo_IndexFaceSet*> pending(clones_);
  while (!pending.empty()) {
    vemo_IndexFaceSet* next = pending.back();
    pending.pop_back();
    next->animation_ = nullptr;
    pending.insert(pending.end(), next->clones_.begin(), next->clones_.end());
  }
}

// Makes and owns an empty animation on first use; a clone already holds its source's, so it gets
// the borrowed one back.
vemo_D3DXAnimation* vemo_IndexFaceSet::getAnimation() {
  if (!animation_) {
    animation_ = new vemo_D3DXAnimation();
    ownsAnimation_ = true;
  }
  return animation_;
}

// A clone first drops its link and its borrowed pointer, and its own clones lose theirs too, as
// they copied the same pointer; getAnimation then makes a fresh owned one.
vemo_D3DXAnimation* vemo_IndexFaceSet::getOwnAnimation() {
  if (cloneFlag_) {
    forgetSource();
    animation_ = nullptr;
    clearCloneAnimations();
  }
  return getAnimation();
}

// The first call, or one after the vertex count changed, saves the current positions as the rest
// pose, and each call poses from that rest pose so frames do not build on one another. Every
// vertex goes through moveVertex, so all are marked moved and the next update recomputes every
// face normal.
void vemo_IndexFaceSet::applyAnimation(double time) {
  if (!animation_) return;
  if (restPos_.size() != pos_.size()) restPos_ = pos_;
  animation_->setTime(time);
  for (int v = 0; v < vertexCount_; ++v) moveVertex(v, animation_->getAnimatedPosition(v, readTriple(restPos_, v)), 0);
}

// Nothing to clear; each build replaces the arrays through allocate.
void vemo_IndexFaceSet::clearData() {}
