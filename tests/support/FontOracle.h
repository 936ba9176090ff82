#pragma once
// Fonts of the Debian font packages, found through fontconfig, and FreeType
// called directly as the oracle for what a text image should hold.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/UniStr.h"

// A string of the given UTF-16 units.
vemo_UniStr units(const std::u16string& text);

// Path of the font fontconfig picks for the pattern when that font has a
// glyph for the probe character; empty otherwise (the test then skips).
std::string findFont(const char* pattern, uint32_t probe);
std::string japaneseFont();  // IPA Gothic
std::string latinFont();     // DejaVu Sans

#define VEMO_REQUIRE_FONT(path, name)                                                    \
  do {                                                                                   \
    if ((path).empty()) GTEST_SKIP() << name << " not found through fontconfig";        \
  } while (0)

// One glyph as bare FreeType renders it: load by character code without
// embedded bitmaps, render in the 8-bit anti-aliased mode.
struct OracleGlyph {
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<uint8_t> coverage;  // rows from the top
  int at(int x, int y) const { return coverage[size_t(y) * width + x]; }
};

class FontOracle {
public:
  FontOracle(const std::string& path, int points, int dpi);
  ~FontOracle();
  FontOracle(const FontOracle&) = delete;
  FontOracle& operator=(const FontOracle&) = delete;

  bool ok() const { return face_ != nullptr; }
  OracleGlyph glyph(uint32_t code) const;

private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};
