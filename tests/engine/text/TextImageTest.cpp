/*
 * Checks vemo_TextImage, which lays out UTF-16 text with a FreeType font into an RGBA picture,
 * against measurements and pixels worked out independently. FontOracle supplies bare glyph boxes
 * and coverage, and expectLine places them edge to edge to predict widths, heights and pen
 * positions. The helpers isGrey, isRgb, sameArea and allBackground then compare pixels. A font
 * must be opened before loadUniStr or loadStrFile; loadUniStr(nullptr) lays out the last text
 * again with the current settings. Glyph cache mode is static and shared, so tests that turn it on
 * clear the cache and turn it off again, because other tests expect a count of 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/text/FontCache.h"
#include "engine/text/TextImage.h"
#include "support/ErrorCapture.h"
#include "support/FontOracle.h"

namespace {
// The text image's pixel as the grey level it should hold for white on black.
::testing::AssertionResult isGrey(const vemo_TextImage& image, int x, int y, int level) {
  // With the default white foreground on a black background, the grey level of a pixel equals the
  // glyph's coverage there. So all three channels must match the level and alpha must be 255. On
  // failure the message lists all four channels.
  if (image.getR(x, y) == level && image.getG(x, y) == level && image.getB(x, y) == level &&
      image.getA(x, y) == 255)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is " << image.getR(x, y) << " "
                                       << image.getG(x, y) << " " << image.getB(x, y) << " "
                                       << image.getA(x, y) << ", expected grey " << level;
}

// Pixel (x, y) is the colour (r, g, b) with alpha 255.
bool isRgb(const vemo_Image& image, int x, int y, int r, int g, int b) {
  // Returns a plain bool so that callers can stream their own coordinates and coverage after
  // EXPECT_TRUE.
  return image.getR(x, y) == r && image.getG(x, y) == g && image.getB(x, y) == b && image.getA(x, y) == 255;
}

// What one line of text should look like, built from bare FreeType glyphs
// placed edge to edge by their ink boxes.
struct ExpectedLine {
  // Ascent starts at 0 and only grows, and descent starts at 0 and only shrinks, so the baseline
  // always lies within the line. Height spans from the highest glyph top down to the lowest glyph
  // bottom.
  int width = 0, ascent = 0, descent = 0;
  // Left edge of each glyph, measured from the line's start.
  std::vector<int> pens;
  std::vector<OracleGlyph> glyphs;
  int height() const { return ascent - descent; }
};

// Each pen advances by the ink width plus charGap, and the last gap is taken off the width. For
// example, widths 10 and 12 with gap 2 give pens 0 and 12, a final pen of 26 and a width of 24.
ExpectedLine expectLine(const FontOracle& oracle, const std::u16string& text, int charGap) {
  ExpectedLine line;
  int pen = 0;
  for (char16_t c : text) {
    OracleGlyph g = oracle.glyph(c);
    line.pens.push_back(pen);
    pen += g.width + charGap;
    line.ascent = std::max(line.ascent, g.top);
    // The glyph's top minus its rows is its bottom edge relative to the baseline, which is
    // negative for descenders.
    line.descent = std::min(line.descent, g.top - g.rows);
    line.glyphs.push_back(std::move(g));
  }
  line.width = pen - charGap;
  return line;
}

class TextImageTest : public ::testing::Test {
protected:
  // Font paths are looked up again for each test. Each test checks the path it needs with
  // VEMO_REQUIRE_FONT before using it.
  void SetUp() override {
    latin = latinFont();
    japanese = japaneseFont();
  }

  // A text image with the DejaVu font laid out over the text.
  bool layout(vemo_TextImage& image, const std::u16string& text) {
    // The font is opened anew on every call, so a layout after a failed openFont has a font again.
    // The call fails if either opening the font or the layout fails.
    if (!image.openFont(latin.c_str())) return false;
    vemo_UniStr str = units(text);
    return image.loadUniStr(&str);
  }

  std::string latin, japanese;
};
}  // namespace

// With no characters, getCharX of index 0 gives -1 and widest and tallest line give -1. A width of
// 0 means no picture.
TEST_F(TextImageTest, StartsWithTheDocumentedSettings) {
  vemo_TextImage image;
  EXPECT_EQ(image.getObjectType(), OBJ_TEXT_IMAGE);
  EXPECT_EQ(image.getWidth(), 0);
  EXPECT_EQ(image.getResolution(), 48);
  EXPECT_EQ(image.getFontSize(), 48);
  EXPECT_EQ(image.getEmbolden(), 1);
  EXPECT_EQ(image.getLineGap(), 0);
  EXPECT_EQ(image.getCharGap(), 0);
  EXPECT_EQ(image.getEmptyLineHeight(), 0);
  EXPECT_EQ(image.getWidestLine(), -1);
  EXPECT_EQ(image.getTallestLine(), -1);
  EXPECT_TRUE(image.getSmoothing());
  EXPECT_FALSE(image.getShadow());
  EXPECT_EQ(image.getAlignment(), ALIGN_LEFT);
  EXPECT_EQ(image.getRevealMode(), REVEAL_ALL);
  EXPECT_EQ(image.getForegroundColor(), vemo_Color(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(image.getBackgroundColor(), vemo_Color(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(image.getShadowColor(), vemo_Color(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(image.getCharCount(), 0);
  EXPECT_EQ(image.getCharX(0), -1);
  EXPECT_EQ(image.getLineCharCount(0), 0);
}

// An embolden of 0 and negative line gap, char gap or empty line height leave the previous value
// in place. A line gap of 0 is accepted, and margins and shadow shift take negative values as
// given.
TEST_F(TextImageTest, SettersIgnoreTheValuesTheyRefuse) {
  vemo_TextImage image;
  image.setEmbolden(0);
  image.setLineGap(-1);
  image.setCharGap(-2);
  image.setEmptyLineHeight(-3);
  EXPECT_EQ(image.getEmbolden(), 1);
  EXPECT_EQ(image.getLineGap(), 0);
  EXPECT_EQ(image.getCharGap(), 0);
  EXPECT_EQ(image.getEmptyLineHeight(), 0);
  image.setEmbolden(64);
  image.setLineGap(0);
  image.setCharGap(3);
  image.setEmptyLineHeight(7);
  image.setMargins(1, -2, 3, 4);
  image.setShadowShift(-5, 6);
  EXPECT_EQ(image.getEmbolden(), 64);
  EXPECT_EQ(image.getCharGap(), 3);
  EXPECT_EQ(image.getEmptyLineHeight(), 7);
  EXPECT_EQ(image.getTopMargin(), 1);
  EXPECT_EQ(image.getBottomMargin(), -2);
  EXPECT_EQ(image.getLeftMargin(), 3);
  EXPECT_EQ(image.getRightMargin(), 4);
  int x = 0, y = 0;
  image.getShadowShift(x, y);
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, 6);

  // A colour component of 2.0 is reported by vemo_Color init with code 1, and the foreground keeps
  // its white.
  ErrorCapture capture;
  image.setForegroundColor(2.0, 0.0, 0.0, 1.0);
  EXPECT_TRUE(onlyError(capture, "vemo_Color", "init", 1, "Color Value Error,"));
  EXPECT_EQ(image.getForegroundColor(), vemo_Color(1.0f, 1.0f, 1.0f));
  image.setShadowColor(0.25f, 0.5f, 0.75f, 1.0f);
  EXPECT_EQ(image.getShadowColor(), vemo_Color(0.25f, 0.5f, 0.75f));
}

// Spaces advance by half the em and ideographic spaces by the em, where the
// em is resolution / 96 x size pixels; other glyphs by their ink width.
TEST_F(TextImageTest, SpacesAdvanceByTheEm) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  // The em is dpi / 96 × points. 48 dpi at 48 points gives an em of 24, so a space advances 12 and
  // an ideographic space 24. 96 dpi at 20 points gives 20 for the ideographic space. 72 dpi at 30
  // points gives an em of 22.5, and half of it is truncated to 11.
  struct Case {
    std::u16string text;
    int dpi, points, charGap, space;
  } cases[] = {
      {u"A B", 48, 48, 0, 12},   {u"A\u3000B", 48, 48, 0, 24}, {u"A B", 48, 48, 2, 12},
      {u"A\u3000B", 96, 20, 1, 20}, {u"A B", 72, 30, 0, 11},
  };
  for (const Case& c : cases) {
    // Encodes dpi and points into one number, such as 48048, to name the case.
    SCOPED_TRACE(c.dpi * 1000 + c.points);
    vemo_TextImage image;
    image.setResolution(c.dpi);
    image.setFontSize(c.points);
    image.setCharGap(c.charGap);
    ASSERT_TRUE(layout(image, c.text));
    FontOracle oracle(latin, c.points, c.dpi);
    // The oracle is built at the same size and resolution as the image, so its ink widths match
    // the widths the image lays out.
    const int widthA = oracle.glyph('A').width, widthB = oracle.glyph('B').width;
    ASSERT_EQ(image.getCharCount(), 3);
    EXPECT_EQ(image.getCharX(0), 0);
    EXPECT_EQ(image.getCharWidth(0), widthA);
    EXPECT_EQ(image.getCharX(1), widthA + c.charGap);
    // A space occupies a box of zero width. The width of the ideographic space's box is not
    // checked.
    if (c.text[1] == u' ') {
      EXPECT_EQ(image.getCharWidth(1), 0);
    }
    // The char gap is added on both sides of the space, after A and after the space.
    EXPECT_EQ(image.getCharX(2), widthA + c.charGap + c.space + c.charGap);
    EXPECT_EQ(image.getWidestLine(), widthA + c.charGap + c.space + c.charGap + widthB);
    // Without margins the picture is exactly as wide as its widest line.
    EXPECT_EQ(image.getWidth(), image.getWidestLine());
  }
}

// A second layout replaces the first. Empty text frees the picture buffer and returns every count
// and extent to its empty value.
TEST_F(TextImageTest, EmptyTextLeavesAnEmptyImage) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  vemo_TextImage image;
  ASSERT_TRUE(layout(image, u"Hi"));
  EXPECT_GT(image.getWidth(), 0);
  ASSERT_TRUE(layout(image, u""));
  EXPECT_EQ(image.getWidth(), 0);
  EXPECT_EQ(image.getHeight(), 0);
  EXPECT_EQ(image.getBufPointer(), nullptr);
  EXPECT_EQ(image.getLineCount(), 0);
  EXPECT_EQ(image.getCharCount(), 0);
  EXPECT_EQ(image.getWidestLine(), -1);
  EXPECT_EQ(image.getTallestLine(), -1);
}

// In "Ag\n\nAg\n" the trailing line end adds no line, so there are three lines and the middle one
// is empty. The empty line counts as the empty line height instead of a glyph height, and the line
// gap follows every line but the last. With height 10 and gap 3, the third line starts lineHeight
// + 16 below the first.
TEST_F(TextImageTest, EmptyLinesTakeTheEmptyLineHeight) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  struct Case {
    int emptyLineHeight, lineGap;
  } cases[] = {{10, 0}, {10, 3}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.emptyLineHeight * 100 + c.lineGap);
    vemo_TextImage image;
    image.setEmptyLineHeight(c.emptyLineHeight);
    image.setLineGap(c.lineGap);
    ASSERT_TRUE(layout(image, u"Ag\n\nAg\n"));
    EXPECT_EQ(image.getLineCount(), 3);
    EXPECT_EQ(image.getLineCharCount(0), 2);
    // The empty line holds no glyphs, and the line end is not counted as a glyph. Index 3 lies
    // past the last line and also gives 0.
    EXPECT_EQ(image.getLineCharCount(1), 0);
    EXPECT_EQ(image.getLineCharCount(2), 2);
    EXPECT_EQ(image.getLineCharCount(3), 0);
    // Both "Ag" lines have the same height, so the tallest line serves as the height of each.
    const int lineHeight = image.getTallestLine();
    EXPECT_EQ(image.getCharY(2) - image.getCharY(0), lineHeight + c.lineGap + c.emptyLineHeight + c.lineGap);
    EXPECT_EQ(image.getHeight(), 2 * lineHeight + c.emptyLineHeight + 2 * c.lineGap);
  }
}

// The box that lines are aligned in is max(widest line, minimum width), without the margins. The
// margins (top 2, bottom 3, left 5, right 7) surround it. Alignment 7 is not one of the named
// values and is expected to place lines like ALIGN_LEFT.
TEST_F(TextImageTest, LinesAlignWithinTheWidestLineOrTheMinimumWidth) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  FontOracle oracle(latin, 48, 48);
  const ExpectedLine wideLine = expectLine(oracle, u"MMMM", 0), narrowLine = expectLine(oracle, u"i", 0);
  const int wide = wideLine.width, narrow = narrowLine.width;
  struct Case {
    int alignment, minimumWidth;
  } cases[] = {{ALIGN_LEFT, 0},   {ALIGN_CENTER, 0},   {ALIGN_RIGHT, 0}, {7, 0},
               {ALIGN_LEFT, 300}, {ALIGN_CENTER, 300}, {ALIGN_RIGHT, 301}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment * 1000 + c.minimumWidth);
    vemo_TextImage image;
    image.setAlignment(c.alignment);
    image.setMinimumWidth(c.minimumWidth);
    image.setMargins(2, 3, 5, 7);
    ASSERT_TRUE(layout(image, u"MMMM\ni"));
    EXPECT_EQ(image.getWidestLine(), wide);
    // Lines are stacked with no line gap. Each takes its own ascent minus descent, and the tallest
    // line is the larger of the two.
    EXPECT_EQ(image.getTallestLine(), std::max(wideLine.height(), narrowLine.height()));
    const int w = std::max(wide, c.minimumWidth);
    EXPECT_EQ(image.getWidth(), 5 + w + 7);
    EXPECT_EQ(image.getHeight(), 2 + wideLine.height() + narrowLine.height() + 3);
    // Centring halves the spare room with integer division, so it rounds down. Any alignment other
    // than centre or right gets offset 0.
    const int offset = c.alignment == ALIGN_CENTER ? (w - wide) / 2 : c.alignment == ALIGN_RIGHT ? w - wide : 0;
    const int narrowOffset =
        c.alignment == ALIGN_CENTER ? (w - narrow) / 2 : c.alignment == ALIGN_RIGHT ? w - narrow : 0;
    EXPECT_EQ(image.getCharX(0), 5 + offset);
    // A glyph's box sits on the line's baseline, which lies ascent pixels below the line top. So
    // its top is ascent minus the glyph's top, below the top margin.
    EXPECT_EQ(image.getCharY(0), 2 + wideLine.ascent - wideLine.glyphs[0].top);
    // Index 4 is the "i", the first glyph after the four M's.
    EXPECT_EQ(image.getCharX(4), 5 + narrowOffset);
    EXPECT_EQ(image.getCharY(4), 2 + wideLine.height() + narrowLine.ascent - narrowLine.glyphs[0].top);
  }
}

// A line of width 51 centred within 100 pixels starts 24 pixels in.
TEST_F(TextImageTest, CentredLinesSplitTheDifferenceRoundingDown) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  FontOracle oracle(latin, 48, 48);
  const int wl = oracle.glyph('l').width;
  ASSERT_GT(wl, 0);
  // n glyphs of width wl with gap g span n * wl + (n - 1) * g = 51 pixels.
  int n = 0, gap = -1;
  for (int count = 2; count * wl <= 51 && gap < 0; ++count)
    if ((51 - count * wl) % (count - 1) == 0) {
      n = count;
      gap = (51 - count * wl) / (count - 1);
    }
  ASSERT_GE(gap, 0) << "no gap makes a line of 51 pixels from glyphs " << wl << " wide";
  vemo_TextImage image;
  image.setAlignment(ALIGN_CENTER);
  // The minimum width widens the box to 100, so the image width is 100 even though the text is 51
  // wide.
  image.setMinimumWidth(100);
  image.setCharGap(gap);
  ASSERT_TRUE(layout(image, std::u16string(size_t(n), u'l')));
  EXPECT_EQ(image.getWidestLine(), 51);
  EXPECT_EQ(image.getCharX(0), 24);
  EXPECT_EQ(image.getWidth(), 100);
}

// A Japanese line against FreeType's own rendering of the same glyphs.
TEST_F(TextImageTest, JapaneseLineMatchesFreeTypeRendering) {
  VEMO_REQUIRE_FONT(japanese, "IPA Gothic");
  const std::u16string text = u"日本語のテキスト、かな漢字";
  struct Case {
    int points, dpi, charGap;
  } cases[] = {{48, 48, 0}, {20, 96, 1}, {11, 72, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    FontOracle oracle(japanese, c.points, c.dpi);
    ASSERT_TRUE(oracle.ok());
    const ExpectedLine line = expectLine(oracle, text, c.charGap);
    vemo_TextImage image;
    image.setFontSize(c.points);
    image.setResolution(c.dpi);
    image.setCharGap(c.charGap);
    ASSERT_TRUE(image.openFont(japanese.c_str()));
    vemo_UniStr str = units(text);
    ASSERT_TRUE(image.loadUniStr(&str));
    // The picture's size must match before indexing, so that expected[] and the image reads stay
    // within bounds.
    ASSERT_EQ(image.getWidth(), line.width);
    ASSERT_EQ(image.getHeight(), line.height());
    std::vector<int> expected(size_t(line.width) * line.height(), 0);
    for (size_t g = 0; g < text.size(); ++g) {
      const OracleGlyph& glyph = line.glyphs[g];
      EXPECT_EQ(image.getCharX(int(g)), line.pens[g]);
      EXPECT_EQ(image.getCharY(int(g)), line.ascent - glyph.top);
      EXPECT_EQ(image.getCharWidth(int(g)), glyph.width);
      EXPECT_EQ(image.getCharHeight(int(g)), glyph.rows);
      for (int y = 0; y < glyph.rows; ++y)
        for (int x = 0; x < glyph.width; ++x)
          expected[size_t(line.ascent - glyph.top + y) * line.width + line.pens[g] + x] = glyph.at(x, y);
    }
    // Stops scanning after five mismatches so that a bad layout does not flood the output. Each
    // mismatch up to that point is still reported through EXPECT_TRUE.
    int wrong = 0;
    for (int y = 0; y < line.height() && wrong < 5; ++y)
      for (int x = 0; x < line.width && wrong < 5; ++x) {
        ::testing::AssertionResult same = isGrey(image, x, y, expected[size_t(y) * line.width + x]);
        if (!same) ++wrong;
        EXPECT_TRUE(same);
      }
  }
}

// Coverage above 128 draws the full colour, 128 and below nothing.
TEST_F(TextImageTest, WithoutSmoothingGlyphsHaveTwoLevels) {
  VEMO_REQUIRE_FONT(japanese, "IPA Gothic");
  FontOracle oracle(japanese, 48, 48);
  const OracleGlyph glyph = oracle.glyph(u'字');
  vemo_TextImage image;
  image.setSmoothing(false);
  image.setForegroundColor(1.0f, 0.5f, 0.0f, 1.0f);
  image.setBackgroundColor(0.0f, 0.0f, 0.25f, 1.0f);
  ASSERT_TRUE(image.openFont(japanese.c_str()));
  vemo_UniStr str = units(u"字");
  ASSERT_TRUE(image.loadUniStr(&str));
  ASSERT_EQ(image.getWidth(), glyph.width);
  ASSERT_EQ(image.getHeight(), glyph.rows);
  bool sawEdge = false;
  for (int y = 0; y < glyph.rows; ++y)
    for (int x = 0; x < glyph.width; ++x) {
      const int v = glyph.at(x, y);
      // Requires at least one partly covered pixel, so that the 128 threshold is actually
      // exercised and not just full and empty coverage.
      sawEdge |= v > 0 && v < 255;
      if (v > 128)
        EXPECT_TRUE(isRgb(image, x, y, 255, 128, 0)) << x << ", " << y << " coverage " << v;
      else
        EXPECT_TRUE(isRgb(image, x, y, 0, 0, 64)) << x << ", " << y << " coverage " << v;
    }
  EXPECT_TRUE(sawEdge);
}

// Colours blend over the background by coverage: (int)(c v/255 + b (1 - v/255)) * 256.
TEST_F(TextImageTest, SmoothEdgesBlendTheColourOverTheBackground) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  FontOracle oracle(latin, 48, 48);
  const OracleGlyph glyph = oracle.glyph('O');
  vemo_TextImage image;
  image.setForegroundColor(1.0f, 0.5f, 0.0f, 1.0f);
  // The background alpha of 0.5 becomes 128. Uncovered pixels keep it, while covered pixels blend
  // it with the foreground's alpha of 1.
  image.setBackgroundColor(0.0f, 1.0f, 0.5f, 0.5f);
  ASSERT_TRUE(layout(image, u"O"));
  for (int y = 0; y < glyph.rows; ++y)
    for (int x = 0; x < glyph.width; ++x) {
      // Worked example: coverage 51 gives t = 0.2, so R = int(51.2) = 51 and G = int(0.9 × 256) =
      // 230. Full coverage gives R = min(255, 256) = 255.
      const float t = float(glyph.at(x, y)) / 255.0f;
      const int r = std::min(255, int((1.0f * t + 0.0f * (1.0f - t)) * 256.0f));
      const int g = std::min(255, int((0.5f * t + 1.0f * (1.0f - t)) * 256.0f));
      const int b = std::min(255, int((0.0f * t + 0.5f * (1.0f - t)) * 256.0f));
      const int a = glyph.at(x, y) == 0 ? 128 : std::min(255, int((1.0f * t + 0.5f * (1.0f - t)) * 256.0f));
      ASSERT_EQ(image.getR(x, y), r) << x << ", " << y;
      ASSERT_EQ(image.getG(x, y), g) << x << ", " << y;
      ASSERT_EQ(image.getB(x, y), b) << x << ", " << y;
      ASSERT_EQ(image.getA(x, y), a) << x << ", " << y;
    }
}

// Shift (3, -2): the glyph at offset (0, 2) and the shadow at (3, 0) of its picture.
TEST_F(TextImageTest, ShadowIsDrawnUnderTheGlyphByItsShift) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  FontOracle oracle(latin, 48, 48);
  const OracleGlyph a = oracle.glyph('A'), v = oracle.glyph('V');
  vemo_TextImage image;
  image.setShadow(true);
  image.setShadowShift(3, -2);
  image.setShadowColor(0.0f, 0.0f, 1.0f, 1.0f);
  ASSERT_TRUE(layout(image, u"AV"));
  ASSERT_EQ(image.getCharCount(), 2);
  EXPECT_EQ(image.getCharWidth(0), a.width + 3);
  EXPECT_EQ(image.getCharHeight(0), a.rows + 2);
  EXPECT_EQ(image.getCharX(1), a.width + 3);
  EXPECT_EQ(image.getWidestLine(), a.width + 3 + v.width + 3);
  EXPECT_EQ(image.getTallestLine(), std::max(a.rows, v.rows) + 2);
  for (int y = 0; y < a.rows + 2; ++y)
    for (int x = 0; x < a.width + 3; ++x) {
      // The negative y shift moves the glyph down 2 within its cell, with the shadow 3 to the
      // right at the top of the cell.
      const int glyph = x < a.width && y >= 2 ? a.at(x, y - 2) : 0;
      const int shadow = x >= 3 && y < a.rows ? a.at(x - 3, y) : 0;
      // Where the glyph has any coverage, the pixel is the glyph's grey, so the glyph replaces its
      // shadow there instead of blending with it. Elsewhere the blue shadow over black leaves blue
      // equal to the shadow's coverage.
      if (glyph != 0)
        ASSERT_TRUE(isGrey(image, x, y, glyph));
      else
        ASSERT_TRUE(isRgb(image, x, y, 0, 0, shadow)) << x << ", " << y;
    }
}

// With the shadow off, a shift of (4, 4) changes neither the size nor, going by the red channel,
// the pixels.
TEST_F(TextImageTest, ShadowOffIgnoresTheShift) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  vemo_TextImage plain, shifted;
  shifted.setShadowShift(4, 4);
  ASSERT_TRUE(layout(plain, u"Wg"));
  ASSERT_TRUE(layout(shifted, u"Wg"));
  ASSERT_EQ(plain.getWidth(), shifted.getWidth());
  ASSERT_EQ(plain.getHeight(), shifted.getHeight());
  for (int y = 0; y < plain.getHeight(); ++y)
    for (int x = 0; x < plain.getWidth(); ++x) ASSERT_EQ(plain.getR(x, y), shifted.getR(x, y));
}

// Embolden 128 against the default of 1 widens the "l" box by at least one pixel.
TEST_F(TextImageTest, EmboldeningWidensTheInk) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  vemo_TextImage plain, bold;
  bold.setEmbolden(128);
  ASSERT_TRUE(layout(plain, u"l"));
  ASSERT_TRUE(layout(bold, u"l"));
  EXPECT_GE(bold.getCharWidth(0), plain.getCharWidth(0) + 1);
}

namespace {
// Every pixel of the rectangle equal in both images.
bool sameArea(const vemo_Image& a, const vemo_Image& b, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int c = 0; c < 4; ++c)
        if ((c == 0 ? a.getR(x, y) : c == 1 ? a.getG(x, y) : c == 2 ? a.getB(x, y) : a.getA(x, y)) !=
            (c == 0 ? b.getR(x, y) : c == 1 ? b.getG(x, y) : c == 2 ? b.getB(x, y) : b.getA(x, y)))
          return false;
  return true;
}

// True when every pixel is opaque black, the default background.
bool allBackground(const vemo_Image& image, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (!isRgb(image, x, y, 0, 0, 0)) return false;
  return true;
}
}  // namespace

// Two lines of 3 and 4 glyphs come in as 3, then 4, then nothing.
TEST_F(TextImageTest, RevealByLineCopiesOneLineAStep) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  vemo_TextImage full, revealing;
  ASSERT_TRUE(layout(full, u"abc\ndefg"));
  revealing.setRevealMode(REVEAL_LINE);
  ASSERT_TRUE(layout(revealing, u"abc\ndefg"));
  const int w = full.getWidth(), h = full.getHeight();
  ASSERT_EQ(revealing.getWidth(), w);
  ASSERT_EQ(revealing.getLineCharCount(0), 3);
  ASSERT_EQ(revealing.getLineCharCount(1), 4);
  EXPECT_TRUE(allBackground(revealing, 0, 0, w, h));
  EXPECT_FALSE(revealing.resetReveal());

  int secondLineTop = h;
  // The second line starts at the top of its highest glyph. Indices 3 to 6 are "defg".
  for (int g = 3; g < 7; ++g) secondLineTop = std::min(secondLineTop, full.getCharY(g));
  ASSERT_TRUE(revealing.revealStep());
  EXPECT_TRUE(sameArea(full, revealing, 0, 0, w, secondLineTop));
  EXPECT_TRUE(allBackground(revealing, 0, secondLineTop, w, h));
  ASSERT_TRUE(revealing.revealStep());
  EXPECT_TRUE(sameArea(full, revealing, 0, 0, w, h));
  // Once both lines are shown, a further step and revealAll both return false because nothing is
  // left to copy.
  EXPECT_FALSE(revealing.revealStep());
  EXPECT_FALSE(revealing.revealAll());

  // A reset clears the picture back to background, and then revealAll copies everything in one
  // call.
  ASSERT_TRUE(revealing.resetReveal());
  EXPECT_TRUE(allBackground(revealing, 0, 0, w, h));
  ASSERT_TRUE(revealing.revealAll());
  EXPECT_TRUE(sameArea(full, revealing, 0, 0, w, h));
}

// Each step copies exactly one glyph box, in glyph order. The next glyph's box is still background
// at that point. Line ends take no step, so "ab\ncd" takes 4 steps.
TEST_F(TextImageTest, RevealByCharCopiesOneGlyphAStep) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  vemo_TextImage full, revealing;
  ASSERT_TRUE(layout(full, u"ab\ncd"));
  revealing.setRevealMode(REVEAL_CHAR);
  ASSERT_TRUE(layout(revealing, u"ab\ncd"));
  const int w = full.getWidth(), h = full.getHeight();
  int steps = 0;
  while (revealing.revealStep()) {
    ++steps;
    const int g = steps - 1;
    EXPECT_TRUE(sameArea(full, revealing, revealing.getCharX(g), revealing.getCharY(g),
                         revealing.getCharX(g) + revealing.getCharWidth(g),
                         revealing.getCharY(g) + revealing.getCharHeight(g)));
    if (g + 1 < revealing.getCharCount()) {
      const int n = g + 1;
      EXPECT_TRUE(allBackground(revealing, revealing.getCharX(n), revealing.getCharY(n),
                                revealing.getCharX(n) + revealing.getCharWidth(n),
                                revealing.getCharY(n) + revealing.getCharHeight(n)));
    }
  }
  EXPECT_EQ(steps, 4);
  EXPECT_TRUE(sameArea(full, revealing, 0, 0, w, h));

  // Another mode copies nothing; the whole-text mode copies the rest at once.
  ASSERT_TRUE(revealing.resetReveal());
  // Mode 9 is not one of the named modes, so a step copies nothing and returns false.
  revealing.setRevealMode(9);
  EXPECT_FALSE(revealing.revealStep());
  revealing.setRevealMode(REVEAL_ALL);
  ASSERT_TRUE(revealing.revealStep());
  EXPECT_TRUE(sameArea(full, revealing, 0, 0, w, h));
  EXPECT_FALSE(revealing.revealStep());
}

// Without held glyph pictures a reset draws the whole text again.
TEST_F(TextImageTest, ResetInTheWholeTextModeRedraws) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  vemo_TextImage full, image;
  ASSERT_TRUE(layout(full, u"xyz"));
  ASSERT_TRUE(layout(image, u"xyz"));
  EXPECT_FALSE(image.revealStep());
  EXPECT_FALSE(image.revealAll());
  ASSERT_TRUE(image.resetReveal());
  EXPECT_TRUE(sameArea(full, image, 0, 0, full.getWidth(), full.getHeight()));
  EXPECT_EQ(image.getCharCount(), 3);
}

// Margins set after a layout take effect on loadUniStr(nullptr). Width grows by left 3 + right 4 =
// 7, height by top 1 + bottom 2 = 3, and the first glyph moves to the left margin.
TEST_F(TextImageTest, NullTextLaysOutTheLastTextAgain) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  vemo_TextImage image;
  ASSERT_TRUE(layout(image, u"Ab"));
  const int width = image.getWidth(), height = image.getHeight();
  image.setMargins(1, 2, 3, 4);
  ASSERT_TRUE(image.loadUniStr(nullptr));
  EXPECT_EQ(image.getWidth(), width + 7);
  EXPECT_EQ(image.getHeight(), height + 3);
  EXPECT_EQ(image.getCharCount(), 2);
  EXPECT_EQ(image.getCharX(0), 3);
}

// Without an opened font, loadUniStr reports code 1 and leaves the image empty.
TEST_F(TextImageTest, WithoutAFontNothingIsLaidOut) {
  ErrorCapture capture;
  vemo_TextImage image;
  vemo_UniStr str = units(u"A");
  EXPECT_FALSE(image.loadUniStr(&str));
  EXPECT_TRUE(onlyError(capture, "vemo_TextImage", "loadUniStr", 1, "no font opened"));
  EXPECT_EQ(image.getWidth(), 0);
  EXPECT_EQ(image.getLineCount(), 0);
  EXPECT_EQ(image.getWidestLine(), -1);
}

// Each case starts from a laid-out image. A failed openFont reports the path and a FreeType error
// number, keeps the old pixels and drops the font, so a layout with null text fails afterwards. A
// null path is reported like an empty one. The temporary files are created under
// VEMO_TEST_BINARY_DIR.
TEST_F(TextImageTest, MissingOrUnreadableFontFilesAreReported) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  const std::string notFont = std::string(VEMO_TEST_BINARY_DIR) + "/not-a-font.ttf";
  FILE* file = std::fopen(notFont.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("this is no font file\n", file);
  std::fclose(file);
  const std::string empty = std::string(VEMO_TEST_BINARY_DIR) + "/empty-font.ttf";
  // Opening for writing and closing at once leaves a file of zero bytes.
  std::fclose(std::fopen(empty.c_str(), "wb"));
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {"/nonexistent/font.ttf", "cannot open font \"/nonexistent/font.ttf\" (FreeType error 1)"},
      {notFont, "cannot open font \"" + notFont + "\" (FreeType error 2)"},
      {empty, "cannot open font \"" + empty + "\" (FreeType error 2)"},
      {"", "cannot open font \"\" (FreeType error 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ErrorCapture capture;
    vemo_TextImage image;
    ASSERT_TRUE(layout(image, u"A"));
    const int width = image.getWidth();
    EXPECT_FALSE(image.openFont(c.path.c_str()));
    EXPECT_TRUE(onlyError(capture, "vemo_TextImage", "openFont", 1, c.message));
    // The image keeps its pixels but has no font any more.
    EXPECT_EQ(image.getWidth(), width);
    EXPECT_FALSE(image.loadUniStr(nullptr));
    EXPECT_TRUE(onlyError(capture, "vemo_TextImage", "loadUniStr", 1, "no font opened"));
  }
  ErrorCapture capture;
  vemo_TextImage image;
  EXPECT_FALSE(image.openFont(nullptr));
  EXPECT_TRUE(onlyError(capture, "vemo_TextImage", "openFont", 1, "cannot open font \"\" (FreeType error 1)"));
  std::remove(notFont.c_str());
  std::remove(empty.c_str());
}

// A glyph FreeType cannot render takes no room; the rest is still laid out.
TEST_F(TextImageTest, AGlyphThatFailsIsReportedAndTakesNoRoom) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  ErrorCapture capture;
  vemo_TextImage image;
  // At this size the A is wider than FreeType's rasteriser allows.
  image.setResolution(72);
  image.setFontSize(50000);
  ASSERT_TRUE(layout(image, u" A "));
  // The failure is reported with code 4 under this method name and names the glyph's code point.
  EXPECT_TRUE(onlyError(capture, "vemo_TextImage", "LayoutGlyohs", 4, "cannot render glyph U+0041"));
  const int em = int(72 / 96.0 * 50000);
  ASSERT_EQ(image.getCharCount(), 3);
  EXPECT_EQ(image.getLineCharCount(0), 3);
  EXPECT_EQ(image.getCharX(1), em / 2);
  EXPECT_EQ(image.getCharWidth(1), 0);
  EXPECT_EQ(image.getCharHeight(1), 0);
  EXPECT_EQ(image.getCharX(2), em / 2);
  EXPECT_EQ(image.getWidestLine(), em);
  // Cache mode is off by default here, so nothing is cached.
  EXPECT_EQ(getCachedGlyphCount(), 0u);
}

// "abca" holds three distinct glyphs, so three entries are made. Laying out again at size 20 adds
// three more, so the entries depend on the size as well as the character. Mode and cache are
// static, so both are reset at the end for the other tests.
TEST_F(TextImageTest, GlyphCacheIsKeptOnlyWhenAsked) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  vemo_TextImage image;
  ASSERT_FALSE(vemo_TextImage::getGlyphCacheMode());
  ASSERT_TRUE(layout(image, u"abca"));
  EXPECT_EQ(getCachedGlyphCount(), 0u);
  vemo_TextImage::setGlyphCacheMode(true);
  ASSERT_TRUE(layout(image, u"abca"));
  EXPECT_EQ(getCachedGlyphCount(), 3u);
  image.setFontSize(20);
  ASSERT_TRUE(image.loadUniStr(nullptr));
  EXPECT_EQ(getCachedGlyphCount(), 6u);
  vemo_TextImage::clearGlyphCache();
  EXPECT_EQ(getCachedGlyphCount(), 0u);
  vemo_TextImage::setGlyphCacheMode(false);
}

// A glyph picture the cache hands out twice draws the same pixels both times.
TEST_F(TextImageTest, CachedGlyphsDrawLikeFreshOnes) {
  VEMO_REQUIRE_FONT(japanese, "IPA Gothic");
  vemo_TextImage fresh, cached;
  ASSERT_TRUE(fresh.openFont(japanese.c_str()));
  ASSERT_TRUE(cached.openFont(japanese.c_str()));
  vemo_UniStr str = units(u"漢字かな漢字");
  ASSERT_TRUE(fresh.loadUniStr(&str));
  // The first cached layout fills the cache, and the repeated 漢字 already hits it. The null-text
  // relayout then draws every glyph from the cache.
  vemo_TextImage::setGlyphCacheMode(true);
  ASSERT_TRUE(cached.loadUniStr(&str));
  ASSERT_TRUE(cached.loadUniStr(nullptr));
  // The cache is cleared and the mode turned off before the checks, so a failing assertion cannot
  // leave the cache on for later tests.
  vemo_TextImage::clearGlyphCache();
  vemo_TextImage::setGlyphCacheMode(false);
  ASSERT_EQ(fresh.getWidth(), cached.getWidth());
  EXPECT_TRUE(sameArea(fresh, cached, 0, 0, fresh.getWidth(), fresh.getHeight()));
}

TEST_F(TextImageTest, TextFilesAreReadAndLaidOut) {
  VEMO_REQUIRE_FONT(japanese, "IPA Gothic");
  const std::string path = std::string(VEMO_TEST_BINARY_DIR) + "/text-image-file.txt";
  // "Ab", a line end, "かな" in three encodings; UTF-16 with a byte-order mark
  // and CR LF, UTF-8 also with CR LF, whose CRs stay in the lines read.
  struct Case {
    vemo_StringCode code;
    std::string bytes;
  } cases[] = {
      {STR_UTF16, std::string("\xFF\xFE" "A\0b\0\r\0\n\0\x4B\x30\x6A\x30", 14)},
      {STR_UTF8, "Ab\n\xE3\x81\x8B\xE3\x81\xAA"},
      {STR_UTF8, "Ab\r\n\xE3\x81\x8B\xE3\x81\xAA\r\n"},
      {STR_SJIS, "Ab\n\x82\xA9\x82\xC8"},
  };
  // The layout from code units is the reference picture that each file must reproduce exactly.
  vemo_TextImage fromUnits;
  ASSERT_TRUE(fromUnits.openFont(japanese.c_str()));
  vemo_UniStr str = units(u"Ab\nかな");
  ASSERT_TRUE(fromUnits.loadUniStr(&str));
  // The same file path is rewritten for each case. The file that ends in a line end still gives
  // two lines.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), file);
    std::fclose(file);
    vemo_TextImage fromFile;
    ASSERT_TRUE(fromFile.openFont(japanese.c_str()));
    ASSERT_TRUE(fromFile.loadStrFile(path.c_str(), c.code));
    EXPECT_EQ(fromFile.getLineCount(), 2);
    EXPECT_EQ(fromFile.getCharCount(), 4);
    ASSERT_EQ(fromFile.getWidth(), fromUnits.getWidth());
    ASSERT_EQ(fromFile.getHeight(), fromUnits.getHeight());
    EXPECT_TRUE(sameArea(fromFile, fromUnits, 0, 0, fromUnits.getWidth(), fromUnits.getHeight()));
  }
  std::remove(path.c_str());
}

// Lays out "keep" first so that the failed read can be shown to leave the earlier layout in place.
TEST_F(TextImageTest, AMissingTextFileIsReportedTwice) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  vemo_TextImage image;
  ASSERT_TRUE(layout(image, u"keep"));
  const int width = image.getWidth();
  ErrorCapture capture;
  EXPECT_FALSE(image.loadStrFile("/nonexistent/text.txt", STR_UTF8));
  // vemo_UniStr readFile reports first, then loadStrFile adds its own report with code 1 naming
  // the path.
  std::vector<vemo_ErrorRecord> records = capture.take();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].className, "vemo_UniStr");
  EXPECT_EQ(records[0].methodName, "readFile");
  EXPECT_EQ(records[1].className, "vemo_TextImage");
  EXPECT_EQ(records[1].methodName, "loadStrFile");
  EXPECT_EQ(records[1].errorCode, 1);
  EXPECT_EQ(records[1].message, "cannot read text file \"/nonexistent/text.txt\"");
  EXPECT_EQ(image.getWidth(), width);
  EXPECT_EQ(image.getCharCount(), 4);
}

// Reading the file succeeds, but without a font the text cannot be laid out.
TEST_F(TextImageTest, ATextFileWithoutAFontIsAFailure) {
  const std::string path = std::string(VEMO_TEST_BINARY_DIR) + "/text-image-nofont.txt";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("A", file);
  std::fclose(file);
  ErrorCapture capture;
  vemo_TextImage image;
  EXPECT_FALSE(image.loadStrFile(path.c_str(), STR_UTF16));
  // The report comes from loadUniStr, so loadStrFile passes the text it read on to loadUniStr,
  // which finds no font.
  EXPECT_TRUE(onlyError(capture, "vemo_TextImage", "loadUniStr", 1, "no font opened"));
  std::remove(path.c_str());
}

// Sizes FreeType refuses or cannot render leave glyphs out, never crash.
TEST_F(TextImageTest, OddSizesAreSurvived) {
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  // Covers negative, zero and one-unit sizes and resolutions, and a huge size. Each must still lay
  // out two glyph boxes and report, if at all, only from vemo_TextImage.
  const std::pair<int, int> sizes[] = {{-100, 48}, {0, 48}, {1, 48}, {48, -100}, {48, 0},
                                       {48, 1}, {0, 0}, {-1, -1}, {3000000, 72}};
  for (auto [points, dpi] : sizes) {
    SCOPED_TRACE(std::to_string(points) + " points at " + std::to_string(dpi) + " dpi");
    ErrorCapture capture;
    vemo_TextImage image;
    image.setFontSize(points);
    image.setResolution(dpi);
    ASSERT_TRUE(layout(image, u"Ag"));
    EXPECT_EQ(image.getCharCount(), 2);
    for (const vemo_ErrorRecord& record : capture.take()) EXPECT_EQ(record.className, "vemo_TextImage");
  }
}

// A reset whose new layout fails leaves boxes without pictures: the reveal
// steps then copy nothing instead of reading pictures that are gone.
TEST_F(TextImageTest, RevealAfterAFailedRedrawCopiesNothing) {
  // Lays out "abc" so that the image holds glyph boxes and pictures before the font is lost.
  VEMO_REQUIRE_FONT(latin, "DejaVu Sans");
  vemo_TextImage image;
  ASSERT_TRUE(layout(image, u"abc"));
  ErrorCapture capture;
  // The failed openFont drops the font, so the relayout inside resetReveal then fails in
  // loadUniStr. That failure is the second report.
  EXPECT_FALSE(image.openFont("/nonexistent/font.ttf"));
  ASSERT_TRUE(image.resetReveal());
  std::vector<vemo_ErrorRecord> records = capture.take();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].methodName, "loadUniStr");
  EXPECT_TRUE(allBackground(image, 0, 0, image.getWidth(), image.getHeight()));
  // The three glyph boxes remain, but the picture stays background only.
  EXPECT_EQ(image.getCharCount(), 3);
  // In every reveal mode a step and revealAll find nothing to copy and return false.
  for (int mode : {REVEAL_ALL, REVEAL_CHAR, REVEAL_LINE}) {
    image.setRevealMode(mode);
    EXPECT_FALSE(image.revealStep());
    EXPECT_FALSE(image.revealAll());
  }
  EXPECT_TRUE(allBackground(image, 0, 0, image.getWidth(), image.getHeight()));
  // A further reset now returns false.
  EXPECT_FALSE(image.resetReveal());
}
