/*
 * Reads a text .x file line by line into a stack of open chunks, mirrored in a property tree, then
 * picks one Mesh, hands it to a shape parser and builds the target face set. Each chunk's data is
 * read once, when its first child opens or when it closes, so a Mesh's vertex count is known
 * before its nested texture, material and skin chunks are read. Frames, skin weights and the keys
 * of the first animation set are collected on the way. After the face set is built, they move onto
 * the optional frame animation. Every read begins by resetting all of this state.
 */
#include "engine/file/D3DXParser.h"

#include <algorithm>

#include "engine/diag/ErrorQueue.h"
#include "engine/math/Quaternion.h"
#include "engine/shape/D3DXAnimation.h"
#include "engine/shape/ParserData.h"

namespace {
const char* const PARSER = "vemo_D3DXParser";
const char* const SHAPE_PARSER = "vemo_D3DXShapeParser";
const char* const CHUNK_ROOT = "_D3DXParser_root";
// Codes passed to reportErrorCode with the parser's name; each kind of refused input has its own
// code.
constexpr int CODE_FRAME_MATRIX = 1, CODE_MESH = 2, CODE_TEXTURE = 3, CODE_MATERIAL = 4, CODE_SKIN = 5,
              CODE_KEY = 6, CODE_BRACE = 7, CODE_NO_MESH = 8, CODE_HEADER = 9;
// The mesh depth while no selected Mesh chunk is open; it is larger than any stack size, so
// insideMesh reports false.
constexpr size_t NOT_OPEN = static_cast<size_t>(-1);
// The key types of an AnimationKey; a rotation key carries four values (w x y z), the other types
// three.
constexpr int KEY_ROTATION = 0, KEY_SCALE = 1, KEY_POSITION = 2;

// The values of a data block: separated by blanks, ";" and ","; a quoted
// string is one value without its quotes.
class Values {
public:
  explicit Values(std::string_view text) : text_(text) {}

  // Skips separators, then takes either a quoted value up to the next quote (to the end when the
  // quote is unclosed) or a run of non-separators; false only when no value is left. Empty fields
  // such as ";;" yield nothing, so they never count as values.
  bool next(std::string_view& value) {
    while (pos_ < text_.size() && isSeparator(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return false;
    if (text_[pos_] == '"') {
      const size_t close = text_.find('"', pos_ + 1);
      const size_t end = close == std::string_view::npos ? text_.size() : close;
      value = text_.substr(pos_ + 1, end - pos_ - 1);
      // Moves past the closing quote, or stops at the end when there is none.
      pos_ = std::min(end + 1, text_.size());
      return true;
    }
    const size_t start = pos_;
    while (pos_ < text_.size() && !isSeparator(text_[pos_])) ++pos_;
    value = text_.substr(start, pos_ - start);
    return true;
  }
  // Reads a non-negative integer; false on a missing, non-integer or negative value.
  bool count(long& n) {
    std::string_view value;
    if (!next(value) || !vemo_ParserBase::isIntegerText(value)) return false;
    n = vemo_ParserBase::toInt(value);
    return n >= 0;
  }
  bool number(double& d) {
    std::string_view value;
    if (!next(value) || !vemo_ParserBase::isNumberText(value)) return false;
    d = vemo_ParserBase::toDouble(value);
    return true;
  }
  // A file matrix (row vectors, translation in the last row) as this
  // engine's column-vector matrix: its transpose.
  bool matrix(vemo_GeneralMatrix& m) {
    // Value i goes to m[(i % 4) * 4 + i / 4]: the 2nd value lands in m[4], the 5th in m[1], and
    // the 13th (first of the file's last row) in m[3].
    for (int i = 0; i < 16; ++i)
      if (!number(m.m[(i % 4) * 4 + i / 4])) return false;
    return true;
  }

private:
  static bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';' || c == ','; }

  std::string_view text_;
  size_t pos_ = 0;
};

// Strips blanks, tabs and carriage returns at both ends; an all-blank text gives an empty string.
std::string trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// Equal when both have the same length and a case-blind search finds b at the start of a.
bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && vemo_findNoCase(a, b) == 0;
}

// The chunks whose data lines are read; the others' data is skipped unkept.
bool keepsData(const std::string& name) {
  // Only the mesh name is compared without regard to case; the other names must match exactly.
  return name == "FrameTransformMatrix" || equalsNoCase(name, "mesh") || name == "MeshTextureCoords" ||
         name == "MeshMaterialList" || name == "SkinWeights" || name == "AnimationKey";
}
}  // namespace

// ---- the mesh block

vemo_D3DXShapeParser::vemo_D3DXShapeParser() = default;
vemo_D3DXShapeParser::~vemo_D3DXShapeParser() = default;

// A mesh outside every chunk is refused; otherwise frame takes the enclosing chunk's frame index,
// which is -1 when that chunk is not a Frame.
bool vemo_D3DXShapeParser::SetFrameMatrix(bool enclosed, int enclosingFrame) {
  if (!enclosed) {
    reportErrorCode(SHAPE_PARSER, "SetFrameMatrix", 1);
    return false;
  }
  frame = enclosingFrame;
  return true;
}

// Lists grow with the values actually present; a count only bounds the loops.
bool vemo_D3DXShapeParser::ReadMeshData(std::string_view data) {
  // Layout: vertex count, three numbers per vertex, face count, then for each face a corner count
  // of 3 or 4 followed by that many vertex indices.
  Values values(data);
  long vertexCount = 0, faceCount = 0;
  if (!values.count(vertexCount)) {
    reportErrorCode(SHAPE_PARSER, "ReadMeshData", 2);
    return false;
  }
  // Each vertex takes at least six bytes ("0;0;0;"), so no damaged count
  // reserves more than the data can fill.
  mesh.positions.reserve(3 * std::min<size_t>(static_cast<size_t>(vertexCount), data.size() / 6));
  for (long v = 0; v < vertexCount; ++v) {
    double p[3];
    if (!values.number(p[0]) || !values.number(p[1]) || !values.number(p[2])) {
      reportErrorCode(SHAPE_PARSER, "ReadMeshData", 2);
      return false;
    }
    mesh.positions.insert(mesh.positions.end(), p, p + 3);
  }
  // A missing face count or a bad face stops the loop; the faces read before it stay.
  bool ok = values.count(faceCount);
  for (long f = 0; ok && f < faceCount; ++f) {
    long corners = 0;
    ok = values.count(corners) && (corners == 3 || corners == 4);
    for (long c = 0; ok && c < corners; ++c) {
      long index = 0;
      // Indices must be below the vertex count; count already rules out negative indices.
      ok = values.count(index) && index < vertexCount;
      // Corners are stored one-based, and a corner is pushed even when its check failed; the
      // resize after the loop trims such corners.
      mesh.corners.push_back(static_cast<int32_t>(index) + 1);
    }
    // Each complete face adds its end to faceStart, so faceStart[f] .. faceStart[f + 1] bound face
    // f's corners.
    if (ok) mesh.faceStart.push_back(static_cast<int32_t>(mesh.corners.size()));
  }
  // Drops the corners of a face left incomplete: a quad that failed at its third index keeps only
  // the faces before it.
  mesh.corners.resize(static_cast<size_t>(mesh.faceStart.back()));
  if (!ok) reportErrorCode(SHAPE_PARSER, "ReadMeshData", 3);
  return ok;
}

bool vemo_D3DXShapeParser::readTextureCoords(std::string_view data) {
  Values values(data);
  long count = 0;
  if (!values.count(count)) return false;
  texCoords.clear();
  for (long i = 0; i < count; ++i) {
    double u = 0.0, v = 0.0;
    if (!values.number(u) || !values.number(v)) return false;
    // V is flipped, so a file v of 0.25 is stored as 0.75; a later chunk of this kind replaces
    // earlier coordinates.
    texCoords.emplace_back(u, 1.0 - v);
  }
  return true;
}

bool vemo_D3DXShapeParser::readMaterialList(std::string_view data) {
  Values values(data);
  long materialCount = 0, count = 0;
  // Layout: material count, face count, then one material index per face, each below the material
  // count.
  if (!values.count(materialCount) || !values.count(count)) return false;
  faceMaterials.clear();
  for (long i = 0; i < count; ++i) {
    long id = 0;
    if (!values.count(id) || id >= materialCount) return false;
    faceMaterials.push_back(static_cast<int>(id));
  }
  return true;
}

// vertexMap starts as the identity from file vertex to shape vertex; keepMaterial may change it.
void vemo_D3DXShapeParser::prepare(int option, std::vector<int>& vertexMap) {
  const size_t vertexCount = mesh.vertexCount();
  vertexMap.resize(vertexCount);
  for (size_t v = 0; v < vertexCount; ++v) vertexMap[v] = static_cast<int>(v);
  // Faces are filtered by material only when option is non-negative and the material list covers
  // every face.
  if (option >= 0 && mesh.faceCount() > 0 && faceMaterials.size() == mesh.faceCount()) keepMaterial(option, vertexMap);
  // The face set holds faces of one size only.
  const size_t faceCount = mesh.faceCount();
  const int32_t* start = mesh.faceStart.data();
  const int32_t firstSize = faceCount ? start[1] - start[0] : 0;
  bool mixed = false;
  // A quad among triangles, or a triangle among quads, makes the set mixed, and it is split; a set
  // of only quads or only triangles stays as it is.
  for (size_t f = 0; f < faceCount && !mixed; ++f) mixed = start[f + 1] - start[f] != firstSize;
  if (mixed) splitIntoTriangles();
}

// Keeps the faces of material option and the vertices they use, renumbered in file order. Example:
// with four vertices and kept faces using only vertices 1 and 3, vertexMap becomes -1, 0, -1, 1.
void vemo_D3DXShapeParser::keepMaterial(int option, std::vector<int>& vertexMap) {
  vemo_FaceList kept;
  std::vector<char> used(mesh.vertexCount(), 0);
  for (size_t f = 0; f < mesh.faceCount(); ++f) {
    if (faceMaterials[f] != option) continue;
    for (int32_t k = mesh.faceStart[f]; k < mesh.faceStart[f + 1]; ++k) {
      const int32_t n = mesh.corners[static_cast<size_t>(k)];
      // Corners are one-based, hence n - 1.
      used[static_cast<size_t>(n - 1)] = 1;
      kept.corners.push_back(n);
    }
    kept.faceStart.push_back(static_cast<int32_t>(kept.corners.size()));
  }
  faceMaterials.assign(kept.faceCount(), option);
  std::vector<std::pair<double, double>> keptCoords;
  int next = 0;
  for (size_t v = 0; v < used.size(); ++v) {
    vertexMap[v] = used[v] ? next++ : -1;
    if (!used[v]) continue;
    kept.positions.insert(kept.positions.end(), mesh.positions.begin() + 3 * v, mesh.positions.begin() + 3 * v + 3);
    // Texture coordinates follow their vertex when it has them.
    if (v < texCoords.size()) keptCoords.push_back(texCoords[v]);
  }
  // Kept corners move to the new one-based numbers.
  for (int32_t& n : kept.corners) n = vertexMap[static_cast<size_t>(n - 1)] + 1;
  mesh = std::move(kept);
  texCoords = std::move(keptCoords);
}

// A quad a b c d becomes the triangles a b c and a c d, each with the quad's material.
void vemo_D3DXShapeParser::splitIntoTriangles() {
  // The vertices move across unchanged; only the corners and face ends are rebuilt.
  vemo_FaceList triangles;
  triangles.positions = std::move(mesh.positions);
  std::vector<int> materials;
  for (size_t f = 0; f < mesh.faceCount(); ++f) {
    const int32_t* c = mesh.corners.data() + mesh.faceStart[f];
    // -1 marks a face without a material entry.
    const int material = f < faceMaterials.size() ? faceMaterials[f] : -1;
    const bool quad = mesh.faceStart[f + 1] - mesh.faceStart[f] == 4;
    for (int t = 0; t < (quad ? 2 : 1); ++t) {
      triangles.corners.insert(triangles.corners.end(), {c[0], c[1 + t], c[2 + t]});
      triangles.faceStart.push_back(static_cast<int32_t>(triangles.corners.size()));
      materials.push_back(material);
    }
  }
  mesh = std::move(triangles);
  // The per-triangle list replaces the old one only when the old one had at least half as many
  // entries as there are triangles, rounded down. An empty list with three triangles stays empty.
  if (faceMaterials.size() >= materials.size() / 2) faceMaterials = std::move(materials);
}

// Reports the vertices, the faces (as one-based corner numbers), the texture coordinates and the
// face materials as messages.
void vemo_D3DXShapeParser::print() const {
  const double* p = mesh.positions.data();
  reportMessageF("vsize = %d", static_cast<int>(mesh.vertexCount()));
  for (size_t i = 0; i < mesh.vertexCount(); ++i)
    reportMessageF("v[%d]\t= (%f, %f, %f)", static_cast<int>(i), p[3 * i], p[3 * i + 1], p[3 * i + 2]);
  reportMessageF("fSize = %d", static_cast<int>(mesh.faceCount()));
  for (size_t i = 0; i < mesh.faceCount(); ++i) {
    std::string line = "f[" + std::to_string(i) + "]\t= (";
    for (int32_t c = mesh.faceStart[i]; c < mesh.faceStart[i + 1]; ++c)
      line += (c > mesh.faceStart[i] ? ", " : "") + std::to_string(mesh.corners[static_cast<size_t>(c)]);
    reportMessage(line + ")");
  }
  reportMessageF("tSize = %d", static_cast<int>(texCoords.size()));
  for (size_t i = 0; i < texCoords.size(); ++i)
    reportMessageF("t[%d]\t= (%f, %f)", static_cast<int>(i), texCoords[i].first, texCoords[i].second);
  reportMessageF("mSize = %d", static_cast<int>(faceMaterials.size()));
  for (size_t i = 0; i < faceMaterials.size(); ++i) reportMessageF("m[%d]\t = %d", static_cast<int>(i), faceMaterials[i]);
}

// ---- the reader

vemo_D3DXPropertyList::~vemo_D3DXPropertyList() = default;

vemo_D3DXParser::vemo_D3DXParser() : chunkTree_(CHUNK_ROOT), currentChunk_(chunkTree_.getRoot()) {
  // Registers // and # as comment markers with the base reader.
  addCommentMarker("//");
  addCommentMarker("#");
}

vemo_D3DXParser::~vemo_D3DXParser() = default;

// Both entry points clear the previous failure and need a target shape before any input is opened.
bool vemo_D3DXParser::ReadData(const std::string& fileName, const std::string& objectName, int option) {
  clearFailure();
  if (!target) return fail("no target shape");
  vemo_TextInput in;
  if (!openInput(in, fileName)) return false;
  return read(in, objectName, option);
}

bool vemo_D3DXParser::readD3DXData(const char* data, size_t size, const std::string& objectName, int option) {
  clearFailure();
  if (!target) return fail("no target shape");
  vemo_TextInput in(data, size);
  return read(in, objectName, option);
}

// Reports the code under the parser's name to the error queue and records the reason; gives fail's
// result.
bool vemo_D3DXParser::refuse(int code, const std::string& reason) {
  reportErrorCode(PARSER, "ReadData", code);
  return fail(reason);
}

bool vemo_D3DXParser::read(vemo_TextInput& in, const std::string& objectName, int option) {
  // All state from a previous read is dropped, so one parser can read several files.
  shape_ = vemo_D3DXShapeParser();
  chunkTree_.clearTree(CHUNK_ROOT);
  currentChunk_ = chunkTree_.getRoot();
  chunks_.clear();
  frames_.clear();
  skins_.clear();
  animations_.clear();
  // -1 means no animation set has been seen yet; while the first set is open this holds its stack
  // index, and -2 once it has closed.
  animationSetDepth_ = -1;
  meshRead_ = false;
  meshDepth_ = NOT_OPEN;
  if (!readHeader(in)) return false;
  std::string_view line;
  while (nextStrippedLine(in, line))
    if (!handleLine(line, objectName)) return fail(in, getFailure());
  // Example reason when a name was given: "no Mesh of object Body".
  if (!meshRead_) return refuse(CODE_NO_MESH, "no Mesh" + (objectName.empty() ? "" : " of object " + objectName));
  return build(option);
}

// Example: the second header word "0302txt" gives "txt" from its characters 4 to 6; any text after
// "txt" gets the word refused.
bool vemo_D3DXParser::readHeader(vemo_TextInput& in) {
  std::string line;
  if (!readLine(in, line)) return refuse(CODE_HEADER, "empty file");
  std::string_view rest(line);
  const std::string_view magic = nextWord(rest);
  const std::string_view format = nextWord(rest);
  // A format word shorter than seven characters cannot hold both the version and the kind.
  if (magic != "xof" || format.size() < 7) return refuse(CODE_HEADER, "no \"xof\" header");
  const std::string_view kind = format.substr(4, 3);
  if (kind == "bin") return refuse(CODE_HEADER, "binary .x files are not read");
  if (kind == "tzi" || kind == "bzi") return refuse(CODE_HEADER, "compressed .x files are not read");
  if (format.substr(4) != "txt") return refuse(CODE_HEADER, "format \"" + std::string(format) + "\" is not text");
  return true;
}

// Four cases: "{ ... }" on one line, an opening "{", a plain data line, and a line that ends a
// chunk with "}".
bool vemo_D3DXParser::handleLine(std::string_view line, const std::string& objectName) {
  const size_t open = line.find('{');
  // Only a "}" after the "{" makes a one-line chunk.
  const size_t close = line.find('}', open == std::string_view::npos ? 0 : open);
  if (open != std::string_view::npos && close != std::string_view::npos) {
    const std::string header = trimmed(line.substr(0, open));
    const std::string inner = trimmed(line.substr(open + 1, close - open - 1));
    if (header.empty()) {
      // "{ name }" refers to an object; inside an Animation it names the driven frame.
      if (!chunks_.empty() && chunks_.back().templateName == "Animation" && !animations_.empty() &&
          animations_.back().frameName.empty())
        animations_.back().frameName = inner;
      return true;
    }
    // A one-line chunk is opened, given its inner text as data and closed at once, and closing it
    // reads that data.
    if (!openChunk(header, objectName)) return false;
    chunks_.back().data = inner;
    return closeChunk();
  }
  if (open != std::string_view::npos) {
    if (!openChunk(line.substr(0, open), objectName)) return false;
    // Text after "{" becomes the chunk's first data, for kept chunks only.
    if (keepsData(chunks_.back().templateName)) chunks_.back().data.append(line.substr(open + 1)) += '\n';
    return true;
  }
  const size_t end = line.find('}');
  const std::string_view data = line.substr(0, end);
  // A chunk already finished because a child opened takes no more data.
  if (!chunks_.empty() && keepsData(chunks_.back().templateName) && !chunks_.back().done) {
    chunks_.back().data.append(data.data(), data.size());
    chunks_.back().data += '\n';
  }
  // A line without "}" only adds data.
  return end == std::string_view::npos || closeChunk();
}

bool vemo_D3DXParser::openChunk(std::string_view header, const std::string& objectName) {
  // The parent's data is complete once a child opens, so it is read now.
  if (!chunks_.empty() && !finishChunk(chunks_.size() - 1)) return false;
  Chunk chunk;
  const std::string text = trimmed(header);
  std::string_view rest(text);
  chunk.templateName = std::string(nextWord(rest));
  chunk.objectName = std::string(nextWord(rest));
  // Chunks inside a template declaration define no frame, animation or mesh.
  const bool inTemplate = std::any_of(chunks_.begin(), chunks_.end(),
                                      [](const Chunk& open) { return open.templateName == "template"; });
  if (chunk.templateName == "Frame" && !inTemplate) {
    chunk.frame = static_cast<int>(frames_.size());
    // The parent frame is looked up before the new chunk is pushed, so it is the innermost
    // enclosing Frame. frames_ keeps file order, with parents before children.
    frames_.push_back({chunk.objectName, enclosingFrame(), vemo_GeneralMatrix()});
  } else if (chunk.templateName == "AnimationSet" && animationSetDepth_ < 0) {
    // Records the index the set will have on the stack.
    animationSetDepth_ = static_cast<int>(chunks_.size());
  } else if (chunk.templateName == "Animation" && animationSetDepth_ >= 0) {
    // The driven frame's name is filled in later from a "{ name }" line.
    animations_.push_back({std::string(), std::make_unique<vemo_D3DXFrameAnimation>()});
  }
  // Only the first matching Mesh is read.
  const bool selected = !meshRead_ && !inTemplate && isMeshSelected(chunk, objectName);
  auto properties = std::make_unique<vemo_D3DXPropertyList>(chunk.templateName, chunk.objectName);
  properties->flag = selected;
  // The tree node mirrors the stack: currentChunk_ always belongs to chunks_.back(), and release
  // hands the property list to the new node.
  currentChunk_ = chunkTree_.addNode(currentChunk_, chunk.templateName);
  chunkTree_.setObject(currentChunk_, properties.release(), true);
  chunks_.push_back(std::move(chunk));
  if (selected) {
    meshRead_ = true;
    meshDepth_ = chunks_.size() - 1;
  }
  return true;
}

bool vemo_D3DXParser::closeChunk() {
  if (chunks_.empty()) return refuse(CODE_BRACE, "\"}\" without open chunk");
  if (!finishChunk(chunks_.size() - 1)) return false;
  // Only the first animation set is read.
  if (static_cast<int>(chunks_.size()) - 1 == animationSetDepth_) animationSetDepth_ = -2;
  chunks_.pop_back();
  currentChunk_ = currentChunk_->getParent();
  // Closing the selected Mesh ends insideMesh.
  if (meshDepth_ >= chunks_.size()) meshDepth_ = NOT_OPEN;
  return true;
}

// Reads a chunk's own data once: when its first child opens or when it closes.
bool vemo_D3DXParser::finishChunk(size_t index) {
  Chunk& chunk = chunks_[index];
  // A chunk finished when its first child opened is not read again when it closes.
  if (chunk.done) return true;
  chunk.done = true;
  const std::string& name = chunk.templateName;
  // The data is moved out, so no chunk keeps its text once it has been read.
  const std::string data = std::move(chunk.data);
  const Chunk* parent = index > 0 ? &chunks_[index - 1] : nullptr;
  if (index == meshDepth_) {
    // The mesh takes the frame index of its parent chunk, which is -1 when that parent is not a
    // Frame.
    const bool framed = shape_.SetFrameMatrix(parent != nullptr, parent ? parent->frame : -1);
    if (!framed) reportErrorCode(SHAPE_PARSER, "ReadMeshData", 1);
    if (!framed || !shape_.ReadMeshData(data)) return refuse(CODE_MESH, "unreadable Mesh");
    return true;
  }
  if (name == "FrameTransformMatrix" && parent && parent->frame >= 0) {
    vemo_GeneralMatrix& transform = frames_[static_cast<size_t>(parent->frame)].transform;
    if (!Values(data).matrix(transform)) return refuse(CODE_FRAME_MATRIX, "unreadable FrameTransformMatrix");
    // currentChunk_ is this matrix chunk's node, so its parent is the Frame's node.
    chunkProperties(currentChunk_->getParent())->matrix = transform;
    return true;
  }
  // Keys count only inside an Animation of the first animation set.
  if (name == "AnimationKey" && parent && parent->templateName == "Animation" && animationSetDepth_ >= 0) {
    if (!readAnimationKey(data)) return refuse(CODE_KEY, "unreadable AnimationKey");
    return true;
  }
  // The remaining chunks count only when nested below the selected Mesh.
  if (!insideMesh() || index <= meshDepth_) return true;
  if (name == "MeshTextureCoords" && !shape_.readTextureCoords(data))
    return refuse(CODE_TEXTURE, "unreadable MeshTextureCoords");
  if (name == "MeshMaterialList" && !shape_.readMaterialList(data))
    return refuse(CODE_MATERIAL, "unreadable MeshMaterialList");
  if (name == "SkinWeights" && !readSkinWeights(data)) return refuse(CODE_SKIN, "unreadable SkinWeights");
  return true;
}

bool vemo_D3DXParser::isMeshSelected(const Chunk& chunk, const std::string& objectName) const {
  if (!equalsNoCase(chunk.templateName, "mesh")) return false;
  // With no object name, the first Mesh is taken. Otherwise a Mesh of that name is taken, or any
  // Mesh inside an open chunk of that name, such as a Frame Body holding an unnamed Mesh.
  if (objectName.empty() || chunk.objectName == objectName) return true;
  return std::any_of(chunks_.begin(), chunks_.end(), [&](const Chunk& open) { return open.objectName == objectName; });
}

vemo_D3DXPropertyList* vemo_D3DXParser::chunkProperties(vemo_TreeData* node) {
  return static_cast<vemo_D3DXPropertyList*>(node->getObject());
}

// NOT_OPEN exceeds every stack size, so this is false while no selected Mesh is open.
bool vemo_D3DXParser::insideMesh() const { return meshDepth_ < chunks_.size(); }

int vemo_D3DXParser::enclosingFrame() const {
  for (auto open = chunks_.rbegin(); open != chunks_.rend(); ++open)
    if (open->frame >= 0) return open->frame;
  return -1;
}

// Layout: frame name, vertex count n, n vertex indices, n weights, then a 16-value offset matrix.
// The Mesh data is read before this child chunk, so indices are checked against its vertex count.
bool vemo_D3DXParser::readSkinWeights(std::string_view data) {
  Values values(data);
  auto skin = std::make_unique<vemo_D3DXSkinData>();
  std::string_view name;
  long count = 0;
  if (!values.next(name) || !values.count(count)) return false;
  skin->frameName = std::string(name);
  for (long i = 0; i < count; ++i) {
    long index = 0;
    if (!values.count(index) || index >= static_cast<long>(shape_.mesh.vertexCount())) return false;
    skin->vertexIndices.push_back(static_cast<int>(index));
  }
  for (long i = 0; i < count; ++i) {
    double weight = 0.0;
    if (!values.number(weight)) return false;
    skin->weights.push_back(weight);
  }
  if (!values.matrix(skin->offsetMatrix)) return false;
  skins_.push_back(std::move(skin));
  return true;
}

bool vemo_D3DXParser::readAnimationKey(std::string_view data) {
  Values values(data);
  long type = 0, count = 0;
  if (!values.count(type) || type > KEY_POSITION || !values.count(count)) return false;
  // The key belongs to the latest Animation record, which was pushed when its chunk opened inside
  // the first set.
  vemo_D3DXFrameAnimation& animation = *animations_.back().animation;
  for (long k = 0; k < count; ++k) {
    double time = 0.0, w = 0.0;
    vemo_Vector v;
    long size = 0;
    // Each key is a time, a value count (4 for a rotation, 3 otherwise), then the values;
    // "10;3;1.0,2.0,3.0;;" is a position at time 10.
    if (!values.number(time) || !values.count(size) || size != (type == KEY_ROTATION ? 4 : 3)) return false;
    if (type == KEY_ROTATION && !values.number(w)) return false;
    if (!values.number(v.x) || !values.number(v.y) || !values.number(v.z)) return false;
    if (type == KEY_ROTATION) {
      animation.rotationTimes.push_back(time);
      // The file's rotation acts on row vectors: conjugated, it acts on columns.
      animation.rotations.emplace_back(w, -v.x, -v.y, -v.z);
    } else {
      (type == KEY_SCALE ? animation.scaleTimes : animation.positionTimes).push_back(time);
      (type == KEY_SCALE ? animation.scales : animation.positions).push_back(v);
    }
  }
  return true;
}

bool vemo_D3DXParser::build(int option) {
  // prepare renumbers the vertices, and vertexMap carries that numbering into the skins.
  std::vector<int> vertexMap;
  shape_.prepare(option, vertexMap);
  const std::vector<int>* materials = nullptr;
  target->clearData();
  // A mesh with no faces is refused even when the build itself succeeds; no per-face material list
  // is passed.
  if (!target->buildFromFaceList(shape_.mesh, materials, 0) || shape_.mesh.faceCount() == 0)
    return refuse(CODE_MESH, "the Mesh builds no face set");
  fillAnimation(vertexMap);
  return true;
}

void vemo_D3DXParser::fillAnimation(const std::vector<int>& vertexMap) {
  // Without a target animation, the frames, skins and keys are dropped.
  if (!animation_) return;
  animation_->clear();
  for (const FrameRecord& record : frames_) animation_->addFrame(record.name, record.parent, record.transform);
  // With no skin weights, a mesh inside a Frame binds every vertex with weight 1 to that frame.
  if (skins_.empty() && shape_.frame >= 0) {
    auto whole = std::make_unique<vemo_D3DXSkinData>();
    whole->frameName = frames_[static_cast<size_t>(shape_.frame)].name;
    for (size_t v = 0; v < vertexMap.size(); ++v) {
      whole->vertexIndices.push_back(static_cast<int>(v));
      whole->weights.push_back(1.0);
    }
    skins_.push_back(std::move(whole));
  }
  for (std::unique_ptr<vemo_D3DXSkinData>& skin : skins_) {
    // Skin vertex numbers follow the shape's renumbering; dropped vertices go.
    std::vector<int> indices;
    std::vector<double> weights;
    for (size_t k = 0; k < skin->vertexIndices.size(); ++k) {
      // Skin indices are file vertex numbers, below vertexMap's size by the check made when they
      // were read.
      const int mapped = vertexMap[static_cast<size_t>(skin->vertexIndices[k])];
      if (mapped < 0) continue;
      indices.push_back(mapped);
      weights.push_back(skin->weights[k]);
    }
    skin->vertexIndices = std::move(indices);
    skin->weights = std::move(weights);
    const int frame = animation_->findFrame(skin->frameName);
    // A frame takes the first skin that names it; later skins, and skins for unknown frames, stay
    // in skins_ unused.
    if (frame >= 0 && !animation_->getFrame(frame)->skinData) animation_->getFrame(frame)->skinData = std::move(skin);
  }
  for (AnimationRecord& record : animations_) {
    const int frame = animation_->findFrame(record.frameName);
    // Likewise, only the first animation for a frame is attached.
    if (frame >= 0 && !animation_->getFrame(frame)->animation)
      animation_->getFrame(frame)->animation = std::move(record.animation);
  }
  // Influences are built for the final vertex count, after filtering and splitting.
  animation_->buildInfluences(static_cast<int>(shape_.mesh.vertexCount()));
  animation_->setTime(-1.0);
}
