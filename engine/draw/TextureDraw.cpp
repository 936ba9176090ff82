/*
 * Keeps a process-wide registry of OpenGL texture objects, one entry per object with its image and
 * byte size, and draws texture shapes with them. drawTextureModel checks the model's draw bit and
 * the image's buffer, applies the material, and creates the image's object if the current context
 * does not know its name. It refreshes the object if the image is marked changed, binds it through
 * a one-name cache and dispatches on the shape kind. Pick passes skip all texture work and draw
 * plain geometry under face names. Images reach releaseTexture through the hook installed with the
 * registry; clearTextureMemory and adoptNewContext drop entries in bulk.
 */
#include "engine/draw/TextureDraw.h"

#include <GL/gl.h>

#include <algorithm>

#include "engine/diag/ErrorQueue.h"
#include "engine/draw/DrawSupport.h"
#include "engine/image/IFSTexture.h"
#include "engine/image/Image.h"
#include "engine/image/MeshTexture.h"
#include "engine/image/RectTexture.h"
#include "engine/image/TriTexture.h"
#include "engine/scene/Model.h"
#include "engine/shape/IndexFaceSet.h"

namespace {
// Smallest buffer width and height, in pixels, that the draw path and the rectangle, triangle and
// mesh picks accept.
const int32_t BUFFER_MIN = 64;

// Adapts releaseTexture to the hook that images call with themselves.
void releaseFromImage(vemo_Image& image) { vemo_draw::releaseTexture(&image); }

// Entry of this image's object under this name, or -1. An image that got a
// new object after its context was lost has an older entry under another
// name, which is not its current one.
long findEntry(const vemo_TextureRegistry& registry, uint32_t name, const vemo_Image* image) {
  // Linear in the number of entries; the first entry matching both name and image wins.
  for (size_t i = 0; i < registry.names.size(); ++i)
    if (registry.names[i] == name && registry.images[i] == image) return long(i);
  return -1;
}

bool hasDrawableBuffer(const vemo_Image& image) {
  const vemo_Dimension* buffer = image.getBufferSize();
  // Example: a 64 by 64 buffer passes and 128 by 32 does not. A null pixel pointer fails whatever
  // the size.
  return image.getBufPointer() != nullptr && buffer->w >= BUFFER_MIN && buffer->h >= BUFFER_MIN;
}

GLint environmentFor(int mode) {
  // Any other mode falls back to GL_MODULATE.
  if (mode == TEX_MODE_REPLACE) return GL_REPLACE;
  if (mode == TEX_MODE_DECAL) return GL_DECAL;
  return GL_MODULATE;
}

void setFilter(int mode) {
  GLint filter = 0;
  // Modes other than nearest and linear return before any call, leaving the object's filters as
  // they were.
  if (mode == TEX_FILTER_NEAREST)
    filter = GL_NEAREST;
  else if (mode == TEX_FILTER_LINEAR)
    filter = GL_LINEAR;
  else
    return;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

void setRepeat() {
  // Set when an object is created and again at each uncached bind, so coordinates past 1 tile the
  // image.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void specifyTexture(const vemo_Image& image) {
  const vemo_Dimension& buffer = *image.getBufferSize();
  // Uploads the whole buffer as RGBA bytes, not only the image area; the object's size becomes the
  // buffer's.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, buffer.w, buffer.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.getBufPointer());
}

int32_t bufferBytes(const vemo_Image& image) {
  const vemo_Dimension& buffer = *image.getBufferSize();
  // Example: a 256 by 128 buffer counts 4 x 256 x 128 = 131072 bytes.
  return 4 * buffer.w * buffer.h;
}

// False for material mode 0, which draws nothing.
bool applyTextureMaterial(vemo_Model* model, vemo_Texture& texture, bool lightsOn) {
  const int mode = texture.getMaterialMode();
  if (mode == SHAPE_MATERIAL_NONE) return false;
  // Whole-shape mode with a colour ID uses that palette material. Whole mode with ID -1, and every
  // other non-zero mode, use the model's material.
  if (mode == SHAPE_MATERIAL_WHOLE && texture.getColorID() != -1)
    vemo_draw::applyMaterial(*texture.getPaletteMaterial(texture.getColorID()), lightsOn);
  else
    vemo_draw::applyModelMaterial(model, lightsOn, true);
  return true;
}

bool triangleNormal(const vemo_Vector* p, vemo_Vector& n) {
  // The normal comes from the two edges leaving corner 0, so its direction follows the corner
  // order. The callers treat false from normalize as a triangle that cannot be drawn.
  n = cross(p[1] - p[0], p[2] - p[0]);
  return n.normalize();
}

void texturedCorners(const vemo_Vector* p, const vemo_TexCoord* c, double a, double b) {
  for (int i = 0; i < 3; ++i) {
    // Stored coordinates are scaled by the a and b that getCoordScale gave before they reach GL.
    glTexCoord2f(static_cast<float>(a * c[i].s), static_cast<float>(b * c[i].t));
    glVertex3d(p[i].x, p[i].y, p[i].z);
  }
}

void plainCorners(const vemo_Vector* p) {
  for (int i = 0; i < 3; ++i) glVertex3d(p[i].x, p[i].y, p[i].z);
}
}  // namespace

vemo_TextureRegistry& vemo_draw::getTextureRegistry() {
  // Kept until exit: images may be destroyed after every static object.
  static vemo_TextureRegistry* registry = [] {
    // Installed inside the one-time initialiser, so the hook is in place from the registry's first
    // use on.
    vemo_Image::setTextureRelease(releaseFromImage);
    return new vemo_TextureRegistry();
  }();
  return *registry;
}

void vemo_draw::releaseTexture(vemo_Image* image) {
  // Name 0 means the image has no object, so nothing is asked of GL.
  if (image == nullptr || image->getTexID() == 0) return;
  vemo_TextureRegistry& registry = vemo_draw::getTextureRegistry();
  const uint32_t name = image->getTexID();
  long entry = findEntry(registry, name, image);
  // An image whose name has no entry beside it is left untouched, object and ID alike.
  if (entry < 0) return;
  // The object is deleted first. The image then forgets its name and pending update, so its next
  // draw creates a new object.
  glDeleteTextures(1, &name);
  image->setUpdate(false);
  image->setTexID(0);
  // Released entries are dropped rather than kept as zeros, so a program
  // that keeps creating and destroying images keeps a small registry.
  registry.bytes -= registry.sizes[size_t(entry)];
  registry.names.erase(registry.names.begin() + entry);
  registry.images.erase(registry.images.begin() + entry);
  registry.sizes.erase(registry.sizes.begin() + entry);
}

vemo_TextureDraw::~vemo_TextureDraw() { clearTextureMemory(); }

void vemo_TextureDraw::drawTextureModel(vemo_Model* model, bool lightsOn, bool picking) {
  // Models without the texture draw bit, and shapes of other kinds, draw nothing.
  if (model == nullptr || !(model->getDrawMode() & DRAW_TEXTURE)) return;
  vemo_Shape* shape = model->getShape();
  if (shape == nullptr || !vemo_draw::isTextureKind(shape->getObjectType())) return;
  // The static_cast rests on the texture-kind test above.
  vemo_Texture& texture = static_cast<vemo_Texture&>(*shape);
  vemo_Image* image = texture.getImage();
  if (image == nullptr) return;
  const int32_t kind = shape->getObjectType();
  // Picking runs before the buffer and material checks; each pick method makes its own checks.
  if (picking) {
    if (kind == OBJ_RECT_TEXTURE) pickRect(static_cast<vemo_RectTexture&>(texture));
    else if (kind == OBJ_TRI_TEXTURE) pickTri(static_cast<vemo_TriTexture&>(texture));
    else if (kind == OBJ_MESH_TEXTURE) pickMesh(static_cast<vemo_MeshTexture&>(texture));
    else pickFaceSet(static_cast<vemo_IFSTexture&>(texture));
    return;
  }
  // An empty or too small image would only get an object that shows nothing.
  if (!hasDrawableBuffer(*image)) return;
  if (!applyTextureMaterial(model, texture, lightsOn)) return;
  // glIsTexture is false for name 0 and for a name the current context does not know, and either
  // way a new object is made. A known name is re-uploaded only when the image is marked changed.
  if (!glIsTexture(image->getTexID()))
    createTexture(texture);
  else if (image->getUpdate())
    updateTexture(texture);
  bindTexture(texture);
  // The model is told the bound name after the bind and before the geometry.
  model->onTextureBound(static_cast<int>(image->getTexID()));
  if (kind == OBJ_RECT_TEXTURE) drawRect(static_cast<vemo_RectTexture&>(texture));
  else if (kind == OBJ_TRI_TEXTURE) drawTri(static_cast<vemo_TriTexture&>(texture));
  else if (kind == OBJ_MESH_TEXTURE) drawMesh(static_cast<vemo_MeshTexture&>(texture));
  else drawFaceSet(static_cast<vemo_IFSTexture&>(texture));
  // Lighting is left as lightsOn asks, whatever the material step set.
  if (lightsOn)
    glEnable(GL_LIGHTING);
  else
    glDisable(GL_LIGHTING);
}

void vemo_TextureDraw::clearTextureMemory() {
  vemo_TextureRegistry& registry = vemo_draw::getTextureRegistry();
  if (!registry.names.empty()) {
    // All names go in one call, entries without image among them; only images still registered
    // lose their IDs.
    glDeleteTextures(static_cast<GLsizei>(registry.names.size()), registry.names.data());
    for (vemo_Image* image : registry.images) {
      if (image == nullptr) continue;
      image->setUpdate(false);
      image->setTexID(0);
    }
  }
  registry.names.clear();
  registry.images.clear();
  registry.sizes.clear();
  registry.bytes = 0;
  // Deleted names can be handed out again, so the bind cache must forget the last one.
  lastBound_ = 0;
}

void vemo_TextureDraw::adoptNewContext() {
  vemo_TextureRegistry& registry = vemo_draw::getTextureRegistry();
  // Walks from the end, so erasing entry i leaves the indices still to visit unchanged. Example:
  // with names 5, 6, 7 where 6 is unknown to the context, entry 6 and its bytes are removed, and 5
  // and 7 stay.
  for (size_t i = registry.names.size(); i-- > 0;) {
    if (glIsTexture(registry.names[i])) continue;
    if (vemo_Image* image = registry.images[i]) {
      image->setUpdate(false);
      image->setTexID(0);
    }
    registry.bytes -= registry.sizes[i];
    registry.names.erase(registry.names.begin() + long(i));
    registry.images.erase(registry.images.begin() + long(i));
    registry.sizes.erase(registry.sizes.begin() + long(i));
  }
  lastBound_ = 0;
}

int vemo_TextureDraw::getTextureMemory() const { return vemo_draw::getTextureRegistry().bytes; }

void vemo_TextureDraw::createTexture(vemo_Texture& texture) {
  vemo_Image& image = *texture.getImage();
  GLuint name = 0;
  // The new object is bound before its parameters and pixels are set, since glTexParameteri and
  // glTexImage2D act on the bound object.
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // The cache must not take a recycled name for one still bound.
  lastBound_ = 0;
  setRepeat();
  setFilter(texture.getFilterMode());
  specifyTexture(image);
  // The image records its object and drops its changed mark, since the whole buffer was just
  // uploaded.
  image.setTexID(name);
  image.setUpdate(false);

  vemo_TextureRegistry& registry = vemo_draw::getTextureRegistry();
  // An older entry of this image names an object of a lost context; it keeps
  // its name but must not point at the image, which may go before it.
  std::replace(registry.images.begin(), registry.images.end(), &image, static_cast<vemo_Image*>(nullptr));
  registry.names.push_back(name);
  registry.images.push_back(&image);
  registry.sizes.push_back(bufferBytes(image));
  // bytes grows by the same amount stored in sizes, so releasing the entry later subtracts exactly
  // this.
  registry.bytes += bufferBytes(image);
}

void vemo_TextureDraw::updateTexture(vemo_Texture& texture) {
  vemo_Image& image = *texture.getImage();
  const vemo_Dimension& buffer = *image.getBufferSize();
  // Bound here because the level queries and uploads below act on the bound object.
  glBindTexture(GL_TEXTURE_2D, image.getTexID());
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  // Same size: only the changed pixels are sent. A changed buffer size re-specifies the whole
  // object and corrects its byte count; growing from 128 x 128 to 256 x 256 adds 262144 - 65536 =
  // 196608 bytes.
  if (width == buffer.w && height == buffer.h) {
    uploadArea(image);
  } else {
    specifyTexture(image);
    vemo_TextureRegistry& registry = vemo_draw::getTextureRegistry();
    // Without a matching entry the counts stay as they were.
    long entry = findEntry(registry, image.getTexID(), &image);
    if (entry >= 0) {
      registry.bytes += bufferBytes(image) - registry.sizes[size_t(entry)];
      registry.sizes[size_t(entry)] = bufferBytes(image);
    }
  }
  // Cleared on both paths, so the next draw binds without uploading.
  image.setUpdate(false);
}

void vemo_TextureDraw::uploadArea(vemo_Image& image) {
  const vemo_Dimension& buffer = *image.getBufferSize();
  // No area marked means the whole image, not the whole buffer: the rest of
  // the buffer holds no picture. The area comes unchecked from the
  // producer: only its part inside the image is read.
  const int imageW = image.getWidth(), imageH = image.getHeight();
  vemo_Rect area = image.getUpdateArea();
  if (area.w <= 0 || area.h <= 0) area = {0, 0, imageW, imageH};
  // Example: in a 100 x 80 image, area x -10, y 70, w 30, h 20 clips to x 0 to 20 and y 70 to 80.
  // firstRow is then 80 - 80 = 0, so a block of 20 x 10 pixels goes to the object's rows 0 to 9.
  const long x0 = std::max<long>(area.x, 0), y0 = std::max<long>(area.y, 0);
  // long keeps x + w from overflowing int before the clamp.
  const long x1 = std::min<long>(long(area.x) + area.w, imageW);
  const long y1 = std::min<long>(long(area.y) + area.h, imageH);
  // An area wholly outside the image sends nothing.
  if (x0 >= x1 || y0 >= y1) return;
  // Buffer row 0 holds the image's bottom row, so the area's bottom row is
  // buffer row imageH - y1; its rows are sent straight from the buffer.
  const long firstRow = imageH - y1;
  const uint8_t* source = image.getBufPointer() + 4 * (size_t(firstRow) * size_t(buffer.w) + size_t(x0));
  // Source rows are buffer.w pixels apart, not the area's width. The setting is reset to 0
  // afterwards, so later uploads read tightly packed rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, buffer.w);
  glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x0), GLint(firstRow), GLsizei(x1 - x0), GLsizei(y1 - y0), GL_RGBA,
                  GL_UNSIGNED_BYTE, source);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void vemo_TextureDraw::bindTexture(vemo_Texture& texture) {
  const uint32_t name = texture.getTexID();
  // With the cache on and this name last bound, the enable, environment, bind and wrap calls are
  // all skipped. lastBound_ is updated either way, so a name bound while the cache was off counts
  // once the cache is turned on.
  if (!(textureCache_ && name == lastBound_)) {
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, environmentFor(texture.getTextureMode()));
    glBindTexture(GL_TEXTURE_2D, name);
    setRepeat();
  }
  lastBound_ = name;
}

void vemo_TextureDraw::drawRect(vemo_RectTexture& texture) {
  double a = 0.0, b = 0.0;
  // A false scale from the texture draws nothing.
  if (!texture.getCoordScale(a, b)) return;
  double qs = 0.0, qt = 0.0, rs = 0.0, rt = 0.0;
  // Repeat mode runs coordinates from (0, 0) to the repeat counts, so GL_REPEAT tiles the image.
  // Otherwise the two stored corners, scaled by a and b, span the quad.
  if (texture.getRepeatMode()) {
    float s = 0.0f, t = 0.0f;
    texture.getRepeatParam(s, t);
    rs = s;
    rt = t;
  } else {
    const vemo_TexCoord q = texture.getTextureCoord(0), r = texture.getTextureCoord(1);
    qs = a * q.s;
    qt = b * q.t;
    rs = a * r.s;
    rt = b * r.t;
  }
  float w = 0.0f, h = 0.0f;
  texture.getTextureSize(w, h);
  // The quad is centred on the origin in the z = 0 plane, facing +z: width 4 and height 2 give
  // corners at x plus or minus 2 and y plus or minus 1.
  const double hw = w / 2.0, hh = h / 2.0;
  glNormal3d(0.0, 0.0, 1.0);
  glBegin(GL_QUADS);
  glTexCoord2d(qs, qt);
  glVertex3d(-hw, -hh, 0.0);
  glTexCoord2d(rs, qt);
  glVertex3d(hw, -hh, 0.0);
  glTexCoord2d(rs, rt);
  glVertex3d(hw, hh, 0.0);
  glTexCoord2d(qs, rt);
  glVertex3d(-hw, hh, 0.0);
  glEnd();
}

void vemo_TextureDraw::drawTri(vemo_TriTexture& texture) {
  double a = 0.0, b = 0.0;
  if (!texture.getCoordScale(a, b)) return;
  const vemo_Vector p[3] = {texture.getVertexPos(0), texture.getVertexPos(1), texture.getVertexPos(2)};
  const vemo_TexCoord c[3] = {texture.getTextureCoord(0), texture.getTextureCoord(1), texture.getTextureCoord(2)};
  vemo_Vector n;
  // A triangle without a normal is reported and not drawn.
  if (!triangleNormal(p, n)) {
    reportError("vemo_Window", "DrawTriTextureObj", 1, "Triangle Normal Vector Error.");
    return;
  }
  glBegin(GL_TRIANGLES);
  glNormal3d(n.x, n.y, n.z);
  texturedCorners(p, c, a, b);
  glEnd();
}

void vemo_TextureDraw::drawMesh(vemo_MeshTexture& texture) {
  double a = 0.0, b = 0.0;
  // Positions and coordinates hold three entries per triangle, read in step through p and c.
  const int count = texture.getTriNum();
  if (count == 0 || !texture.getCoordScale(a, b)) return;
  const vemo_Vector* p = texture.getPositions().data();
  const vemo_TexCoord* c = texture.getTexCoords().data();
  int skipped = 0;
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < count; ++i, p += 3, c += 3) {
    vemo_Vector n;
    // Triangles without a normal are counted and skipped; the rest are still drawn.
    if (!triangleNormal(p, n)) {
      ++skipped;
      continue;
    }
    glNormal3d(n.x, n.y, n.z);
    texturedCorners(p, c, a, b);
  }
  glEnd();
  // Reported after glEnd: an error mode that opens a dialog must not run
  // between glBegin and glEnd.
  for (int i = 0; i < skipped; ++i) reportError("vemo_Window", "DrawMeshTextureObj", 1, "Normal Vector Error.");
}

void vemo_TextureDraw::drawFaceSet(vemo_IFSTexture& texture) {
  vemo_IndexFaceSet& faceSet = *texture.getIndexFaceSet();
  // Vertex normals are brought up to date before the arrays are read.
  faceSet.updateVertexNormals();
  GLenum primitive;
  // Face types with no matching primitive draw nothing.
  if (!vemo_draw::facePrimitive(faceSet.getFaceType(), primitive)) return;
  const int corners = faceSet.getCornerCount();
  const int faces = faceSet.getFaceCount();
  const float* pos = faceSet.getPositionArray();
  const float* normals = faceSet.getVertexNormalArray();
  const int32_t* indices = faceSet.getFaceIndexArray();
  // One coordinate per vertex, (0, 0) for vertices that were never given one.
  const vemo_TexCoord* coords = texture.getTexCoordArray(faceSet.getVertexCount());
  if (faces == 0 || pos == nullptr || normals == nullptr || indices == nullptr || coords == nullptr) return;
  glShadeModel(GL_SMOOTH);
  // Array mode sends all corners in one glDrawElements call over positions, normals and
  // coordinates indexed alike; the three client states stay enabled after it.
  if (arrayMode_) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, pos);
    glNormalPointer(GL_FLOAT, 0, normals);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawElements(primitive, corners * faces, GL_UNSIGNED_INT, indices);
    return;
  }
  // A size_t product, so a large corner count times face count does not overflow int here.
  const size_t total = size_t(corners) * size_t(faces);
  glBegin(primitive);
  for (size_t k = 0; k < total; ++k) {
    const size_t v = size_t(indices[k]);
    // Normal and coordinate go before the position, since glVertex completes the vertex with the
    // current ones.
    glNormal3fv(normals + 3 * v);
    glTexCoord2f(coords[v].s, coords[v].t);
    glVertex3fv(pos + 3 * v);
  }
  glEnd();
}

void vemo_TextureDraw::pickRect(vemo_RectTexture& texture) {
  if (!hasDrawableBuffer(*texture.getImage())) return;
  float w = 0.0f, h = 0.0f;
  texture.getTextureSize(w, h);
  const double hw = w / 2.0, hh = h / 2.0;
  // One name for the whole rectangle: the face tag alone.
  glPushName(PICK_NAME_FACE);
  glBegin(GL_QUADS);
  glVertex3d(-hw, -hh, 0.0);
  glVertex3d(hw, -hh, 0.0);
  glVertex3d(hw, hh, 0.0);
  glVertex3d(-hw, hh, 0.0);
  glEnd();
  glPopName();
}

void vemo_TextureDraw::pickTri(vemo_TriTexture& texture) {
  if (!hasDrawableBuffer(*texture.getImage())) return;
  const vemo_Vector p[3] = {texture.getVertexPos(0), texture.getVertexPos(1), texture.getVertexPos(2)};
  glPushName(PICK_NAME_FACE);
  glBegin(GL_TRIANGLES);
  plainCorners(p);
  glEnd();
  glPopName();
}

void vemo_TextureDraw::pickMesh(vemo_MeshTexture& texture) {
  const int count = texture.getTriNum();
  if (count == 0 || !hasDrawableBuffer(*texture.getImage())) return;
  const vemo_Vector* p = texture.getPositions().data();
  for (int i = 0; i < count; ++i, p += 3) {
    // Each triangle is its own primitive, named by its index joined with the face tag.
    glPushName(PICK_NAME_STRIDE * static_cast<GLuint>(i) + PICK_NAME_FACE);
    glBegin(GL_TRIANGLES);
    plainCorners(p);
    glEnd();
    glPopName();
  }
}

void vemo_TextureDraw::pickFaceSet(vemo_IFSTexture& texture) {
  const vemo_IndexFaceSet& faceSet = *texture.getIndexFaceSet();
  const int corners = faceSet.getCornerCount();
  const float* pos = faceSet.getPositionArray();
  const int32_t* indices = faceSet.getFaceIndexArray();
  if (corners == 0 || pos == nullptr || indices == nullptr) return;
  for (int f = 0; f < faceSet.getFaceCount(); ++f) {
    glPushName(PICK_NAME_STRIDE * static_cast<GLuint>(f) + PICK_NAME_FACE);
    // Every face is picked as one polygon, whatever primitive the face set draws with.
    glBegin(GL_POLYGON);
    for (int k = 0; k < corners; ++k) glVertex3fv(pos + 3 * size_t(indices[size_t(f) * corners + k]));
    glEnd();
    glPopName();
  }
}
