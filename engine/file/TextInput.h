#pragma once
// The text source of the model-file readers: a memory block, or a file read
// in large blocks through one buffer, handed out line by line. A line longer
// than the caller's limit arrives in several pieces, each counted as a line
// piece of the same line number. A file is never read whole into memory.
#include <cstddef>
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
  // The next line without its line feed, at most maxChars characters; the
  // view stays valid until the next call. False when nothing is left.
  bool nextLine(std::string_view& line, size_t maxChars);
  // Copies the next n bytes; false when fewer are left (what was there is
  // taken all the same).
  bool readBytes(char* out, size_t n);
  // Starts again at the first line.
  void rewind();
  // The line number (1-based) of the last line handed out.
  int getLineNumber() const { return lineNumber_; }
  // The bytes of the whole input (0 when the file's size is unknown) and the
  // bytes handed out so far, so a reader can size its lists from what the
  // lines so far have yielded.
  size_t getSize() const { return size_; }
  size_t getOffset() const { return read_ - static_cast<size_t>(end_ - cur_); }

private:
  bool refill();

  FILE* file_ = nullptr;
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
