/*
 * Reads the 3DFACE entities of DXF text into the target shape. recognise first checks that the
 * file's first 3DFACE carries codes 10, 20 and 30 in their usual places. readDXF then rewinds and
 * walks the file as pairs of group-code and value lines. Each finished entity becomes a face whose
 * corners go through vemo_appendVertex, which shares equal positions when mergeFlag is set. The
 * target is cleared and rebuilt only once the whole input has been read.
 */
#include "engine/file/DXFParser.h"

#include <vector>

#include "engine/file/HeapBase.h"
#include "engine/math/Vector.h"
#include "engine/shape/ParserData.h"

namespace {
constexpr size_t LINE_CHARS = 510;

// The lowered copy lets "3DFACE" and "3dface" match alike.
bool nextLowerLine(vemo_TextInput& in, std::string& line) {
  std::string_view piece;
  if (!in.nextLine(piece, LINE_CHARS)) return false;
  line.assign(piece.data(), piece.size());
  vemo_ParserBase::toLower(line);
  return true;
}

bool hasWord(const std::string& line, const char* word) { return vemo_ParserBase::findWord(line, word, 0) >= 0; }

struct Entity {
  vemo_Vector corner[4];
  bool fourthGiven = false;
};
}  // namespace

vemo_DXFParser::~vemo_DXFParser() = default;

bool vemo_DXFParser::readDXFFile(const std::string& fileName, bool mergeFlag) {
  clearFailure();
  if (!target) return fail("no target shape");
  vemo_TextInput in;
  if (!openInput(in, fileName)) return false;
  return readDXF(in, mergeFlag);
}

bool vemo_DXFParser::readDXFData(const char* data, size_t size, bool mergeFlag) {
  clearFailure();
  if (!target) return fail("no target shape");
  vemo_TextInput in(data, size);
  return readDXF(in, mergeFlag);
}

// The first 3DFACE must show codes 10, 20 and 30 in their usual places.
bool vemo_DXFParser::recognise(vemo_TextInput& in) {
  std::string line;
  bool found = false;
  while (!found && nextLowerLine(in, line)) found = hasWord(line, "3dface");
  if (!found) return fail(in, "no 3DFACE entity");
  found = false;
  while (!found && nextLowerLine(in, line)) found = hasWord(line, "10");
  if (!found) return fail(in, "3DFACE without code 10");
  // The code-10 value line comes between the codes 10 and 20, as it does
  // between 20 and 30.
  if (!nextLowerLine(in, line) || !nextLowerLine(in, line) || !hasWord(line, "20"))
    return fail(in, "3DFACE without code 20 after code 10");
  if (!nextLowerLine(in, line) || !nextLowerLine(in, line) || !hasWord(line, "30"))
    return fail(in, "3DFACE without code 30 after code 20");
  return true;
}

bool vemo_DXFParser::readDXF(vemo_TextInput& in, bool mergeFlag) {
  if (!recognise(in)) return false;
  in.rewind();
  std::vector<vemo_Vector> vertices;
  std::vector<std::vector<int>> faces;
  vemo_HeapBase merged;
  std::string line, value;
  Entity entity;
  bool inside = false;
  while (nextLowerLine(in, line)) {
    if (!inside) {
      inside = hasWord(line, "3dface");
      entity = Entity();
      continue;
    }
    // Group code 0 starts the next entity, so it ends this one. The line after it, the next
    // entity's type, is then tested for "3dface" with inside false.
    if (hasWord(line, "0")) {
      // With codes 13, 23 and 33 repeating corner 2, the entity gives a three-vertex face; a
      // distinct corner 3 gives a quad.
      const bool quad = entity.fourthGiven && !(entity.corner[3] == entity.corner[2]);
      std::vector<int> face;
      for (int k = 0; k < (quad ? 4 : 3); ++k) face.push_back(vemo_appendVertex(vertices, merged, mergeFlag, entity.corner[k]));
      faces.push_back(face);
      inside = false;
      continue;
    }
    const int code = toInt(line);
    // A code line with no value line after it ends the read, and an entity still open at the end
    // never becomes a face.
    if (!nextLowerLine(in, value)) break;
    // Only the codes 10–13, 20–23 and 30–33 set corners. The tens digit picks x, y or z and the
    // units digit picks the corner, so code 21 sets corner 1's y. Any other code's value line is
    // read and dropped.
    if (code < 10 || code > 33 || code % 10 > 3) continue;
    std::string word = popWord(value, "");
    vemo_Vector& p = entity.corner[code % 10];
    double& component = code < 20 ? p.x : code < 30 ? p.y : p.z;
    component = toDouble(word);
    // Only the z of corner 3 marks the fourth corner as given.
    if (code == 33) entity.fourthGiven = true;
  }
  target->clearData();
  if (!target->buildFromFaces(vertices, faces, nullptr, mergeFlag ? 1 : 0))
    return fail("the shape refused the faces");
  return true;
}
