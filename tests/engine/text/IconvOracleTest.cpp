// The C library's iconv is the independent oracle for the conversion tables
// and the pipelines. The engine itself never calls iconv.
#include <errno.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/text/StrConverter.h"
#include "engine/text/tables/CodeTables.h"
#include "support/FileText.h"

namespace {
class Iconv {
public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // False when the input does not convert completely.
  bool convert(const std::string& input, std::string& output) {
    // Resets the descriptor's shift state, so an earlier call that stopped inside a stateful
    // encoding cannot change how this input converts.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Sized at four output bytes per input byte plus 16 spare. A two-byte code, for example, gets
    // 24 bytes, which is room for its UTF-32LE result.
    output.assign(input.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* out = &output[0];
    size_t outLeft = output.size();
    // The second call, with no input, flushes any pending shift sequence. A conversion counts as
    // done only if both calls succeed and every input byte was used. A trailing lone lead byte
    // therefore gives false, not a partial success.
    const bool done = iconv(cd_, &in, &inLeft, &out, &outLeft) != size_t(-1) &&
                      iconv(cd_, nullptr, nullptr, &out, &outLeft) != size_t(-1) && inLeft == 0;
    // Shrinks the buffer to the bytes actually written.
    output.resize(output.size() - outLeft);
    return done;
  }

  // The single character the bytes decode to (to UTF-32LE), or 0.
  uint32_t one(const std::string& input) {
    std::string out;
    // Zero stands both for a failed conversion and for input that yields more or fewer than one
    // character; exactly four bytes is one UTF-32LE unit.
    if (!convert(input, out) || out.size() != 4) return 0;
    return uint8_t(out[0]) | uint8_t(out[1]) << 8 | uint8_t(out[2]) << 16 | uint32_t(uint8_t(out[3])) << 24;
  }

private:
  iconv_t cd_;
};

// GTEST_SKIP returns from the enclosing test body, so this macro only works directly inside a
// TEST. The trailing static_assert takes the caller's semicolon, so a use reads as one statement.
#define REQUIRE_ICONV(cd)                                         \
  if (!(cd).ok()) GTEST_SKIP() << "iconv lacks an encoding here"; \
  static_assert(true, "")

// Splits a code into its two bytes, high byte first, so that 0x82A0 becomes "\x82\xA0".
std::string pair(int code) { return std::string{char(code >> 8), char(code & 0xFF)}; }

// Reads UTF-16LE units one by one without joining surrogate pairs, matching the units a
// vemo_UniStr holds. An odd final byte is ignored.
std::vector<uint32_t> codePoints(const std::string& utf16le) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i + 1 < utf16le.size(); i += 2) out.push_back(uint8_t(utf16le[i]) | uint8_t(utf16le[i + 1]) << 8);
  return out;
}

std::vector<uint32_t> unitsOf(const vemo_UniStr& s) {
  std::vector<uint32_t> out;
  for (int i = 0; i < s.getLength(); ++i) out.push_back(s.getCode(i));
  return out;
}

// Encodes only up to three bytes, so it is correct just for code points below 0x10000. The caller
// loops over that range and skips surrogates.
std::string utf8(uint32_t c) {
  std::string s;
  if (c < 0x80) s += char(c);
  else if (c < 0x800) s += {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
  else s += {char(0xE0 | c >> 12), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
  return s;
}

std::string hex(const std::vector<uint32_t>& v) {
  std::string s;
  char b[16];
  for (uint32_t c : v) {
    std::snprintf(b, sizeof b, "%04X ", c);
    s += b;
  }
  // The "-" marks an empty side in failure samples, so an empty result is not shown as nothing at
  // all.
  return s.empty() ? "-" : s;
}

int jisToSjis(int jis) {
  // Both row and cell are counted from zero. JIS 0x3021 gives row 15 and cell 0.
  const int row = (jis >> 8) - 0x21, cell = (jis & 0xFF) - 0x21;
  // Two JIS rows share one lead byte, and leads jump to 0xC1-based values from row 62 on to skip
  // the single-byte kana range. Tracing 0x3021: lead is 15>>1 plus 0x81, which is 0x88. The row is
  // odd, so the trail is 0 plus 0x9F, giving 0x889F. Even rows use trails from 0x40 and step over
  // 0x7F from cell 63 on.
  return ((row >> 1) + (row < 62 ? 0x81 : 0xC1)) << 8 | (row & 1 ? cell + 0x9F : cell + (cell < 63 ? 0x40 : 0x41));
}

// Index divided by JIS_CELLS picks the row and the remainder picks the cell, both offset by 0x21,
// so index 0 is 0x2121.
int jisAt(int index) { return (index / JIS_CELLS + 0x21) << 8 | (index % JIS_CELLS + 0x21); }

// Differences between our output and iconv's, counted by the reason the engine
// deliberately differs; "unexplained" must stay empty.
using Tally = std::map<std::string, int>;

void expectTally(const Tally& got, const Tally& expected, const std::vector<std::string>& samples) {
  EXPECT_EQ(got, expected);
  // Reports at most 40 mismatching samples, each as its own failure, so a broken table does not
  // flood the log.
  if (got != expected)
    for (size_t i = 0; i < samples.size() && i < 40; ++i) ADD_FAILURE() << samples[i];
}
}  // namespace

// Checks every table against iconv as the oracle. JIS X 0208 is checked through the code page 932
// decoding of its Shift_JIS form, JIS X 0212 through EUC-JP's 0x8F form, the vendor areas through
// CP932 code ranges, and the ISO-8859 upper halves through each part.
TEST(IconvOracle, TablesMatchIconv) {
  Iconv cp932("UTF-32LE", "CP932"), eucjp("UTF-32LE", "EUC-JP");
  REQUIRE_ICONV(cp932);
  REQUIRE_ICONV(eucjp);
  for (int i = 0; i < JIS_CELLS * JIS_CELLS; ++i) {
    // The row is numbered from 1, so a high byte of 0x21 is row 1.
    const int jis = jisAt(i), row = (jis >> 8) - 0x20;
    // The table may hold a character only in rows 1-8 and 16-84, and only where EUC-JP also
    // assigns one. Every other cell, including CP932's extra rows such as row 13, must be 0 here.
    const bool assigned = (row <= 8 || (row >= 16 && row <= 84)) && eucjp.one(pair(jis | 0x8080));
    EXPECT_EQ(JIS_X0208_TO_UNICODE[i], assigned ? cp932.one(pair(jisToSjis(jis))) : 0) << std::hex << jis;
    uint32_t x0212 = eucjp.one("\x8F" + pair(jis | 0x8080));
    // These two JIS X 0212 cells are expected to hold full-width forms in place of EUC-JP's
    // mapping. The JIS X 0212 cases in StrConverterTest show 0x2237 giving U+FF5E and 0x2243
    // giving U+FFE4.
    if (jis == 0x2237) x0212 = 0xFF5E;
    if (jis == 0x2243) x0212 = 0xFFE4;
    EXPECT_EQ(JIS_X0212_TO_UNICODE[i], x0212) << std::hex << jis;
  }
  for (int sjis = 0x8740; sjis <= 0x879C; ++sjis) EXPECT_EQ(NEC_ROW13_TO_UNICODE[sjis - 0x8740], cp932.one(pair(sjis)));
  // Each vendor lead byte covers the 189 trails from 0x40 to 0xFC, stored back to back: entries
  // 0-188 for the first lead and 189-377 for the second. Only 12 codes are checked under 0xFC.
  // Trail 0x7F is included, so the table must agree with iconv there too.
  for (int i = 0; i < 189; ++i) {
    EXPECT_EQ(NEC_SELECTED_IBM_TO_UNICODE[i], cp932.one(pair(0xED40 + i)));
    EXPECT_EQ(NEC_SELECTED_IBM_TO_UNICODE[189 + i], cp932.one(pair(0xEE40 + i)));
    EXPECT_EQ(IBM_EXTENSION_TO_UNICODE[i], cp932.one(pair(0xFA40 + i)));
    EXPECT_EQ(IBM_EXTENSION_TO_UNICODE[189 + i], cp932.one(pair(0xFB40 + i)));
    if (i < 12) {
      EXPECT_EQ(IBM_EXTENSION_TO_UNICODE[2 * 189 + i], cp932.one(pair(0xFC40 + i)));
    }
  }
  for (int part = 2; part <= 10; ++part) {
    Iconv latin("UTF-32LE", ("ISO-8859-" + std::to_string(part)).c_str());
    // The tables are laid out in blocks of 96 per part, starting with part 2. Each block covers
    // bytes 0xA0 to 0xFF.
    for (int k = 0; k < 96; ++k) EXPECT_EQ(ISO8859_UPPER_TO_UNICODE[(part - 2) * 96 + k], latin.one(std::string(1, char(0xA0 + k))));
  }
}

TEST(IconvOracle, EveryShiftJisCode) {
  Iconv oracle("UTF-16LE", "CP932");
  REQUIRE_ICONV(oracle);
  std::vector<std::string> codes;
  // Single bytes are every byte that is not a Shift_JIS lead byte.
  for (int b = 0; b < 0x100; ++b)
    if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))) codes.push_back(std::string(1, char(b)));
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    // When the loop passes 0x9F, it jumps to 0xE0 so that only the two lead ranges are visited.
    if (lead == 0xA0) lead = 0xE0;
    for (int trail = 0x40; trail <= 0xFC; ++trail)
      if (trail != 0x7F) codes.push_back(pair(lead << 8 | trail));
  }
  Tally tally;
  std::vector<std::string> samples;
  for (const std::string& code : codes) {
    // A lone lead byte (0x80, 0xA0) stays pending: every code gets a fresh pipeline.
    vemo_StrConverter ours;
    vemo_UniStr s;
    ours.SJIStoUniStr(code, &s);
    std::string expected;
    // When iconv rejects the code, the expected result is empty, so the engine must output nothing
    // for it.
    const bool known = oracle.convert(code, expected);
    const std::vector<uint32_t> got = unitsOf(s), want = known ? codePoints(expected) : std::vector<uint32_t>();
    if (got == want) continue;
    const int first = uint8_t(code[0]);
    std::string reason = "unexplained";
    if (first >= 0xF0 && first <= 0xF9 && got.empty()) reason = "user-defined area has no characters";
    else if (code.size() == 1 && first >= 0xFD && got == std::vector<uint32_t>{1}) reason = "0xFD-0xFF give U+0001";
    ++tally[reason];
    samples.push_back(reason + ": " + hex({uint32_t(first)}) + (code.size() > 1 ? hex({uint32_t(uint8_t(code[1]))}) : "") +
                      " ours " + hex(got) + " iconv " + hex(want));
  }
  // Lead bytes 0xF0 to 0xF9 are 10 leads times 188 trails, which gives the 1880 count. The three
  // single bytes 0xFD, 0xFE and 0xFF account for the other 3.
  expectTally(tally, {{"user-defined area has no characters", 1880},
                      {"0xFD-0xFF give U+0001", 3}},
              samples);
}

TEST(IconvOracle, EveryEucJpCode) {
  // Compares every EUC-JP code (ASCII, 0x8E kana, two-byte codes and 0x8F three-byte codes) with
  // iconv's EUC-JP-MS decoding.
  Iconv oracle("UTF-16LE", "EUC-JP-MS");
  REQUIRE_ICONV(oracle);
  std::vector<std::string> codes;
  for (int b = 0; b < 0x80; ++b) codes.push_back(std::string(1, char(b)));
  for (int b = 0xA1; b <= 0xDF; ++b) codes.push_back(std::string{'\x8E', char(b)});
  for (int lead = 0xA1; lead <= 0xFE; ++lead)
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      codes.push_back(pair(lead << 8 | trail));
      codes.push_back("\x8F" + pair(lead << 8 | trail));
    }
  // One converter serves every code here, since each input is a whole code.
  vemo_StrConverter ours;
  Tally tally;
  std::vector<std::string> samples;
  for (const std::string& code : codes) {
    vemo_UniStr s;
    ours.EUCtoUniStr(code, &s);
    std::string expected;
    const bool known = oracle.convert(code, expected);
    const std::vector<uint32_t> got = unitsOf(s), want = known ? codePoints(expected) : std::vector<uint32_t>();
    if (got == want) continue;
    const bool x0212 = code[0] == '\x8F';
    const int lead = uint8_t(code[x0212 ? 1 : 0]);
    std::string reason = "unexplained";
    if (!x0212 && lead >= 0xF9 && lead <= 0xFC) reason = "rows 89-92 hold the NEC-selected IBM characters";
    else if (!x0212 && lead >= 0xF5 && got.empty()) reason = "user-defined rows have no characters";
    else if (x0212 && (lead == 0xF3 || lead == 0xF4) && got.empty()) reason = "no IBM extensions in JIS X 0212 rows 83-84";
    else if (x0212 && lead >= 0xF5 && got.empty()) reason = "user-defined JIS X 0212 rows have no characters";
    ++tally[reason];
    std::string bytes;
    for (unsigned char c : code) bytes += hex({c});
    samples.push_back(reason + ": " + bytes + " ours " + hex(got) + " iconv " + hex(want));
  }
  // Expected counts: leads 0xF9-0xFC are 4 rows of 94, giving 376. Leads 0xF5-0xF8 and 0xFD-0xFE
  // are 6 rows, giving 564. JIS X 0212 leads 0xF5-0xFE are 10 rows, giving 940. Only 106 of the
  // 188 cells in JIS X 0212 rows 83-84 differ.
  expectTally(tally,
              {{"rows 89-92 hold the NEC-selected IBM characters", 376},
               {"user-defined rows have no characters", 564},
               {"no IBM extensions in JIS X 0212 rows 83-84", 106},
               {"user-defined JIS X 0212 rows have no characters", 940}},
              samples);
}

TEST(IconvOracle, EveryUnicodeCharacterToShiftJis) {
  Iconv oracle("CP932", "UTF-8");
  REQUIRE_ICONV(oracle);
  vemo_StrConverter ours;
  Tally tally;
  std::vector<std::string> samples;
  for (uint32_t c = 0; c <= 0xFFFF; ++c) {
    // Surrogates are skipped because they are not characters and utf8() would produce ill-formed
    // bytes for them.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string got, want;
    ours.UTF8toSJIS(utf8(c), &got);
    if (!oracle.convert(utf8(c), want)) want.clear();
    if (got == want) continue;
    // A lead of 0 marks output that is not a two-byte code, so the vendor-order reason cannot
    // match it.
    const int ourLead = got.size() == 2 ? uint8_t(got[0]) : 0;
    const int theirLead = want.size() == 2 ? uint8_t(want[0]) : 0;
    std::string reason = "unexplained";
    if (c >= 0x80 && c <= 0x9F && got == std::string(1, char(c))) reason = "C1 controls pass as one byte";
    else if (c >= 0xE000 && c <= 0xE757 && got.empty()) reason = "private use has no Shift_JIS code";
    else if ((ourLead == 0xED || ourLead == 0xEE) && theirLead >= 0xFA) reason = "NEC-selected code before the IBM one";
    ++tally[reason];
    std::vector<uint32_t> g, w;
    for (unsigned char b : got) g.push_back(b);
    for (unsigned char b : want) w.push_back(b);
    samples.push_back(reason + ": U+" + hex({c}) + " ours " + hex(g) + " iconv " + hex(w));
  }
  // Code points 0x80-0x9F are 32 characters, and 0xE000-0xE757 is 0x758, which is 1880 characters.
  // The engine picks the 0xED/0xEE code where iconv picks the 0xFA-0xFC code, which accounts for
  // the 373.
  expectTally(tally,
              {{"C1 controls pass as one byte", 32},
               {"private use has no Shift_JIS code", 1880},
               {"NEC-selected code before the IBM one", 373}},
              samples);
}

namespace {
// Deterministic on every platform: raw engine output, no distributions.
class Random {
public:
  // The standard fixes mt19937's raw output sequence, while distribution classes may differ
  // between libraries. Taking a plain modulo keeps the corpus identical on every platform.
  uint32_t below(uint32_t n) { return engine_() % n; }

private:
  std::mt19937 engine_{20261214};
};

std::vector<uint32_t> decodeUTF8(Iconv& toUTF32, const std::string& text) {
  std::string out;
  EXPECT_TRUE(toUTF32.convert(text, out));
  std::vector<uint32_t> cps;
  // Keeps only the low three bytes of each UTF-32LE unit; the top byte is 0 for any valid code
  // point.
  for (size_t i = 0; i + 3 < out.size(); i += 4)
    cps.push_back(uint8_t(out[i]) | uint8_t(out[i + 1]) << 8 | uint8_t(out[i + 2]) << 16);
  return cps;
}

// Text with every character of the table once, in runs of random length,
// separated by ASCII and JIS Roman runs; every line returns to ASCII.
std::string corpus(const uint16_t* table, const std::string& designation, Random& random) {
  std::string text;
  int index = 0;
  while (index < JIS_CELLS * JIS_CELLS) {
    // Up to 11 printable ASCII characters, 0x20 to 0x7E.
    for (uint32_t n = random.below(12); n > 0; --n) text += char(0x20 + random.below(95));
    // ESC ( J switches to JIS Roman for up to five graphic characters.
    text += "\x1B(J";
    for (uint32_t n = random.below(6); n > 0; --n) text += char(0x21 + random.below(94));
    // The designation switches to the table's double-byte set for the run that follows.
    text += designation;
    // The index advances over unassigned cells too, but only cells with a character count toward
    // the run. Every assigned character therefore appears exactly once across the whole text.
    for (uint32_t n = 1 + random.below(40); n > 0 && index < JIS_CELLS * JIS_CELLS; ++index)
      if (table[index]) {
        text += pair(jisAt(index));
        --n;
      }
    // ESC ( B returns to ASCII before each newline.
    text += "\x1B(B\n";
  }
  return text;
}

void compareCorpus(const char* oracleName, const std::string& text, const std::map<std::string, int>& expected) {
  Iconv oracle("UTF-8", oracleName), toUTF32("UTF-32LE", "UTF-8");
  // Skips the test when iconv lacks the encoding, unlike TablesMatchIconv, which needs both CP932
  // and EUC-JP.
  if (!oracle.ok()) GTEST_SKIP() << "iconv lacks " << oracleName;
  std::string theirs, ours;
  ASSERT_TRUE(oracle.convert(text, theirs));
  vemo_StrConverter converter;
  converter.JIStoUTF8(text, &ours);
  // Both outputs are compared as code points, not bytes. The lengths must match, so a dropped or
  // extra character fails the test before any per-position tally.
  const std::vector<uint32_t> a = decodeUTF8(toUTF32, ours), b = decodeUTF8(toUTF32, theirs);
  ASSERT_EQ(a.size(), b.size());
  Tally tally;
  std::vector<std::string> samples;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) {
      // The key names both code points, each with the trailing space hex() adds, which is why the
      // expected keys end in a space.
      const std::string reason = "iconv " + hex({b[i]}) + "ours " + hex({a[i]});
      ++tally[reason];
      samples.push_back(reason);
    }
  expectTally(tally, expected, samples);
}
}  // namespace

TEST(IconvOracle, Iso2022JpCorpus) {
  Random random;
  // Code page 932's choices for JIS X 0208 where the standard mapping differs.
  compareCorpus("ISO-2022-JP", corpus(JIS_X0208_TO_UNICODE, "\x1B$B", random) + corpus(JIS_X0208_TO_UNICODE, "\x1B$@", random),
                {{"iconv 301C ours FF5E ", 2}, {"iconv 2016 ours 2225 ", 2},
                 {"iconv 2212 ours FF0D ", 2}, {"iconv 00A2 ours FFE0 ", 2}, {"iconv 00A3 ours FFE1 ", 2},
                 {"iconv 00AC ours FFE2 ", 2}});
}

TEST(IconvOracle, Iso2022Jp2Corpus) {
  Random random;
  Iconv latin7("UTF-32LE", "ISO-8859-7");
  std::string text = corpus(JIS_X0212_TO_UNICODE, "\x1B$(D", random);
  // Latin-1 and Greek through the single shift of G2, every assigned upper half.
  for (int b = 0xA0; b <= 0xFF; ++b) {
    // ESC . A designates Latin-1 as G2, and ESC N takes the next byte, given in its 7-bit form,
    // from G2. The newline afterward keeps each character on its own line.
    text += "\x1B.A\x1BN" + std::string(1, char(b - 0x80)) + "\n";
    // Greek is added only at positions that ISO-8859-7 assigns, checked through iconv.
    if (latin7.one(std::string(1, char(b)))) text += "\x1B.F\x1BN" + std::string(1, char(b - 0x80)) + "\n";
  }
  // The one expected difference is the 0x2243 cell that TablesMatchIconv expects to hold U+FFE4.
  compareCorpus("ISO-2022-JP-2", text, {{"iconv 00A6 ours FFE4 ", 1}});
}

namespace {
// The repository root, found from this source file's path (relative to the
// test build folder when the compiler was given a relative path).
std::string sourceRoot() {
  std::string path = __FILE__;
  // A relative __FILE__ is joined to the test build folder before the root is searched for.
  if (path[0] != '/') path = std::string(VEMO_TEST_BINARY_DIR) + "/" + path;
  // Cuts the path at this test folder, which leaves the repository root.
  return path.substr(0, path.rfind("/tests/engine/text/"));
}
}  // namespace

TEST(IconvOracle, GeneratorReproducesTheCommittedTables) {
  // The ctypes import check also shows whether python3 runs at all. If it does not, the test is
  // skipped rather than failed.
  if (std::system("python3 -c 'import ctypes' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  const std::string root = sourceRoot();
  const std::string output = std::string(VEMO_TEST_BINARY_DIR) + "/CodeTables.regenerated.cpp";
  // The generator writes into the build folder, and the output is compared byte for byte with the
  // committed tables.
  ASSERT_EQ(std::system(("python3 '" + root + "/engine/text/tables/generate.py' '" + output + "'").c_str()), 0);
  const std::string committed = readFile(root + "/engine/text/tables/CodeTables.cpp");
  ASSERT_FALSE(committed.empty());
  EXPECT_TRUE(readFile(output) == committed) << "run engine/text/tables/generate.py and commit the result";
  // The output is removed only when neither ASSERT above stopped the test.
  std::remove(output.c_str());
}
