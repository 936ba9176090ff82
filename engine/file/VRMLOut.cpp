/*
 * Writes a solid or a face set as a VRML 2.0 text file: a Transform holding a light, navigation
 * settings, an optional CoordinateInterpolator and one Shape with an optional Material and an
 * IndexedFaceSet whose coordinates are named C. Both writeVRMLFile overloads go through write; the
 * animated one passes key times and positions, which add a TimeSensor and the ROUTEs from sensor
 * to interpolator and from interpolator to the coordinates. Geometry comes from
 * vemo_ShapeFaces::collect, so a solid is written when both shapes are set.
 */
#include "engine/file/VRMLOut.h"

#include <cstdio>
#include <string>

#include "engine/file/ShapeFaces.h"
#include "engine/shape/Material.h"

namespace {
// The separator for item i of n: a comma after every item but the last, since the lists end
// without one.
const char* comma(size_t i, size_t n) { return i + 1 < n ? "," : ""; }

void writeInterpolator(FILE* f, const std::vector<double>& times, const std::vector<vemo_Vector>& positions) {
  std::fputs("\t\tDEF CI CoordinateInterpolator {\n\t\t\tkey [\n", f);
  // keyValue is written flat; VRML splits it into one set of points per key, so positions hold key
  // count times vertex count entries.
  for (size_t i = 0; i < times.size(); ++i) std::fprintf(f, "\t\t\t\t%f%s\n", times[i], comma(i, times.size()));
  std::fputs("\t\t\t]\n\t\t\tkeyValue [\n", f);
  for (size_t i = 0; i < positions.size(); ++i) {
    const vemo_Vector& p = positions[i];
    std::fprintf(f, "\t\t\t\t%f %f %f%s\n", p.x, p.y, p.z, comma(i, positions.size()));
  }
  std::fputs("\t\t\t]\n\t\t}\n", f);
}

void writeMaterial(FILE* f, const vemo_Material& m) {
  const float* amb = m.getAmbientColor()->col;
  const float* diff = m.getDiffuseColor()->col;
  const float* spec = m.getSpecularColor()->col;
  const float* emis = m.getEmissionColor()->col;
  std::fputs("\t\t\tappearance Appearance {\n\t\t\t\tmaterial Material {\n", f);
  // VRML has a single ambient intensity, so the three ambient channels are averaged: 0.2, 0.4 and
  // 0.6 give 0.4.
  std::fprintf(f, "\t\t\t\t\tambientIntensity\t%f\n", (double(amb[0]) + amb[1] + amb[2]) / 3.0);
  std::fprintf(f, "\t\t\t\t\tdiffuseColor\t%f %f %f\n", double(diff[0]), double(diff[1]), double(diff[2]));
  std::fprintf(f, "\t\t\t\t\tspecularColor\t%f %f %f\n", double(spec[0]), double(spec[1]), double(spec[2]));
  std::fprintf(f, "\t\t\t\t\temissiveColor\t%f %f %f\n", double(emis[0]), double(emis[1]), double(emis[2]));
  // Divided by 128 to map a shininess of 0 to 128 onto VRML's 0 to 1; 64 gives 0.5.
  std::fprintf(f, "\t\t\t\t\tshininess\t%f\n", double(m.getShininess()) / 128.0);
  std::fputs("\t\t\t\t}\n\t\t\t}\n", f);
}

// Each face's numbers end in -1, VRML's face terminator; the caller adds the comma between faces.
void writeIndices(FILE* f, const std::vector<int>& corners) {
  std::fputs("\t\t\t\t\t\t", f);
  for (int v : corners) std::fprintf(f, "%d, ", v);
  std::fputs("-1", f);
}
}  // namespace

vemo_VRMLOut::~vemo_VRMLOut() = default;

bool vemo_VRMLOut::writeVRMLFile(const std::string& fileName, const vemo_Material* material, bool triFlag) {
  return write(fileName, nullptr, nullptr, material, triFlag);
}

bool vemo_VRMLOut::writeVRMLFile(const std::string& fileName, const std::vector<double>& keyTimes,
                                 const std::vector<vemo_Vector>& keyPositions, const vemo_Material* material,
                                 bool triFlag) {
  return write(fileName, &keyTimes, &keyPositions, material, triFlag);
}

bool vemo_VRMLOut::write(const std::string& fileName, const std::vector<double>* keyTimes,
                         const std::vector<vemo_Vector>* keyPositions, const vemo_Material* material,
                         bool triFlag) {
  // Checked before opening, so no empty file is created.
  if (!solid && !faceSet) return fail("neither a face set nor a solid to write");
  vemo_FilePtr file = openOutput(fileName, "w");
  if (!file) return false;
  FILE* f = file.get();
  vemo_ShapeFaces shape;
  // Its result is not needed, since one of the shapes is known to be set.
  shape.collect(solid, faceSet);
  const bool animated = keyTimes && keyPositions;

  std::fputs("#VRML V2.0 utf8\n\nTransform {\n\tchildren [\n", f);
  std::fputs("\t\tDirectionalLight {\n\t\t\tambientIntensity 1.0\n\t\t\tdirection -1.0 -1.0 1.0\n\t\t}\n\n", f);
  std::fputs("\t\tNavigationInfo {\n\t\t\tspeed 5.0\n\t\t\ttype \"EXAMINE\"\n\t\t}\n\n", f);
  if (animated) writeInterpolator(f, *keyTimes, *keyPositions);
  std::fputs("\t\tShape {\n", f);
  if (material) writeMaterial(f, *material);
  std::fputs("\t\t\tgeometry IndexedFaceSet {\n\t\t\t\tcoord DEF C Coordinate {\n\t\t\t\t\tpoint [\n", f);
  for (size_t i = 0; i < shape.positions.size(); ++i) {
    const vemo_Vector& p = shape.positions[i];
    std::fprintf(f, "\t\t\t\t\t\t%f %f %f%s\n", p.x, p.y, p.z, comma(i, shape.positions.size()));
  }
  std::fputs("\t\t\t\t\t]\n\t\t\t\t}\n\t\t\t\tcoordIndex [\n", f);
  for (size_t i = 0; i < shape.faces.size(); ++i) {
    const std::vector<int>& face = shape.faces[i];
    // When triFlag is set, a solid's quad is split into triangles 0-1-3 and 3-1-2, keeping its
    // winding; face-set faces and other sizes go out as they are.
    if (solid && triFlag && face.size() == 4) {
      writeIndices(f, {face[0], face[1], face[3]});
      std::fputs(",\n", f);
      writeIndices(f, {face[3], face[1], face[2]});
    } else {
      writeIndices(f, face);
    }
    std::fprintf(f, "%s\n", comma(i, shape.faces.size()));
  }
  std::fputs("\t\t\t\t]\n\t\t\t\tcolorPerVertex TRUE\n\t\t\t\tconvex TRUE\n\t\t\t}\n\t\t}\n", f);
  // The sensor and the ROUTEs are written only with key data, as they refer to the interpolator
  // CI.
  if (animated) std::fputs("\t\tDEF TS TimeSensor {\n\t\t\tcycleInterval 5.0\n\t\t\tloop TRUE\n\t\t}\n", f);
  std::fputs("\t]\n}\n", f);
  if (animated) std::fputs("ROUTE CI.value_changed TO C.point\nROUTE TS.fraction_changed TO CI.set_fraction\n", f);
  return finishOutput(file, fileName);
}
