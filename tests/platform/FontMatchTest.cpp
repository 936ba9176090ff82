/*
 * Tests fontFamilyCovering, which names a font family for UTF-8 text or returns an empty string.
 * The fc-list output serves as the expected set of families.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/FontMatch.h"

namespace {

// The families fc-list names for a fontconfig pattern, one a line.
std::string fcList(const std::string& pattern) {
  std::string out;
  // Asks fc-list only for family names; error output is dropped, and a failed start gives an empty
  // string.
  FILE* pipe = popen(("fc-list '" + pattern + "' family 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

}  // namespace

TEST(FontMatch, JapaneseTextGetsAFamilyWithJapaneseGlyphs) {
  const std::string japanese = fcList(":lang=ja");
  // Skips when no font declares Japanese support.
  if (japanese.empty()) GTEST_SKIP() << "no Japanese font installed (fonts-ipafont-gothic)";
  const std::string family = platform::fontFamilyCovering("画面のプロパティを確認するか、ウィンドウモードで");
  ASSERT_FALSE(family.empty());
  // The returned family must appear somewhere in fc-list's list of Japanese families.
  EXPECT_NE(japanese.find(family), std::string::npos) << family << " is not among\n" << japanese;
}

TEST(FontMatch, TextNoFontCoversOrThatIsNotUtf8GetsNone) {
  struct Case {
    const char* what;
    const char* text;
  } cases[] = {
      {"a private-use character", "A\xF4\x8F\xBF\xBD"},
      {"a lone continuation byte", "A\x80"},
      {"a sequence cut short", "A\xE3\x81"},
  };
  // Returns an empty string for a character no font covers and for bytes that are not valid UTF-8.
  for (const Case& c : cases) EXPECT_EQ(platform::fontFamilyCovering(c.text), "") << c.what;
  EXPECT_EQ(platform::fontFamilyCovering(nullptr), "");
}

TEST(FontMatch, LineBreaksNeedNoGlyph) {
  // A line feed and a tab do not stop a family from matching.
  EXPECT_FALSE(platform::fontFamilyCovering("two\nlines\tand a tab").empty());
}
