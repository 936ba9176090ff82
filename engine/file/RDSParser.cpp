/*
 * Reads RDS text in three passes over one input. The first checks that the first line begins with
 * "3DC". The second takes "Posn" positions inside "Vrts" sections. The third takes "Pgon" index
 * lists inside "Pgns" sections. positionMap ties the file's vertex order to the possibly merged
 * vertex numbers, and the faces are translated through it. The target is cleared only once both
 * passes are done, just before the build.
 */
#include "engine/file/RDSParser.h"

#include <vector>

#include "engine/file/HeapBase.h"
#include "engine/math/Vector.h"
#include "engine/shape/ParserData.h"

namespace {
constexpr size_t LINE_CHARS = 510;
using View = std::string_view;

bool has(View line, View word) { return line.find(word) != View::npos; }

// The count is opening braces minus closing ones: "Vrts {" gives 1 and "} }" gives -2.
long braceBalance(View line) {
  long balance = 0;
  for (char c : line) balance += c == '{' ? 1 : c == '}' ? -1 : 0;
  return balance;
}
}  // namespace

vemo_RDSParser::~vemo_RDSParser() = default;

bool vemo_RDSParser::readRDSFile(const std::string& fileName, bool mergeFlag) {
  clearFailure();
  if (!target) return fail("no target shape");
  vemo_TextInput in;
  if (!openInput(in, fileName)) return false;
  return readRDS(in, mergeFlag);
}

bool vemo_RDSParser::readRDSData(const char* data, size_t size, bool mergeFlag) {
  clearFailure();
  if (!target) return fail("no target shape");
  vemo_TextInput in(data, size);
  return readRDS(in, mergeFlag);
}

bool vemo_RDSParser::readRDS(vemo_TextInput& in, bool mergeFlag) {
  View line;
  if (!in.nextLine(line, 254) || line.substr(0, 3) != "3DC") return fail(in, "first line does not begin with \"3DC\"");

  // Vertices: a "Vrts" section lasts while its braces stay open; each mesh
  // ("vmda") merges its own positions only.
  std::vector<vemo_Vector> vertices;
  std::vector<int> positionMap;
  vemo_HeapBase merged;
  bool inSection = false;
  long depth = 0;
  in.rewind();
  while (in.nextLine(line, LINE_CHARS)) {
    // The merge heap is emptied at every "vmda" line, before the section test, so equal positions
    // in different meshes stay separate vertices.
    if (has(line, "vmda")) merged.clear();
    if (!inSection) {
      inSection = has(line, "Vrts");
      depth = inSection ? braceBalance(line) : 0;
      continue;
    }
    depth += braceBalance(line);
    if (has(line, "}")) {
      // Nested braces keep the section open; only a line that brings depth back to 0 or below
      // closes it. Any line holding "}" is skipped, even when it also holds "Posn".
      if (depth <= 0) inSection = false;
      continue;
    }
    // Lines with "VerS" are skipped, as are lines without "Posn".
    if (has(line, "VerS") || !has(line, "Posn")) continue;
    const size_t first = line.find_first_of("0123456789-.");
    View numbers = first == View::npos ? View() : line.substr(first);
    vemo_Vector p;
    p.x = toDouble(nextWord(numbers));
    p.y = toDouble(nextWord(numbers));
    p.z = toDouble(nextWord(numbers));
    positionMap.push_back(vemo_appendVertex(vertices, merged, mergeFlag, p));
  }

  // Faces: "Pgon" lines of the "Pgns" section hold indices into the position map.
  std::vector<std::vector<int>> faces;
  inSection = false;
  in.rewind();
  while (in.nextLine(line, LINE_CHARS)) {
    if (!inSection) {
      inSection = has(line, "Pgns");
      continue;
    }
    if (has(line, "}")) {
      inSection = false;
      continue;
    }
    const size_t at = line.find("Pgon");
    if (at == View::npos) continue;
    // The offset of 5 skips "Pgon" and the one character after it.
    View indices = at + 5 <= line.size() ? line.substr(at + 5) : View();
    std::vector<int> face;
    for (View word = nextWord(indices); !word.empty(); word = nextWord(indices)) {
      const int index = toInt(word);
      // Indices outside the position map are dropped without failing. A face left with none is not
      // added.
      if (index >= 0 && static_cast<size_t>(index) < positionMap.size())
        face.push_back(positionMap[static_cast<size_t>(index)]);
    }
    if (!face.empty()) faces.push_back(face);
  }
  // Clearing only here means a failure earlier in the read leaves the target unchanged.
  target->clearData();
  if (!target->buildFromFaces(vertices, faces, nullptr, mergeFlag ? 1 : 0))
    return fail("the shape refused the faces");
  return true;
}
