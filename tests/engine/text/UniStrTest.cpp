/*
 * Tests vemo_UniStr, a sequence of integer code units, by building strings with pushBack and
 * reading them back with getCode, so each expectation compares plain integer vectors. getLine
 * keeps a read cursor inside the string, and the copy tests depend on where that cursor sits after
 * a copy. convert and format replace the content for UTF-16 but append for the byte encodings.
 * readFile turns a CR LF pair into one line feed only for UTF-16, and reports a failure through
 * the error channel that ErrorCapture collects.
 */
#include "engine/text/UniStr.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ErrorCapture.h"

namespace {
// Builds the string one code at a time in the given order.
vemo_UniStr units(const std::vector<int>& codes) {
  vemo_UniStr s;
  for (int c : codes) s.pushBack(c);
  return s;
}

// Reads each index from 0 to getLength() - 1, so the vector has exactly the string's length.
std::vector<int> unitsOf(const vemo_UniStr& s) {
  std::vector<int> out;
  for (int i = 0; i < s.getLength(); ++i) out.push_back(s.getCode(i));
  return out;
}

// The cursor lives in s, so s cannot be const, and this loop leaves it where getLine first
// returned false.
std::vector<std::vector<int>> allLines(vemo_UniStr& s) {
  std::vector<std::vector<int>> lines;
  vemo_UniStr line;
  while (s.getLine(&line)) lines.push_back(unitsOf(line));
  return lines;
}

// A file in the test's binary folder, removed when the test ends.
class TempFile {
public:
  // Writes in binary mode and with the string's full size, so zero bytes and CR bytes reach the
  // file unchanged.
  TempFile(const std::string& name, const std::string& bytes)
      : path_(std::string(VEMO_TEST_BINARY_DIR) + "/" + name) {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const char* path() const { return path_.c_str(); }

private:
  std::string path_;
};
}  // namespace

TEST(UniStr, IndexAndFindRefuseOutsideTheUnits) {
  vemo_UniStr empty;
  EXPECT_EQ(empty.getObjectType(), OBJ_UNI_STR);
  // On an empty string, getCode and find both report a missing unit as -1.
  EXPECT_EQ(empty.getCode(0), -1);
  EXPECT_EQ(empty.find(0, 'a'), -1);
  vemo_UniStr s = units({'a', 'b', 'a'});
  EXPECT_EQ(s.getCode(-1), -1);
  EXPECT_EQ(s.getCode(3), -1);
  EXPECT_EQ(s.getCode(2), 'a');
  EXPECT_EQ(s.find(0, 'a'), 0);
  // The start index is inclusive: starting at 1 skips the 'a' at 0 and finds the one at 2.
  EXPECT_EQ(s.find(1, 'a'), 2);
  // A start outside 0 to length - 1 returns -1 and does not search.
  EXPECT_EQ(s.find(-1, 'a'), -1);
  EXPECT_EQ(s.find(3, 'a'), -1);
  EXPECT_EQ(s.find(0, 'z'), -1);
}

TEST(UniStr, EditingKeepsTheUnitsInOrder) {
  vemo_UniStr s = units({1, 2, 3});
  s.removeLast();
  EXPECT_EQ(unitsOf(s), (std::vector<int>{1, 2}));
  s.clear();
  // removeLast on an empty string keeps the length at 0.
  s.removeLast();
  EXPECT_EQ(s.getLength(), 0);
}

TEST(UniStr, GetLineSplitsAtLineFeedsOnly) {
  vemo_UniStr s = units({'A', 10, 10, 'B'});
  // Two line feeds in a row give an empty line between 'A' and 'B'.
  EXPECT_EQ(allLines(s), (std::vector<std::vector<int>>{{'A'}, {}, {'B'}}));
  vemo_UniStr trailing = units({'A', 13, 10});
  // Only a line feed ends a line, so the 13 stays in the line, and the final line feed leaves no
  // empty line after it.
  EXPECT_EQ(allLines(trailing), (std::vector<std::vector<int>>{{'A', 13}}));
  // Once the lines are used up, getLine returns false even when it is given no target.
  EXPECT_FALSE(trailing.getLine(nullptr));
}

TEST(UniStr, CopiesRewindTheLineCursor) {
  vemo_UniStr s = units({'A', 10, 'B'});
  vemo_UniStr line;
  ASSERT_TRUE(s.getLine(&line));
  vemo_UniStr copied(s);
  // The copy constructor carries the cursor position, so the copy's next line is 'B' and not 'A'.
  ASSERT_TRUE(copied.getLine(&line));
  EXPECT_EQ(unitsOf(line), std::vector<int>{'B'});  // the copy keeps the cursor
  vemo_UniStr target = units({'x'});
  // copyFrom returns the source's unit count, 3 here, and replaces 'x'; the lines that follow
  // start from 'A', so the target reads from the beginning.
  EXPECT_EQ(target.copyFrom(&s), 3);
  // A null source returns 0 and leaves the copied units in place.
  EXPECT_EQ(target.copyFrom(nullptr), 0);
  EXPECT_EQ(allLines(target), (std::vector<std::vector<int>>{{'A'}, {'B'}}));
}

TEST(UniStr, ConvertUTF16ReplacesAndKeepsAnOddByte) {
  vemo_UniStr s = units({'z'});
  // The five bytes give two little-endian pairs plus one odd byte, and that odd byte still becomes
  // a unit; the 'z' is replaced.
  s.convert(std::string("\x41\x00\x42\x00\x43", 5), STR_UTF16);
  EXPECT_EQ(unitsOf(s), (std::vector<int>{0x41, 0x42, 0x43}));
  s.convert(std::string("\x3D\xD8\x00\xDE", 4), STR_UTF16);
  // The two units of the pair stay separate and are not combined into one code.
  EXPECT_EQ(unitsOf(s), (std::vector<int>{0xD83D, 0xDE00}));
  // An unknown encoding code; the test checks only that the length is 2.
  s.convert("ab", 99);
  EXPECT_EQ(s.getLength(), 2);
}

TEST(UniStr, FormatUTF16ReplacesTheContent) {
  vemo_UniStr s = units({'z', 'z', 'z'});
  // The two formatted bytes form one little-endian unit: 0x68 ('h') + 0x30 << 8 = 0x3068. It
  // replaces all three 'z'.
  s.format(STR_UTF16, "%c%c", 'h', 0x30);
  EXPECT_EQ(unitsOf(s), std::vector<int>{0x3068});
}

TEST(UniStr, ReadsUTF16FilesWithLineFeedsOnly) {
  // The byte order mark FF FE is followed by seven pairs and one odd byte, 17 bytes in all.
  const std::string bytes("\xFF\xFE" "a\0\r\0\n\0\r\0\0\x30\n\0b\0c", 17);
  TempFile file("unistr-utf16.txt", bytes);
  vemo_UniStr s = units({'x'});
  // readFile replaces the 'x'. The mark gives no unit, CR LF becomes 10, a lone CR stays 13, and
  // the odd byte is dropped.
  ASSERT_TRUE(s.readFile(file.path(), STR_UTF16));
  // The odd last byte is no unit.
  EXPECT_EQ(unitsOf(s), (std::vector<int>{'a', 10, 13, 0x3000, 10, 'b'}));
}

TEST(UniStr, ReadFileReportsAMissingFileAndKeepsTheString) {
  ErrorCapture capture;
  vemo_UniStr s = units({'x'});
  const std::string path = std::string(VEMO_TEST_BINARY_DIR) + "/no-such-file.txt";
  // A missing file makes readFile return false.
  EXPECT_FALSE(s.readFile(path.c_str(), STR_UTF8));
  // Exactly one error record names the class, the method, code 1 and the quoted path.
  EXPECT_TRUE(onlyError(capture, "vemo_UniStr", "readFile", 1, "cannot open \"" + path + "\""));
  // The failure leaves the earlier content untouched.
  EXPECT_EQ(unitsOf(s), std::vector<int>{'x'});
}

TEST(UniStr, DumpSendsOneLinePerUnit) {
  ErrorCapture capture;
  vemo_UniStr s = units({65, 0x3042});
  // An empty name falls back to the prefix "str". Each unit gives one record "name[i] = code",
  // with the code in decimal.
  s.dump("");
  s.dump("t");
  std::vector<std::string> messages;
  for (const vemo_ErrorRecord& r : capture.take()) messages.push_back(r.message);
  EXPECT_EQ(messages, (std::vector<std::string>{"str[0] = 65\n", "str[1] = 12354\n", "t[0] = 65\n",
                                                "t[1] = 12354\n"}));
}

TEST(UniStr, ByteEncodingsAppend) {
  vemo_UniStr s = units({'z'});
  // In each byte encoding, convert and format append after the existing units and do not replace
  // them.
  s.convert("\x82\xA0", STR_SJIS);
  s.convert("\xA4\xA2", STR_EUC);
  s.convert("\x1B$B\x24\x22\x1B(B", STR_JIS);
  s.convert("\xE3\x81\x82", STR_UTF8);
  // %d formats to the single byte '5', which is appended as that unit.
  s.format(STR_SJIS, "%d", 5);
  s.format(STR_UTF8, "%s", "\xE6\xBC\xA2");
  EXPECT_EQ(unitsOf(s), (std::vector<int>{'z', 0x3042, 0x3042, 0x3042, 0x3042, '5', 0x6F22}));
}

TEST(UniStr, ReadsTextFilesInEveryEncoding) {
  // In byte encodings, CR LF stays as 13, 10 and two line feeds stay as 10, 10.
  const std::vector<int> keptLineEnds{0x3042, 'A', 13, 10, 'B', 0x6F22, 10, 10, 'C'};
  const struct { const char* name; vemo_StringCode code; std::string bytes; } files[] = {
      {"sjis", STR_SJIS, "\x82\xA0" "A\r\nB\x8A\xBF\n\nC"},
      {"euc", STR_EUC, "\xA4\xA2" "A\r\nB\xB4\xC1\n\nC"},
      {"jis", STR_JIS, "\x1B$B\x24\x22\x1B(BA\r\nB\x1B$B\x34\x41\x1B(B\n\nC"},
      {"utf8", STR_UTF8, "\xE3\x81\x82" "A\r\nB\xE6\xBC\xA2\n\nC"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    TempFile file(std::string("unistr-") + f.name + ".txt", f.bytes);
    vemo_UniStr s = units({'x'});
    ASSERT_TRUE(s.readFile(file.path(), f.code));
    EXPECT_EQ(unitsOf(s), keptLineEnds);
  }
  // In the UTF-16 file, CR LF collapses to a single 10, as the expected list shows.
  TempFile utf16("unistr-lines.txt", std::string("\xFF\xFE\x42\x30" "A\0\r\0\n\0B\0\x22\x6F\n\0\n\0C\0", 20));
  vemo_UniStr s;
  ASSERT_TRUE(s.readFile(utf16.path(), STR_UTF16));
  EXPECT_EQ(unitsOf(s), (std::vector<int>{0x3042, 'A', 10, 'B', 0x6F22, 10, 10, 'C'}));
}

TEST(UniStr, CharacterSplitByTheLineLimitStaysWhole) {
  const struct { vemo_StringCode code; std::string character; } cases[] = {
      {STR_SJIS, "\x82\xA0"}, {STR_UTF8, "\xE3\x81\x82"}, {STR_EUC, "\xA4\xA2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The multi-byte character starts right after 509 single bytes.
    TempFile file("unistr-long.txt", std::string(509, 'a') + c.character + "\n");
    vemo_UniStr s;
    ASSERT_TRUE(s.readFile(file.path(), c.code));
    std::vector<int> expected(509, 'a');
    expected.push_back(0x3042);
    expected.push_back(10);
    // In each encoding that character must arrive as one unit, 0x3042, followed by the line feed.
    EXPECT_EQ(unitsOf(s), expected);
  }
}
