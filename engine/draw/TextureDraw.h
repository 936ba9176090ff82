#pragma once
// Draws the texture shapes (rectangle, triangle, mesh and face-set textures)
// and keeps the OpenGL texture objects of their images. Reports nothing.
class vemo_Model;

class vemo_TextureDraw {
public:
  vemo_TextureDraw() = default;
  virtual ~vemo_TextureDraw();

  void drawTextureModel(vemo_Model* model, bool lightsOn, bool picking);
  // Called at the start of every pass: no texture object is bound.
  void resetBinding() { boundTexture_ = 0; }
  void setArrayMode(bool on) { arrayMode_ = on; }
  bool getArrayMode() const { return arrayMode_; }
  void setTextureCache(bool on) { textureCache_ = on; }
  bool getTextureCache() const { return textureCache_; }
  // Deletes every texture object this drawer created.
  void clearTextureMemory();
  // Bytes held by the texture objects.
  int getTextureMemory() const { return textureMemory_; }

private:
  bool arrayMode_ = false;
  bool textureCache_ = false;
  unsigned boundTexture_ = 0;
  int textureMemory_ = 0;
};
