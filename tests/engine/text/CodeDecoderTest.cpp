/*
 * Table-driven tests for the SJIS, EUC, JIS and Unicode decoders. Bytes go in one call at a time,
 * and each call returns a linked list of CodeChar records that may be empty. Passing END_MARKER
 * flushes any pending bytes and ends with the END record. runCases makes a fresh decoder per case,
 * so state cannot carry between cases; the last test reuses one decoder on purpose.
 */
#include "engine/text/CodeDecoder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {
// Only code and set are compared; origin is checked separately in decodeAll.
struct Rec {
  int32_t code;
  int32_t set;
  bool operator==(const Rec& o) const { return code == o.code && set == o.set; }
};

// Prints the code in hex so failure messages match the tables.
std::ostream& operator<<(std::ostream& os, const Rec& r) {
  return os << "{0x" << std::hex << r.code << std::dec << ", " << r.set << "}";
}

// Every record the decoder gives out for the bytes, then for the end marker.
std::vector<Rec> decodeAll(CodeDecoder& decoder, const std::string& bytes, bool end = true) {
  std::vector<Rec> records;
  // Walks the returned list to its null end, requiring origin to equal code for every record.
  auto take = [&](CodeChar* list) {
    for (CodeChar* r = list; r; r = r->next) {
      EXPECT_EQ(r->origin, r->code);
      records.push_back({r->code, r->set});
    }
  };
  for (unsigned char b : bytes) take(decoder.decode(b));
  // Omitted when a test wants to see what is returned before flushing.
  if (end) take(decoder.decode(CodeDecoder::END_MARKER));
  return records;
}

// Every flushed stream ends with this record.
const Rec END{-1, CS_END};
// Sets are numbered from CS_ISO8859_BASE by the ISO 8859 part, as base + 7 below shows.
const int32_t LATIN1 = CS_ISO8859_BASE + 1;

struct Case {
  const char* name;
  std::string bytes;
  std::vector<Rec> expected;
};

void runCases(const std::vector<Case>& cases, const std::function<std::unique_ptr<CodeDecoder>()>& make) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CodeDecoder> decoder = make();
    EXPECT_EQ(decodeAll(*decoder, c.bytes), c.expected);
  }
}
}  // namespace

// A lead is joined with the next byte in the lead-before-trail-range case, but a line feed after
// it is not, and the lead is then reported as CS_INVALID on its own.
TEST(SJISDecoder, BytesAndMalformedInput) {
  runCases(
      {
          {"ascii and kana", "A\xB1", {{'A', CS_ASCII}, {0xB1, CS_JIS_KANA}, END}},
          {"two-byte", "\x82\xA0", {{0x82A0, CS_DOUBLE_BYTE}, END}},
          {"single FD FE FF", "\xFD\xFE\xFF", {{0xFD, CS_ASCII}, {0xFE, CS_ASCII}, {0xFF, CS_ASCII}, END}},
          {"0x80 and 0xA0 lead", "\x80\x40\xA0\x40", {{0x8040, CS_DOUBLE_BYTE}, {0xA040, CS_DOUBLE_BYTE}, END}},
          {"truncated at the end", "\x82", {{0x82, CS_INVALID}, END}},
          {"lead before a line feed", "\x82\n", {{0x82, CS_INVALID}, {'\n', CS_ASCII}, END}},
          {"lead before a trail-range ASCII byte", "\x82" "A", {{0x8241, CS_DOUBLE_BYTE}, END}},
      },
      [] { return std::make_unique<SJISDecoder>(); });
}

// Malformed input keeps the bytes read so far as one CS_INVALID code, and the following ASCII byte
// is still decoded normally.
TEST(EUCDecoder, BytesAndMalformedInput) {
  runCases(
      {
          {"two-byte", "\xA4\xA2", {{0xA4A2, CS_DOUBLE_BYTE}, END}},
          {"kana", "\x8E\xB1", {{0xB1, CS_JIS_KANA}, END}},
          {"JIS X 0212", "\x8F\xA2\xB7", {{0xA2B7, CS_JIS_X0212}, END}},
          {"bad kana", "\x8E\xE0", {{0x8EE0, CS_INVALID}, END}},
          {"truncated lead", "\xA4", {{0xA4, CS_INVALID}, END}},
          {"truncated 0212", "\x8F\xA2", {{0x8FA2, CS_INVALID}, END}},
          {"lead before ASCII", "\xA4" "A", {{0xA4, CS_INVALID}, {'A', CS_ASCII}, END}},
          {"0212 before ASCII", "\x8F\xA2\n", {{0x8FA2, CS_INVALID}, {'\n', CS_ASCII}, END}},
          {"kana lead before ASCII", "\x8E" "A", {{0x8E, CS_INVALID}, {'A', CS_ASCII}, END}},
      },
      [] { return std::make_unique<EUCDecoder>(); });
}

// Recognised escapes emit nothing themselves. Unrecognised or cut escapes come out as CS_INVALID
// records, sometimes as one combined code, sometimes byte by byte, exactly as each expected list
// states.
TEST(JISDecoder, DesignationsShiftsAndBadEscapes) {
  runCases(
      {
          {"JIS X 0208 and back", "\x1B$B\x30\x21\x1B(BA", {{0x3021, CS_JIS_X0208}, {'A', CS_ASCII}, END}},
          {"old JIS X 0208", "\x1B$@\x30\x21", {{0x3021, CS_JIS_X0208}, END}},
          {"Roman", "\x1B(J\\", {{0x5C, CS_JIS_ROMAN}, END}},
          {"kana in GL", "\x1B(I\x31", {{0xB1, CS_JIS_KANA}, END}},
          {"JIS X 0212", "\x1B$(D\x22\x37", {{0x2237, CS_JIS_X0212}, END}},
          {"SO and SI", "\x0E\x30\x21\x0F" "A", {{0x3021, CS_JIS_X0208}, {'A', CS_ASCII}, END}},
          {"GR is Latin-1", "\xE9", {{0x69, LATIN1}, END}},
          {"single shift 3", "\x8F\xB0\xA1\xE9", {{0x3021, CS_JIS_X0212}, {0x69, LATIN1}, END}},
          {"7-bit single shift 2", "\x1B.A\x1BNiA", {{0x69, LATIN1}, {'A', CS_ASCII}, END}},
          {"ISO 8859-7 into G1", "\x1B-F\x0E\x41", {{0x41, CS_ISO8859_BASE + 7}, END}},
          {"unknown 94-set final", "\x1B(Z" "A", {{0x1B285A, CS_INVALID}, {'A', CS_ASCII}, END}},
          {"unknown 96-set final", "\x1B-Z\x0E" "A", {{'A', CS_INVALID}, END}},
          {"unknown multi-byte final", "\x1B$(Z" "AB", {{'A', CS_INVALID}, {'B', CS_INVALID}, END}},
          {"unknown second byte", "\x1Bx", {{0x1B, CS_INVALID}, {'x', CS_ASCII}, END}},
          {"ESC inside a sequence", "\x1B$\x1B(BA", {{0x1B, CS_INVALID}, {'$', CS_INVALID}, {'A', CS_ASCII}, END}},
          {"truncated escape", "\x1B$(", {{0x1B, CS_INVALID}, {'$', CS_INVALID}, {'(', CS_INVALID}, END}},
          {"truncated character", "\x1B$B\x30", {{0x30, CS_INVALID}, END}},
          {"bad second byte", "\x1B$B\x30\n", {{0x30, CS_INVALID}, {'\n', CS_JIS_X0208}, END}},
      },
      [] { return std::make_unique<JISDecoder>(); });
}

TEST(JISDecoder, DesignationWithoutInvocationLeavesGL) {
  JISDecoder decoder(false);
  // Constructed with false, the escape is followed by two separate ASCII records, not one two-byte
  // code.
  EXPECT_EQ(decodeAll(decoder, "\x1B$B\x30\x21"), (std::vector<Rec>{{'0', CS_ASCII}, {'!', CS_ASCII}, END}));
}

// Overlong and out-of-range forms are still decoded to a value but marked CS_INVALID; the encoded
// surrogate is accepted. Stray continuation bytes and FE or FF produce no record at all.
TEST(UnicodeDecoder, UTF8SequencesAndMalformedInput) {
  runCases(
      {
          {"one to four bytes", "A\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80",
           {{'A', CS_ASCII}, {0xE9, CS_DOUBLE_BYTE}, {0x3042, CS_DOUBLE_BYTE}, {0x1F600, CS_DOUBLE_BYTE}, END}},
          {"lead before ASCII", "\xE3" "A", {{0x3000, CS_INVALID}, {'A', CS_ASCII}, END}},
          {"cut three-byte", "\xE3\x81" "A", {{0x3040, CS_INVALID}, {'A', CS_ASCII}, END}},
          {"truncated at the end", "\xE3\x81", {{0x3040, CS_INVALID}, END}},
          {"stray continuation, FE, FF", "\x80\xFE\xFF" "A", {{'A', CS_ASCII}, END}},
          {"overlong slash", "\xC0\xAF", {{0x2F, CS_INVALID}, END}},
          {"overlong three-byte", "\xE0\x80\x80", {{0, CS_INVALID}, END}},
          {"beyond U+10FFFF", "\xF4\x90\x80\x80", {{0x110000, CS_INVALID}, END}},
          {"six-byte form", "\xFD\xBF\xBF\xBF\xBF\xBF", {{0x7FFFFFFF, CS_INVALID}, END}},
          {"encoded surrogate", "\xED\xA0\x80", {{0xD800, CS_DOUBLE_BYTE}, END}},
          {"largest", "\xF4\x8F\xBF\xBF", {{0x10FFFF, CS_DOUBLE_BYTE}, END}},
          {"smallest of two, three and four bytes", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80",
           {{0x80, CS_DOUBLE_BYTE}, {0x800, CS_DOUBLE_BYTE}, {0x10000, CS_DOUBLE_BYTE}, END}},
      },
      [] { return std::make_unique<UnicodeDecoder>(8); });
}

// With no mark the decoder reads big-endian. A mark counts only at the start; later it is an
// ordinary code. A lone high surrogate is invalid, a lone low one is accepted, and a high followed
// by a valid pair reports the first high alone.
TEST(UnicodeDecoder, UTF16ByteOrdersAndSurrogates) {
  auto bigEndian = [] { return std::make_unique<UnicodeDecoder>(16); };
  runCases(
      {
          {"no mark: big-endian", std::string("\x30\x42\x00\x41", 4),
           {{0x3042, CS_DOUBLE_BYTE}, {0x41, CS_DOUBLE_BYTE}, END}},
          {"FE FF", std::string("\xFE\xFF\x30\x42", 4), {{0x3042, CS_DOUBLE_BYTE}, END}},
          {"FF FE", std::string("\xFF\xFE\x42\x30", 4), {{0x3042, CS_DOUBLE_BYTE}, END}},
          {"mark only first", std::string("\x30\x42\xFE\xFF", 4), {{0x3042, CS_DOUBLE_BYTE}, {0xFEFF, CS_DOUBLE_BYTE}, END}},
          {"pair", std::string("\xD8\x3D\xDE\x00", 4), {{0x1F600, CS_DOUBLE_BYTE}, END}},
          {"lone high", std::string("\xD8\x3D\x00\x41", 4), {{0xD83D, CS_INVALID}, {0x41, CS_DOUBLE_BYTE}, END}},
          {"high then high", std::string("\xD8\x3D\xD8\x3D\xDE\x00", 6),
           {{0xD83D, CS_INVALID}, {0x1F600, CS_DOUBLE_BYTE}, END}},
          {"lone low", std::string("\xDE\x00", 2), {{0xDE00, CS_DOUBLE_BYTE}, END}},
          {"high at the end", std::string("\xD8\x3D", 2), {{0xD83D, CS_INVALID}, END}},
          {"odd byte", std::string("\x00\x41\x42", 3), {{0x41, CS_DOUBLE_BYTE}, {0x42, CS_INVALID}, END}},
      },
      bigEndian);
  // A fixed order drops its own mark and keeps the opposite one as 0xFFFE.
  runCases({{"fixed big-endian keeps FF FE", std::string("\xFF\xFE", 2), {{0xFFFE, CS_DOUBLE_BYTE}, END}},
            {"fixed big-endian drops FE FF", std::string("\xFE\xFF\x00\x41", 4), {{0x41, CS_DOUBLE_BYTE}, END}}},
           [] { return std::make_unique<UnicodeDecoder>(16, 2); });
  runCases({{"fixed little-endian keeps FE FF", std::string("\xFE\xFF", 2), {{0xFFFE, CS_DOUBLE_BYTE}, END}},
            {"fixed little-endian drops FF FE", std::string("\xFF\xFE\x41\x00", 4), {{0x41, CS_DOUBLE_BYTE}, END}}},
           [] { return std::make_unique<UnicodeDecoder>(16, 3); });
}

TEST(UnicodeDecoder, EndMarkerRearmsTheByteOrderMark) {
  UnicodeDecoder decoder(16);
  EXPECT_EQ(decodeAll(decoder, std::string("\xFF\xFE\x41\x00", 4)), (std::vector<Rec>{{0x41, CS_DOUBLE_BYTE}, END}));
  // Still little-endian, and a big-endian mark is looked for again.
  EXPECT_EQ(decodeAll(decoder, std::string("\x41\x00", 2)), (std::vector<Rec>{{0x41, CS_DOUBLE_BYTE}, END}));
  // After the end marker a big-endian mark is honoured again.
  EXPECT_EQ(decodeAll(decoder, std::string("\xFE\xFF\x00\x42", 4)), (std::vector<Rec>{{0x42, CS_DOUBLE_BYTE}, END}));
}

TEST(CodeDecoders, BytesAfterTheEndMarkerStartAfresh) {
  const struct {
    const char* name;
    std::function<std::unique_ptr<CodeDecoder>()> make;
    std::string cut;
    std::vector<Rec> flushed;
  } cases[] = {
      {"SJIS", [] { return std::make_unique<SJISDecoder>(); }, "\x82", {{0x82, CS_INVALID}, END}},
      {"EUC", [] { return std::make_unique<EUCDecoder>(); }, "\x8F\xA2", {{0x8FA2, CS_INVALID}, END}},
      {"JIS", [] { return std::make_unique<JISDecoder>(); }, "\x1B$", {{0x1B, CS_INVALID}, {'$', CS_INVALID}, END}},
      {"UTF-8", [] { return std::make_unique<UnicodeDecoder>(8); }, "\xF0\x9F\x98", {{0x1F600 & ~0x3F, CS_INVALID}, END}},
      {"UTF-16", [] { return std::make_unique<UnicodeDecoder>(16); }, std::string("\xD8\x3D\x00", 3),
       {{0x00, CS_INVALID}, {0xD83D, CS_INVALID}, END}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CodeDecoder> decoder = c.make();
    EXPECT_EQ(decodeAll(*decoder, c.cut), c.flushed);
    // UTF-16 needs two bytes for one character and reports it as CS_DOUBLE_BYTE.
    const std::string next = c.name == std::string("UTF-16") ? std::string("\x00\x41", 2) : "A";
    const int32_t set = c.name == std::string("UTF-16") ? CS_DOUBLE_BYTE : CS_ASCII;
    // Without the end marker only the new character is returned, proving nothing of the cut input
    // remained.
    EXPECT_EQ(decodeAll(*decoder, next, false), (std::vector<Rec>{{'A', set}}));
  }
}
