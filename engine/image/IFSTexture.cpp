/*
 * Keeps the face set, a per-vertex texture coordinate array and the vertex groups together. The
 * face set turns a corner into a vertex index, and that index addresses both texCoord_ and
 * vertexGroups_. The coordinate array grows on demand, padded with (0, 0), so its length need not
 * match the vertex count. Moves and normal smoothing walk a vertex's group so its seam copies stay
 * together, and animation is passed straight to the face set.
 */
#include "engine/image/IFSTexture.h"

#include <utility>

#include "engine/ChangeCount.h"
#include "engine/diag/ErrorQueue.h"
#include "engine/shape/D3DXAnimation.h"
#include "engine/shape/IndexFaceSet.h"

vemo_IFSTexture::vemo_IFSTexture(vemo_Image* image)
    : vemo_Texture(image), faceSet_(std::make_unique<vemo_IndexFaceSet>()), connectMode_(true) {
  setObjectType(OBJ_IFS_TEXTURE);
}

vemo_IFSTexture::~vemo_IFSTexture() = default;

void vemo_IFSTexture::initTexture() {
  resetTexture();
  texCoord_.clear();
  vertexGroups_.clear();
}

void vemo_IFSTexture::setTextureCoord(int face, int corner, const vemo_TexCoord& coord) {
  vemo_noteChange();
  double a = 0.0, b = 0.0;
  // A change is noted even when this returns without storing. a and b scale the coordinate into
  // the image buffer.
  if (!getCoordScale(a, b)) return;
  int v = faceSet_->getFaceVertex(face, corner);
  if (v < 0) return;
  // Filling gaps with (0, 0) lets corners be set in any order: setting vertex 7 on an empty array
  // grows it to 8 entries.
  if (texCoord_.size() <= size_t(v)) texCoord_.resize(size_t(v) + 1, vemo_TexCoord{0.0f, 0.0f});
  texCoord_[size_t(v)] = {static_cast<float>(coord.s * a), static_cast<float>(coord.t * b)};
}

vemo_TexCoord vemo_IFSTexture::getTextureCoord(int face, int corner) const {
  int type = faceSet_->getFaceType();
  // Other face types report (0, 0) without looking anything up.
  if (type != FACE_TYPE_TRIANGLE && type != FACE_TYPE_QUAD) return {0.0f, 0.0f};
  int v = faceSet_->getFaceVertex(face, corner);
  if (v < 0) {
    reportError("vemo_IFSTexture", "getTextureCoord", 1, "Face ID Error.");
    return {0.0f, 0.0f};
  }
  if (size_t(v) >= texCoord_.size()) return {0.0f, 0.0f};
  return texCoord_[size_t(v)];
}

const vemo_TexCoord* vemo_IFSTexture::getTexCoordArray(int n) {
  if (n > 0 && texCoord_.size() < size_t(n)) texCoord_.resize(size_t(n), vemo_TexCoord{0.0f, 0.0f});
  return texCoord_.empty() ? nullptr : texCoord_.data();
}

bool vemo_IFSTexture::moveVPosition(int vertex, const vemo_Vector& p, int order) {
  // The group key is vertex minus order. For example, vertex 5 with order 1 moves vertex 4 and
  // every member of its group.
  long index = long(vertex) - order;
  if (index < 0 || size_t(index) >= vertexGroups_.size()) return false;
  if (!faceSet_->moveVertex(int(index), p, 0)) return false;
  // Stops at the first failed move, and vertices already moved stay moved.
  for (int32_t member : vertexGroups_[size_t(index)])
    if (!faceSet_->moveVertex(member, p, 0)) return false;
  return true;
}

bool vemo_IFSTexture::moveVPosition(int vertex, double x, double y, double z, int order) {
  return moveVPosition(vertex, vemo_Vector(x, y, z), order);
}

void vemo_IFSTexture::connectNormals() {
  // Normals are recomputed first so the group sums start from the current geometry.
  faceSet_->updateVertexNormals();
  for (size_t i = 0; i < vertexGroups_.size(); ++i) {
    const std::vector<int32_t>& group = vertexGroups_[i];
    if (group.empty()) continue;
    vemo_Vector n = faceSet_->getVertexNormal(int(i));
    for (int32_t member : group) n += faceSet_->getVertexNormal(member);
    n.normalize();
    faceSet_->setVertexNormal(int(i), n);
    for (int32_t member : group) faceSet_->setVertexNormal(member, n);
  }
}

void vemo_IFSTexture::applyAnimation(double time) { faceSet_->applyAnimation(time); }

vemo_D3DXAnimation* vemo_IFSTexture::getAnimation() { return faceSet_->getAnimation(); }

void vemo_IFSTexture::copy(const vemo_IFSTexture& other) {
  if (&other == this) return;
  faceSet_->cloneShape(other.faceSet_.get());
  if (other.usesOwnImage()) {
    selectOwnImage();
    ownImage().copyImage(other.ownImage());
  } else {
    setImage(other.getImage());
  }
  texCoord_ = other.texCoord_;
  vertexGroups_ = other.vertexGroups_;
}
