/*
 * Parses a Metasequoia text document, from a file or from memory, into a shape, a mesh texture or
 * an IFS texture. Each line goes to walkLine, which builds a chunk tree from braces. Through flags
 * set as chunks open, it reads the vertices and faces of the one named object and every material
 * line. Afterwards face numbers are checked, unused vertices are dropped and renumbered, vertices
 * with several texture coordinates are optionally split, and the result goes to the target and the
 * textures. Faces are kept as triangles: three entries each in faceCorners and cornerCoords, and
 * one each in faceHasCoords_ and faceMaterials.
 */
#include "engine/file/MQOParser.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

#include "engine/image/IFSTexture.h"
#include "engine/image/MeshTexture.h"
#include "engine/shape/ParserData.h"

namespace {
const char* const ROOT_NAME = "_MQOParser_root";
// Each of these characters is a token by itself, so "V(1" splits into "V", "(" and "1".
const char* const KEY_SPECIALS = "()[]{}";
// Header lines and file lines are read in pieces of this many characters.
constexpr size_t FILE_LINE = 510;
// Documents nest a handful of chunks; a deeper nest is damage, and refusing
// it keeps the chunk tree's bookkeeping linear in the file size.
constexpr int MAX_NESTING = 256;

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

// The next word of the view, with popWord's rules: separators are blanks and
// commas, and each special character is a word of its own.
std::string_view popToken(std::string_view& text, const char* specials) {
  size_t i = 0;
  while (i < text.size() && isSeparator(text[i])) ++i;
  if (i == text.size()) {
    text = std::string_view();
    return text;
  }
  // strchr also finds the string's terminating null, so '\0' is excluded explicitly; with specials
  // "" no character is special.
  const auto isSpecial = [specials](char c) { return c != '\0' && std::strchr(specials, c); };
  size_t end = i + 1;
  // A special character ends its word after one character, e.g. "UV(0.5," yields "UV", then "(",
  // then "0.5".
  if (!isSpecial(text[i]))
    while (end < text.size() && !isSeparator(text[end]) && !isSpecial(text[end])) ++end;
  const std::string_view word = text.substr(i, end - i);
  text.remove_prefix(end);
  return word;
}

// An empty word means the text ran out, and it is refused here before it reaches isNumberText.
bool isNumberWord(std::string_view word) { return !word.empty() && vemo_ParserBase::isNumberText(word); }

// "(" count numbers ")" after a key word into values; false when a value is
// no number or the bracket is missing.
bool readBracket(std::string_view& rest, size_t count, double* values) {
  if (popToken(rest, KEY_SPECIALS) != "(") return false;
  for (size_t k = 0; k < count; ++k) {
    const std::string_view word = popToken(rest, KEY_SPECIALS);
    if (!isNumberWord(word)) return false;
    values[k] = vemo_ParserBase::toDouble(word);
  }
  return popToken(rest, KEY_SPECIALS) == ")";
}

// A file number, 0-based, as the 1-based vertex number it names.
int vertexNumber(double fileNumber) {
  // NaN fails the >= test, so negative, NaN and too large numbers all become 0, which checkFaces
  // rejects; 2.7 truncates and becomes 3.
  if (!(fileNumber >= 0.0) || fileNumber >= double(INT_MAX)) return 0;
  return static_cast<int>(fileNumber) + 1;
}

bool sameCoord(const vemo_TexCoord& a, const vemo_TexCoord& b) { return a.s == b.s && a.t == b.t; }

// Lines of a text in memory: runs up to CR or LF, empty runs skipped. A line
// end is LF, CR LF or a lone CR, and each counts for the line numbers.
class MemoryLines {
public:
  MemoryLines(const char* text, size_t size) : cur_(text), end_(text + size) {}
  bool next(std::string_view& line, long& lineNumber) {
    for (; cur_ < end_ && (*cur_ == '\r' || *cur_ == '\n'); ++cur_)
      if (*cur_ == '\n' || cur_ + 1 == end_ || cur_[1] != '\n') ++ended_;
    if (cur_ == end_) return false;
    lineNumber = ended_ + 1;
    const char* start = cur_;
    while (cur_ < end_ && *cur_ != '\r' && *cur_ != '\n') ++cur_;
    line = std::string_view(start, static_cast<size_t>(cur_ - start));
    return true;
  }

private:
  const char* cur_;
  const char* end_;
  long ended_ = 0;
};
}  // namespace

_vemo_MQOPropertyList::~_vemo_MQOPropertyList() = default;

vemo_MQOParser::vemo_MQOParser() : chunkTree(ROOT_NAME) {}

vemo_MQOParser::~vemo_MQOParser() = default;

// The mesh texture and the IFS texture exclude each other; with a mesh texture no shape is built.
void vemo_MQOParser::setMeshTexture(vemo_MeshTexture* mesh) {
  meshTexture = mesh;
  target = nullptr;
  ifsTexture = nullptr;
}

void vemo_MQOParser::setIFSTexture(vemo_IFSTexture* texture) {
  ifsTexture = texture;
  // For an IFS texture, the shape built is the texture's own face set.
  target = texture ? texture->getIndexFaceSet() : nullptr;
  meshTexture = nullptr;
}

bool vemo_MQOParser::readMQOFile(const std::string& fileName, const std::string& objectName, int materialFilter,
                                 int buildFlag) {
  clearFailure();
  if (!target && !meshTexture) return fail("no target shape");
  vemo_TextInput in;
  if (!openInput(in, fileName)) return false;

  // Recognition: the first six words of the first two lines joined.
  std::string header;
  std::string_view piece;
  // Two lines are joined with spaces, so the six words may lie on one line or be split over two,
  // as in "Metasequoia Document" followed by "Format Text Ver 1.0".
  for (int k = 0; k < 2 && in.nextLine(piece, FILE_LINE); ++k) header.append(piece).append(" ");
  for (const char* expected : {"Metasequoia", "Document", "Format", "Text", "Ver", "1.0"})
    if (popWord(header, "") != expected) return fail("not a \"Metasequoia Document Format Text Ver 1.0\" file");

  // Rewound so the whole file, header lines included, goes through readMQO; those lines lie in no
  // chunk and add nothing.
  in.rewind();
  const LineSource next = [&in](std::string_view& line, long& lineNumber) {
    if (!in.nextLine(line, FILE_LINE)) return false;
    lineNumber = in.getLineNumber();
    // Drops the CR of a CR LF end so that it never reaches the word splitter.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  };
  return readMQO(next, objectName, materialFilter, buildFlag);
}

bool vemo_MQOParser::readMQOData(const char* text, size_t size, const std::string& objectName, int materialFilter,
                                 int buildFlag) {
  clearFailure();
  if (!target && !meshTexture) return fail("no target shape");
  if (!text) return fail("no text");
  const void* nul = std::memchr(text, '\0', size);
  // The text ends at its first null byte even when size says more.
  MemoryLines lines(text, nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : size);
  const LineSource next = [&lines](std::string_view& line, long& lineNumber) {
    return lines.next(line, lineNumber);
  };
  return readMQO(next, objectName, materialFilter, buildFlag);
}

bool vemo_MQOParser::readMQOData(const char* text, const std::string& objectName, int materialFilter,
                                 int buildFlag) {
  return readMQOData(text, text ? std::strlen(text) : 0, objectName, materialFilter, buildFlag);
}

// Clears every collection and flag, so one parser can read several documents in turn.
void vemo_MQOParser::reset() {
  chunkTree.clearTree(ROOT_NAME);
  fileVertices.clear();
  vertices.clear();
  faceCorners.clear();
  cornerCoords.clear();
  faceHasCoords_.clear();
  mqoMaterials.clear();
  faceMaterials.clear();
  current_ = chunkTree.getRoot();
  inObject_ = inVertex_ = inFace_ = inMaterial_ = false;
  // -1, kept when no vertex chunk is read, makes checkFaces reject every face.
  declaredVertices_ = -1;
  vertexChunkStart_ = 0;
  lineNumber_ = 0;
}

bool vemo_MQOParser::failAt(const std::string& reason) {
  return fail("line " + std::to_string(lineNumber_) + ": " + reason);
}

bool vemo_MQOParser::readMQO(const LineSource& next, const std::string& objectName, int materialFilter,
                             int buildFlag) {
  reset();
  std::string_view line;
  while (next(line, lineNumber_)) {
    // A blank line is no vertex at the origin and no broken face.
    if (isBlank(line)) continue;
    if (!walkLine(line, objectName, materialFilter)) return false;
  }
  // Faces are checked before any output is touched, so a bad number fails without changing the
  // target.
  if (!checkFaces()) return false;
  if (meshTexture) {
    // Through zero, so no coordinate of an earlier content stays behind.
    meshTexture->setTriNum(0);
    meshTexture->setTriNum(static_cast<int>(getFaceCount()));
  }
  dropUnusedVertices();
  // One group per remaining vertex; splitSeamVertices adds each vertex's copies, and groups is
  // moved into the IFS texture at the end.
  std::vector<std::vector<int32_t>> groups(vertices.size());
  if (splitSeams) splitSeamVertices(groups);
  if (target && !buildTarget(buildFlag)) return false;
  if (meshTexture) fillMeshTexture();
  if (ifsTexture) fillIFSTexture(groups);
  return true;
}

bool vemo_MQOParser::walkLine(std::string_view line, const std::string& objectName, int materialFilter) {
  const size_t brace = line.find('{');
  // A line with "{" only opens a chunk, named by the text before the brace, and a line with "}"
  // only closes one, so nothing else on such lines is read.
  if (brace != std::string_view::npos) return openChunk(line.substr(0, brace), objectName);
  if (line.find('}') != std::string_view::npos) return closeChunk();
  // A line in a vertex chunk is read as a vertex, in a face chunk as a face, and in a Material
  // chunk as a material.
  if (inVertex_) {
    std::string_view words = line;
    vemo_Vector p;
    p.x = toDouble(nextWord(words));
    p.y = toDouble(nextWord(words));
    p.z = toDouble(nextWord(words));
    fileVertices.push_back(p);
  }
  if (inFace_ && !readFaceLine(line, materialFilter)) return false;
  if (inMaterial_ && !readMaterialLine(line)) return false;
  return true;
}

bool vemo_MQOParser::openChunk(std::string_view head, const std::string& objectName) {
  // The depth is checked before the node is added, so nesting stops at MAX_NESTING.
  if (current_->getDepth() >= MAX_NESTING) return failAt("chunks nested too deeply");
  const std::string name(nextWord(head));
  std::string argument(nextWord(head));
  // Quotes are removed, so 'Object "obj1" {' gives the name Object and the argument obj1, which is
  // compared as it is with objectName.
  argument.erase(std::remove(argument.begin(), argument.end(), '"'), argument.end());
  // Only the vertex and face chunks of the selected object read a count, e.g. "vertex 8 {" gives
  // 8.
  const bool declaresCount = inObject_ && (name == "vertex" || name == "face");
  const long count = declaresCount ? toInt(argument) : 0;
  if (count < 0) return failAt("negative " + name + " count");

  vemo_TreeData* node = chunkTree.addNode(current_, name);
  chunkTree.setObject(node, new _vemo_MQOPropertyList(name, argument), true);
  current_ = node;
  // Chunks of other objects still enter the tree, but inObject_ stays false, so their vertex and
  // face chunks are not read.
  if (name == "Object" && argument == objectName) {
    inObject_ = true;
  } else if (name == "Material") {
    inMaterial_ = true;
  } else if (inObject_ && name == "vertex") {
    inVertex_ = true;
    declaredVertices_ = count;
    // Records where this chunk's vertices begin, so closeChunk counts only those.
    vertexChunkStart_ = fileVertices.size();
  } else if (inObject_ && name == "face") {
    inFace_ = true;
  }
  return true;
}

bool vemo_MQOParser::closeChunk() {
  vemo_TreeData* parent = current_->getParent();
  // A "}" at the root has no chunk to close and is ignored.
  if (!parent) return true;
  const std::string& name = current_->getName();
  if (name == "Object") {
    inObject_ = false;
  } else if (name == "vertex" && inVertex_) {
    // E.g. "vertex 8 {" followed by seven vertex lines fails here.
    if (static_cast<long>(fileVertices.size() - vertexChunkStart_) != declaredVertices_)
      return failAt("vertex chunk holds another number of vertices than it declares");
    inVertex_ = false;
  } else if (name == "face") {
    inFace_ = false;
  } else if (name == "Material") {
    inMaterial_ = false;
  }
  current_ = parent;
  return true;
}

bool vemo_MQOParser::readFaceLine(std::string_view line, int materialFilter) {
  const std::string_view first = popToken(line, "");
  // The first word is the corner count; anything but the integers 3 or 4 fails.
  const int n = isIntegerText(first) ? toInt(first) : 0;
  if (n != 3 && n != 4) return failAt("a face has other than 3 or 4 vertices");

  int32_t numbers[4] = {};
  vemo_TexCoord coords[4] = {};
  bool hasNumbers = false, hasCoords = false;
  int material = -1;
  double values[8];
  // Unknown keys are skipped; their brackets and values arrive as tokens that match no key.
  for (std::string_view key = popToken(line, KEY_SPECIALS); !key.empty(); key = popToken(line, KEY_SPECIALS)) {
    if (key == "V") {
      if (!readBracket(line, size_t(n), values)) return failAt("bad V(...) of a face");
      for (int k = 0; k < n; ++k) numbers[k] = vertexNumber(values[k]);
      hasNumbers = true;
    } else if (key == "M") {
      if (!readBracket(line, 1, values)) return failAt("bad M(...) of a face");
      material = static_cast<int>(std::clamp(values[0], double(INT_MIN), double(INT_MAX)));
    } else if (key == "UV") {
      if (!readBracket(line, 2 * size_t(n), values)) return failAt("bad UV(...) of a face");
      for (int k = 0; k < n; ++k)
        coords[k] = {static_cast<float>(values[2 * k]), static_cast<float>(1.0 - values[2 * k + 1])};
      hasCoords = true;
    }
  }
  // A face without V(...) fails even when the material filter would skip it.
  if (!hasNumbers) return failAt("a face without V(...)");

  // Stored the other way round: a b c becomes c b a, a b c d becomes c b a d.
  std::swap(numbers[0], numbers[2]);
  std::swap(coords[0], coords[2]);
  // Faces the filter rejects have been checked and are then dropped without a trace.
  if (materialFilter >= 0 && material != materialFilter) return true;
  // A quad becomes two triangles sharing corners 0 and 2: stored c b a d gives (c b a) and (c a
  // d).
  const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (int t = 0; t < n - 2; ++t) {
    for (int k : triangles[t]) {
      faceCorners.push_back(numbers[k]);
      cornerCoords.push_back(hasCoords ? coords[k] : vemo_TexCoord{0.0f, 0.0f});
    }
    // One flag and one material per triangle, so a quad adds two of each.
    faceHasCoords_.push_back(hasCoords ? 1 : 0);
    faceMaterials.push_back(material);
  }
  return true;
}

bool vemo_MQOParser::readMaterialLine(std::string_view line) {
  // Defaults for keys a line lacks: col is 0.2 grey with alpha 1, and all factors are 0.
  double col[4] = {0.2, 0.2, 0.2, 1.0};
  double dif = 0.0, amb = 0.0, emi = 0.0, spc = 0.0, power = 0.0;
  struct Key {
    const char* name;
    size_t count;
    double* values;
  };
  const Key keys[] = {{"col", 4, col}, {"dif", 1, &dif}, {"amb", 1, &amb},
                      {"emi", 1, &emi}, {"spc", 1, &spc}, {"power", 1, &power}};
  // The first word, the material's name, is skipped.
  popToken(line, KEY_SPECIALS);
  double values[4];
  for (std::string_view word = popToken(line, KEY_SPECIALS); !word.empty(); word = popToken(line, KEY_SPECIALS)) {
    for (const Key& key : keys) {
      if (word != key.name) continue;
      if (!readBracket(line, key.count, values)) return failAt("bad " + std::string(word) + "(...) of a material");
      std::copy(values, values + key.count, key.values);
    }
  }
  vemo_Material m;
  m.setAlpha(col[3]);
  // Each colour is col scaled by its factor: col(1 0.5 0 1) dif(0.8) gives diffuse (0.8, 0.4, 0).
  m.setAmbientColor(col[0] * amb, col[1] * amb, col[2] * amb);
  m.setDiffuseColor(col[0] * dif, col[1] * dif, col[2] * dif);
  m.setEmissionColor(col[0] * emi, col[1] * emi, col[2] * emi);
  m.setSpecularColor(col[0] * spc, col[1] * spc, col[2] * spc);
  m.setShininess(power);
  // Every line in a Material chunk becomes one material, in file order.
  mqoMaterials.push_back(m);
  return true;
}

bool vemo_MQOParser::checkFaces() {
  // A vertex chunk cut off by the end of the text holds fewer vertices than
  // it declares; numbers beyond those read name nothing.
  const long limit = std::min(declaredVertices_, static_cast<long>(fileVertices.size()));
  for (int32_t n : faceCorners)
    if (n < 1 || n > limit) return fail("a face names vertex " + std::to_string(n - 1) + ", which is not there");
  return true;
}

void vemo_MQOParser::dropUnusedVertices() {
  // Index 0 is unused, so 1-based numbers index directly; a 1 marks a used vertex and is then
  // replaced by its new number. Example: of five file vertices, faces use 2, 4 and 5, which become
  // 1, 2 and 3.
  std::vector<int> renumber(fileVertices.size() + 1, 0);
  for (int32_t n : faceCorners) renumber[size_t(n)] = 1;
  for (size_t i = 1; i < renumber.size(); ++i) {
    if (!renumber[i]) continue;
    vertices.push_back(fileVertices[i - 1]);
    renumber[i] = static_cast<int>(vertices.size());
  }
  for (int32_t& n : faceCorners) n = renumber[size_t(n)];
}

// The first corner with coordinates fixes a vertex's coordinate. Each later corner with other
// coordinates moves to a copy of the vertex, one copy per distinct coordinate pair, so corners
// with equal coordinates share a copy. Corners of faces without coordinates keep the original.
void vemo_MQOParser::splitSeamVertices(std::vector<std::vector<int32_t>>& groups) {
  const size_t original = vertices.size();
  std::vector<uint8_t> seen(original, 0);
  std::vector<vemo_TexCoord> firstCoord(original);
  // Per original vertex, the copies made so far with their coordinates.
  std::vector<std::vector<std::pair<vemo_TexCoord, int>>> copies(original);
  for (size_t corner = 0; corner < faceCorners.size(); ++corner) {
    // corner / 3 is the triangle the corner belongs to.
    if (!faceHasCoords_[corner / 3]) continue;
    const vemo_TexCoord& coord = cornerCoords[corner];
    const size_t v = size_t(faceCorners[corner] - 1);
    if (!seen[v]) {
      seen[v] = 1;
      firstCoord[v] = coord;
      continue;
    }
    if (sameCoord(firstCoord[v], coord)) continue;
    auto copy = std::find_if(copies[v].begin(), copies[v].end(),
                             [&](const std::pair<vemo_TexCoord, int>& c) { return sameCoord(c.first, coord); });
    if (copy == copies[v].end()) {
      vertices.push_back(vemo_Vector(vertices[v]));
      // The copy's 1-based number goes to the corners, while groups gets its 0-based index.
      copies[v].emplace_back(coord, static_cast<int>(vertices.size()));
      copy = copies[v].end() - 1;
      groups[v].push_back(static_cast<int32_t>(vertices.size() - 1));
    }
    faceCorners[corner] = copy->second;
  }
  // The copies get empty groups, so groups again has one entry per vertex.
  groups.resize(vertices.size());
}

bool vemo_MQOParser::buildTarget(int buildFlag) {
  // The palette is replaced by the document's materials in file order.
  target->clearPalette();
  for (const vemo_Material& m : mqoMaterials) target->appendMaterial(m);
  target->clearData();
  vemo_FaceList list;
  list.positions.reserve(3 * vertices.size());
  for (const vemo_Vector& p : vertices) list.positions.insert(list.positions.end(), {p.x, p.y, p.z});
  list.corners = faceCorners;
  list.faceStart.resize(getFaceCount() + 1);
  // Every face has three corners, so face f starts at 3f, and the extra last entry marks the end:
  // two faces give 0, 3, 6.
  for (size_t f = 0; f < list.faceStart.size(); ++f) list.faceStart[f] = static_cast<int32_t>(3 * f);
  if (!target->buildFromFaceList(list, &faceMaterials, buildFlag)) return fail("the shape refused the faces");
  // Element materials only with materialFlag and a non-empty palette; otherwise one material for
  // the whole shape.
  target->setMaterialMode(materialFlag && target->getPaletteSize() > 0 ? SHAPE_MATERIAL_ELEMENTS
                                                                       : SHAPE_MATERIAL_WHOLE);
  return true;
}

void vemo_MQOParser::fillMeshTexture() {
  for (size_t i = 0; i < getFaceCount(); ++i) {
    const int32_t* face = &faceCorners[3 * i];
    // Corner numbers are 1-based, hence the - 1.
    const vemo_Vector corners[3] = {vertices[size_t(face[0] - 1)], vertices[size_t(face[1] - 1)],
                                    vertices[size_t(face[2] - 1)]};
    meshTexture->setTriPos(static_cast<int>(i), corners);
    // Triangles read without UV(...) get no coordinates set.
    if (faceHasCoords_[i]) meshTexture->setTriTextureCoord(static_cast<int>(i), &cornerCoords[3 * i]);
  }
}

void vemo_MQOParser::fillIFSTexture(std::vector<std::vector<int32_t>>& groups) {
  // groups is moved from, so the vector passed in is left valid but unspecified.
  ifsTexture->setVertexGroups(std::move(groups));
  for (size_t i = 0; i < getFaceCount(); ++i)
    if (faceHasCoords_[i])
      for (int k = 0; k < 3; ++k)
        ifsTexture->setTextureCoord(static_cast<int>(i), k, cornerCoords[3 * i + size_t(k)]);
}
