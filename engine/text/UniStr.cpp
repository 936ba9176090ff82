/*
 * Implements vemo_UniStr as a vector of code units plus a line cursor. convert decodes UTF-16
 * itself and hands the other encodings to the shared StrConverter, which appends. readFile clears
 * the string, then calls readLine until it reports nothing read, so a file's chunks accumulate in
 * order. getLine consumes the units from the cursor, which clear and copyFrom rewind.
 */
#include "engine/text/UniStr.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/text/StrConverter.h"

namespace {
const int FORMAT_BUFFER_SIZE = 0xFFFF;
// Longest line, in bytes, read at once from a file in a byte encoding; a longer
// line continues in the next read, and the pipelines carry a split character.
const int LINE_BYTES = 510;
const int32_t LINE_FEED = 10;
const int32_t CARRIAGE_RETURN = 13;
const int32_t BYTE_ORDER_MARK = 0xFEFF;

// Closes the file when readFile returns, so every exit after a successful fopen releases it.
class FileCloser {
public:
  explicit FileCloser(std::FILE* file) : file_(file) {}
  ~FileCloser() { std::fclose(file_); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

private:
  std::FILE* file_;
};
}  // namespace

vemo_UniStr::vemo_UniStr() : vemo_BaseObject(OBJ_UNI_STR) {}

vemo_UniStr::vemo_UniStr(const vemo_UniStr& other)
    : vemo_BaseObject(OBJ_UNI_STR), units_(other.units_), cursor_(other.cursor_) {}

vemo_UniStr& vemo_UniStr::operator=(const vemo_UniStr& other) {
  units_ = other.units_;
  cursor_ = other.cursor_;
  return *this;
}

vemo_UniStr::~vemo_UniStr() = default;

int vemo_UniStr::getCode(int index) const {
  if (index < 0 || index >= getLength()) return -1;
  return units_[index];
}

int vemo_UniStr::find(int start, int code) const {
  if (start < 0) return -1;
  for (int i = start; i < getLength(); ++i)
    if (units_[i] == code) return i;
  return -1;
}

void vemo_UniStr::clear() {
  units_.clear();
  cursor_ = 0;
}

void vemo_UniStr::removeLast() {
  if (!units_.empty()) units_.pop_back();
}

int vemo_UniStr::copyFrom(const vemo_UniStr* other) {
  if (!other) return 0;
  cursor_ = 0;
  // Copying from itself leaves the units alone but still rewinds the cursor.
  if (other != this) units_ = other->units_;
  return getLength();
}

bool vemo_UniStr::getLine(vemo_UniStr* out) {
  if (!out || cursor_ >= getLength()) return false;
  const auto from = units_.begin() + cursor_;
  const auto end = std::find(from, units_.end(), LINE_FEED);
  std::vector<int32_t> line(from, end);
  // Steps past the line feed. For "ab\ncd" from 0, end is 2 and the cursor becomes 3; the next
  // call gives "cd" with cursor 5, and the one after returns false. A trailing line feed therefore
  // yields no empty last line.
  cursor_ = static_cast<int32_t>(end - units_.begin()) + (end != units_.end() ? 1 : 0);
  out->units_.swap(line);
  out->cursor_ = 0;
  return true;
}

void vemo_UniStr::convert(const std::string& bytes, vemo_StringCode code) {
  switch (code) {
    case STR_UTF16: {
      clear();
      const size_t n = bytes.size();
      units_.reserve(n / 2 + 1);
      for (size_t i = 0; i + 1 < n; i += 2)
        units_.push_back(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
      // An odd final byte becomes a unit of its own, with a high byte of zero.
      if (n % 2) units_.push_back(uint8_t(bytes[n - 1]));
      break;
    }
    case STR_UTF8: getStrConverter().UTF8toUniStr(bytes, this); break;
    case STR_JIS: getStrConverter().JIStoUniStr(bytes, this); break;
    case STR_SJIS: getStrConverter().SJIStoUniStr(bytes, this); break;
    case STR_EUC: getStrConverter().EUCtoUniStr(bytes, this); break;
    default: break;
  }
}

bool vemo_UniStr::readFile(const char* path, vemo_StringCode code) {
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    reportError("vemo_UniStr", "readFile", 1,
                std::string("cannot open \"") + (path ? path : "") + "\"");
    return false;
  }
  FileCloser closer(file);
  clear();
  while (readLine(file, code)) {}
  return true;
}

bool vemo_UniStr::readLine(std::FILE* file, vemo_StringCode code) {
  if (code == STR_UTF16) return readUTF16Line(file);
  std::string line;
  int c = 0;
  // A chunk ends after its '\n' or at LINE_BYTES bytes, so converters may receive a multibyte
  // character split across two calls.
  while (line.size() < size_t(LINE_BYTES) && (c = std::getc(file)) != EOF) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (line.empty()) return false;
  convert(line, code);
  return true;
}

bool vemo_UniStr::readUTF16Line(std::FILE* file) {
  uint8_t pair[2];
  bool first = true;
  while (std::fread(pair, 1, 2, file) == 2) {
    first = false;
    const int32_t unit = pair[0] | pair[1] << 8;
    // A byte order mark is dropped wherever it appears, not only at the start.
    if (unit == BYTE_ORDER_MARK) continue;
    if (unit == LINE_FEED) {
      // CR LF becomes a single LF, while a lone CR is kept.
      if (!units_.empty() && units_.back() == CARRIAGE_RETURN) units_.pop_back();
      units_.push_back(LINE_FEED);
      return true;
    }
    units_.push_back(unit);
  }
  // False only when not one pair was read, so a last line without a line feed still counts. A lone
  // trailing byte is dropped.
  return !first;
}

void vemo_UniStr::format(vemo_StringCode code, const char* fmt, ...) {
  if (!fmt) return;
  std::string buffer(FORMAT_BUFFER_SIZE, '\0');
  va_list args;
  va_start(args, fmt);
  const int written = std::vsnprintf(&buffer[0], buffer.size(), fmt, args);
  va_end(args);
  if (written < 0) return;
  // vsnprintf returns the untruncated length. For 70000 the buffer keeps 65534 bytes, excluding
  // the terminator.
  buffer.resize(std::min<size_t>(size_t(written), buffer.size() - 1));
  convert(buffer, code);
}

void vemo_UniStr::dump(const char* label) const {
  const char* name = label && *label ? label : "str";
  for (int i = 0; i < getLength(); ++i) reportMessageF("%s[%d] = %d\n", name, i, units_[i]);
}
