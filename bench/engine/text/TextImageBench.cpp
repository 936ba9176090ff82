// Glyphs drawn per second by a text image whose glyph cache is warm, against
// bare FreeType loading and rendering the same glyphs (FT_Load_Char and
// FT_Render_Glyph) at the same size. Each iteration runs both back to back,
// in alternating order, timed in thread CPU time; "speedup" is FreeType's
// time over ours (above 1: the text image draws more glyphs per second).
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <ctime>
#include <string>

#include "engine/text/TextImage.h"

namespace {
// Kanji, kana and punctuation over three lines, 150 glyphs.
const char16_t TEXT[] =
    u"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で\n"
    u"ニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。しかもあとで\n"
    u"聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。この書生というのは時々我々を捕えて煮";

std::string fontPath() {
  FILE* pipe = popen("fc-match -f '%{file}' IPAGothic 2>/dev/null", "r");
  if (pipe == nullptr) return "";
  char buffer[4096];
  size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
  pclose(pipe);
  return std::string(buffer, n);
}

double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class BareFreeType {
public:
  BareFreeType(const std::string& path, int points, int dpi) {
    FT_Init_FreeType(&library_);
    if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) face_ = nullptr;
    if (face_ != nullptr) FT_Set_Char_Size(face_, points * 64, points * 64, dpi, dpi);
  }
  ~BareFreeType() {
    if (face_ != nullptr) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  bool ok() const { return face_ != nullptr; }
  long render(const char16_t* text) {
    long glyphs = 0;
    for (const char16_t* c = text; *c != 0; ++c) {
      if (*c == u'\n') continue;
      if (FT_Load_Char(face_, *c, FT_LOAD_NO_BITMAP) == 0 &&
          FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) == 0)
        glyphs += face_->glyph->bitmap.rows != 0;
    }
    return glyphs;
  }

private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

void WarmGlyphsVsFreeType(benchmark::State& state) {
  const int points = int(state.range(0)), dpi = 96;
  const std::string path = fontPath();
  BareFreeType bare(path, points, dpi);
  vemo_TextImage image;
  if (path.empty() || !bare.ok() || !image.openFont(path.c_str())) {
    state.SkipWithError("IPA Gothic not found through fontconfig");
    return;
  }
  vemo_UniStr str;
  for (const char16_t* c = TEXT; *c != 0; ++c) str.pushBack(*c);
  image.setFontSize(points);
  image.setResolution(dpi);
  vemo_TextImage::setGlyphCacheMode(true);
  image.loadUniStr(&str);  // warms the cache
  const long glyphs = image.getCharCount();

  double ours = 0, plain = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    for (int pass = 0; pass < 2; ++pass) {
      const double start = threadSeconds();
      if ((pass == 0) == oursFirst) {
        benchmark::DoNotOptimize(image.loadUniStr(nullptr));
        ours += threadSeconds() - start;
      } else {
        benchmark::DoNotOptimize(bare.render(TEXT));
        plain += threadSeconds() - start;
      }
    }
    oursFirst = !oursFirst;
  }
  vemo_TextImage::clearGlyphCache();
  vemo_TextImage::setGlyphCacheMode(false);
  const double n = double(state.iterations());
  state.counters["glyphs"] = double(glyphs);
  state.counters["ours_glyphs_per_s"] = glyphs * n / ours;
  state.counters["freetype_glyphs_per_s"] = glyphs * n / plain;
  state.counters["speedup"] = plain / ours;
}

BENCHMARK(WarmGlyphsVsFreeType)
    ->Arg(12)
    ->Arg(24)
    ->Arg(48)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
}  // namespace
