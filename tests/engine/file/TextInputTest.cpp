/*
 * Checks vemo_TextInput, which hands out lines as string views from a memory buffer, a file opened
 * by path or an already open stream. A line longer than the limit comes out in pieces that all
 * keep that line's number. Rewind, offsets and size, and binary peek and read mixed with lines are
 * checked, and each source must give the same bytes as memory.
 */
#include "engine/file/TextInput.h"
#include "support/FileText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
// Drains the input with nextLine and copies each piece into its own string, so the result outlives
// the input; when numbers is given, it also records the line number after each piece.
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
  // Rewind also resets the line counter, so reading the two lines again ends at 2, not 4.
  in.rewind();
  EXPECT_EQ(allLines(in, 100), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(in.getLineNumber(), 2);
}

TEST(TextInputTest, FileReadInBlocksGivesTheSameLinesAsMemory) {
  std::string text;
  // Every seventh line, where i % 7 is 0, ends in CR LF, and the text runs to megabytes so the
  // file is read in many blocks; the trailing 3000 z's with no line feed split into five pieces of
  // 510 and one of 450.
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
  // A null buffer of size zero is accepted and gives no line.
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
    // "solid a\n" is 8 bytes, so the offset counts the consumed line feed; a limit of 4 then hands
    // out "vert" and moves the offset to 12.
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

TEST(TextInputTest, ALineOfExactlyTheLimitTakesItsLineFeed) {
  const std::string text = "abc\ndefg\nh";
  vemo_TextInput in(text.data(), text.size());
  std::vector<int> numbers;
  EXPECT_EQ(allLines(in, 3, &numbers), (std::vector<std::string>{"abc", "def", "g", "h"}));
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 2, 3}));
}

// Binary fields and lines mixed, from memory, a file, a stream opened part way
// and a pipe, must give the same bytes and the same remaining counts.
TEST(TextInputTest, FieldsAndLinesAgreeOverEverySource) {
  std::string text = "skip\nhead line\n";
  for (int i = 0; i < 300000; ++i) text += static_cast<char>('A' + i % 26);
  text += "\ntail";
  // The body starts at "head line", the byte each source below begins on: memory holds it
  // directly, the stream is seeked past "skip\n" and tail -c +6 starts at the sixth byte.
  const std::string body = text.substr(5);
  const std::string path = ::testing::TempDir() + "textinput_fields.bin";
  ASSERT_TRUE(writeFile(path, text));

  const auto check = [&](vemo_TextInput& in, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(in.remaining(), body.size());
    std::string_view line;
    ASSERT_TRUE(in.nextLine(line, 100));
    EXPECT_EQ(line, "head line");
    // Peek does not advance: the read that follows starts at the same "ABCD", 10 bytes into the
    // body.
    const char* peeked = in.peek(4);
    ASSERT_NE(peeked, nullptr);
    EXPECT_EQ(std::string(peeked, 4), "ABCD");
    std::string field(250000, '\0');
    ASSERT_TRUE(in.read(field.data(), field.size()));
    EXPECT_EQ(field, body.substr(10, field.size()));
    EXPECT_EQ(in.remaining(), body.size() - 10 - field.size());
    std::string rest(in.remaining() + 1, '\0');
    // Asking for one byte more than remains fails for both read and peek and consumes nothing,
    // because the exact read that follows still gets every remaining byte.
    EXPECT_FALSE(in.read(rest.data(), rest.size()));
    EXPECT_EQ(in.peek(rest.size()), nullptr);
    rest.pop_back();
    ASSERT_TRUE(in.read(rest.data(), rest.size()));
    EXPECT_EQ(rest, body.substr(10 + field.size()));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_FALSE(in.nextLine(line, 100));
  };
  vemo_TextInput memory(body.data(), body.size());
  check(memory, "memory");

  FILE* fp = std::fopen(path.c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(std::fseek(fp, 5, SEEK_SET), 0);
  vemo_TextInput stream;
  stream.openStream(fp);
  check(stream, "stream from an offset");
  // Rewind goes back to where the stream stood when it was opened, not to the start of the file,
  // so the first line is again "head line" rather than "skip".
  stream.rewind();
  std::string_view line;
  ASSERT_TRUE(stream.nextLine(line, 100));
  EXPECT_EQ(line, "head line");
  std::fclose(fp);

  FILE* pipe = popen(("tail -c +6 " + path).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  vemo_TextInput piped;
  piped.openStream(pipe);
  check(piped, "pipe");
  pclose(pipe);
  std::remove(path.c_str());
}
