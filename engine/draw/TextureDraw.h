#pragma once
// Draws the texture shapes (rectangle, triangle, mesh and face-set textures)
// and keeps every drawn image's OpenGL texture object in step with its
// pixels: created on first draw, re-uploaded when the image is marked
// changed (only the image's rows, or only the marked area), re-specified
// when the buffer size changed.
// Reports degenerate triangles under vemo_Window.
#include <cstdint>
#include <vector>

class vemo_Image;
class vemo_Model;
class vemo_Texture;
class vemo_RectTexture;
class vemo_TriTexture;
class vemo_MeshTexture;
class vemo_IFSTexture;

// The process-wide record of texture objects, shared by all drawers and
// windows (which share one set of texture names). Entries stay in order of
// creation; a released one is removed. An entry without image names an
// object of a lost context that its image has since replaced.
struct vemo_TextureRegistry {
  std::vector<uint32_t> names;
  std::vector<vemo_Image*> images;
  // Bytes of each entry's object as last uploaded.
  std::vector<int32_t> sizes;
  // 4 x width x height summed over the live objects.
  int32_t bytes = 0;
};

namespace vemo_draw {
// Created on first use; installs the release that images call when cleared.
vemo_TextureRegistry& getTextureRegistry();
// Deletes the image's texture object and forgets it; nothing when the image
// has none of the registry's. Needs the OpenGL context that drew the image.
void releaseTexture(vemo_Image* image);
}  // namespace vemo_draw

class vemo_TextureDraw {
public:
  vemo_TextureDraw() = default;
  virtual ~vemo_TextureDraw();
  vemo_TextureDraw(const vemo_TextureDraw&) = delete;
  vemo_TextureDraw& operator=(const vemo_TextureDraw&) = delete;

  void drawTextureModel(vemo_Model* model, bool lightsOn, bool picking);
  // Called at the start of every pass: no texture object is bound.
  void resetBinding() { lastBound_ = 0; }
  void setArrayMode(bool on) { arrayMode_ = on; }
  bool getArrayMode() const { return arrayMode_; }
  // With the cache on, a model whose image's object is already bound binds nothing.
  void setTextureCache(bool on) { textureCache_ = on; }
  bool getTextureCache() const { return textureCache_; }
  // Deletes every texture object of the registry; every image drawn before
  // gets a new object when drawn again.
  void clearTextureMemory();
  // Bytes held by the texture objects.
  int getTextureMemory() const;
  // In a context just created: forgets the objects it does not know (they
  // went with a lost context), so their images get new ones when drawn.
  void adoptNewContext();

private:
  void createTexture(vemo_Texture& texture);
  void updateTexture(vemo_Texture& texture);
  void uploadArea(vemo_Image& image);
  void bindTexture(vemo_Texture& texture);

  void drawRect(vemo_RectTexture& texture);
  void drawTri(vemo_TriTexture& texture);
  void drawMesh(vemo_MeshTexture& texture);
  void drawFaceSet(vemo_IFSTexture& texture);
  void pickRect(vemo_RectTexture& texture);
  void pickTri(vemo_TriTexture& texture);
  void pickMesh(vemo_MeshTexture& texture);
  void pickFaceSet(vemo_IFSTexture& texture);

  bool arrayMode_ = false;
  bool textureCache_ = false;
  uint32_t lastBound_ = 0;
};
