#include "engine/file/ParserBase.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/file/HeapBase.h"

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

TEST(ParserBaseTest, HeapNumbersDistinctPositionsInOrderOfFirstSight) {
  vemo_HeapBase heap;
  EXPECT_EQ(heap.lookupOrInsert(vemo_Vector(1, 2, 3)), 1);
  EXPECT_EQ(heap.lookupOrInsert(vemo_Vector(0, 0, 0)), 2);
  EXPECT_EQ(heap.lookupOrInsert(vemo_Vector(1, 2, 3 + 1e-13)), 1);
  EXPECT_EQ(heap.lookupOrInsert(vemo_Vector(1, 2, 3 + 1e-9)), 3);
  heap.clear();
  EXPECT_EQ(heap.lookupOrInsert(vemo_Vector(0, 0, 0)), 1);
}
