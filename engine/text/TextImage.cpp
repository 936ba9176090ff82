/*
 * Renders a vemo_UniStr into an image, one line at a time. layoutLines has FontCache render each
 * glyph, LayoutGlyphs sets pen positions and a line box, and drawLine paints each glyph into its
 * own small picture with a box relative to its line. placeLines then positions the lines and sizes
 * the image, and glyph boxes are shifted into image space. The pictures are copied into the image
 * either all at once or step by step through the reveal methods. glyphLines_, glyphBoxes_ and
 * glyphImages_ stay index-aligned, one entry per glyph.
 */
#include "engine/text/TextImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/diag/ErrorQueue.h"
#include "engine/text/FontCache.h"

namespace {
const char* const CLASS_NAME = "vemo_TextImage";
const int32_t SPACE = 0x20;
const int32_t IDEOGRAPHIC_SPACE = 0x3000;
const int32_t CARRIAGE_RETURN = 13;
// Below the threshold a hard-edged pixel is dropped; above it, it is drawn at full coverage.
const int COVERAGE_THRESHOLD = 128;  // hard-edged glyphs keep coverage above this

// Shared by every text image; when it is false, each layout empties the glyph cache at its end.
bool keepGlyphCache = false;

int clampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Entry i blends the colour over the background by i / 255; each product is
// rounded to single precision before the sum, as the stored colours are floats.
void buildTable(uint8_t (&table)[256][4], const vemo_Color& color, const vemo_Color& background) {
  for (int i = 0; i < 256; ++i) {
    // For a white colour on black, entry 128 gives 128/255 times 256, about 128.5, stored as 128;
    // entry 255 gives 256, clamped to 255.
    const float t = float(i) / 255.0f;
    for (int k = 0; k < 4; ++k) {
      const float front = color.col[k] * t;
      const float back = background.col[k] * (1.0f - t);
      // Entry 0 equals the background fill that fillBackground computes, so uncovered pixels match
      // it.
      table[i][k] = uint8_t(clampByte(int((front + back) * 256.0f)));
    }
  }
}

const char* failedMethod(vemo_GlyphFailure failure) {
  // The later failures have always been reported under this spelling.
  return failure == GLYPH_LOAD_FAILED ? "LayoutGlyphs" : "LayoutGlyohs";
}

const char* failureFormat(vemo_GlyphFailure failure) {
  switch (failure) {
    case GLYPH_LOAD_FAILED: return "cannot load glyph U+%04X";
    case GLYPH_NOT_OUTLINE: return "glyph U+%04X is not an outline";
    case GLYPH_EMBOLDEN_FAILED: return "cannot embolden glyph U+%04X";
    default: return "cannot render glyph U+%04X";
  }
}
}  // namespace

// Embolden 1 means no emboldening, and the colours start as white text on a black background.
vemo_TextImage::vemo_TextImage()
    : vemo_Image(0, 0),
      face_(nullptr),
      resolution_(48),
      fontSize_(48),
      embolden_(1),
      lineGap_(0),
      charGap_(0),
      emptyLineHeight_(0),
      widestLine_(-1),
      tallestLine_(-1),
      minimumWidth_(0),
      margins_{0, 0, 0, 0},
      smoothing_(true),
      foregroundColor_(1.0f, 1.0f, 1.0f),
      backgroundColor_(0.0f, 0.0f, 0.0f),
      shadowColor_(0.0f, 0.0f, 0.0f),
      alignment_(ALIGN_LEFT),
      revealMode_(REVEAL_ALL),
      revealed_(0),
      shadow_(false),
      shadowShift_{0, 0},
      foregroundTable_{},
      shadowTable_{} {
  setObjectType(OBJ_TEXT_IMAGE);
}

vemo_TextImage::~vemo_TextImage() = default;

bool vemo_TextImage::openFont(const char* path) {
  // A null path is looked up as an empty path.
  const char* name = path != nullptr ? path : "";
  FT_Error error = 0;
  face_ = getCachedFace(name, &error);
  if (face_ != nullptr) return true;
  reportError(CLASS_NAME, "openFont", 1,
              formatString("cannot open font \"%s\" (FreeType error %d)", name, int(error)));
  return false;
}

bool vemo_TextImage::loadUniStr(const vemo_UniStr* str) {
  if (face_ == nullptr) {
    reportError(CLASS_NAME, "loadUniStr", 1, "no font opened");
    return false;
  }
  if (str != nullptr && str != &text_) text_.copyFrom(str);
  vemo_UniStr work;
  // layoutLines is given this copy rather than text_, so text_ is left as loaded for resetReveal
  // to lay out again.
  work.copyFrom(&text_);
  // 26.6 points at the given resolution. This must come before layout, because glyphs render at
  // the face's current size.
  const FT_F26Dot6 size = FT_F26Dot6(fontSize_) * 64;
  FT_Set_Char_Size(face_, size, size, FT_UInt(resolution_), FT_UInt(resolution_));

  lineBoxes_.clear();
  glyphLines_.clear();
  glyphBoxes_.clear();
  glyphImages_.clear();
  buildTable(foregroundTable_, foregroundColor_, backgroundColor_);
  // The shadow table is rebuilt only while a shadow is on.
  if (shadow_) buildTable(shadowTable_, shadowColor_, backgroundColor_);

  layoutLines(work);

  // place the lines, then the glyphs within them
  placeLines();
  // Glyph boxes are line-relative until placeLines has given each line its position.
  for (size_t g = 0; g < glyphBoxes_.size(); ++g) {
    glyphBoxes_[g].x += lineBoxes_[glyphLines_[g]].x;
    glyphBoxes_[g].y += lineBoxes_[glyphLines_[g]].y;
  }
  fillBackground();
  revealed_ = 0;
  if (revealMode_ == REVEAL_ALL) {
    copyGlyphs(glyphBoxes_.size());
    // Once copied, the pictures are dropped. That makes revealStep and revealAll return false
    // until resetReveal lays the text out again.
    glyphImages_.clear();
  }
  // Glyph bitmap pointers are used only during layoutLines, so clearing here leaves nothing
  // dangling.
  if (!keepGlyphCache) clearGlyphs();
  return true;
}

bool vemo_TextImage::loadStrFile(const char* path, vemo_StringCode code) {
  vemo_UniStr str;
  if (!str.readFile(path, code)) {
    reportError(CLASS_NAME, "loadStrFile", 1,
                formatString("cannot read text file \"%s\"", path != nullptr ? path : ""));
    return false;
  }
  return loadUniStr(&str);
}

void vemo_TextImage::setEmbolden(int strength) {
  // Values below 1 are ignored.
  if (strength > 0) embolden_ = strength;
}

void vemo_TextImage::setLineGap(int pixels) {
  if (pixels >= 0) lineGap_ = pixels;
}

void vemo_TextImage::setCharGap(int pixels) {
  if (pixels >= 0) charGap_ = pixels;
}

void vemo_TextImage::setEmptyLineHeight(int pixels) {
  if (pixels >= 0) emptyLineHeight_ = pixels;
}

void vemo_TextImage::setMargins(int top, int bottom, int left, int right) {
  margins_[0] = top;
  margins_[1] = bottom;
  margins_[2] = left;
  margins_[3] = right;
}

bool vemo_TextImage::revealStep() {
  const size_t count = glyphBoxes_.size();
  if (size_t(revealed_) >= count || glyphImages_.size() != count) return false;
  size_t end = size_t(revealed_) + 1;
  switch (revealMode_) {
    case REVEAL_ALL:
      end = count;
      break;
    case REVEAL_CHAR:
      break;
    case REVEAL_LINE:
      while (end < count && glyphLines_[end] == glyphLines_[revealed_]) ++end;
      break;
    default:
      return false;
  }
  copyGlyphs(end);
  return true;
}

bool vemo_TextImage::revealAll() {
  const size_t count = glyphBoxes_.size();
  if (size_t(revealed_) >= count || glyphImages_.size() != count) return false;
  copyGlyphs(count);
  return true;
}

bool vemo_TextImage::resetReveal() {
  if (revealed_ == 0) return false;
  fillBackground();
  revealed_ = 0;
  // The pictures were dropped after a full reveal, so the text is laid out and drawn again.
  if (glyphImages_.empty()) loadUniStr(nullptr);
  return true;
}

int vemo_TextImage::getLineCharCount(int line) const {
  if (line < 0 || line >= getLineCount()) return 0;
  // Counts the glyphs whose line number matches.
  return int(std::count(glyphLines_.begin(), glyphLines_.end(), line));
}

void vemo_TextImage::setGlyphCacheMode(bool keep) { keepGlyphCache = keep; }

bool vemo_TextImage::getGlyphCacheMode() { return keepGlyphCache; }

void vemo_TextImage::clearGlyphCache() { clearGlyphs(); }

// Each line is laid out and drawn on its own, its boxes relative to the line.
void vemo_TextImage::layoutLines(vemo_UniStr& text) {
  vemo_UniStr line;
  std::vector<GlyphRecord> records;
  for (int32_t number = 0; text.getLine(&line); ++number) {
    records.clear();
    // Lines of a CR LF text file end in a CR, which fonts draw as a missing glyph.
    int length = line.getLength();
    // For example, "AB\r" is laid out as two glyphs.
    if (length > 0 && line.getCode(length - 1) == CARRIAGE_RETURN) --length;
    for (int i = 0; i < length; ++i) {
      const int32_t code = line.getCode(i);
      // Each glyph gets a line number here and a box and picture in drawLine, in the same order,
      // which keeps the three vectors aligned.
      records.push_back({code == 0 ? 0u : FT_Get_Char_Index(face_, FT_ULong(code)), code, 0, nullptr});
      glyphLines_.push_back(number);
    }
    drawLine(records, LayoutGlyphs(records));
  }
}

// Pen advance by ink width (spaces by the em), so glyphs sit edge to edge
// whatever their side bearings; answers the line's ascent.
int vemo_TextImage::LayoutGlyphs(std::vector<GlyphRecord>& line) {
  // With the default resolution and size of 48, em is 48 / 96 * 48 = 24, so a space advances 12
  // pixels plus the gap.
  const int em = int(resolution_ / 96.0 * fontSize_);
  int pen = 0, ascent = 0, descent = 0;
  for (GlyphRecord& record : line) {
    record.pen = pen;
    record.bitmap = renderGlyph(record);
    // A failed glyph keeps its pen position but neither advances the pen nor adds to the line's
    // height.
    if (record.bitmap == nullptr) continue;
    const vemo_GlyphBitmap& box = *record.bitmap;
    if (record.code == SPACE)
      pen += charGap_ + em / 2;
    else if (record.code == IDEOGRAPHIC_SPACE)
      pen += charGap_ + em;
    else
      pen += box.xMax - box.xMin + charGap_;
    // Each drawn glyph after a nonzero advance is widened by the shadow's horizontal shift.
    if (shadow_ && pen != 0) pen += std::abs(shadowShift_[0]);
    ascent = std::max(ascent, box.yMax);
    descent = std::min(descent, box.yMin);
  }
  int height = ascent - descent;
  if (shadow_ && height != 0) height += std::abs(shadowShift_[1]);
  // A line without glyphs is no narrower than nothing.
  lineBoxes_.push_back({0, 0, std::max(pen - charGap_, 0), height});
  return ascent;
}

const vemo_GlyphBitmap* vemo_TextImage::renderGlyph(const GlyphRecord& record) {
  // The face pointer's value identifies the face in the key.
  const vemo_GlyphKey key{record.index,     uint32_t(record.code), uintptr_t(face_),
                          embolden_,        fontSize_,             resolution_};
  vemo_GlyphFailure failure = GLYPH_OK;
  const vemo_GlyphBitmap* bitmap = getCachedGlyph(face_, key, &failure);
  // The failure code doubles as the reported error number.
  if (bitmap == nullptr)
    reportError(CLASS_NAME, failedMethod(failure), failure,
                formatString(failureFormat(failure), unsigned(record.code)));
  return bitmap;
}

// One picture per glyph, the shadow included; a failed glyph gets an empty
// picture and an empty box at its pen position.
void vemo_TextImage::drawLine(const std::vector<GlyphRecord>& line, int ascent) {
  const int extraW = shadow_ ? std::abs(shadowShift_[0]) : 0;
  const int extraH = shadow_ ? std::abs(shadowShift_[1]) : 0;
  const uint8_t* blank = foregroundTable_[0];
  for (const GlyphRecord& record : line) {
    auto picture = std::make_unique<vemo_Image>(0, 0);
    vemo_Rect box{record.pen, ascent, 0, 0};
    if (record.bitmap != nullptr) {
      const vemo_GlyphBitmap& bitmap = *record.bitmap;
      // The top sits ascent - yMax below the line's top; for example, ascent 30 and yMax 20 give y
      // 10.
      box = {record.pen, ascent - bitmap.yMax, bitmap.xMax - bitmap.xMin + extraW,
             bitmap.yMax - bitmap.yMin + extraH};
      if (picture->newImage(box.w, box.h, false)) {
        // Starts as the background colour, because table entry 0 is pure background.
        picture->fillColor(blank[0], blank[1], blank[2], blank[3]);
        drawGlyph(bitmap, *picture);
      }
    }
    glyphBoxes_.push_back(box);
    glyphImages_.push_back(std::move(picture));
  }
}

void vemo_TextImage::drawGlyph(const vemo_GlyphBitmap& bitmap, vemo_Image& picture) const {
  const int w = bitmap.xMax - bitmap.xMin, h = bitmap.yMax - bitmap.yMin;
  // Applied only while a shadow is on.
  const int sx = shadow_ ? shadowShift_[0] : 0, sy = shadow_ ? shadowShift_[1] : 0;
  uint8_t* pixels = picture.getBufPointer();
  const uint8_t* coverage = bitmap.coverage.data();
  auto paint = [&](const ColorTable& table, int dx, int dy) {
    for (int i = 0; i < h; ++i) {
      const uint8_t* row = coverage + size_t(i) * w;
      uint8_t* out = pixels + picture.getPixelOffset(dx, i + dy);
      for (int j = 0; j < w; ++j) {
        const int index = smoothing_ ? row[j] : (row[j] > COVERAGE_THRESHOLD ? 255 : 0);
        // Pixels with no coverage are skipped, so the shadow shows through around the glyph.
        if (index != 0) std::memcpy(out + 4 * j, table[index], 4);
      }
    }
  };
  // The shadow is painted first at the positive part of the shift and the glyph at the negative
  // part. For a shift of (3, -2), the shadow sits at (3, 0) and the glyph at (0, 2).
  if (shadow_) paint(shadowTable_, std::max(sx, 0), std::max(sy, 0));
  paint(foregroundTable_, std::max(-sx, 0), std::max(-sy, 0));
  picture.markChanged();
}

void vemo_TextImage::placeLines() {
  // Both stay -1 when there are no lines.
  widestLine_ = tallestLine_ = -1;
  for (const vemo_Rect& box : lineBoxes_) {
    widestLine_ = std::max(widestLine_, box.w);
    tallestLine_ = std::max(tallestLine_, box.h);
  }
  const int width = std::max(widestLine_, minimumWidth_);
  int y = margins_[0];
  for (vemo_Rect& box : lineBoxes_) {
    box.x = margins_[2];
    if (alignment_ == ALIGN_CENTER)
      box.x += (width - box.w) / 2;
    else if (alignment_ == ALIGN_RIGHT)
      box.x += width - box.w;
    box.y = y;
    y += (box.h != 0 ? box.h : emptyLineHeight_) + lineGap_;
  }
  // The last line's gap is removed. For two 30-pixel lines with gap 4 and margins of 2, y reaches
  // 70, and the height is 70 + 2 - 4 = 68.
  newImage(margins_[2] + width + margins_[3], y + margins_[1] - lineGap_, false);
}

void vemo_TextImage::fillBackground() {
  unsigned channel[4];
  // Uses the same float-times-256 rounding and clamping as the colour tables.
  for (int k = 0; k < 4; ++k) channel[k] = unsigned(clampByte(int(backgroundColor_.col[k] * 256.0f)));
  fillColor(channel[0], channel[1], channel[2], channel[3]);
}

void vemo_TextImage::copyGlyphs(size_t end) {
  for (size_t g = size_t(revealed_); g < end && g < glyphImages_.size(); ++g)
    putImage(*glyphImages_[g], glyphBoxes_[g].x, glyphBoxes_[g].y);
  // revealed_ becomes end even when the loop stopped earlier because pictures were missing.
  revealed_ = int32_t(end);
}

int vemo_TextImage::glyphField(int glyph, int32_t vemo_Rect::*field) const {
  // Out of getCharCount's range gives -1.
  if (glyph < 0 || glyph >= getCharCount()) return -1;
  return glyphBoxes_[size_t(glyph)].*field;
}
