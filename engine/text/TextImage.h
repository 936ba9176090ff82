#pragma once
// Multi-line Unicode text rendered with FreeType into an RGBA image, laid out
// by the glyphs' ink boxes, with alignment, shadow, margins and glyph-by-glyph
// or line-by-line reveal. Reports a missing font, an unreadable font or text
// file and glyphs FreeType cannot render under "vemo_TextImage".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/shape/Color.h"
#include "engine/text/UniStr.h"

struct FT_FaceRec_;
struct vemo_GlyphBitmap;

enum : int32_t {
  ALIGN_LEFT = 0,
  ALIGN_CENTER = 1,
  ALIGN_RIGHT = 2,
};

enum : int32_t {
  REVEAL_ALL = 0,
  REVEAL_CHAR = 1,
  REVEAL_LINE = 2,
};

class vemo_TextImage : public vemo_Image {
public:
  vemo_TextImage();
  ~vemo_TextImage() override;
  vemo_TextImage(const vemo_TextImage&) = delete;
  vemo_TextImage& operator=(const vemo_TextImage&) = delete;

  // Reports and answers false, leaving no font, when FreeType cannot open the file.
  bool openFont(const char* path);
  // Lays out and draws the text; null lays out the text of the last call again.
  bool loadUniStr(const vemo_UniStr* str);
  bool loadStrFile(const char* path, vemo_StringCode code);
  bool openFont(const std::string& path) { return openFont(path.c_str()); }
  bool loadStrFile(const std::string& path, vemo_StringCode code) { return loadStrFile(path.c_str(), code); }

  void setResolution(int dpi) { resolution_ = dpi; }
  int getResolution() const { return resolution_; }
  void setFontSize(int points) { fontSize_ = points; }
  int getFontSize() const { return fontSize_; }
  // Strength in 1/64 pixel; 1 means none. Ignored unless positive.
  void setEmbolden(int strength);
  int getEmbolden() const { return embolden_; }
  // The three gaps ignore negative values.
  void setLineGap(int pixels);
  int getLineGap() const { return lineGap_; }
  void setCharGap(int pixels);
  int getCharGap() const { return charGap_; }
  void setEmptyLineHeight(int pixels);
  int getEmptyLineHeight() const { return emptyLineHeight_; }
  void setMargins(int top, int bottom, int left, int right);
  int getTopMargin() const { return margins_[0]; }
  int getBottomMargin() const { return margins_[1]; }
  int getLeftMargin() const { return margins_[2]; }
  int getRightMargin() const { return margins_[3]; }
  void setMinimumWidth(int pixels) { minimumWidth_ = pixels; }
  int getMinimumWidth() const { return minimumWidth_; }
  // Of the last layout; -1 when it had no lines.
  int getWidestLine() const { return widestLine_; }
  int getTallestLine() const { return tallestLine_; }
  void setAlignment(int alignment) { alignment_ = alignment; }
  int getAlignment() const { return alignment_; }
  void setSmoothing(bool on) { smoothing_ = on; }
  bool getSmoothing() const { return smoothing_; }

  void setForegroundColor(const vemo_Color& color) { foregroundColor_ = color; }
  void setForegroundColor(float r, float g, float b, float a) { foregroundColor_.set(r, g, b, a); }
  void setForegroundColor(double r, double g, double b, double a) { foregroundColor_.set(r, g, b, a); }
  vemo_Color getForegroundColor() const { return foregroundColor_; }
  void setBackgroundColor(const vemo_Color& color) { backgroundColor_ = color; }
  void setBackgroundColor(float r, float g, float b, float a) { backgroundColor_.set(r, g, b, a); }
  void setBackgroundColor(double r, double g, double b, double a) { backgroundColor_.set(r, g, b, a); }
  vemo_Color getBackgroundColor() const { return backgroundColor_; }
  void setShadowColor(const vemo_Color& color) { shadowColor_ = color; }
  void setShadowColor(float r, float g, float b, float a) { shadowColor_.set(r, g, b, a); }
  void setShadowColor(double r, double g, double b, double a) { shadowColor_.set(r, g, b, a); }
  vemo_Color getShadowColor() const { return shadowColor_; }
  void setShadow(bool on) { shadow_ = on; }
  bool getShadow() const { return shadow_; }
  // Positive x moves the shadow right, positive y down.
  void setShadowShift(int x, int y) { shadowShift_[0] = x; shadowShift_[1] = y; }
  void getShadowShift(int& x, int& y) const { x = shadowShift_[0]; y = shadowShift_[1]; }

  void setRevealMode(int mode) { revealMode_ = mode; }
  int getRevealMode() const { return revealMode_; }
  // Copy the next glyph, the rest of the line or everything (by mode) into
  // the image; false when nothing is left to copy.
  bool revealStep();
  bool revealAll();
  // Back to the background only; false when nothing was revealed.
  bool resetReveal();

  // Boxes of the last layout, in image pixels (y from the top).
  int getLineCount() const { return int(lineBoxes_.size()); }
  int getLineCharCount(int line) const;
  int getCharCount() const { return int(glyphBoxes_.size()); }
  int getCharX(int glyph) const { return glyphField(glyph, &vemo_Rect::x); }
  int getCharY(int glyph) const { return glyphField(glyph, &vemo_Rect::y); }
  int getCharWidth(int glyph) const { return glyphField(glyph, &vemo_Rect::w); }
  int getCharHeight(int glyph) const { return glyphField(glyph, &vemo_Rect::h); }

  // With the mode on, rendered glyphs are kept from one layout to the next.
  static void setGlyphCacheMode(bool keep);
  static bool getGlyphCacheMode();
  static void clearGlyphCache();

private:
  struct GlyphRecord {
    uint32_t index;
    int32_t code;
    int32_t pen;
    const vemo_GlyphBitmap* bitmap;  // null when FreeType failed on it
  };
  using ColorTable = uint8_t[256][4];

  void layoutLines(vemo_UniStr& text);
  int LayoutGlyphs(std::vector<GlyphRecord>& line);
  const vemo_GlyphBitmap* renderGlyph(const GlyphRecord& record);
  void drawLine(const std::vector<GlyphRecord>& line, int ascent);
  void drawGlyph(const vemo_GlyphBitmap& bitmap, vemo_Image& picture) const;
  void placeLines();
  void fillBackground();
  void copyGlyphs(size_t end);
  int glyphField(int glyph, int32_t vemo_Rect::*field) const;

  FT_FaceRec_* face_;
  int32_t resolution_;
  int32_t fontSize_;
  int32_t embolden_;
  int32_t lineGap_;
  int32_t charGap_;
  int32_t emptyLineHeight_;
  int32_t widestLine_;
  int32_t tallestLine_;
  std::vector<vemo_Rect> lineBoxes_;
  std::vector<vemo_Rect> glyphBoxes_;
  std::vector<int32_t> glyphLines_;
  int32_t minimumWidth_;
  int32_t margins_[4];  // top, bottom, left, right
  bool smoothing_;
  vemo_Color foregroundColor_;
  vemo_Color backgroundColor_;
  vemo_Color shadowColor_;
  int32_t alignment_;
  std::vector<std::unique_ptr<vemo_Image>> glyphImages_;
  int32_t revealMode_;
  int32_t revealed_;
  bool shadow_;
  int32_t shadowShift_[2];
  vemo_UniStr text_;
  ColorTable foregroundTable_;
  ColorTable shadowTable_;
};
