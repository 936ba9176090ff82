#include "engine/file/STLParser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/file/HeapBase.h"
#include "engine/math/Vector.h"
#include "engine/shape/ParserData.h"

namespace {
constexpr size_t LINE_CHARS = 510;
// The shortest lines that can add a vertex ("vertex" and its line end) and
// a face ("endloop" and its line end).
constexpr size_t VERTEX_LINE_BYTES = 7;
constexpr size_t FACE_LINE_BYTES = 8;
// Lists grow by doubling until this much of the input has been read; from
// then on they are sized from what it yielded.
constexpr size_t SAMPLE_BYTES = size_t(1) << 20;

// Which of the keywords a line holds, found in one pass over it.
struct LineKeys {
  bool outer = false;
  bool endloop = false;
  size_t vertex = std::string_view::npos;
};

bool matchAt(std::string_view line, size_t at, std::string_view lowerWord) {
  if (line.size() - at < lowerWord.size()) return false;
  for (size_t k = 0; k < lowerWord.size(); ++k) {
    char c = line[at + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerWord[k]) return false;
  }
  return true;
}

// Makes room for perItem more values. Once a sample of the input is read,
// the new capacity is what the lines so far promise for the whole input,
// with an eighth to spare, but at least double the old one and never more
// than the bytes left can hold.
template <class T>
void makeRoom(std::vector<T>& list, size_t perItem, size_t lineBytes, const vemo_TextInput& in) {
  const size_t size = list.size();
  if (size + perItem <= list.capacity()) return;
  size_t want = 2 * size;
  const size_t total = in.getSize(), offset = in.getOffset();
  if (offset >= SAMPLE_BYTES && offset <= total) {
    const double promised = double(size) * double(total) / double(offset) * 1.125;
    if (promised > double(want)) want = static_cast<size_t>(promised);
    want = std::min(want, size + perItem * ((total - offset) / lineBytes + 1));
  }
  list.reserve(std::max(want, size + perItem));
}

// The first letter of each keyword in either case, so the scan below looks
// at most bytes of a line only once.
enum : uint8_t { KEY_NONE, KEY_OUTER, KEY_ENDLOOP, KEY_VERTEX };
constexpr std::array<uint8_t, 256> keyStarts() {
  std::array<uint8_t, 256> table{};
  table['o'] = table['O'] = KEY_OUTER;
  table['e'] = table['E'] = KEY_ENDLOOP;
  table['v'] = table['V'] = KEY_VERTEX;
  return table;
}
constexpr std::array<uint8_t, 256> KEY_STARTS = keyStarts();

constexpr size_t HEADER_BYTES = 80;
constexpr size_t RECORD_BYTES = 50;
// Facet records taken from the input at a time.
constexpr uint32_t BLOCK_RECORDS = 256;

uint32_t littleWord(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

float littleFloat(const char* bytes) {
  const uint32_t word = littleWord(bytes);
  float value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

LineKeys scanKeys(std::string_view line) {
  LineKeys keys;
  const char* text = line.data();
  for (size_t i = 0; i < line.size(); ++i) {
    switch (KEY_STARTS[static_cast<unsigned char>(text[i])]) {
      case KEY_NONE: break;
      case KEY_OUTER: keys.outer = keys.outer || matchAt(line, i, "outer"); break;
      case KEY_ENDLOOP: keys.endloop = keys.endloop || matchAt(line, i, "endloop"); break;
      case KEY_VERTEX:
        if (keys.vertex == std::string_view::npos && matchAt(line, i, "vertex")) keys.vertex = i;
        break;
    }
  }
  return keys;
}
enum LineKind { LINE_OTHER, LINE_OUTER, LINE_ENDLOOP, LINE_VERTEX };

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ',' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool onlySeparators(const char* p, const char* end) {
  for (; p < end; ++p)
    if (!isSeparator(*p)) return false;
  return true;
}

// Bytes of the text after "facet normal" that can spell no keyword: the
// numbers (digits, point, signs, exponent letters) and separators.
constexpr std::array<bool, 256> numberBytes() {
  std::array<bool, 256> table{};
  for (const char c : std::string_view("0123456789.+-eE \t\r,\n")) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> NUMBER_BYTES = numberBytes();

// One decimal number after separators, as the general path reads it (a
// word up to the next separator, a leading "+" dropped), when it plainly is
// one: a digit or point after the sign, converted in range up to a
// separator or the end. False for anything else, which the general path
// then reads.
bool plainNumber(const char*& p, const char* end, double& value) {
  while (p < end && isSeparator(*p)) ++p;
  const bool plus = p < end && *p == '+';
  if (plus) ++p;
  const char* first = !plus && p < end && *p == '-' ? p + 1 : p;
  if (first == end || !(isDigit(*first) || *first == '.')) return false;
  const char* at = p;
  if (!vemo_ParserBase::readNumber(at, end, value) || (at < end && !isSeparator(*at))) return false;
  p = at;
  return true;
}

// The kind of a line from its first word, for the lines STL files are made
// of: "outer loop", "endloop", "endfacet", "facet normal" and numbers,
// "vertex" and three numbers (then in xyz). Any line these do not settle
// exactly, which may hold a keyword anywhere, is scanned whole.
LineKind classify(std::string_view line, double xyz[3]) {
  const char* p = line.data();
  const char* end = p + line.size();
  while (p < end && isBlank(*p)) ++p;
  const std::string_view rest(p, static_cast<size_t>(end - p));
  // "outer" is looked for before any other keyword, so it settles the line.
  if (matchAt(rest, 0, "outer")) return LINE_OUTER;
  if (matchAt(rest, 0, "vertex") && rest.size() > 6 && isBlank(rest[6])) {
    const char* at = p + 7;
    if (plainNumber(at, end, xyz[0]) && plainNumber(at, end, xyz[1]) && plainNumber(at, end, xyz[2]) &&
        onlySeparators(at, end))
      return LINE_VERTEX;
  } else if (matchAt(rest, 0, "endloop")) {
    if (onlySeparators(p + 7, end)) return LINE_ENDLOOP;
  } else if (matchAt(rest, 0, "endfacet")) {
    if (onlySeparators(p + 8, end)) return LINE_OTHER;
  } else if (matchAt(rest, 0, "facet") && rest.size() > 5 && isBlank(rest[5])) {
    const char* at = p + 6;
    while (at < end && isBlank(*at)) ++at;
    if (matchAt(std::string_view(at, static_cast<size_t>(end - at)), 0, "normal")) {
      at += 6;
      while (at < end && NUMBER_BYTES[static_cast<unsigned char>(*at)]) ++at;
      if (at == end) return LINE_OTHER;
    }
  }
  const LineKeys keys = scanKeys(line);
  if (keys.outer) return LINE_OUTER;
  if (keys.endloop) return LINE_ENDLOOP;
  if (keys.vertex == std::string_view::npos) return LINE_OTHER;
  std::string_view words = keys.vertex + 7 <= line.size() ? line.substr(keys.vertex + 7) : std::string_view();
  for (int k = 0; k < 3; ++k) xyz[k] = vemo_ParserBase::toDouble(vemo_ParserBase::nextWord(words));
  return LINE_VERTEX;
}
}  // namespace

vemo_STLParser::~vemo_STLParser() = default;

bool vemo_STLParser::readSTLFile(const std::string& fileName, bool mergeFlag) {
  clearFailure();
  if (!target) return fail("no target shape");
  target->clearData();
  vemo_TextInput in;
  if (!openInput(in, fileName)) return false;
  return readSTL(in, mergeFlag);
}

bool vemo_STLParser::readSTLData(const char* data, size_t size, bool mergeFlag) {
  clearFailure();
  if (!target) return fail("no target shape");
  target->clearData();
  vemo_TextInput in(data, size);
  return readSTL(in, mergeFlag);
}

bool vemo_STLParser::readSTL(vemo_TextInput& in, bool mergeFlag) {
  char head[HEADER_BYTES + 4];
  const bool headRead = in.read(head, sizeof head);
  const uint64_t facets = headRead ? littleWord(head + HEADER_BYTES) : 0;
  const uint64_t promised = sizeof head + RECORD_BYTES * facets;
  if (headRead && promised == in.getSize()) return readBinary(in, static_cast<uint32_t>(facets), mergeFlag);
  in.rewind();
  std::string_view line;
  if (in.nextLine(line, LINE_CHARS) && vemo_findNoCase(line, "solid") != std::string_view::npos)
    return readASCII(in, mergeFlag);
  if (!headRead || in.getSize() == 0) return fail(in, "first line holds no \"solid\"");
  return fail("neither ASCII STL (the first line holds no \"solid\") nor binary STL (" + std::to_string(facets) +
              " facets take " + std::to_string(promised) + " bytes, the file has " + std::to_string(in.getSize()) +
              ")");
}

bool vemo_STLParser::readBinary(vemo_TextInput& in, uint32_t facets, bool mergeFlag) {
  if (uint64_t(facets) * 3 >= INT32_MAX) return fail("binary STL: more corners than a shape can hold");
  if (mergeFlag) return readBinaryMerged(in, facets);
  // The file's size has been checked against the count, so the corners are
  // sized from bytes that are there.
  std::vector<float> corners(size_t(facets) * 9);
  float* out = corners.data();
  char block[RECORD_BYTES * BLOCK_RECORDS];
  for (uint32_t f = 0; f < facets;) {
    const uint32_t n = std::min<uint32_t>(BLOCK_RECORDS, facets - f);
    if (!in.read(block, RECORD_BYTES * n)) {
      while (in.read(block, RECORD_BYTES)) ++f;
      return fail("binary STL: the file ends inside facet " + std::to_string(f + 1));
    }
    // Bytes 0-11 of a record hold the facet's normal, which the shape computes anew.
    for (const char* record = block; record < block + RECORD_BYTES * n; record += RECORD_BYTES)
      for (size_t k = 0; k < 9; ++k) *out++ = littleFloat(record + 12 + 4 * k);
    f += n;
  }
  if (!target->buildFromTriangles(corners, 0)) return fail("the shape refused the faces");
  return true;
}

bool vemo_STLParser::readBinaryMerged(vemo_TextInput& in, uint32_t facets) {
  vemo_FaceList list;
  vemo_HeapBase merged;
  list.corners.reserve(size_t(facets) * 3);
  list.faceStart.reserve(size_t(facets) + 1);
  char record[RECORD_BYTES];
  for (uint32_t f = 0; f < facets; ++f) {
    if (!in.read(record, RECORD_BYTES))
      return fail("binary STL: the file ends inside facet " + std::to_string(f + 1));
    for (size_t corner = 0; corner < 3; ++corner) {
      const char* at = record + 12 + 12 * corner;
      const double x = littleFloat(at), y = littleFloat(at + 4), z = littleFloat(at + 8);
      const int32_t number = merged.lookupOrInsert(vemo_Vector(x, y, z));
      if (number == static_cast<int32_t>(list.vertexCount()) + 1) list.positions.insert(list.positions.end(), {x, y, z});
      list.corners.push_back(number);
    }
    list.faceStart.push_back(static_cast<int32_t>(list.corners.size()));
  }
  if (!target->buildFromFaceList(list, nullptr, 1)) return fail("the shape refused the faces");
  return true;
}

bool vemo_STLParser::readASCII(vemo_TextInput& in, bool mergeFlag) {
  std::string_view line;
  vemo_FaceList list;
  vemo_HeapBase merged;
  // A shape that keeps floats gets the corners of an unmerged read as floats
  // from the start, converted as it would convert them.
  const bool floats = !mergeFlag && target->keepsFloatPositions();
  std::vector<float> corners;
  size_t cornerCount = 0;
  bool loopOpen = false;
  // Corners only arrive inside a loop, so the open loop's corners are those
  // after the last face's end.
  double xyz[3];
  while (in.nextLine(line, LINE_CHARS)) {
    const LineKind kind = classify(line, xyz);
    if (kind == LINE_OUTER) {
      if (loopOpen) return fail(in, "outer loop inside an open loop");
      loopOpen = true;
    } else if (kind == LINE_ENDLOOP) {
      if (!loopOpen) return fail(in, "endloop without outer loop");
      makeRoom(list.faceStart, 1, FACE_LINE_BYTES, in);
      list.faceStart.push_back(static_cast<int32_t>(cornerCount));
      loopOpen = false;
    } else if (loopOpen && kind == LINE_VERTEX) {
      if (cornerCount >= INT32_MAX) return fail(in, "more corners than a shape can hold");
      ++cornerCount;
      if (floats) {
        makeRoom(corners, 3, VERTEX_LINE_BYTES, in);
        corners.insert(corners.end(), {static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2])});
        continue;
      }
      const int32_t next = static_cast<int32_t>(list.vertexCount()) + 1;
      const int32_t number = mergeFlag ? merged.lookupOrInsert(vemo_Vector(xyz[0], xyz[1], xyz[2])) : next;
      if (number == next) {
        makeRoom(list.positions, 3, VERTEX_LINE_BYTES, in);
        list.positions.insert(list.positions.end(), xyz, xyz + 3);
      }
      makeRoom(list.corners, 1, VERTEX_LINE_BYTES, in);
      list.corners.push_back(number);
    }
  }
  if (loopOpen) return fail(in, "loop still open at the end of the file");
  const bool built = floats ? buildFloatCorners(corners, list) : target->buildFromFaceList(list, nullptr, mergeFlag ? 1 : 0);
  return built || fail("the shape refused the faces");
}

bool vemo_STLParser::buildFloatCorners(std::vector<float>& corners, vemo_FaceList& list) {
  const size_t faceCount = list.faceCount();
  const int32_t* start = list.faceStart.data();
  bool triangles = true;
  for (size_t f = 0; f < faceCount && triangles; ++f) triangles = start[f + 1] == start[f] + 3;
  if (triangles) return target->buildFromTriangles(corners, 0);
  // Loops of other sizes go as a face list of the same corners, which are
  // exact as doubles.
  list.setUnsharedCorners(corners);
  return target->buildFromFaceList(list, nullptr, 0);
}
