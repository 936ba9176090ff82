#pragma once
// Process-wide FreeType state shared by every text image: the library handle
// and the faces opened so far (by file path), and the glyphs rendered so far
// (coverage bitmaps by glyph, face and size). Both live until program exit.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The open face of a font file, opening face 0 of it on the first request.
// Null, with FreeType's error code in *error, when the file cannot be opened;
// a failure is not remembered, so a later request tries again.
FT_Face getCachedFace(const char* path, FT_Error* error);

struct vemo_GlyphKey {
  uint32_t index;  // glyph index in the face; 0 for the code 0
  uint32_t code;   // UTF-16 unit the glyph stands for
  uintptr_t face;
  int32_t embolden;  // outline emboldening in 1/64 pixel; 1 means none
  int32_t pointSize;
  int32_t resolution;
};
bool operator<(const vemo_GlyphKey& a, const vemo_GlyphKey& b);

// Pixel box with y upward from the baseline; coverage holds
// (xMax - xMin) x (yMax - yMin) bytes, rows from the top.
struct vemo_GlyphBitmap {
  int32_t xMin, yMin, xMax, yMax;
  std::vector<uint8_t> coverage;
};

// Why a glyph could not be rendered; the values are the codes reported.
enum vemo_GlyphFailure : int32_t {
  GLYPH_OK = 0,
  GLYPH_LOAD_FAILED = 1,
  GLYPH_NOT_OUTLINE = 2,
  GLYPH_EMBOLDEN_FAILED = 3,
  GLYPH_RENDER_FAILED = 4,
};

// The cached bitmap of the glyph, rendering it on a miss at the face's
// current character size. Null with *failure set when FreeType fails; a
// failed glyph is not cached. Pointers stay valid until clearGlyphs.
const vemo_GlyphBitmap* getCachedGlyph(FT_Face face, const vemo_GlyphKey& key,
                                       vemo_GlyphFailure* failure);
void clearGlyphs();
size_t getCachedGlyphCount();
