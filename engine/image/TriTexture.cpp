/*
 * Holds one textured triangle as three corner positions and three texture coordinates, both
 * addressed by corner ids 0 to 2. Each setter first notes a change, then checks the id and, for
 * coordinates, both values. On a failure it reports under the class name with a number of its own
 * and leaves the stored corner as it was. The getters report a bad id and return a default value.
 */
#include "engine/image/TriTexture.h"

#include "engine/ChangeCount.h"
#include "engine/diag/ErrorQueue.h"

namespace {
const char* const CLASS_NAME = "vemo_TriTexture";

// Ids match the three-element arrays pos_ and texCoord_, so 3 or -1 would index past them.
bool validID(int id) { return id >= 0 && id <= 2; }
}  // namespace

vemo_TriTexture::vemo_TriTexture(vemo_Image* image)
    : vemo_Texture(image), texCoord_{{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}} {
  setObjectType(OBJ_TRI_TEXTURE);
}

vemo_TriTexture::~vemo_TriTexture() = default;

void vemo_TriTexture::initTexture() { resetTexture(); }

bool vemo_TriTexture::setVertexPos(int id, double x, double y, double z) {
  // The change is noted before validation, so a rejected call still counts as one.
  vemo_noteChange();
  if (!validID(id)) {
    reportError(CLASS_NAME, "setVertexPos", 1, "ID Error.");
    return false;
  }
  pos_[id].set(x, y, z);
  return true;
}

bool vemo_TriTexture::setVertexPos(int id, const vemo_Vector& p) {
  vemo_noteChange();
  if (!validID(id)) {
    reportError(CLASS_NAME, "setVertexPos", 2, "ID Error.");
    return false;
  }
  pos_[id].set(p.x, p.y, p.z);
  return true;
}

bool vemo_TriTexture::setTextureCoord(int id, double s, double t) {
  vemo_noteChange();
  if (!validID(id)) {
    reportError(CLASS_NAME, "setTextureCoord", 1, "ID Error.");
    return false;
  }
  // Both s and t must pass before either is stored.
  if (!isTexCoordValue(s) || !isTexCoordValue(t)) {
    reportError(CLASS_NAME, "setTextureCoord", 2, "Texture Coord Error.");
    return false;
  }
  // The doubles are narrowed to float here.
  texCoord_[id] = {static_cast<float>(s), static_cast<float>(t)};
  return true;
}

bool vemo_TriTexture::setTextureCoord(int id, const vemo_TexCoord& coord) {
  vemo_noteChange();
  if (!validID(id)) {
    reportError(CLASS_NAME, "setTextureCoord", 3, "ID Error.");
    return false;
  }
  if (!isTexCoordValue(coord.s) || !isTexCoordValue(coord.t)) {
    reportError(CLASS_NAME, "setTextureCoord", 4, "Texture Coord Error.");
    return false;
  }
  texCoord_[id] = coord;
  return true;
}

vemo_Vector vemo_TriTexture::getVertexPos(int id) const {
  if (!validID(id)) {
    reportError(CLASS_NAME, "getVertexPos", 1, "ID Error.");
    return vemo_Vector();
  }
  return pos_[id];
}

vemo_TexCoord vemo_TriTexture::getTextureCoord(int id) const {
  if (!validID(id)) {
    reportError(CLASS_NAME, "getTextureCoord", 1, "ID Error.");
    return {0.0f, 0.0f};
  }
  return texCoord_[id];
}
