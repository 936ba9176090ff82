#include "engine/file/TextInput.h"

#include <algorithm>
#include <cstring>

namespace {
// Large enough for the longest line a reader accepts in one piece.
constexpr size_t BLOCK_SIZE = size_t(1) << 20;
}  // namespace

vemo_TextInput::vemo_TextInput(const char* data, size_t size)
    : begin_(data), cur_(data), end_(data ? data + size : data), size_(data ? size : 0), read_(size_) {}

vemo_TextInput::vemo_TextInput() = default;

vemo_TextInput::~vemo_TextInput() {
  if (file_) std::fclose(file_);
}

bool vemo_TextInput::openFile(const std::string& fileName) {
  if (file_) std::fclose(file_);
  file_ = std::fopen(fileName.c_str(), "rb");
  if (!file_) return false;
  size_ = 0;
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    const long end = std::ftell(file_);
    if (end > 0) size_ = static_cast<size_t>(end);
  }
  buffer_.resize(BLOCK_SIZE);
  rewind();
  return true;
}

bool vemo_TextInput::refill() {
  if (!file_ || eof_) return false;
  const size_t keep = static_cast<size_t>(end_ - cur_);
  std::memmove(buffer_.data(), cur_, keep);
  const size_t got = std::fread(buffer_.data() + keep, 1, buffer_.size() - keep, file_);
  cur_ = buffer_.data();
  end_ = cur_ + keep + got;
  read_ += got;
  if (got == 0) eof_ = true;
  return got > 0;
}

bool vemo_TextInput::nextLine(std::string_view& line, size_t maxChars) {
  if (maxChars == 0) return false;
  for (;;) {
    const size_t avail = static_cast<size_t>(end_ - cur_);
    const size_t limit = avail < maxChars ? avail : maxChars;
    const char* nl = limit ? static_cast<const char*>(std::memchr(cur_, '\n', limit)) : nullptr;
    if (!nl && avail < maxChars + 1 && refill()) continue;
    if (!nl && avail == 0) return false;
    if (atLineStart_) ++lineNumber_;
    if (nl) {
      line = std::string_view(cur_, static_cast<size_t>(nl - cur_));
      cur_ = nl + 1;
      atLineStart_ = true;
    } else {
      line = std::string_view(cur_, limit);
      cur_ += limit;
      atLineStart_ = cur_ == end_ && eof_;
    }
    return true;
  }
}

bool vemo_TextInput::readBytes(char* out, size_t n) {
  while (n > 0) {
    if (cur_ == end_ && !refill()) return false;
    const size_t take = std::min(n, static_cast<size_t>(end_ - cur_));
    std::memcpy(out, cur_, take);
    cur_ += take;
    out += take;
    n -= take;
  }
  return true;
}

void vemo_TextInput::rewind() {
  lineNumber_ = 0;
  atLineStart_ = true;
  if (file_) {
    std::rewind(file_);
    cur_ = end_ = buffer_.data();
    read_ = 0;
    eof_ = false;
  } else {
    cur_ = begin_;
  }
}
