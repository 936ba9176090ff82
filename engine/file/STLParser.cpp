#include "engine/file/STLParser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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
  // The file's size has been checked against the count, so the lists are
  // sized from bytes that are there.
  vemo_FaceList list;
  vemo_HeapBase merged;
  list.corners.reserve(size_t(facets) * 3);
  list.faceStart.reserve(size_t(facets) + 1);
  if (!mergeFlag) list.positions.reserve(size_t(facets) * 9);
  char record[RECORD_BYTES];
  for (uint32_t f = 0; f < facets; ++f) {
    if (!in.read(record, RECORD_BYTES))
      return fail("binary STL: the file ends inside facet " + std::to_string(f + 1));
    // Bytes 0-11 hold the facet's normal, which the shape computes anew.
    for (size_t corner = 0; corner < 3; ++corner) {
      const char* at = record + 12 + 12 * corner;
      const double x = littleFloat(at), y = littleFloat(at + 4), z = littleFloat(at + 8);
      const int32_t next = static_cast<int32_t>(list.vertexCount()) + 1;
      const int32_t number = mergeFlag ? merged.lookupOrInsert(vemo_Vector(x, y, z)) : next;
      if (number == next) list.positions.insert(list.positions.end(), {x, y, z});
      list.corners.push_back(number);
    }
    list.faceStart.push_back(static_cast<int32_t>(list.corners.size()));
  }
  if (!target->buildFromFaceList(list, nullptr, mergeFlag ? 1 : 0)) return fail("the shape refused the faces");
  return true;
}

bool vemo_STLParser::readASCII(vemo_TextInput& in, bool mergeFlag) {
  std::string_view line;
  vemo_FaceList list;
  vemo_HeapBase merged;
  bool loopOpen = false;
  // Corners only arrive inside a loop, so the open loop's corners are those
  // after the last face's end.
  while (in.nextLine(line, LINE_CHARS)) {
    const LineKeys keys = scanKeys(line);
    if (keys.outer) {
      if (loopOpen) return fail(in, "outer loop inside an open loop");
      loopOpen = true;
    } else if (keys.endloop) {
      if (!loopOpen) return fail(in, "endloop without outer loop");
      makeRoom(list.faceStart, 1, FACE_LINE_BYTES, in);
      list.faceStart.push_back(static_cast<int32_t>(list.corners.size()));
      loopOpen = false;
    } else if (loopOpen && keys.vertex != std::string_view::npos) {
      if (list.corners.size() >= INT32_MAX) return fail(in, "more corners than a shape can hold");
      std::string_view rest = keys.vertex + 7 <= line.size() ? line.substr(keys.vertex + 7) : std::string_view();
      const double x = toDouble(nextWord(rest));
      const double y = toDouble(nextWord(rest));
      const double z = toDouble(nextWord(rest));
      const int32_t next = static_cast<int32_t>(list.vertexCount()) + 1;
      const int32_t number = mergeFlag ? merged.lookupOrInsert(vemo_Vector(x, y, z)) : next;
      if (number == next) {
        makeRoom(list.positions, 3, VERTEX_LINE_BYTES, in);
        list.positions.push_back(x);
        list.positions.push_back(y);
        list.positions.push_back(z);
      }
      makeRoom(list.corners, 1, VERTEX_LINE_BYTES, in);
      list.corners.push_back(number);
    }
  }
  if (loopOpen) return fail(in, "loop still open at the end of the file");
  if (!target->buildFromFaceList(list, nullptr, mergeFlag ? 1 : 0)) return fail("the shape refused the faces");
  return true;
}
