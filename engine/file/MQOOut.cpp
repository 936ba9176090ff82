/*
 * Writes a solid or a face set as a Metasequoia text document; the solid is used when both are
 * set. writeMQOFile clears its four collections, fills materialLines from the palette, and fills
 * vertexLines and faceLines from a vemo_ShapeFaces collection. Only then does it print them in the
 * document's fixed layout.
 */
#include "engine/file/MQOOut.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/file/ShapeFaces.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/solid/Solid.h"

namespace {
// A diffuse colour at or below this counts as black.
constexpr double BLACK = 0.0001;

template <typename... Args>
std::string format(const char* pattern, Args... args) {
  // The first call only measures; the +1 leaves room for the terminating null snprintf always
  // writes, so all n characters fit.
  const int n = std::snprintf(nullptr, 0, pattern, args...);
  std::string text(static_cast<size_t>(n), '\0');
  std::snprintf(text.data(), text.size() + 1, pattern, args...);
  return text;
}

double largest(const vemo_Color& c) { return std::max({double(c.col[0]), double(c.col[1]), double(c.col[2])}); }

std::string vertexLine(const vemo_Vector& p) { return format("%.4f %.4f %.4f", p.x, p.y, p.z); }

void writeLines(FILE* f, const char* indent, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::fprintf(f, "%s%s\n", indent, line.c_str());
}
}  // namespace

vemo_MQOOut::~vemo_MQOOut() = default;

bool vemo_MQOOut::writeMQOFile(const std::string& fileName) {
  vemo_FilePtr file = openOutput(fileName, "w");
  if (!file) return false;
  vertexIndex.clear();
  materialLines.clear();
  vertexLines.clear();
  faceLines.clear();
  if (solid) {
    // The output file is already open here, so it is left empty on this failure.
    if (!solid->hasDataBase()) return fail("the solid has no element store");
    buildMaterialLines(*solid);
    buildSolidLines();
  } else if (faceSet) {
    buildMaterialLines(*faceSet);
    buildFaceSetLines();
  } else {
    return fail("neither a face set nor a solid to write");
  }

  FILE* f = file.get();
  std::fputs("Metasequoia Document\nFormat Text Ver 1.0\n\n", f);
  // A shape with an empty palette gets no Material chunk at all.
  if (!materialLines.empty()) {
    std::fprintf(f, "Material %d {\n", static_cast<int>(materialLines.size()));
    writeLines(f, "\t", materialLines);
    std::fputs("}\n", f);
  }
  std::fprintf(f, "Object \"obj1\" {\n\tvertex %d {\n", static_cast<int>(vertexLines.size()));
  writeLines(f, "\t\t", vertexLines);
  std::fprintf(f, "\t}\n\tface %d {\n", static_cast<int>(faceLines.size()));
  writeLines(f, "\t\t", faceLines);
  std::fputs("\t}\n}\nEof\n", f);
  return finishOutput(file, fileName);
}

// The diffuse colour is split into a hue scaled so that its largest component is 1, and that
// largest component as dif. E.g. diffuse (0.4, 0.2, 0) gives col(1 0.5 0) and dif 0.4. A diffuse
// at or below BLACK gives a white col. The other colours are written only as their largest
// component.
void vemo_MQOOut::buildMaterialLines(vemo_Shape& shape) {
  for (int i = 0; i < shape.getPaletteSize(); ++i) {
    const vemo_Material& m = *shape.getPaletteMaterial(i);
    const vemo_Color& diff = *m.getDiffuseColor();
    const double d = largest(diff);
    double col[3] = {1.0, 1.0, 1.0};
    if (d > BLACK)
      for (int k = 0; k < 3; ++k) col[k] = std::min(1.0, double(diff.col[k]) / d);
    materialLines.push_back(format(
        "\"mate%d\" col(%.3f %.3f %.3f %.3f) dif(%.3f) amb(%.3f) emi(%.3f) spc(%.3f) power(%.2f)", i, col[0], col[1],
        col[2], double(m.getAlpha()), d, largest(*m.getAmbientColor()), largest(*m.getEmissionColor()),
        largest(*m.getSpecularColor()), double(m.getShininess())));
  }
}

void vemo_MQOOut::buildSolidLines() {
  vemo_ShapeFaces shape;
  shape.collect(solid, nullptr);
  for (vemo_Vertex v = solid->nextVertex(vemo_Vertex()); v; v = solid->nextVertex(v))
    vertexIndex.emplace(v.getID(), static_cast<int>(vertexIndex.size()));
  for (const vemo_Vector& p : shape.positions) vertexLines.push_back(vertexLine(p));
  const bool withMaterials = solid->getPaletteSize() > 0;
  for (size_t i = 0; i < shape.faces.size(); ++i) {
    // Without a palette every face gets M(-1).
    const int material = withMaterials ? shape.materialIDs[i] : -1;
    // Only five or more corners are tesselated, so a quad stays one face line.
    if (shape.faces[i].size() < 5) {
      addFaceLine(shape.faces[i], material);
      continue;
    }
    std::vector<int> corners;
    shape.tesselate(i, corners);
    // tesselate hands back corners in triples; a trailing group of fewer than three is dropped by
    // the loop test.
    for (size_t t = 0; t + 2 < corners.size(); t += 3)
      addFaceLine(std::vector<int>(corners.begin() + long(t), corners.begin() + long(t) + 3), material);
  }
}

void vemo_MQOOut::buildFaceSetLines() {
  vemo_ShapeFaces shape;
  shape.collect(nullptr, faceSet);
  for (const vemo_Vector& p : shape.positions) vertexLines.push_back(vertexLine(p));
  const bool withMaterials = faceSet->getPaletteSize() > 0;
  for (size_t i = 0; i < shape.faces.size(); ++i) addFaceLine(shape.faces[i], withMaterials ? shape.materialIDs[i] : -1);
}

// The corners in reverse order; fewer than three give no line.
void vemo_MQOOut::addFaceLine(const std::vector<int>& numbers, int material) {
  // E.g. corners 1 2 3 4 are written as "4 V(4 3 2 1) M(m)".
  if (numbers.size() == 3)
    faceLines.push_back(format("3 V(%d %d %d) M(%d)", numbers[2], numbers[1], numbers[0], material));
  else if (numbers.size() == 4)
    faceLines.push_back(format("4 V(%d %d %d %d) M(%d)", numbers[3], numbers[2], numbers[1], numbers[0], material));
}
