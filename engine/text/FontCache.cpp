/*
 * Keeps FreeType state for the whole process. FaceCache creates the library on first use and opens
 * each font path once. The glyph map holds the coverage bitmaps rendered so far. On a miss,
 * getCachedGlyph has renderSlot load, embolden and render into the face's slot, then takeBitmap
 * copies the result into a vemo_GlyphBitmap stored under the key. Rendering uses the face's
 * current character size, so callers set that size first, and the key's size fields keep bitmaps
 * of different sizes apart.
 */
#include "engine/text/FontCache.h"

#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <cstring>
#include <tuple>

namespace {
// Closes every face and then the library when the program ends.
class FaceCache {
public:
  ~FaceCache() {
    // Faces are closed before the library they were created from.
    for (auto& entry : faces_) FT_Done_Face(entry.second);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }

  FT_Face face(const char* path, FT_Error* error) {
    *error = 0;
    // If initialisation fails, library_ is reset to null so the next request tries again.
    if (library_ == nullptr && (*error = FT_Init_FreeType(&library_)) != 0) {
      library_ = nullptr;
      return nullptr;
    }
    // The key is the path text, so two spellings of one file open two faces.
    auto found = faces_.find(path);
    if (found != faces_.end()) return found->second;
    FT_Face opened = nullptr;
    if ((*error = FT_New_Face(library_, path, 0, &opened)) != 0) return nullptr;
    faces_.emplace(path, opened);
    return opened;
  }

private:
  FT_Library library_ = nullptr;
  std::map<std::string, FT_Face> faces_;
};

FaceCache& faceCache() {
  static FaceCache cache;
  return cache;
}

// Map nodes never move on insert, so the returned pointers stay valid until clear.
std::map<vemo_GlyphKey, vemo_GlyphBitmap>& glyphCache() {
  static std::map<vemo_GlyphKey, vemo_GlyphBitmap> cache;
  return cache;
}

// Loads, emboldens and renders one glyph into the face's slot.
vemo_GlyphFailure renderSlot(FT_Face face, const vemo_GlyphKey& key) {
  // FT_LOAD_NO_BITMAP skips embedded bitmap strikes, so the slot holds an outline that can be
  // emboldened.
  if (FT_Load_Glyph(face, key.index, FT_LOAD_NO_BITMAP) != 0) return GLYPH_LOAD_FAILED;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return GLYPH_NOT_OUTLINE;
  // The strength is in 26.6 units, so 64 widens strokes by one pixel; 1 skips the call.
  if (key.embolden != 1 && FT_Outline_Embolden(&slot->outline, key.embolden) != 0)
    return GLYPH_EMBOLDEN_FAILED;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return GLYPH_RENDER_FAILED;
  return GLYPH_OK;
}

// Box and coverage of the rendered slot. The taken glyph owns the bitmap
// from then on, so the coverage is copied before it is released; the pitch
// may exceed the width and is negative for a bitmap stored bottom row first.
vemo_GlyphBitmap takeBitmap(FT_GlyphSlot slot) {
  vemo_GlyphBitmap glyph{};
  FT_Glyph taken = nullptr;
  // When the glyph can't be taken, an all-zero box with no coverage comes back and is cached like
  // any other glyph.
  if (FT_Get_Glyph(slot, &taken) != 0) return glyph;
  FT_BBox box;
  FT_Glyph_Get_CBox(taken, FT_GLYPH_BBOX_PIXELS, &box);
  const FT_Bitmap& bitmap = reinterpret_cast<FT_BitmapGlyph>(taken)->bitmap;
  glyph.xMin = int32_t(box.xMin);
  glyph.yMin = int32_t(box.yMin);
  glyph.xMax = int32_t(box.xMin) + int32_t(bitmap.width);
  glyph.yMax = int32_t(box.yMin) + int32_t(bitmap.rows);
  glyph.coverage.resize(size_t(bitmap.width) * bitmap.rows);
  const size_t stride = size_t(bitmap.pitch >= 0 ? bitmap.pitch : -bitmap.pitch);
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    // With a negative pitch and 3 rows, output row 0 copies source row 2, so coverage always
    // starts at the top row.
    const unsigned source = bitmap.pitch >= 0 ? row : bitmap.rows - 1 - row;
    std::memcpy(glyph.coverage.data() + size_t(row) * bitmap.width, bitmap.buffer + source * stride,
                bitmap.width);
  }
  FT_Done_Glyph(taken);
  return glyph;
}
}  // namespace

FT_Face getCachedFace(const char* path, FT_Error* error) {
  return faceCache().face(path, error);
}

bool operator<(const vemo_GlyphKey& a, const vemo_GlyphKey& b) {
  return std::tie(a.index, a.code, a.face, a.embolden, a.pointSize, a.resolution) <
         std::tie(b.index, b.code, b.face, b.embolden, b.pointSize, b.resolution);
}

const vemo_GlyphBitmap* getCachedGlyph(FT_Face face, const vemo_GlyphKey& key,
                                       vemo_GlyphFailure* failure) {
  *failure = GLYPH_OK;
  auto& cache = glyphCache();
  auto found = cache.lower_bound(key);
  // lower_bound gives the first key not less than this one; it is a hit only when the two compare
  // equal.
  if (found != cache.end() && !(key < found->first)) return &found->second;
  if ((*failure = renderSlot(face, key)) != GLYPH_OK) return nullptr;
  // found is still the insertion point, so no second search is made.
  return &cache.emplace_hint(found, key, takeBitmap(face->glyph))->second;
}

void clearGlyphs() { glyphCache().clear(); }

size_t getCachedGlyphCount() { return glyphCache().size(); }
