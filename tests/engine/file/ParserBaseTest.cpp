#include "engine/file/ParserBase.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/file/HeapBase.h"

// Each case gives an input line, extra one-character specials, the expected word and what the line
// must hold afterwards. Leading blanks and commas are dropped, and the word ends at the next
// separator, which stays in the rest. A special ends a word ("a{b" leaves "{b") and is a word of
// its own when it comes first. A line holding only separators gives an empty word and is left
// unchanged.
TEST(ParserBaseTest, PopWordSplitsAtSeparatorsAndSpecials) {
  struct Case {
    std::string line, specials, word, rest;
  } cases[] = {
      {"  ,foo bar", "", "foo", " bar"},
      {"a{b", "{", "a", "{b"},
      {"{b", "{", "{", "b"},
      {" \t\r\n,", "", "", " \t\r\n,"},
      {"x", "", "x", ""},
  };
  for (Case& c : cases) {
    std::string line = c.line;
    EXPECT_EQ(vemo_ParserBase::popWord(line, c.specials), c.word) << c.line;
    EXPECT_EQ(line, c.rest) << c.line;
  }
}

// A match counts only when neither side touches a word character, so "MyShape" and "Shapes" are
// skipped while brackets and braces are boundaries. The third argument is where the search starts,
// so starting at 1 finds the second "Shape" at 6. In "10" the digit 1 counts as a word character,
// so "0" is not found.
TEST(ParserBaseTest, FindWordNeedsBoundariesOnBothSides) {
  EXPECT_EQ(vemo_ParserBase::findWord("MyShape Shape{", "Shape", 0), 8);
  EXPECT_EQ(vemo_ParserBase::findWord("[Shape]", "Shape", 0), 1);
  EXPECT_EQ(vemo_ParserBase::findWord("Shapes", "Shape", 0), -1);
  EXPECT_EQ(vemo_ParserBase::findWord("Shape Shape", "Shape", 1), 6);
  EXPECT_EQ(vemo_ParserBase::findWord("10", "0", 0), -1);
}

TEST(ParserBaseTest, TextTestsAndConversions) {
  EXPECT_TRUE(vemo_ParserBase::isIntegerText("-12 3\t"));
  EXPECT_FALSE(vemo_ParserBase::isIntegerText("1.5"));
  EXPECT_TRUE(vemo_ParserBase::isNumberText("-1.5E3 2e1"));
  EXPECT_FALSE(vemo_ParserBase::isNumberText("0x1"));
  std::string s = " \tAbC-Z\r\n";
  vemo_ParserBase::trimWord(s);
  vemo_ParserBase::toLower(s);
  EXPECT_EQ(s, "abc-z");
  EXPECT_DOUBLE_EQ(vemo_ParserBase::toDouble(" +1.5e2xyz"), 150.0);
  EXPECT_DOUBLE_EQ(vemo_ParserBase::toDouble("abc"), 0.0);
  EXPECT_TRUE(std::isinf(vemo_ParserBase::toDouble("1e999")));
  EXPECT_EQ(vemo_ParserBase::toInt("-42,"), -42);
  EXPECT_EQ(vemo_ParserBase::toInt("99999999999"), 0);
}

// The marker is added twice to show that a repeated marker does no harm. Once a line runs out of
// words, getNextWord moves on, with text after "//" removed and empty lines skipped. So "a" comes
// from line one, "b" and "c" come from "b;c" on line three, and the fourth call fails at the end
// of the input.
TEST(ParserBaseTest, StrippedLinesAndNextWordAcrossLines) {
  struct Reader : vemo_ParserBase {};
  Reader reader;
  reader.addCommentMarker("//");
  reader.addCommentMarker("//");
  const std::string text = "a // gone\n\n  b;c\n";
  vemo_TextInput in(text.data(), text.size());
  std::string line, word;
  ASSERT_TRUE(reader.getNextWord(in, line, word, ";"));
  EXPECT_EQ(word, "a");
  ASSERT_TRUE(reader.getNextWord(in, line, word, ";"));
  EXPECT_EQ(word, "b");
  ASSERT_TRUE(reader.getNextWord(in, line, word, ";"));
  EXPECT_EQ(word, "c");
  EXPECT_FALSE(reader.getNextWord(in, line, word, ";"));
}

// Distinct positions are numbered from 1 in the order first seen, and a repeat gets its earlier
// number back. A z that differs by 1e-13 still matches, while 1e-9 makes a new entry. clear()
// starts the numbering again from 1.
TEST(ParserBaseTest, HeapNumbersDistinctPositionsInOrderOfFirstSight) {
  vemo_HeapBase heap;
  EXPECT_EQ(heap.lookupOrInsert(vemo_Vector(1, 2, 3)), 1);
  EXPECT_EQ(heap.lookupOrInsert(vemo_Vector(0, 0, 0)), 2);
  EXPECT_EQ(heap.lookupOrInsert(vemo_Vector(1, 2, 3 + 1e-13)), 1);
  EXPECT_EQ(heap.lookupOrInsert(vemo_Vector(1, 2, 3 + 1e-9)), 3);
  heap.clear();
  EXPECT_EQ(heap.lookupOrInsert(vemo_Vector(0, 0, 0)), 1);
}

// Every number of the forms model files hold converts to exactly what strtod
// gives, the short forms included (the reader takes a shortcut for them).
TEST(ParserBase, NumbersConvertExactlyAsStrtodDoes) {
  // The fixed words cover signed zero, a missing digit on either side of the point, powers of ten
  // either side of 1e22, 16 or more significant digits, unfinished exponents such as "1e" and
  // "3.1+e2", and the smallest subnormal and largest finite double.
  std::vector<std::string> words = {"0", "-0", "0.5", "-.25", "5.", "1e22", "1e23", "1e-22", "1e-23",
                                    "123456789012345", "1234567890123456", "0.000000000000000000001",
                                    "9007199254740993", "-1.234567e+01", "3.1+e2", "1e", "1e+", "00012.5000",
                                    "4.9406564584124654e-324", "1.7976931348623157e308"};
  const char* formats[] = {"%e", "%g", "%.17g", "%f", "%.3f", "%.15g"};
  // The fixed seed makes every run check the same 20000 words. Each step uses the top 53 bits of
  // state as a mantissa and scales it by a power of two from 2^-110 to 2^9. One state bit sets the
  // sign, and the six formats are taken in turn.
  uint64_t state = 12345;
  char text[400];
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double x = std::ldexp(double(state >> 11), int(state % 120) - 110) * ((state & 1024) ? -1 : 1);
    std::snprintf(text, sizeof text, formats[i % 6], x);
    words.emplace_back(text);
  }
  for (const std::string& word : words) {
    const double expected = std::strtod(word.c_str(), nullptr);
    const double got = vemo_ParserBase::toDouble(word);
    // The signbit check catches "-0" coming back as +0, which == alone would accept.
    EXPECT_TRUE(got == expected && std::signbit(got) == std::signbit(expected)) << word << ": " << got;
  }
}

// readNumber stops where from_chars stops and gives its value, whether it
// takes its shortcut or not; where from_chars finds no number or one out of
// range, it answers false and leaves the position alone.
TEST(ParserBase, ReadNumberStopsWhereFromCharsStops) {
  // from_chars stops before an unfinished exponent ("1e", "1e+"). It rejects a leading "+", a lone
  // "-" or "." and the empty text, and it reports 1e400 as out of range, so each of these must
  // make readNumber answer false.
  const std::vector<std::string> texts = {"1", "-2.5,", "3.e2 x", ".5e-3e", "5.", "1e", "1e+", "1E-2x", "-0 ",
                                          "00012.5000", "12345678901234567890123", "9007199254740993",
                                          "1e22", "1e23", "-1.234567e+01", "4.9406564584124654e-324", "1e400",
                                          "-", ".", "+1", "x", "", "0.000000e+00", "1.5e0000000000000000001"};
  for (const std::string& text : texts) {
    const char* end = text.data() + text.size();
    double expected = 0.0;
    const std::from_chars_result r = std::from_chars(text.data(), end, expected);
    const char* p = text.data();
    // Starting from -7 makes a value that was never written show up in the comparison.
    double got = -7.0;
    const bool ok = vemo_ParserBase::readNumber(p, end, got);
    EXPECT_EQ(ok, r.ec == std::errc()) << text;
    if (!ok) {
      EXPECT_EQ(p, text.data()) << text;
      continue;
    }
    EXPECT_EQ(p, r.ptr) << text;
    EXPECT_TRUE(got == expected && std::signbit(got) == std::signbit(expected)) << text << ": " << got;
  }
}
