#include "engine/file/OBJParser.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/math/Vector.h"

namespace {
using View = std::string_view;

// Longer lines are refused rather than read in pieces; a polygon of more
// corners than fit goes on over lines ending in a backslash.
constexpr size_t LINE_CHARS = 65534;
constexpr double MAX_SHININESS = 128.0;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

void skipBlanks(const char*& p, const char* end) {
  while (p < end && isBlank(*p)) ++p;
}

View trimmed(View text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The number that begins the word at p (a leading "+" allowed; what follows
// it in the word is passed over, as atof would); false when none begins it.
bool parseNumber(const char*& p, const char* end, double& value) {
  const char* start = p;
  if (start < end && *start == '+') ++start;
  const std::from_chars_result r = std::from_chars(start, end, value);
  if (r.ec == std::errc::invalid_argument) return false;
  if (r.ec == std::errc::result_out_of_range) value = 0.0;
  p = r.ptr;
  while (p < end && !isBlank(*p)) ++p;
  return true;
}

bool parseIndex(const char*& p, const char* end, long& value) {
  const std::from_chars_result r = std::from_chars(p, end, value);
  if (r.ec != std::errc()) return false;
  p = r.ptr;
  return true;
}

// The word at the start of the line and the rest after it.
View keyword(View line, View& rest) {
  size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  size_t end = i;
  while (end < line.size() && !isBlank(line[end])) ++end;
  rest = line.substr(end);
  return line.substr(i, end - i);
}

bool isFreeForm(View word) {
  static const char* const words[] = {"cstype", "deg",  "bmat", "step", "curv", "curv2", "surf",
                                      "parm",   "trim", "hole", "scrv", "sp",   "end",   "con"};
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

// An index as the file gives it (1-based, or negative counting back from
// the last element read) turned into a 1-based number; 0 when out of range.
long resolve(long index, size_t count) {
  const long n = static_cast<long>(count);
  if (index < 0) index += n + 1;
  return index >= 1 && index <= n ? index : 0;
}

// --- Ear clipping of one polygon in the plane across its Newell normal ---

struct Point2 {
  double u, v;
};

double cross(const Point2& a, const Point2& b, const Point2& c) {
  return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

bool samePoint(const Point2& p, const Point2& q) { return p.u == q.u && p.v == q.v; }

// Inside or on the border, unless it repeats a corner of the ear: a corner
// on the new diagonal keeps the ear from being cut.
bool inside(const Point2& p, const Point2& a, const Point2& b, const Point2& c) {
  if (samePoint(p, a) || samePoint(p, b) || samePoint(p, c)) return false;
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

std::vector<Point2> projected(const std::vector<double>& positions, const int32_t* corners, size_t n) {
  double normal[3] = {0, 0, 0};
  const auto at = [&](size_t k, int axis) { return positions[3 * size_t(corners[k] - 1) + size_t(axis)]; };
  for (size_t k = 0; k < n; ++k) {
    const size_t next = (k + 1) % n;
    for (int a = 0; a < 3; ++a) {
      const int b = (a + 1) % 3, c = (a + 2) % 3;
      normal[a] += (at(k, b) - at(next, b)) * (at(k, c) + at(next, c));
    }
  }
  // Drop the axis the normal runs along most; the two left keep the
  // polygon's turning direction when taken in this order.
  int drop = 0;
  for (int a = 1; a < 3; ++a)
    if (std::fabs(normal[a]) > std::fabs(normal[drop])) drop = a;
  const int u = (drop + 1) % 3, v = (drop + 2) % 3;
  const double sign = normal[drop] < 0 ? -1.0 : 1.0;
  std::vector<Point2> points(n);
  for (size_t k = 0; k < n; ++k) points[k] = {at(k, u), sign * at(k, v)};
  return points;
}

// Appends the triangles of the polygon as corner numbers. When no ear is
// left (a self-crossing polygon), the first convex corner is cut anyway, or
// the first corner when none is convex, so every polygon of n corners still
// gives n - 2 triangles.
void triangulate(const std::vector<double>& positions, const int32_t* corners, size_t n, std::vector<int32_t>& out) {
  const std::vector<Point2> points = projected(positions, corners, n);
  std::vector<size_t> left(n);
  for (size_t k = 0; k < n; ++k) left[k] = k;
  while (left.size() > 3) {
    const size_t m = left.size();
    size_t ear = m, convex = m;
    for (size_t k = 0; k < m && ear == m; ++k) {
      const Point2 &a = points[left[(k + m - 1) % m]], &b = points[left[k]], &c = points[left[(k + 1) % m]];
      if (cross(a, b, c) <= 0) continue;
      if (convex == m) convex = k;
      bool empty = true;
      for (size_t j = 0; j < m && empty; ++j) {
        const size_t other = left[j];
        if (other == left[(k + m - 1) % m] || other == left[k] || other == left[(k + 1) % m]) continue;
        empty = !inside(points[other], a, b, c);
      }
      if (empty) ear = k;
    }
    if (ear == m) ear = convex == m ? 0 : convex;
    out.insert(out.end(), {corners[left[(ear + m - 1) % m]], corners[left[ear]], corners[left[(ear + 1) % m]]});
    left.erase(left.begin() + long(ear));
  }
  out.insert(out.end(), {corners[left[0]], corners[left[1]], corners[left[2]]});
}

std::string folderOf(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

// An MTL colour: three numbers, or one for a grey; false for other forms
// (spectral files, CIE XYZ), which leave the colour as it was.
bool readColor(View rest, double rgb[3]) {
  const char* p = rest.data();
  const char* end = p + rest.size();
  int n = 0;
  for (; n < 3; ++n) {
    skipBlanks(p, end);
    if (!parseNumber(p, end, rgb[n])) break;
  }
  if (n == 1) rgb[1] = rgb[2] = rgb[0];
  for (int k = 0; k < 3; ++k) rgb[k] = std::clamp(rgb[k], 0.0, 1.0);
  return n == 1 || n == 3;
}

// Up to n numbers of a vt or vn line, missing ones 0.
void appendNumbers(View rest, size_t n, std::vector<float>& out) {
  const char* p = rest.data();
  const char* end = p + rest.size();
  for (size_t k = 0; k < n; ++k) {
    double value = 0.0;
    skipBlanks(p, end);
    if (!parseNumber(p, end, value)) value = 0.0;
    out.push_back(static_cast<float>(value));
  }
}

// A corner's vt or vn number: nothing is kept until a corner names one, then
// the corners before it count as naming none.
void putCorner(std::vector<int32_t>& list, long value, size_t corner) {
  if (list.empty() && value == 0) return;
  list.resize(corner, 0);
  list.push_back(static_cast<int32_t>(value));
}

void truncate(std::vector<int32_t>& list, size_t size) {
  if (list.size() > size) list.resize(size);
}

// The picture of a map_Kd line: its last word (options such as -s come
// first), with backslashes taken as folder separators.
std::string pictureName(View rest, const std::string& folder) {
  View name = trimmed(rest);
  const size_t blank = name.find_last_of(" \t");
  if (blank != View::npos) name.remove_prefix(blank + 1);
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path.empty() || path.front() == '/' ? path : folder + path;
}

double readValue(View rest, double low, double high) {
  double value = 0.0;
  const char* p = rest.data();
  const char* end = p + rest.size();
  skipBlanks(p, end);
  if (!parseNumber(p, end, value)) return low;
  return std::clamp(value, low, high);
}
}  // namespace

vemo_OBJParser::~vemo_OBJParser() = default;

bool vemo_OBJParser::readOBJFile(const std::string& fileName, bool materialFlag) {
  clearFailure();
  if (!target) return fail("no target shape");
  vemo_TextInput in;
  if (!openInput(in, fileName)) return false;
  folder_ = folderOf(fileName);
  return readOBJ(in, materialFlag);
}

bool vemo_OBJParser::readOBJData(const char* data, size_t size, bool materialFlag, const std::string& folder) {
  clearFailure();
  if (!target) return fail("no target shape");
  vemo_TextInput in(data, size);
  folder_ = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  return readOBJ(in, materialFlag);
}

bool vemo_OBJParser::readOBJ(vemo_TextInput& in, bool materialFlag) {
  faces_ = vemo_FaceList();
  skippedElements_ = 0;
  texCoords_.clear();
  normals_.clear();
  cornerTexCoord_.clear();
  cornerNormal_.clear();
  names_.clear();
  knownNames_.clear();
  objectMatches_ = groupMatches_ = nameMatched_ = false;
  selected_ = objectName_.empty();
  vertexNormals_.clear();
  vertexTexCoords_.clear();
  vertexSources_.clear();
  textureFile_.clear();
  faceMaterial_.clear();
  usedNames_.clear();
  library_.clear();
  currentMaterial_ = -1;
  if (const char* bom = in.peek(2)) {
    const unsigned char a = static_cast<unsigned char>(bom[0]), b = static_cast<unsigned char>(bom[1]);
    if ((a == 0xfe && b == 0xff) || (a == 0xff && b == 0xfe)) return fail("UTF-16 text is not read; save it as UTF-8");
  }
  std::string joined;
  std::string_view line;
  while (in.nextLine(line, LINE_CHARS)) {
    if (line.size() == LINE_CHARS) return fail(in, "line longer than " + std::to_string(LINE_CHARS) + " characters");
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A backslash at the end of a line continues it on the next.
    if (!line.empty() && line.back() == '\\') {
      joined.append(line.substr(0, line.size() - 1)).push_back(' ');
      continue;
    }
    if (!joined.empty()) {
      joined.append(line);
      line = joined;
    }
    const bool ok = handleLine(in, line);
    joined.clear();
    if (!ok) return false;
  }
  return build(materialFlag);
}

bool vemo_OBJParser::handleLine(vemo_TextInput& in, std::string_view line) {
  View rest;
  const View word = keyword(line, rest);
  if (word.empty() || word[0] == '#') return true;
  if (word == "v") return readVertex(in, rest);
  if (word == "f" || word == "fo") return readFace(in, rest);
  if (word == "vt") {
    appendNumbers(rest, 2, texCoords_);
  } else if (word == "vn") {
    appendNumbers(rest, 3, normals_);
  } else if (word == "o" || word == "g") {
    handleName(word, trimmed(rest));
  } else if (word == "usemtl") {
    useMaterial(trimmed(rest));
  } else if (word == "mtllib") {
    readMaterialLibrary(trimmed(rest));
  } else if (word == "l" || word == "p") {
    ++skippedElements_;
  } else if (isFreeForm(word) || word == "vp") {
    return fail(in, "free-form geometry (" + std::string(word) + ") is not read");
  }
  // s, lod, maplib, usemap and the rest change nothing here.
  return true;
}

// o names the object, g the groups (several names, blank-separated) that
// the faces after it belong to.
void vemo_OBJParser::handleName(std::string_view word, std::string_view names) {
  bool matches = false;
  View rest = word == "o" ? View() : names;
  for (View name = word == "o" ? names : keyword(rest, rest); !name.empty(); name = keyword(rest, rest)) {
    if (knownNames_.emplace(name).second) names_.emplace_back(name);
    matches = matches || name == objectName_;
  }
  (word == "o" ? objectMatches_ : groupMatches_) = matches;
  nameMatched_ = nameMatched_ || matches;
  selected_ = objectName_.empty() || objectMatches_ || groupMatches_;
}

std::string vemo_OBJParser::missingObject() const {
  if (nameMatched_) return "object or group \"" + objectName_ + "\" has no faces";
  std::string text = "no object or group \"" + objectName_ + "\" (";
  if (names_.empty()) return text + "the file names none)";
  const size_t shown = std::min<size_t>(names_.size(), 10);
  for (size_t k = 0; k < shown; ++k) text += (k ? ", \"" : "the file has \"") + names_[k] + "\"";
  return text + (shown < names_.size() ? " and " + std::to_string(names_.size() - shown) + " more)" : ")");
}

bool vemo_OBJParser::readVertex(vemo_TextInput& in, std::string_view rest) {
  const char* p = rest.data();
  const char* end = p + rest.size();
  double xyz[3];
  for (double& c : xyz) {
    skipBlanks(p, end);
    if (!parseNumber(p, end, c)) return fail(in, "vertex with fewer than three coordinates");
  }
  if (faces_.positions.size() / 3 >= size_t(INT32_MAX)) return fail(in, "more vertices than a shape can hold");
  faces_.positions.insert(faces_.positions.end(), xyz, xyz + 3);
  return true;
}

bool vemo_OBJParser::readFace(vemo_TextInput& in, std::string_view rest) {
  const char* p = rest.data();
  const char* end = p + rest.size();
  const size_t first = faces_.corners.size();
  const size_t vertexCount = faces_.vertexCount();
  for (skipBlanks(p, end); p < end && *p != '#'; skipBlanks(p, end)) {
    long index[3] = {0, 0, 0};
    if (!parseIndex(p, end, index[0])) return fail(in, "face corner \"" + std::string(p, end) + "\" is no index");
    for (int part = 1; part < 3 && p < end && *p == '/'; ++part) {
      ++p;
      if (p < end && *p != '/' && !isBlank(*p) && !parseIndex(p, end, index[part]))
        return fail(in, "face corner with a broken index");
    }
    if (p < end && !isBlank(*p)) return fail(in, "face corner with a broken index");
    const long v = resolve(index[0], vertexCount);
    if (v == 0) return fail(in, "face names vertex " + std::to_string(index[0]) + " of " + std::to_string(vertexCount));
    const size_t texCoordCount = texCoords_.size() / 2, normalCount = normals_.size() / 3;
    const long t = index[1] != 0 ? resolve(index[1], texCoordCount) : 0;
    if (index[1] != 0 && t == 0)
      return fail(
          in, "face names texture coordinate " + std::to_string(index[1]) + " of " + std::to_string(texCoordCount));
    const long n = index[2] != 0 ? resolve(index[2], normalCount) : 0;
    if (index[2] != 0 && n == 0)
      return fail(in, "face names normal " + std::to_string(index[2]) + " of " + std::to_string(normalCount));
    if (faces_.corners.size() >= size_t(INT32_MAX)) return fail(in, "more corners than a shape can hold");
    putCorner(cornerTexCoord_, t, faces_.corners.size());
    putCorner(cornerNormal_, n, faces_.corners.size());
    faces_.corners.push_back(static_cast<int32_t>(v));
  }
  if (faces_.corners.size() - first < 3) return fail(in, "face with fewer than three corners");
  if (!selected_) {
    faces_.corners.resize(first);
    truncate(cornerTexCoord_, first);
    truncate(cornerNormal_, first);
    return true;
  }
  faces_.faceStart.push_back(static_cast<int32_t>(faces_.corners.size()));
  faceMaterial_.push_back(currentMaterial_);
  return true;
}

void vemo_OBJParser::useMaterial(std::string_view name) {
  for (size_t k = 0; k < usedNames_.size(); ++k)
    if (usedNames_[k] == name) {
      currentMaterial_ = static_cast<int32_t>(k);
      return;
    }
  currentMaterial_ = static_cast<int32_t>(usedNames_.size());
  usedNames_.emplace_back(name);
}

// The rest of the line names one file, or several separated by blanks; a
// file that cannot be read leaves its materials at the default.
void vemo_OBJParser::readMaterialLibrary(std::string_view names) {
  if (names.empty() || readMaterialFile(std::string(names))) return;
  View rest = names;
  for (View name = keyword(rest, rest); !name.empty(); name = keyword(rest, rest)) readMaterialFile(std::string(name));
}

bool vemo_OBJParser::readMaterialFile(const std::string& name) {
  // Only a regular file: a device or a pipe named here could be endless.
  const std::string path = name.front() == '/' ? name : folder_ + name;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  vemo_TextInput in;
  if (!in.openFile(path)) return false;
  NamedMaterial* current = nullptr;
  std::string_view line;
  while (in.nextLine(line, LINE_CHARS)) {
    View rest;
    const View word = keyword(line, rest);
    if (word == "newmtl") {
      library_.push_back({std::string(trimmed(rest)), vemo_Material(), std::string()});
      current = &library_.back();
      continue;
    }
    if (!current) continue;
    vemo_Material& m = current->material;
    double rgb[3];
    if (word == "Kd" && readColor(rest, rgb)) m.setDiffuseColor(rgb[0], rgb[1], rgb[2]);
    else if (word == "Ka" && readColor(rest, rgb)) m.setAmbientColor(rgb[0], rgb[1], rgb[2]);
    else if (word == "Ks" && readColor(rest, rgb)) m.setSpecularColor(rgb[0], rgb[1], rgb[2]);
    else if (word == "Ke" && readColor(rest, rgb)) m.setEmissionColor(rgb[0], rgb[1], rgb[2]);
    else if (word == "Ns") m.setShininess(readValue(rest, 0.0, MAX_SHININESS));
    else if (word == "d") m.setAlpha(readValue(rest, 0.0, 1.0));
    else if (word == "Tr") m.setAlpha(1.0 - readValue(rest, 0.0, 1.0));
    else if (word == "map_Kd") current->picture = pictureName(rest, folderOf(path));
  }
  return true;
}

bool vemo_OBJParser::build(bool materialFlag) {
  if (faces_.faceCount() == 0 && !objectName_.empty()) return fail(missingObject());
  if (faces_.faceCount() == 0)
    return fail(skippedElements_ ? "no faces (only lines or points, which are not read)" : "no faces");
  if (!cornerTexCoord_.empty()) cornerTexCoord_.resize(faces_.corners.size(), 0);
  if (!cornerNormal_.empty()) cornerNormal_.resize(faces_.corners.size(), 0);
  if (!objectName_.empty() || splitTexCoords_) renumber();
  gatherNormals();
  // Palette: the libraries' materials in their order, then names used
  // without a definition, each with the default material.
  std::vector<vemo_Material> palette;
  std::unordered_map<std::string, int32_t> number;
  for (const NamedMaterial& m : library_)
    if (number.emplace(m.name, static_cast<int32_t>(palette.size())).second) palette.push_back(m.material);
  std::vector<int32_t> paletteOf(usedNames_.size());
  std::vector<const std::string*> pictureOf(usedNames_.size(), nullptr);
  for (size_t k = 0; k < usedNames_.size(); ++k) {
    const auto placed = number.emplace(usedNames_[k], static_cast<int32_t>(palette.size()));
    if (placed.second) palette.emplace_back();
    paletteOf[k] = placed.first->second;
    for (const NamedMaterial& m : library_)
      if (m.name == usedNames_[k] && !m.picture.empty() && !pictureOf[k]) pictureOf[k] = &m.picture;
  }
  for (size_t f = 0; f < faceMaterial_.size() && textureFile_.empty(); ++f)
    if (faceMaterial_[f] >= 0 && pictureOf[size_t(faceMaterial_[f])]) textureFile_ = *pictureOf[size_t(faceMaterial_[f])];
  vemo_FaceList list;
  std::vector<int> materials;
  const vemo_FaceList* built = &faces_;
  const size_t count = faces_.faceCount();
  bool allQuads = true;
  for (size_t f = 0; f < count && allQuads; ++f) allQuads = faces_.faceStart[f + 1] - faces_.faceStart[f] == 4;
  const auto material = [&](size_t f) { return faceMaterial_[f] < 0 ? -1 : paletteOf[size_t(faceMaterial_[f])]; };
  if (triangulate_ && !allQuads) {
    list.positions.swap(faces_.positions);
    for (size_t f = 0; f < count; ++f) {
      const size_t start = size_t(faces_.faceStart[f]), n = size_t(faces_.faceStart[f + 1]) - start;
      const size_t before = list.corners.size();
      if (n == 3)
        list.corners.insert(list.corners.end(), faces_.corners.begin() + long(start),
                            faces_.corners.begin() + long(start + 3));
      else triangulate(list.positions, faces_.corners.data() + start, n, list.corners);
      for (size_t t = before; t < list.corners.size(); t += 3) {
        list.faceStart.push_back(static_cast<int32_t>(t + 3));
        materials.push_back(material(f));
      }
    }
    built = &list;
  } else {
    for (size_t f = 0; f < count; ++f) materials.push_back(material(f));
  }
  target->clearData();
  target->clearPalette();
  for (const vemo_Material& m : palette) target->appendMaterial(m);
  const bool useMaterials = !usedNames_.empty();
  if (!target->buildFromFaceList(*built, useMaterials ? &materials : nullptr, 1))
    return fail("the shape refused the faces");
  target->setMaterialMode(materialFlag && useMaterials && target->getPaletteSize() > 0 ? 2 : 1);
  return true;
}

// Numbers the vertices the kept faces use from 1 in the order first used,
// one vertex per file vertex, or per pair of file vertex and texture
// coordinate when they are split.
void vemo_OBJParser::renumber() {
  const bool split = splitTexCoords_ && !cornerTexCoord_.empty();
  std::unordered_map<uint64_t, int32_t> number;
  std::vector<double> positions;
  vertexSources_.clear();
  vertexTexCoords_.clear();
  for (size_t c = 0; c < faces_.corners.size(); ++c) {
    const int32_t v = faces_.corners[c];
    const int32_t t = split ? cornerTexCoord_[c] : 0;
    const uint64_t key = uint64_t(uint32_t(v)) << 32 | uint32_t(t);
    const auto placed = number.emplace(key, static_cast<int32_t>(vertexSources_.size() + 1));
    if (placed.second) {
      const double* p = &faces_.positions[3 * size_t(v - 1)];
      positions.insert(positions.end(), p, p + 3);
      vertexSources_.push_back(v);
      const float* st = t > 0 ? &texCoords_[2 * size_t(t - 1)] : nullptr;
      if (splitTexCoords_) vertexTexCoords_.insert(vertexTexCoords_.end(), {st ? st[0] : 0.0f, st ? st[1] : 0.0f});
    }
    faces_.corners[c] = placed.first->second;
  }
  faces_.positions.swap(positions);
}

void vemo_OBJParser::gatherNormals() {
  vertexNormals_.clear();
  if (cornerNormal_.empty()) return;
  vertexNormals_.assign(faces_.positions.size(), 0.0f);
  for (size_t c = 0; c < faces_.corners.size(); ++c) {
    if (cornerNormal_[c] == 0) continue;
    const float* n = &normals_[3 * size_t(cornerNormal_[c] - 1)];
    const double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
    if (length == 0.0) continue;
    float* sum = &vertexNormals_[3 * size_t(faces_.corners[c] - 1)];
    for (int k = 0; k < 3; ++k) sum[k] += static_cast<float>(n[k] / length);
  }
}

