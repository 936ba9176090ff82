/*
 * These tests check the converter's routes between Shift_JIS, EUC-JP, ISO-2022-JP, UTF-8 and
 * UTF-16, and the stages it is built from. Table-driven cases call each route through a member
 * pointer on a fresh converter, since a converter keeps pending bytes and escape state between
 * calls. Other tests drive UnicodeEncoder, ConversionPipeline and SJIStoUnicodeModule directly,
 * and check the cached getUTF8Text and getSJISText. The last test feeds random byte mixes to one
 * converter in pieces and compares each route with a pipeline assembled from the same stages and
 * fed byte by byte.
 */
#include "engine/text/StrConverter.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {
using Units = std::vector<int>;

Units unitsOf(const vemo_UniStr& s) {
  Units out;
  for (int i = 0; i < s.getLength(); ++i) out.push_back(s.getCode(i));
  return out;
}

// A string literal passed as a pointer would stop at its first zero byte, so inputs containing
// 0x00 are built from values.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

struct UnitCase {
  const char* name;
  // The member pointer lets one loop run every to-Unicode route.
  void (vemo_StrConverter::*convert)(const std::string&, vemo_UniStr*);
  std::string input;
  Units expected;
};

struct ByteCase {
  const char* name;
  void (vemo_StrConverter::*convert)(const std::string&, std::string*);
  std::string input;
  std::string expected;
};
}  // namespace

TEST(StrConverter, ToUnicodeCases) {
  const UnitCase cases[] = {
      {"SJIS hiragana", &vemo_StrConverter::SJIStoUniStr, "\x82\xA0", {0x3042}},
      {"SJIS kana", &vemo_StrConverter::SJIStoUniStr, "\xB1", {0xFF71}},
      {"SJIS FD FE FF", &vemo_StrConverter::SJIStoUniStr, "\xFD\xFE\xFF", {1, 1, 1}},
      {"SJIS DEL", &vemo_StrConverter::SJIStoUniStr, "\x7F", {0x7F}},
      {"SJIS NEC row 13", &vemo_StrConverter::SJIStoUniStr, "\x87\x40\x87\x5F\x87\x90", {0x2460, 0x3349, 0x2252}},
      {"SJIS NEC-selected IBM", &vemo_StrConverter::SJIStoUniStr, "\xED\x40\xEE\xEF\xEE\xF9\xEE\xFC",
       {0x7E8A, 0x2170, 0xFFE2, 0xFF02}},
      {"SJIS IBM", &vemo_StrConverter::SJIStoUniStr, "\xFA\x40\xFA\x54\xFA\x55\xFA\x5B\xFC\x4B",
       {0x2170, 0xFFE2, 0xFFE4, 0x2235, 0x9ED1}},
      {"SJIS code page 932 row 1", &vemo_StrConverter::SJIStoUniStr, "\x81\x5C\x81\x5F\x81\x60\x81\x7C",
       {0x2015, 0xFF3C, 0xFF5E, 0xFF0D}},
      {"SJIS empty vendor cell", &vemo_StrConverter::SJIStoUniStr, "\x87\x7F" "A", {'A'}},
      {"SJIS user-defined area", &vemo_StrConverter::SJIStoUniStr, "\xF0\x40" "A", {'A'}},
      {"JIS kanji then ASCII", &vemo_StrConverter::JIStoUniStr, "\x1B$B\x30\x21\x1B(BA", {0x4E9C, 'A'}},
      {"JIS Roman", &vemo_StrConverter::JIStoUniStr, "\x1B(J\\~a\x1B(B", {0xA5, 0x203E, 'a'}},
      {"JIS NEC row 13", &vemo_StrConverter::JIStoUniStr, "\x1B$B\x2D\x21\x1B(B", {0x2460}},
      {"JIS Latin-2 in G1", &vemo_StrConverter::JIStoUniStr, "\x1B-B\x0E!\x0F", {0x104}},
      {"JIS unassigned Latin-3 position", &vemo_StrConverter::JIStoUniStr, "\x1B-C\x0E\x25\x0F", {}},
      {"JIS Latin-1 in GR", &vemo_StrConverter::JIStoUniStr, "\xE9", {0xE9}},
      {"JIS X 0212", &vemo_StrConverter::JIStoUniStr, "\x1B$(D\x22\x37\x22\x43\x1B(B", {0xFF5E, 0xFFE4}},
      {"EUC X 0212 tilde", &vemo_StrConverter::EUCtoUniStr, "\x8F\xA2\xB7", {0xFF5E}},
      {"EUC kanji, kana", &vemo_StrConverter::EUCtoUniStr, "\xB0\xA1\x8E\xB1", {0x4E9C, 0xFF71}},
      {"EUC NEC row 13 and NEC-selected IBM", &vemo_StrConverter::EUCtoUniStr, "\xAD\xA1\xF9\xA1", {0x2460, 0x7E8A}},
      {"EUC cut character keeps ASCII", &vemo_StrConverter::EUCtoUniStr, "\xA4" "A", {'A'}},
      {"UTF-8 cut lead", &vemo_StrConverter::UTF8toUniStr, "\xE3" "A", {'A'}},
      {"UTF-8 emoji", &vemo_StrConverter::UTF8toUniStr, "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
      {"UTF-8 overlong", &vemo_StrConverter::UTF8toUniStr, "\xC0\xAF" "/", {'/'}},
  };
  // A fresh converter for each case keeps a byte left pending by a cut case out of the next case.
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(c.name);
    vemo_StrConverter converter;
    vemo_UniStr s;
    (converter.*c.convert)(c.input, &s);
    EXPECT_EQ(unitsOf(s), c.expected);
  }
}

TEST(StrConverter, ToByteCases) {
  const ByteCase cases[] = {
      {"minus sign and full-width minus", &vemo_StrConverter::UTF8toSJIS, "\xE2\x88\x92\xEF\xBC\x8D", "\x81\x7C\x81\x7C"},
      {"yen, overline", &vemo_StrConverter::UTF8toSJIS, "\xC2\xA5\xE2\x80\xBE", "\\~"},
      {"small roman one takes the NEC-selected code", &vemo_StrConverter::UTF8toSJIS, "\xE2\x85\xB0", "\xEE\xEF"},
      {"wave dash", &vemo_StrConverter::UTF8toSJIS, "\xE3\x80\x9C", "\x81\x60"},
      {"circled one", &vemo_StrConverter::UTF8toSJIS, "\xE2\x91\xA0", "\x87\x40"},
      {"kanji of both vendor areas", &vemo_StrConverter::UTF8toSJIS, "\xE9\xBB\x91", "\xEE\xEC"},
      {"half-width kana", &vemo_StrConverter::UTF8toSJIS, "\xEF\xBD\xB1", "\xB1"},
      {"unmappable", &vemo_StrConverter::UTF8toSJIS, "a\xE4\xB8\x82z", "az"},
      {"UTF-16 little-endian mark", &vemo_StrConverter::UTF16toUTF8, bytes({0xFF, 0xFE, 0x42, 0x30}), "\xE3\x81\x82"},
      {"UTF-16 without mark is big-endian", &vemo_StrConverter::UTF16toUTF8, bytes({0x30, 0x42}), "\xE3\x81\x82"},
      {"UTF-16 to SJIS", &vemo_StrConverter::UTF16toSJIS, bytes({0xFF, 0xFE, 0x42, 0x30, 0x41, 0}), "\x82\xA0" "A"},
      {"JIS to SJIS", &vemo_StrConverter::JIStoSJIS, "\x1B$B\x30\x21\x1B(B", "\x88\x9F"},
      {"EUC to SJIS", &vemo_StrConverter::EUCtoSJIS, "\xB0\xA1\x8E\xB1\xAD\xA1", "\x88\x9F\xB1\x87\x40"},
      {"EUC JIS X 0212 without Shift_JIS form", &vemo_StrConverter::EUCtoSJIS, "\x8F\xB0\xA1", ""},
      {"SJIS to UTF-8", &vemo_StrConverter::SJIStoUTF8, "\x82\xA0\xB1", "\xE3\x81\x82\xEF\xBD\xB1"},
      {"EUC to UTF-8", &vemo_StrConverter::EUCtoUTF8, "\xA4\xA2", "\xE3\x81\x82"},
      {"JIS to UTF-8", &vemo_StrConverter::JIStoUTF8, "\x1B$B\x24\x22\x1B(B", "\xE3\x81\x82"},
  };
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(c.name);
    vemo_StrConverter converter;
    // The preset text shows that each route replaces the output rather than appending to it.
    std::string out = "old";
    (converter.*c.convert)(c.input, &out);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(StrConverter, UTF16EncoderWritesSurrogatePairsLittleEndian) {
  CodeChar emoji;
  emoji.code = 0x1F600;
  emoji.set = CS_DOUBLE_BYTE;
  uint8_t buffer[8];
  int position = 0;
  // The arguments (16, 1, true) give little-endian units with no byte order mark. For 0x1F600,
  // subtracting 0x10000 leaves 0xF600. That gives a high surrogate of 0xD800 + 0x3D = 0xD83D and a
  // low one of 0xDC00 + 0x200 = 0xDE00.
  UnicodeEncoder encoder(16, 1, true);
  EXPECT_EQ(encoder.encode(&emoji, buffer, position), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), position), bytes({0x3D, 0xD8, 0x00, 0xDE}));
  CodeChar beyond;
  beyond.code = 0x110000;
  beyond.set = CS_DOUBLE_BYTE;
  // Nothing is written, so position stays at 4 from the call above.
  EXPECT_EQ(encoder.encode(&beyond, buffer, position), 0);  // no UTF-16 form, not its low 16 bits
  // With (16, 0, false), a big-endian mark FE FF comes before the first character, which makes six
  // bytes.
  UnicodeEncoder marked(16, 0, false);
  position = 0;
  EXPECT_EQ(marked.encode(&emoji, buffer, position), 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), position), bytes({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}));
}

TEST(StrConverter, UTF8EncoderWritesUpToSixBytes) {
  const struct { int32_t value; std::string bytes; } cases[] = {
      {0x7F, "\x7F"}, {0x80, "\xC2\x80"}, {0x7FF, "\xDF\xBF"}, {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"}, {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
      {0x200000, "\xF8\x88\x80\x80\x80"}, {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"}};
  UnicodeEncoder encoder(8, 1, true);
  for (const auto& c : cases) {
    CodeChar r;
    r.code = c.value;
    r.set = CS_DOUBLE_BYTE;
    uint8_t buffer[8];
    int position = 0;
    EXPECT_EQ(encoder.encode(&r, buffer, position), int(c.bytes.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), position), c.bytes) << std::hex << c.value;
  }
}

TEST(StrConverter, StateCarriesIntoTheNextConversion) {
  vemo_StrConverter converter;
  vemo_UniStr s;
  // The lone lead byte stays pending until the next call supplies its trail.
  converter.SJIStoUniStr("\x82", &s);
  converter.SJIStoUniStr("\xA0", &s);
  // Both the designation and the byte 0x30 carry over; the next call completes 0x3021 and then a
  // second one.
  converter.JIStoUniStr("\x1B$B\x30", &s);
  converter.JIStoUniStr("\x21\x30\x21", &s);
  EXPECT_EQ(unitsOf(s), (Units{0x3042, 0x4E9C, 0x4E9C}));
  std::string out;
  converter.UTF16toUTF8(bytes({0xFF, 0xFE}), &out);
  converter.UTF16toUTF8(bytes({0x42, 0x30}), &out);
  EXPECT_EQ(out, "\xE3\x81\x82");  // the byte order found earlier holds
}

TEST(StrConverter, DispatchByCode) {
  vemo_StrConverter converter;
  std::string out = "kept";
  // An empty input clears the output.
  converter.convertToSJIS("", &out, STR_UTF8);
  EXPECT_EQ(out, "");
  out = "kept";
  // Unknown source codes, such as 7 here and -1 below, leave the output untouched.
  converter.convertToSJIS("x", &out, 7);
  EXPECT_EQ(out, "kept");
  converter.convertToUTF8("x", &out, -1);
  EXPECT_EQ(out, "kept");
  // When the source already is the target encoding, the input is copied through unchanged.
  converter.convertToSJIS("\x82\xA0", &out, STR_SJIS);
  EXPECT_EQ(out, "\x82\xA0");
  converter.convertToUTF8("\xE3\x81\x82", &out, STR_UTF8);
  EXPECT_EQ(out, "\xE3\x81\x82");
  const struct { vemo_StringCode code; std::string input; } sources[] = {
      {STR_UTF16, bytes({0xFF, 0xFE, 0x42, 0x30})}, {STR_JIS, "\x1B$B\x24\x22\x1B(B"},
      {STR_SJIS, "\x82\xA0"}, {STR_EUC, "\xA4\xA2"}};
  for (const auto& s : sources) {
    vemo_StrConverter fresh;
    fresh.convertToUTF8(s.input, &out, s.code);
    EXPECT_EQ(out, "\xE3\x81\x82") << s.code;
    vemo_StrConverter again;
    again.convertToSJIS(s.input, &out, s.code);
    EXPECT_EQ(out, "\x82\xA0") << s.code;
  }
  // A null output is passed to two routes; the test passes only if these calls return.
  converter.UTF8toSJIS("x", nullptr);
  converter.UTF8toUniStr("x", nullptr);
}

TEST(StrConverter, PipelinesOfTheConverterNeedEightOrTwoBytes) {
  ConversionPipeline empty;
  uint8_t buffer[8];
  int position = 0;
  // An empty pipeline has no buffer size, and feed returns -1 until it has stages.
  EXPECT_EQ(empty.bufferSize(), 0);
  EXPECT_EQ(empty.feed('a', buffer, position), -1);
  EXPECT_EQ(empty.addModule(nullptr), -1);
  EXPECT_EQ(empty.setDecoder(new SJISDecoder()), nullptr);
  EXPECT_EQ(empty.feed('a', buffer, position), -1);
  EXPECT_EQ(empty.addModule(new SJIStoUnicodeModule()), 0);
  EXPECT_EQ(empty.setEncoder(new UnicodeEncoder(16, 1, true)), nullptr);
  // The buffer size follows the encoder: 8 for this UTF-16 encoder and 2 for SJISEncoder.
  EXPECT_EQ(empty.bufferSize(), 8);
  delete empty.setEncoder(new SJISEncoder());
  EXPECT_EQ(empty.bufferSize(), 2);
  EXPECT_EQ(empty.feed(0x41, buffer, position), 1);
  // The end marker flushes nothing further, so position stays at the single byte written for 0x41.
  EXPECT_EQ(empty.feed(CodeDecoder::END_MARKER, buffer, position), 0);
  EXPECT_EQ(position, 1);
}

TEST(StrConverter, ModulesKeepTheVendorCode) {
  SJIStoUnicodeModule module;
  // Only codes whose character also appears at another code in these tests keep vendorCode. For
  // example, U+FFE2 comes from both 0xEEF9 and 0x81CA, while 0xED40 and 0x8740 get 0.
  const struct { int32_t sjis; int32_t unicode; int32_t set; int32_t vendor; } cases[] = {
      {0x8790, 0x2252, CS_NEC_ROW13, 0x8790}, {0x8740, 0x2460, CS_NEC_ROW13, 0},
      {0xEEF9, 0xFFE2, CS_NEC_SELECTED_IBM, 0xEEF9}, {0xED40, 0x7E8A, CS_NEC_SELECTED_IBM, 0},
      {0xFA40, 0x2170, CS_IBM_EXTENSION, 0xFA40}, {0x81CA, 0xFFE2, CS_JIS_X0208, 0}};
  for (const auto& c : cases) {
    CodeChar r;
    r.code = r.origin = c.sjis;
    r.set = CS_DOUBLE_BYTE;
    EXPECT_EQ(module.convert(&r), &r);
    EXPECT_EQ(r.code, c.unicode) << std::hex << c.sjis;
    EXPECT_EQ(r.set, c.set) << std::hex << c.sjis;
    EXPECT_EQ(r.vendorCode, c.vendor) << std::hex << c.sjis;
    EXPECT_EQ(r.origin, c.sjis);
  }
}

TEST(CachedText, SameInputSamePointerWhateverTheCode) {
  const char* first = getUTF8Text("\x82\xA0 cached", STR_SJIS);
  EXPECT_STREQ(first, "\xE3\x81\x82 cached");
  // The cache returns the same pointer for the same text even when the source code differs, so the
  // EUC request gets the earlier SJIS result.
  EXPECT_EQ(getUTF8Text("\x82\xA0 cached", STR_EUC), first);
  setDefaultSourceCode(STR_UTF8);
  EXPECT_STREQ(getSJISText("\xE3\x81\x82 default"), "\x82\xA0 default");
  setDefaultSourceCode(STR_UTF16);
  EXPECT_EQ(getSJISText("\xE3\x81\x82 default", STR_EUC), getSJISText("\xE3\x81\x82 default"));
}

namespace {
// The stages of a converter route, fed byte by byte with nothing skipped.
std::string throughPipeline(CodeDecoder* decoder, ConversionModule* module, CodeEncoder* encoder,
                            const std::string& input) {
  // The pipeline takes the stages passed in, and no end marker is fed. A code cut off at the end
  // therefore stays pending, as it does in the converter.
  ConversionPipeline p;
  p.setDecoder(decoder);
  p.addModule(module);
  p.setEncoder(encoder);
  std::string out;
  for (unsigned char b : input) {
    // Eight bytes covers the largest bufferSize that PipelinesOfTheConverterNeedEightOrTwoBytes
    // shows.
    uint8_t buffer[8];
    int position = 0;
    p.feed(b, buffer, position);
    out.append(reinterpret_cast<char*>(buffer), position);
  }
  return out;
}

std::string unitBytes(const vemo_UniStr& s) {
  std::string out;
  // Writes each unit low byte first, matching the output of UnicodeEncoder(16, 1, true).
  for (int i = 0; i < s.getLength(); ++i) out += {char(s.getCode(i) & 0xFF), char(s.getCode(i) >> 8)};
  return out;
}

// Valid characters of both encodings, cut ones and stray bytes, mixed.
std::string mixedBytes(std::mt19937& random, size_t length) {
  // The pieces mix whole characters with cut ones (such as \x82 and \xE3\x81), an overlong form
  // (\xC0\xAF), an encoded surrogate (\xED\xA0\x80) and stray bytes. One draw in four adds a
  // random byte instead.
  static const char* const PIECES[] = {"\x82\xA0", "\x88\x9F", "\x87\x40", "\xED\x40", "\xF0\x40", "\xB1", "A", "\n",
                                       "\x82", "\x7F", "\xFD", "\xE3\x81\x82", "\xC3\xA9", "\xF0\x9F\x98\x80",
                                       "\xE3\x81", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x85\xB0", "\x80", "\xFF"};
  std::string s;
  while (s.size() < length) {
    if (random() % 4 == 0) s += char(random() % 256);
    else s += PIECES[random() % (sizeof PIECES / sizeof *PIECES)];
  }
  return s;
}
}  // namespace

TEST(StrConverter, FastRoutesMatchTheBareStages) {
  std::mt19937 random(7);
  // With 200 rounds from seed 7, the same inputs are tested on every run.
  for (int round = 0; round < 200; ++round) {
    const std::string input = mixedBytes(random, 1 + random() % 300);
    // The converter gets the input in pieces: state must carry across them.
    std::vector<std::string> pieces;
    for (size_t at = 0; at < input.size();) {
      const size_t n = 1 + random() % 40;
      pieces.push_back(input.substr(at, n));
      at += n;
    }
    vemo_StrConverter converter;
    vemo_UniStr fromSjis, fromUtf8;
    std::string sjis, piece;
    // One converter runs all three routes on the same pieces in turn. Each route's pending state
    // must stay separate from the others, or the results would not match the separate pipelines.
    for (const std::string& p : pieces) {
      converter.SJIStoUniStr(p, &fromSjis);
      converter.UTF8toUniStr(p, &fromUtf8);
      // UTF8toSJIS replaces its output on each call, so each piece's result is appended to the
      // total.
      converter.UTF8toSJIS(p, &piece);
      sjis += piece;
    }
    SCOPED_TRACE(round);
    EXPECT_EQ(unitBytes(fromSjis), throughPipeline(new SJISDecoder(), new SJIStoUnicodeModule(),
                                                   new UnicodeEncoder(16, 1, true), input));
    EXPECT_EQ(unitBytes(fromUtf8), throughPipeline(new UnicodeDecoder(8), nullptr, new UnicodeEncoder(16, 1, true), input));
    EXPECT_EQ(sjis, throughPipeline(new UnicodeDecoder(8), new UnicodeToSJISModule(), new SJISEncoder(), input));
  }
}
