/*
 * Implements vemo_TextInput over two sources: a caller's memory block used in place, or a FILE
 * read through buffer_, where fill moves the unread bytes to the front and tops up with fread.
 * cur_ and end_ bound the unread bytes and read_ counts bytes brought in, so the offset is read_
 * minus what is still buffered. A stream that is not a regular file is copied whole into buffer_
 * and then treated like a memory block.
 */
#include "engine/file/TextInput.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace {
// Large enough for the longest line a reader accepts in one piece.
constexpr size_t BLOCK_SIZE = size_t(1) << 20;
}  // namespace

vemo_TextInput::vemo_TextInput(const char* data, size_t size)
    : begin_(data), cur_(data), end_(data ? data + size : data), size_(data ? size : 0), read_(size_) {}

vemo_TextInput::vemo_TextInput() = default;

vemo_TextInput::~vemo_TextInput() { closeFile(); }

void vemo_TextInput::closeFile() {
  if (file_ && ownsFile_) std::fclose(file_);
  file_ = nullptr;
  ownsFile_ = false;
}

bool vemo_TextInput::openFile(const std::string& fileName) {
  closeFile();
  file_ = std::fopen(fileName.c_str(), "rb");
  if (!file_) return false;
  ownsFile_ = true;
  start_ = 0;
  size_ = 0;
  // If seeking or telling fails, or the file is empty, size_ stays 0, which remaining() treats as
  // nothing left to count against.
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    const long end = std::ftell(file_);
    if (end > 0) size_ = static_cast<size_t>(end);
  }
  buffer_.resize(BLOCK_SIZE);
  // The size probe left the file at its end; rewind seeks back to start_ and empties the buffer.
  rewind();
  return true;
}

void vemo_TextInput::openStream(FILE* fp) {
  closeFile();
  struct stat st;
  const long at = std::ftell(fp);
  // Only a regular file at a known position is read in blocks; start_ keeps that position so
  // rewind returns there, not to byte 0.
  if (fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) && at >= 0) {
    file_ = fp;
    start_ = at;
    size_ = st.st_size > at ? static_cast<size_t>(st.st_size - at) : 0;
    buffer_.resize(BLOCK_SIZE);
    rewind();
    return;
  }
  // Anything else is drained now in 64 KiB pieces; eof_ stops fill from touching the stream again,
  // and with file_ null rewind returns to begin_.
  buffer_.clear();
  char block[65536];
  for (size_t n; (n = std::fread(block, 1, sizeof block, fp)) > 0;) buffer_.insert(buffer_.end(), block, block + n);
  begin_ = cur_ = buffer_.data();
  end_ = begin_ + buffer_.size();
  size_ = read_ = buffer_.size();
  eof_ = true;
  lineNumber_ = 0;
  atLineStart_ = true;
}

bool vemo_TextInput::fill(size_t want) {
  // Loops because one fread may bring fewer bytes than asked; a read of 0 sets eof_, and the next
  // pass returns false with the kept bytes still available.
  while (static_cast<size_t>(end_ - cur_) < want) {
    if (!file_ || eof_) return false;
    const size_t keep = static_cast<size_t>(end_ - cur_);
    // The buffer grows past BLOCK_SIZE when a request is larger, so want bytes fit after the move.
    if (buffer_.size() < want) buffer_.resize(want);
    std::memmove(buffer_.data(), cur_, keep);
    const size_t got = std::fread(buffer_.data() + keep, 1, buffer_.size() - keep, file_);
    cur_ = buffer_.data();
    end_ = cur_ + keep + got;
    read_ += got;
    if (got == 0) eof_ = true;
  }
  return true;
}

bool vemo_TextInput::nextLine(std::string_view& line, size_t maxChars) {
  if (maxChars == 0) return false;
  // Asks for one byte past maxChars so a line feed right after a full-length line can be seen; the
  // result is not checked because a shorter tail still yields a line.
  fill(maxChars < SIZE_MAX ? maxChars + 1 : maxChars);
  const size_t avail = static_cast<size_t>(end_ - cur_);
  if (avail == 0) return false;
  // With maxChars 4 and input "abcd\n", span is 5, the feed is found and the line comes whole with
  // its feed taken.
  const size_t span = std::min(avail - 1, maxChars) + 1;
  const char* nl = static_cast<const char*>(std::memchr(cur_, '\n', span));
  if (atLineStart_) ++lineNumber_;
  if (nl) {
    line = std::string_view(cur_, static_cast<size_t>(nl - cur_));
    cur_ = nl + 1;
    atLineStart_ = true;
  } else {
    const size_t length = std::min(avail, maxChars);
    line = std::string_view(cur_, length);
    cur_ += length;
    // A cut piece leaves atLineStart_ false so the next piece keeps the same line number, unless
    // the input ends right here.
    atLineStart_ = cur_ == end_ && !fill(1);
  }
  return true;
}

bool vemo_TextInput::read(void* out, size_t n) {
  if (!fill(n)) return false;
  std::memcpy(out, cur_, n);
  cur_ += n;
  return true;
}

const char* vemo_TextInput::peek(size_t n) { return fill(n) ? cur_ : nullptr; }

void vemo_TextInput::rewind() {
  lineNumber_ = 0;
  atLineStart_ = true;
  if (file_) {
    std::fseek(file_, start_, SEEK_SET);
    cur_ = end_ = buffer_.data();
    read_ = 0;
    eof_ = false;
  } else {
    cur_ = begin_;
  }
}
