#include "engine/draw/TextureDraw.h"

vemo_TextureDraw::~vemo_TextureDraw() = default;

// Texture shapes are drawn once their images have texture objects; until
// then a texture model shows nothing.
void vemo_TextureDraw::drawTextureModel(vemo_Model*, bool, bool) {}

void vemo_TextureDraw::clearTextureMemory() {
  boundTexture_ = 0;
  textureMemory_ = 0;
}
