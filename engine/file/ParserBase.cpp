#include "engine/file/ParserBase.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// Limit passed to nextLine for every line read here.
constexpr size_t MAX_LINE = 65534;

// A comma counts as a blank, so "1,2 3" splits into three words.
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

// findWord also treats brackets and braces as boundaries, so "{name}" matches "name".
bool isWordBoundary(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == '{' || c == '}' || c == '[' ||
         c == ']';
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Empty text passes; the NUL check is needed because strchr would find the terminator of allowed.
bool allOf(std::string_view text, const char* allowed) {
  for (char c : text)
    if (c == '\0' || !std::strchr(allowed, c)) return false;
  return true;
}

// Powers up to 1e22 are the largest that are exact doubles, which the single-operation rounding
// relies on.
constexpr double POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The numbers model files mostly hold ("-1.234567e+01", "0.5"): with at most
// 19 digits the digits make an integer below 2^53 unless they are many, and
// with a power of ten of at most 22 both it and the power are exact doubles,
// so one multiplication or division gives the correctly rounded value. False
// for anything else, which from_chars converts.
bool shortDecimal(const char*& at, const char* end, double& value) {
  const char* p = at;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  const char* first = p;
  while (p < end && isDigit(*p)) digits = digits * 10 + uint64_t(*p++ - '0');
  // count starts as the integer digits and gains the fraction digits. For "-1.234567e+01": digits
  // 1234567, scale -6, count 7; the exponent makes scale -5, and value = -(1234567 / 1e5) =
  // -12.34567.
  int scale = 0, count = static_cast<int>(p - first);
  if (p < end && *p == '.') {
    const char* fraction = ++p;
    while (p < end && isDigit(*p)) digits = digits * 10 + uint64_t(*p++ - '0');
    scale = -static_cast<int>(p - fraction);
    count -= scale;
  }
  // Zero digits rejects "", "-" and "."; more than 19 could overflow the uint64_t.
  if (count == 0 || count > 19) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    const bool down = q < end && *q == '-';
    if (q < end && (*q == '-' || *q == '+')) ++q;
    // "1e" and "1e+" end before the letter, as from_chars reads them.
    if (q < end && isDigit(*q)) {
      int exponent = 0;
      for (; q < end && isDigit(*q); ++q)
        if (exponent < 1000) exponent = exponent * 10 + (*q - '0');
      scale += down ? -exponent : exponent;
      p = q;
    }
  }
  if (digits > (uint64_t(1) << 53) || scale < -22 || scale > 22) return false;
  const double m = double(digits);
  value = scale < 0 ? m / POWERS_OF_TEN[-scale] : m * POWERS_OF_TEN[scale];
  if (negative) value = -value;
  // at moves only on success, so the from_chars fallback starts from the original position.
  at = p;
  return true;
}

std::string_view skipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                             text[i] == '\f' || text[i] == '\v'))
    ++i;
  text.remove_prefix(i);
  // from_chars rejects a leading '+', so it is dropped, but not in "+-", which must still fail.
  if (!text.empty() && text[0] == '+' && (text.size() < 2 || text[1] != '-')) text.remove_prefix(1);
  return text;
}
}  // namespace

// lowerNeedle must already be lower case; a start past the last possible match gives npos.
size_t vemo_findNoCase(std::string_view text, std::string_view lowerNeedle, size_t start) {
  if (lowerNeedle.empty() || text.size() < lowerNeedle.size()) return std::string_view::npos;
  const size_t last = text.size() - lowerNeedle.size();
  for (size_t i = start; i <= last; ++i) {
    if (lower(text[i]) != lowerNeedle[0]) continue;
    size_t k = 1;
    while (k < lowerNeedle.size() && lower(text[i + k]) == lowerNeedle[k]) ++k;
    if (k == lowerNeedle.size()) return i;
  }
  return std::string_view::npos;
}

vemo_ParserBase::~vemo_ParserBase() = default;

void vemo_ParserBase::addCommentMarker(const std::string& marker) {
  for (const std::string& m : commentMarkers)
    if (m == marker) return;
  // Markers are kept in insertion order and each is cut separately in nextStrippedLine.
  commentMarkers.push_back(marker);
}

void vemo_ParserBase::toLower(std::string& text) {
  for (char& c : text) c = lower(c);
}

void vemo_ParserBase::trimWord(std::string& text) {
  const char* blanks = " \t\n\r";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A special character is a word by itself; the word and the separators before it are erased from
// line. With only separators left, returns empty and leaves line as it is.
std::string vemo_ParserBase::popWord(std::string& line, const std::string& specials) {
  size_t i = 0;
  while (i < line.size() && isSeparator(line[i])) ++i;
  if (i == line.size()) return std::string();
  const auto isSpecial = [&](char c) { return specials.find(c) != std::string::npos; };
  size_t end = i + 1;
  if (!isSpecial(line[i]))
    while (end < line.size() && !isSeparator(line[end]) && !isSpecial(line[end])) ++end;
  std::string word = line.substr(i, end - i);
  line.erase(0, end);
  return word;
}

// Returns the first match with a boundary on both sides: in "abc, bc", "bc" at 1 is refused after
// 'a' and 5 is returned.
long vemo_ParserBase::findWord(std::string_view text, std::string_view word, long start) {
  if (word.empty() || start < 0) return -1;
  for (size_t at = text.find(word, static_cast<size_t>(start)); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    const size_t after = at + word.size();
    if ((at == 0 || isWordBoundary(text[at - 1])) && (after == text.size() || isWordBoundary(text[after])))
      return static_cast<long>(at);
  }
  return -1;
}

// Only the characters are checked, not their order.
bool vemo_ParserBase::isIntegerText(std::string_view text) { return allOf(text, "-0123456789 \t"); }

bool vemo_ParserBase::isNumberText(std::string_view text) { return allOf(text, "-0123456789. Ee\t"); }

bool vemo_ParserBase::readLine(vemo_TextInput& in, std::string& line) {
  std::string_view piece;
  if (!in.nextLine(piece, MAX_LINE)) return false;
  line.assign(piece.data(), piece.size());
  return true;
}

bool vemo_ParserBase::readStrippedLine(vemo_TextInput& in, std::string& line) {
  std::string_view read;
  if (!nextStrippedLine(in, read)) return false;
  line.append(read);
  return true;
}

bool vemo_ParserBase::nextStrippedLine(vemo_TextInput& in, std::string_view& line) {
  if (!in.nextLine(line, MAX_LINE)) return false;
  // A marker that is not found leaves the line whole, since find gives npos.
  for (const std::string& marker : commentMarkers) line = line.substr(0, line.find(marker));
  return true;
}

// blanks are turned into spaces only in newly read lines, not in the line already passed in.
// Returns false when input ends before a word.
bool vemo_ParserBase::getNextWord(vemo_TextInput& in, std::string& line, std::string& word,
                                  const std::string& blanks) {
  word = popWord(line, "");
  trimWord(word);
  while (word.empty()) {
    if (!readStrippedLine(in, line)) return false;
    for (char& c : line)
      if (blanks.find(c) != std::string::npos) c = ' ';
    word = popWord(line, "");
    trimWord(word);
  }
  return true;
}

bool vemo_ParserBase::readNumber(const char*& p, const char* end, double& value) {
  if (shortDecimal(p, end, value)) return true;
  // from_chars handles longer mantissas and larger exponents; p stays put on failure.
  const std::from_chars_result r = std::from_chars(p, end, value);
  if (r.ec != std::errc()) return false;
  p = r.ptr;
  return true;
}

double vemo_ParserBase::toDouble(std::string_view word) {
  word = skipBlanks(word);
  double value = 0.0;
  const char* p = word.data();
  if (readNumber(p, p + word.size(), value)) return value;
  // Out-of-range text goes to strtod, which still yields a value for overflow or underflow; any
  // other failure gives 0.0.
  const std::from_chars_result r = std::from_chars(word.data(), word.data() + word.size(), value);
  if (r.ec == std::errc::result_out_of_range) return std::strtod(std::string(word).c_str(), nullptr);
  return r.ec == std::errc() ? value : 0.0;
}

int vemo_ParserBase::toInt(std::string_view word) {
  word = skipBlanks(word);
  int value = 0;
  const std::from_chars_result r = std::from_chars(word.data(), word.data() + word.size(), value);
  // Invalid or overflowing text gives 0; trailing characters after the digits are ignored.
  return r.ec == std::errc() ? value : 0;
}

std::string_view vemo_ParserBase::nextWord(std::string_view& text) {
  size_t i = 0;
  while (i < text.size() && isSeparator(text[i])) ++i;
  size_t end = i;
  while (end < text.size() && !isSeparator(text[end])) ++end;
  std::string_view word = text.substr(i, end - i);
  // Advances past the word; returns an empty view once only separators remain.
  text.remove_prefix(end);
  return word;
}

bool vemo_ParserBase::fail(const vemo_TextInput& in, const std::string& reason) {
  // The message carries the input's current line number.
  failure_ = "line " + std::to_string(in.getLineNumber()) + ": " + reason;
  return false;
}

bool vemo_ParserBase::fail(const std::string& reason) {
  failure_ = reason;
  return false;
}

bool vemo_ParserBase::openInput(vemo_TextInput& in, const std::string& fileName) {
  if (in.openFile(fileName)) return true;
  return fail("cannot open " + fileName);
}
