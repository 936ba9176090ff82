/*
 * Supplies the reference for text rendering. findFont asks fc-match for a font file and keeps the
 * path only when FreeType opens that face and finds a glyph for the probe code. FontOracle opens
 * such a face at a given size and renders single glyphs into OracleGlyph coverage rows. If the
 * library or the face fails to open, face_ is left null, and ok reports that.
 */
#include "support/FontOracle.h"

#include <cstdio>
#include <cstring>

vemo_UniStr units(const std::u16string& text) {
  vemo_UniStr str;
  for (char16_t unit : text) str.pushBack(int(unit));
  return str;
}

std::string findFont(const char* pattern, uint32_t probe) {
  std::string command = std::string("fc-match -f '%{file}' '") + pattern + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  char buffer[4096];
  // The format string prints the path with no trailing newline, so the bytes read are used as the
  // path unchanged; an empty read means no font.
  size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
  pclose(pipe);
  std::string path(buffer, n);
  FT_Library library = nullptr;
  if (path.empty() || FT_Init_FreeType(&library) != 0) return "";
  FT_Face face = nullptr;
  bool has = FT_New_Face(library, path.c_str(), 0, &face) == 0 && FT_Get_Char_Index(face, probe) != 0;
  if (face != nullptr) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return has ? path : "";
}

std::string japaneseFont() { return findFont("IPAGothic", 0x3042); }
std::string latinFont() { return findFont("DejaVu Sans", 'A'); }

FontOracle::FontOracle(const std::string& path, int points, int dpi) {
  if (FT_Init_FreeType(&library_) != 0) return;
  if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0 ||
      FT_Set_Char_Size(face_, points * 64, points * 64, dpi, dpi) != 0) {
    if (face_ != nullptr) FT_Done_Face(face_);
    face_ = nullptr;
  }
}

FontOracle::~FontOracle() {
  if (face_ != nullptr) FT_Done_Face(face_);
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

OracleGlyph FontOracle::glyph(uint32_t code) const {
  OracleGlyph out;
  if (FT_Load_Char(face_, code, FT_LOAD_NO_BITMAP) != 0 ||
      FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0)
    return out;
  const FT_Bitmap& bitmap = face_->glyph->bitmap;
  out.left = face_->glyph->bitmap_left;
  out.top = face_->glyph->bitmap_top;
  out.width = int(bitmap.width);
  out.rows = int(bitmap.rows);
  out.coverage.resize(size_t(out.width) * out.rows);
  for (int y = 0; y < out.rows; ++y)
    std::memcpy(out.coverage.data() + size_t(y) * out.width, bitmap.buffer + size_t(y) * bitmap.pitch,
                size_t(out.width));
  return out;
}
