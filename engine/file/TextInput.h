#pragma once
// The one source of bytes for every file reader: a memory block, or a file or
// an open stream read in large blocks through one buffer. Text readers take it
// line by line; a line longer than the caller's limit arrives in several
// pieces, each counted as a line piece of the same line number. Binary readers
// take fixed-size fields. A regular file is never read whole into memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class vemo_TextInput {
public:
  vemo_TextInput(const char* data, size_t size);
  vemo_TextInput();
  ~vemo_TextInput();
  vemo_TextInput(const vemo_TextInput&) = delete;
  vemo_TextInput& operator=(const vemo_TextInput&) = delete;

  // Opens the file for reading; false when it cannot be opened.
  bool openFile(const std::string& fileName);
  // Reads an open stream from where it stands, without owning it. A stream of
  // unknown length (a pipe) is read whole at once, so that its length is
  // known; that costs what it holds.
  void openStream(FILE* fp);
  // The next line without its line feed, at most maxChars characters (a line
  // of exactly maxChars takes its line feed with it); the view stays valid
  // until the next call. False when nothing is left.
  bool nextLine(std::string_view& line, size_t maxChars);
  // The next n bytes; false, with nothing taken, when fewer remain.
  bool read(void* out, size_t n);
  // The next n bytes without taking them, valid until the next call; null
  // when fewer remain.
  const char* peek(size_t n);
  // Starts again at the first line.
  void rewind();
  // The line number (1-based) of the last line handed out.
  int getLineNumber() const { return lineNumber_; }
  // The bytes of the whole input (0 when the file's size is unknown) and the
  // bytes handed out so far, so a reader can size its lists from what the
  // lines so far have yielded, or check a count against what remains.
  size_t getSize() const { return size_; }
  size_t getOffset() const { return read_ - static_cast<size_t>(end_ - cur_); }
  size_t remaining() const { return size_ > getOffset() ? size_ - getOffset() : 0; }

private:
  // Makes at least want bytes available when the input still has them.
  bool fill(size_t want);
  void closeFile();

  FILE* file_ = nullptr;
  bool ownsFile_ = false;
  long start_ = 0;
  std::vector<char> buffer_;
  const char* begin_ = nullptr;
  const char* cur_ = nullptr;
  const char* end_ = nullptr;
  size_t size_ = 0;
  // Bytes taken into the buffer since the start (all of a memory block).
  size_t read_ = 0;
  bool eof_ = true;
  bool atLineStart_ = true;
  int lineNumber_ = 0;
};
