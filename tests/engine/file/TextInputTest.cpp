#include "engine/file/TextInput.h"
#include "support/FileText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
std::vector<std::string> allLines(vemo_TextInput& in, size_t maxChars, std::vector<int>* numbers = nullptr) {
  std::vector<std::string> lines;
  std::string_view line;
  while (in.nextLine(line, maxChars)) {
    lines.emplace_back(line);
    if (numbers) numbers->push_back(in.getLineNumber());
  }
  return lines;
}
}  // namespace

TEST(TextInputTest, LongLinesArriveInPiecesOfTheSameLineNumber) {
  const std::string text = "abcdefg\nxy\n\nlast";
  vemo_TextInput in(text.data(), text.size());
  std::vector<int> numbers;
  EXPECT_EQ(allLines(in, 3, &numbers), (std::vector<std::string>{"abc", "def", "g", "xy", "", "las", "t"}));
  EXPECT_EQ(numbers, (std::vector<int>{1, 1, 1, 2, 3, 4, 4}));
}

TEST(TextInputTest, RewindStartsAgain) {
  const std::string text = "one\ntwo";
  vemo_TextInput in(text.data(), text.size());
  allLines(in, 100);
  in.rewind();
  EXPECT_EQ(allLines(in, 100), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(in.getLineNumber(), 2);
}

TEST(TextInputTest, FileReadInBlocksGivesTheSameLinesAsMemory) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "line " + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
  text += std::string(3000, 'z');
  const std::string path = ::testing::TempDir() + "textinput_blocks.txt";
  ASSERT_TRUE(writeFile(path, text));
  vemo_TextInput memory(text.data(), text.size());
  vemo_TextInput file;
  ASSERT_TRUE(file.openFile(path));
  const std::vector<std::string> expected = allLines(memory, 510);
  EXPECT_EQ(allLines(file, 510), expected);
  file.rewind();
  EXPECT_EQ(allLines(file, 510), expected);
  EXPECT_FALSE(file.openFile(path + ".missing"));
  std::remove(path.c_str());
}

TEST(TextInputTest, EmptyInputHasNoLines) {
  vemo_TextInput in(nullptr, 0);
  std::string_view line;
  EXPECT_FALSE(in.nextLine(line, 10));
}

TEST(TextInputTest, SizeAndOffsetFollowTheLinesHandedOut) {
  const std::string text = "solid a\nvertex 1 2 3\nend";
  const std::string path = ::testing::TempDir() + "textinput_offset.txt";
  ASSERT_TRUE(writeFile(path, text));
  vemo_TextInput memory(text.data(), text.size());
  vemo_TextInput file;
  ASSERT_TRUE(file.openFile(path));
  for (vemo_TextInput* in : {&memory, &file}) {
    EXPECT_EQ(in->getSize(), text.size());
    EXPECT_EQ(in->getOffset(), 0u);
    std::string_view line;
    ASSERT_TRUE(in->nextLine(line, 100));
    EXPECT_EQ(in->getOffset(), 8u);
    ASSERT_TRUE(in->nextLine(line, 4));
    EXPECT_EQ(in->getOffset(), 12u);
    allLines(*in, 100);
    EXPECT_EQ(in->getOffset(), text.size());
    in->rewind();
    EXPECT_EQ(in->getOffset(), 0u);
  }
  std::remove(path.c_str());
}
