#include "engine/file/STLParser.h"

#include <vector>

#include "engine/file/HeapBase.h"
#include "engine/math/Vector.h"
#include "engine/shape/ParserData.h"

namespace {
constexpr size_t LINE_CHARS = 510;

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

LineKeys scanKeys(std::string_view line) {
  LineKeys keys;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i] | 0x20;
    if (c == 'o' && !keys.outer) keys.outer = matchAt(line, i, "outer");
    else if (c == 'e' && !keys.endloop) keys.endloop = matchAt(line, i, "endloop");
    else if (c == 'v' && keys.vertex == std::string_view::npos && matchAt(line, i, "vertex")) keys.vertex = i;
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
  std::string_view line;
  if (!in.nextLine(line, LINE_CHARS) || vemo_findNoCase(line, "solid") == std::string_view::npos)
    return fail(in, "first line holds no \"solid\"");
  std::vector<vemo_Vector> vertices;
  std::vector<std::vector<int>> faces;
  std::vector<int> loop;
  vemo_HeapBase merged;
  bool loopOpen = false;
  while (in.nextLine(line, LINE_CHARS)) {
    const LineKeys keys = scanKeys(line);
    if (keys.outer) {
      if (loopOpen) return fail(in, "outer loop inside an open loop");
      loopOpen = true;
      loop.clear();
    } else if (keys.endloop) {
      if (!loopOpen) return fail(in, "endloop without outer loop");
      faces.push_back(loop);
      loopOpen = false;
    } else if (loopOpen && keys.vertex != std::string_view::npos) {
      std::string_view rest = keys.vertex + 7 <= line.size() ? line.substr(keys.vertex + 7) : std::string_view();
      vemo_Vector p;
      p.x = toDouble(nextWord(rest));
      p.y = toDouble(nextWord(rest));
      p.z = toDouble(nextWord(rest));
      loop.push_back(vemo_appendVertex(vertices, merged, mergeFlag, p));
    }
  }
  if (loopOpen) return fail(in, "loop still open at the end of the file");
  if (!target->buildFromFaces(vertices, faces, nullptr, mergeFlag ? 1 : 0))
    return fail("the shape refused the faces");
  return true;
}
