/*
 * Turns a solid, or else a face set, into OBJ text through vemo_ShapeFaces. When the shape has a
 * palette, the MTL file is written before the OBJ is opened, so a failed MTL leaves no OBJ behind.
 * The v, vn and vt loops fill numbering tables that the face lines then look up. Text builds up in
 * a string that is written out each time it reaches 64 KiB, and once more at the end.
 */
#include "engine/file/OBJOut.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "engine/file/ShapeFaces.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/solid/Solid.h"

namespace {
// Appends the shortest text that reads back to the value: a face set keeps
// floats, a solid doubles.
void putNumber(std::string& out, double value, bool asFloat) {
  // 32 bytes hold the longest shortest-form double, so r.ptr always marks the end of the digits.
  char text[32];
  const std::to_chars_result r = asFloat ? std::to_chars(text, text + sizeof text, static_cast<float>(value))
                                         : std::to_chars(text, text + sizeof text, value);
  out.append(text, r.ptr);
}

void putColor(FILE* f, const char* key, const vemo_Color& c) {
  std::fprintf(f, "%s %.6g %.6g %.6g\n", key, double(c.col[0]), double(c.col[1]), double(c.col[2]));
}

void putTriple(std::string& out, const char* key, const vemo_Vector& p, bool asFloat) {
  out += key;
  putNumber(out, p.x, asFloat);
  out += ' ';
  putNumber(out, p.y, asFloat);
  out += ' ';
  putNumber(out, p.z, asFloat);
  out += '\n';
}

std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string materialFileOf(const std::string& fileName) {
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of('/');
  // A dot counts only after the last slash: "out/a.b/model" gives "out/a.b/model.mtl", and
  // "out/model.obj" gives "out/model.mtl".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? fileName.substr(0, dot) : fileName) + ".mtl";
}
}  // namespace

vemo_OBJOut::~vemo_OBJOut() = default;

bool vemo_OBJOut::writeOBJFile(const std::string& fileName) {
  if (!solid && !faceSet) return fail("neither a face set nor a solid to write");
  vemo_Shape& owner = solid ? static_cast<vemo_Shape&>(*solid) : *faceSet;
  const bool withMaterials = owner.getPaletteSize() > 0;
  const std::string library = materialFileOf(fileName);
  if (withMaterials && !writeMaterials(owner, library)) return false;
  vemo_FilePtr file = openOutput(fileName, "w");
  if (!file) return false;
  vemo_ShapeFaces shape;
  shape.collect(solid, faceSet);
  std::string text = "# written by vemo\n";
  if (withMaterials) text += "mtllib " + baseName(library) + "\n";
  // The number of each vertex's v line: its own, or the one it shares.
  const bool sharing = sharedPosition_.size() == shape.positions.size();
  std::vector<size_t> positionNumber(shape.positions.size(), 0);
  size_t positionCount = 0;
  for (size_t v = 0; v < shape.positions.size(); ++v) {
    const size_t first = sharing ? size_t(sharedPosition_[v]) : v;
    if (first < v) {
      positionNumber[v] = positionNumber[first];
      continue;
    }
    // The faceSet pointer reads as true for a face set, so its coordinates are written as floats.
    putTriple(text, "v ", shape.positions[v], faceSet);
    positionNumber[v] = ++positionCount;
  }
  shape.collectNormals(solid, faceSet);
  std::vector<size_t> normalNumber(shape.normals.size(), 0);
  size_t normalCount = 0;
  for (size_t v = 0; v < shape.normals.size(); ++v)
    if (shape.hasNormal[v]) {
      putTriple(text, "vn ", shape.normals[v], true);
      normalNumber[v] = ++normalCount;
    }
  // There is one vt line per vertex, in vertex order, so vertex v's vt number is v + 1. Pairs
  // beyond the position count are dropped.
  const size_t texCoordCount = std::min(texCoords_.size() / 2, shape.positions.size());
  for (size_t v = 0; v < texCoordCount; ++v) {
    text += "vt ";
    putNumber(text, texCoords_[2 * v], true);
    text += ' ';
    putNumber(text, texCoords_[2 * v + 1], true);
    text += '\n';
  }
  int material = -1;
  for (size_t i = 0; i < shape.faces.size(); ++i) {
    // A negative ID leaves the current material in force. Consecutive faces with the same ID share
    // one usemtl line.
    if (withMaterials && shape.materialIDs[i] >= 0 && shape.materialIDs[i] != material) {
      material = shape.materialIDs[i];
      text += "usemtl mate" + std::to_string(material) + "\n";
    }
    text += 'f';
    for (int v : shape.faces[i]) {
      // A corner is written as "p", "p/t", "p/t/n" or "p//n", depending on which of its numbers
      // exist.
      const bool hasTexCoord = size_t(v) < texCoordCount, hasNormal = normalNumber[size_t(v)] != 0;
      text += ' ' + std::to_string(positionNumber[size_t(v)]);
      if (hasTexCoord || hasNormal) text += '/';
      if (hasTexCoord) text += std::to_string(v + 1);
      if (hasNormal) text += '/' + std::to_string(normalNumber[size_t(v)]);
    }
    text += '\n';
    // Flushing at 64 KiB keeps the buffer small on large shapes.
    if (text.size() >= (size_t(1) << 16)) {
      std::fwrite(text.data(), 1, text.size(), file.get());
      text.clear();
    }
  }
  std::fwrite(text.data(), 1, text.size(), file.get());
  return finishOutput(file, fileName);
}

bool vemo_OBJOut::writeMaterials(vemo_Shape& shape, const std::string& fileName) {
  vemo_FilePtr file = openOutput(fileName, "w");
  if (!file) return false;
  FILE* f = file.get();
  std::fputs("# written by vemo\n", f);
  for (int i = 0; i < shape.getPaletteSize(); ++i) {
    const vemo_Material& m = *shape.getPaletteMaterial(i);
    // The names follow the same "mate" plus number scheme as the usemtl lines, so a face's
    // material ID picks palette entry i.
    std::fprintf(f, "\nnewmtl mate%d\n", i);
    putColor(f, "Ka", *m.getAmbientColor());
    putColor(f, "Kd", *m.getDiffuseColor());
    putColor(f, "Ks", *m.getSpecularColor());
    putColor(f, "Ke", *m.getEmissionColor());
    std::fprintf(f, "Ns %.6g\nd %.6g\n", double(m.getShininess()), double(m.getAlpha()));
  }
  return finishOutput(file, fileName);
}
