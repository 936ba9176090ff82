/*
 * Builds a fontconfig character set from the text, asks fontconfig for fonts sorted by fit to a
 * sans-serif pattern carrying that set, and takes the family of the first font whose own set
 * contains every character. The set, the pattern and the sorted list are created and destroyed
 * within each call.
 */
#include "platform/FontMatch.h"

#include <fontconfig/fontconfig.h>

#include <cstring>

namespace {

// Every character of the text, or null for text that is not UTF-8.
FcCharSet* charactersOf(const char* utf8Text) {
  FcCharSet* chars = FcCharSetCreate();
  const FcChar8* p = reinterpret_cast<const FcChar8*>(utf8Text);
  // Counts bytes; FcUtf8ToUcs4 returns the bytes one character used, or a non-positive value for a
  // bad sequence.
  int left = static_cast<int>(std::strlen(utf8Text));
  while (left > 0) {
    FcChar32 c = 0;
    const int used = FcUtf8ToUcs4(p, &c, left);
    if (used <= 0) {
      FcCharSetDestroy(chars);
      return nullptr;
    }
    // Line breaks and tabs are laid out, not drawn with a glyph.
    if (c >= 0x20) FcCharSetAddChar(chars, c);
    p += used;
    left -= used;
  }
  return chars;
}

}  // namespace

std::string platform::fontFamilyCovering(const char* utf8Text) {
  if (utf8Text == nullptr || !FcInit()) return {};
  FcCharSet* chars = charactersOf(utf8Text);
  if (chars == nullptr) return {};
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddCharSet(pattern, FC_CHARSET, chars);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // With trimming off, every font stays in the sorted list, so the subset test below sees them
  // all.
  FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  std::string family;
  // The loop stops at the first covering font. An empty text gives an empty set, which is a subset
  // of any font's set, so the best-ranked font's family is returned.
  for (int i = 0; fonts != nullptr && i < fonts->nfont && family.empty(); ++i) {
    FcCharSet* has = nullptr;
    FcChar8* name = nullptr;
    if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetIsSubset(chars, has) &&
        FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
      family = reinterpret_cast<const char*>(name);
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcPatternDestroy(pattern);
  FcCharSetDestroy(chars);
  return family;
}
