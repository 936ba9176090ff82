/*
 * Keeps independent triangles in two parallel flat arrays, with corner v of triangle tri at index
 * 3 * tri + v and triNum_ as their count. Each setter notes a change, then checks its ids and
 * values, reports most bad input and returns false, and only then grows the arrays through growTo
 * before writing, so a rejected call never changes the count. Getters never grow the mesh; outside
 * it they report and return default values. putIndexFaceSet passes the positions on with an
 * identity index list.
 */
#include "engine/image/MeshTexture.h"

#include "engine/ChangeCount.h"
#include "engine/diag/ErrorQueue.h"
#include "engine/shape/IndexFaceSet.h"

namespace {
const char* const CLASS_NAME = "vemo_MeshTexture";

// True only when both s and t lie in [0, 1] widened by TEX_COORD_TOLERANCE at each end.
bool validCoord(double s, double t) { return isTexCoordValue(s) && isTexCoordValue(t); }
}  // namespace

vemo_MeshTexture::vemo_MeshTexture(vemo_Image* image) : vemo_Texture(image), triNum_(0) {
  setObjectType(OBJ_MESH_TEXTURE);
}

vemo_MeshTexture::~vemo_MeshTexture() = default;

void vemo_MeshTexture::initTexture() {
  // resetTexture also drops the image link; the triangles are then cleared so the mesh starts
  // empty.
  resetTexture();
  triNum_ = 0;
  pos_.clear();
  texCoord_.clear();
}

bool vemo_MeshTexture::setTriNum(int n) {
  // The change is noted even for a rejected negative n.
  vemo_noteChange();
  if (n < 0) {
    reportError(CLASS_NAME, "setTriNum", 1, "Triangle Number Error.");
    return false;
  }
  triNum_ = n;
  // Resizing keeps the corners of triangles below n and drops the rest, and new coordinates start
  // at (0, 0); n = 2 leaves 6 entries in each array.
  pos_.resize(3 * size_t(n));
  texCoord_.resize(3 * size_t(n), vemo_TexCoord{0.0f, 0.0f});
  return true;
}

void vemo_MeshTexture::growTo(int tri) {
  // Grows only, never shrinks: with 2 triangles, tri = 4 makes the count 5 and the arrays 15
  // entries long, while tri = 1 changes nothing.
  if (tri >= triNum_) setTriNum(tri + 1);
}

bool vemo_MeshTexture::setVertexPos(int tri, int v, double x, double y, double z) {
  vemo_noteChange();
  // Ids are checked before growTo, so a bad corner index cannot enlarge the mesh.
  if (tri < 0 || v < 0 || v > 2) {
    reportError(CLASS_NAME, "setVertexPos", 1, "ID Error.");
    return false;
  }
  growTo(tri);
  pos_[3 * size_t(tri) + v].set(x, y, z);
  return true;
}

bool vemo_MeshTexture::setVertexPos(int tri, int v, const vemo_Vector& p) {
  vemo_noteChange();
  if (tri < 0 || v < 0 || v > 2) {
    reportError(CLASS_NAME, "setVertexPos", 2, "ID Error.");
    return false;
  }
  growTo(tri);
  pos_[3 * size_t(tri) + v].set(p.x, p.y, p.z);
  return true;
}

bool vemo_MeshTexture::setTriPos(int tri, const std::vector<vemo_Vector>& corners) {
  vemo_noteChange();
  if (tri < 0) {
    reportError(CLASS_NAME, "setTriPos", 1, "ID Error.");
    return false;
  }
  if (corners.size() != 3) {
    reportError(CLASS_NAME, "setTriPos", 2, "Vertex Number Error.");
    return false;
  }
  growTo(tri);
  for (int v = 0; v < 3; ++v) pos_[3 * size_t(tri) + v].set(corners[v].x, corners[v].y, corners[v].z);
  return true;
}

bool vemo_MeshTexture::setTriPos(int tri, const vemo_Vector* corners) {
  vemo_noteChange();
  if (tri < 0) {
    reportError(CLASS_NAME, "setTriPos", 3, "Triangle ID Error.");
    return false;
  }
  // A null array fails without a report; otherwise three vectors are read from it.
  if (corners == nullptr) return false;
  growTo(tri);
  for (int v = 0; v < 3; ++v) pos_[3 * size_t(tri) + v].set(corners[v].x, corners[v].y, corners[v].z);
  return true;
}

bool vemo_MeshTexture::setTextureCoord(int tri, int v, double s, double t) {
  vemo_noteChange();
  if (tri < 0 || v < 0 || v > 2) {
    reportError(CLASS_NAME, "setTextureCoord", 1, "Triangle ID Error.");
    return false;
  }
  // The coordinate check also comes before growTo, so an out-of-range value for a new triangle
  // leaves the count unchanged; values are stored as float.
  if (!validCoord(s, t)) {
    reportError(CLASS_NAME, "setTextureCoord", 2, "Texture Coord Error.");
    return false;
  }
  growTo(tri);
  texCoord_[3 * size_t(tri) + v] = {static_cast<float>(s), static_cast<float>(t)};
  return true;
}

bool vemo_MeshTexture::setTextureCoord(int tri, int v, const vemo_TexCoord& coord) {
  vemo_noteChange();
  if (tri < 0 || v < 0 || v > 2) {
    reportError(CLASS_NAME, "setTextureCoord", 3, "Triangle ID Error.");
    return false;
  }
  if (!validCoord(coord.s, coord.t)) {
    reportError(CLASS_NAME, "setTextureCoord", 4, "Texture Coord Error.");
    return false;
  }
  growTo(tri);
  texCoord_[3 * size_t(tri) + v] = coord;
  return true;
}

bool vemo_MeshTexture::setTriTextureCoord(int tri, const std::vector<vemo_TexCoord>& coords) {
  vemo_noteChange();
  if (tri < 0) {
    reportError(CLASS_NAME, "setTriTextureCoord", 1, "Triangle ID Error.");
    return false;
  }
  if (coords.size() != 3) {
    reportError(CLASS_NAME, "setTriTextureCoord", 2, "Vertex Number Error.");
    return false;
  }
  growTo(tri);
  for (int v = 0; v < 3; ++v) texCoord_[3 * size_t(tri) + v] = coords[v];
  return true;
}

bool vemo_MeshTexture::setTriTextureCoord(int tri, const vemo_TexCoord* coords) {
  vemo_noteChange();
  if (tri < 0) {
    reportError(CLASS_NAME, "setTriTextureCoord", 3, "Triangle ID Error.");
    return false;
  }
  if (coords == nullptr) return false;
  growTo(tri);
  for (int v = 0; v < 3; ++v) texCoord_[3 * size_t(tri) + v] = coords[v];
  return true;
}

vemo_Vector vemo_MeshTexture::getVertexPos(int tri, int v) const {
  // validCorner uses the current count, so reading a corner never grows the mesh the way the
  // setters do.
  if (!validCorner(tri, v)) {
    reportError(CLASS_NAME, "getVertexPos", 1, "Triangle ID Error.");
    return vemo_Vector();
  }
  return pos_[3 * size_t(tri) + v];
}

vemo_TexCoord vemo_MeshTexture::getTextureCoord(int tri, int v) const {
  if (!validCorner(tri, v)) {
    reportError(CLASS_NAME, "getTextureCoord", 1, "Triangle ID Error.");
    return {0.0f, 0.0f};
  }
  return texCoord_[3 * size_t(tri) + v];
}

void vemo_MeshTexture::putIndexFaceSet(vemo_IndexFaceSet* faceSet) const {
  if (faceSet == nullptr) return;
  // Corner i of the flat array gets index i, so with 2 triangles the list runs 0 to 5 and each
  // face takes three consecutive positions; a null face set is ignored.
  std::vector<int> indices(3 * size_t(triNum_));
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int>(i);
  faceSet->buildFromArrays(triNum_, 3, indices.data(), 3 * triNum_, pos_.data(), 0);
}
