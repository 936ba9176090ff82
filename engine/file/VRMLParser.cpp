/*
 * Reads VRML 2.0 text into the target shape. The header line is checked, then the Shape nodes are
 * copied out with their comments removed, and each node is searched by keyword for an optional
 * Material, its Coordinate point list and its coordIndex list. Points from all shapes go into one
 * vertex list, merged through a heap when asked. Faces are translated from file indices to those
 * vertices, and each face gets its shape's palette index. The target's geometry is replaced only
 * after every shape has parsed, so a failure returns before clearData.
 */
#include "engine/file/VRMLParser.h"

#include <vector>

#include "engine/file/HeapBase.h"
#include "engine/math/Vector.h"
#include "engine/shape/Material.h"
#include "engine/shape/ParserData.h"

namespace {
constexpr size_t LINE_CHARS = 510;
using View = std::string_view;

// The Shape nodes of the file, comments removed, one line end per line.
std::string gatherShapes(vemo_TextInput& in) {
  std::string text;
  View line;
  bool inNode = false, braceSeen = false;
  long depth = 0;
  while (in.nextLine(line, LINE_CHARS)) {
    // Everything from the first '#' on is dropped, so the "#VRML V2.0" header line itself becomes
    // empty and never reaches the text.
    line = line.substr(0, line.find('#'));
    // A node starts only outside one, so a "Shape" word inside an open node does not reset the
    // brace count.
    if (!inNode && vemo_ParserBase::findWord(line, "Shape", 0) >= 0) {
      inNode = true;
      braceSeen = false;
      depth = 0;
    }
    if (!inNode) continue;
    text.append(line.data(), line.size()).push_back('\n');
    for (char c : line) {
      if (c == '{') braceSeen = true;
      depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    }
    // braceSeen keeps a "Shape" line without its "{" open until the brace comes on a later line;
    // the node then ends once its braces balance, e.g. "Shape {" brings depth to 1 and a later "}"
    // back to 0.
    if (braceSeen && depth <= 0) inNode = false;
  }
  return text;
}

// One past the "}" that closes the first "{" at or after start; the end of
// the text when there is none.
size_t nodeEnd(View text, size_t start) {
  size_t at = text.find('{', start);
  if (at == View::npos) return text.size();
  long depth = 0;
  // For "Shape { a { } }" from 0, the first "{" is at 6, depth runs 1, 2, 1, 0 and the result is
  // 15, just past the second "}".
  for (; at < text.size(); ++at) {
    depth += text[at] == '{' ? 1 : text[at] == '}' ? -1 : 0;
    if (depth == 0) return at + 1;
  }
  return text.size();
}

// The words after the key on its line, or an empty view without the key.
View keyValues(View extent, const char* key) {
  const long at = vemo_ParserBase::findWord(extent, key, 0);
  if (at < 0) return View();
  // The key is skipped by its length, so "shininess 0.4" gives " 0.4".
  View rest = extent.substr(static_cast<size_t>(at) + std::char_traits<char>::length(key));
  return rest.substr(0, rest.find('\n'));
}

bool readColor(View extent, const char* key, double fallback, double rgb[3]) {
  View values = keyValues(extent, key);
  // The fallback is used for all three channels, and only when the key is missing altogether.
  for (int k = 0; k < 3; ++k) rgb[k] = values.empty() ? fallback : vemo_ParserBase::toDouble(vemo_ParserBase::nextWord(values));
  return true;
}

vemo_Material readMaterial(View extent) {
  vemo_Material m;
  double rgb[3];
  View ambient = keyValues(extent, "ambientIntensity");
  // ambientIntensity is one number set on all three ambient channels: 0.5 gives (0.5, 0.5, 0.5),
  // and 0.2 is used when the key is absent.
  const double a = ambient.empty() ? 0.2 : vemo_ParserBase::toDouble(vemo_ParserBase::nextWord(ambient));
  m.setAmbientColor(a, a, a);
  readColor(extent, "diffuseColor", 0.2, rgb);
  m.setDiffuseColor(rgb[0], rgb[1], rgb[2]);
  readColor(extent, "specularColor", 0.2, rgb);
  m.setSpecularColor(rgb[0], rgb[1], rgb[2]);
  readColor(extent, "emissiveColor", 0.0, rgb);
  m.setEmissionColor(rgb[0], rgb[1], rgb[2]);
  View shininess = keyValues(extent, "shininess");
  m.setShininess(shininess.empty() ? 0.1 : vemo_ParserBase::toDouble(vemo_ParserBase::nextWord(shininess)));
  return m;
}

// The text between the first "[" after the word and the "]" after it; false
// when the word is there but the brackets are not.
bool bracketList(View extent, const char* word, View& list, bool& present) {
  const long at = vemo_ParserBase::findWord(extent, word, 0);
  present = at >= 0;
  // Absence is no error: list stays as the caller set it, and present tells the caller.
  if (!present) return true;
  const size_t open = extent.find('[', static_cast<size_t>(at));
  const size_t close = open == View::npos ? View::npos : extent.find(']', open);
  // A missing "[" makes close npos too, so a missing "[" and a missing "]" both give false.
  if (close == View::npos) return false;
  // For "coordIndex [ 0 1 2 -1 ]" the list is " 0 1 2 -1 ", without the brackets.
  list = extent.substr(open + 1, close - open - 1);
  return true;
}
}  // namespace

vemo_VRMLParser::~vemo_VRMLParser() = default;

bool vemo_VRMLParser::readVRMLFile(const std::string& fileName, bool materialFlag, bool mergeFlag) {
  clearFailure();
  // Nothing is opened or read without a target shape.
  if (!target) return fail("no target shape");
  vemo_TextInput in;
  if (!openInput(in, fileName)) return false;
  return readVRML(in, materialFlag, mergeFlag);
}

bool vemo_VRMLParser::readVRMLData(const char* data, size_t size, bool materialFlag, bool mergeFlag) {
  clearFailure();
  if (!target) return fail("no target shape");
  vemo_TextInput in(data, size);
  return readVRML(in, materialFlag, mergeFlag);
}

bool vemo_VRMLParser::readVRML(vemo_TextInput& in, bool materialFlag, bool mergeFlag) {
  View line;
  // Only the first 10 characters are compared, so text after "#VRML V2.0" on that line is
  // accepted.
  if (!in.nextLine(line, LINE_CHARS) || line.substr(0, 10) != "#VRML V2.0")
    return fail(in, "first line does not begin with \"#VRML V2.0\"");
  // gatherShapes reads from the first line again; the header is dropped there as a comment.
  in.rewind();
  const std::string text = gatherShapes(in);

  // The palette is emptied before parsing, so a file that fails later still leaves the target
  // without its old materials.
  target->clearPalette();
  std::vector<vemo_Vector> vertices;
  std::vector<std::vector<int>> faces;
  std::vector<int> materialIDs;
  // merged is shared by all shapes, so with mergeFlag equal points from different shapes become
  // one vertex.
  vemo_HeapBase merged;
  int shapeNumber = 0;
  // at + 5 resumes just past the "Shape" found (its length is 5); shapes are counted from 1 for
  // the failure messages.
  for (long at = findWord(text, "Shape", 0); at >= 0; at = findWord(text, "Shape", at + 5)) {
    ++shapeNumber;
    const View extent = View(text).substr(static_cast<size_t>(at), nodeEnd(text, static_cast<size_t>(at)) - at);
    int material = -1;
    const long materialAt = findWord(extent, "Material", 0);
    if (materialAt >= 0) {
      // The material text starts at the Material word, so its keys are searched from there to the
      // end of the Shape node.
      target->appendMaterial(readMaterial(extent.substr(static_cast<size_t>(materialAt))));
      // The shape's faces use the entry just appended, the palette's last one; -1 marks faces
      // without a material.
      material = target->getPaletteSize() - 1;
    }

    View points, indices;
    bool hasPoints = false, hasIndices = false;
    if (!bracketList(extent, "Coordinate", points, hasPoints))
      return fail("Shape " + std::to_string(shapeNumber) + ": point list without [ ]");
    // Points are read as one stream of numbers, three to a point: exporters
    // put one point or several comma-separated points on a line.
    std::vector<int> pointVertex;
    double xyz[3];
    int filled = 0;
    for (View word = nextWord(points); !word.empty(); word = nextWord(points)) {
      // Words that do not begin with a digit, a sign or a point are skipped.
      if (word.find_first_of("-.0123456789") != 0 && word[0] != '+') continue;
      xyz[filled++] = toDouble(word);
      if (filled < 3) continue;
      filled = 0;
      // pointVertex maps the shape's own point index to the shared vertex index; one or two
      // numbers left over at the end make no point.
      pointVertex.push_back(vemo_appendVertex(vertices, merged, mergeFlag, vemo_Vector(xyz[0], xyz[1], xyz[2])));
    }

    if (!bracketList(extent, "coordIndex", indices, hasIndices))
      return fail("Shape " + std::to_string(shapeNumber) + ": coordIndex without [ ]");
    std::vector<int> face;
    const size_t facesBefore = faces.size();
    const auto closeFace = [&] {
      if (!face.empty()) faces.push_back(face);
      face.clear();
    };
    for (View word = nextWord(indices); !word.empty(); word = nextWord(indices)) {
      const int index = toInt(word);
      // -1 ends a face; an empty face, as from "-1 -1", is not stored.
      if (index == -1) {
        closeFace();
        continue;
      }
      // Any other negative index, or one at or past the shape's point count, ends the whole read
      // with failure.
      if (index < 0 || static_cast<size_t>(index) >= pointVertex.size())
        return fail("Shape " + std::to_string(shapeNumber) + ": coordIndex " + std::string(word) +
                    " outside its point list");
      face.push_back(pointVertex[static_cast<size_t>(index)]);
    }
    // The last face needs no closing -1.
    closeFace();
    // One palette index per face this shape added: three faces with material 2 append 2, 2, 2.
    materialIDs.insert(materialIDs.end(), faces.size() - facesBefore, material);
  }

  // Old geometry is cleared only now that every shape has parsed.
  target->clearData();
  if (!target->buildFromFaces(vertices, faces, &materialIDs, mergeFlag ? 1 : 0))
    return fail("the shape refused the faces");
  // Mode 2 when materials were asked for and the file gave any, mode 1 otherwise.
  target->setMaterialMode(materialFlag && target->getPaletteSize() > 0 ? 2 : 1);
  return true;
}
