// The shapes' PLY operations: a polygon shape reads and writes faces, a point
// set the vertices and their colours.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/diag/FileFailure.h"
#include "engine/file/PLYOut.h"
#include "engine/file/PLYParser.h"
#include "engine/file/ShapeFaces.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/shape/ParserData.h"
#include "engine/shape/Point.h"
#include "engine/solid/Solid.h"

bool vemo_ParserData::loadPLY(std::string fileName) {
  vemo_PLYParser parser;
  parser.setTarget(this);
  // The solid takes polygons of any size; the face set only triangles or quadrilaterals.
  parser.setTriangulate(dynamic_cast<vemo_IndexFaceSet*>(this) != nullptr);
  // The read runs through loadFile; the normals below are given to the shape only when it returns
  // true.
  if (!loadFile("loadPLY", fileName, parser, [&] { return parser.readPLYFile(fileName); })) return false;
  // When the file has no normals, the list handed over is empty.
  vemo_putVertexNormals(*this, parser.getVertexNormals());
  return true;
}

bool vemo_ParserData::savePLY(std::string fileName, int format) {
  auto* solid = dynamic_cast<vemo_Solid*>(this);
  // A solid writes its loops. Otherwise the face-set cast is used, and when that is null as well,
  // writePLYFile refuses because there is no shape.
  vemo_PLYOut writer = solid ? vemo_PLYOut(solid) : vemo_PLYOut(dynamic_cast<vemo_IndexFaceSet*>(this));
  return trackFile(fileName, vemo_withFailureOf(writer, [&] { return writer.writePLYFile(fileName, format); }));
}

bool vemo_Point::loadPLY(const std::string& fileName) {
  vemo_PLYParser parser;
  return lastFailure_.track(fileName, vemo_withFailureOf(parser, [&] { return parser.readPLYPoints(fileName, *this); }));
}

bool vemo_Point::savePLY(const std::string& fileName, int format) {
  std::vector<float> positions;
  std::vector<uint8_t> colors;
  const bool colored = !noPointColors();
  // Ids run up to getMaxPointID, and those without a position are skipped, so the written points
  // are numbered consecutively.
  for (int id = 0; id <= getMaxPointID(); ++id) {
    const float* p = getPointPosition(id);
    if (!p) continue;
    positions.insert(positions.end(), p, p + 3);
    if (!colored) continue;
    const int color = getPointColorID(id);
    const float* c = color >= 0 ? getPaletteMaterial(color)->getAmbientColor()->col : nullptr;
    // A point with a colour id writes its palette material's ambient colour as rounded bytes; one
    // without writes 255 in all four.
    for (int k = 0; k < 4; ++k) colors.push_back(c ? static_cast<uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f) : 255);
  }
  vemo_PLYPoints points;
  points.count = positions.size() / 3;
  points.positions = positions.data();
  // A cloud without point colours writes no colour properties.
  points.colors = colored ? colors.data() : nullptr;
  vemo_PLYOut writer;
  return lastFailure_.track(fileName, vemo_withFailureOf(writer, [&] { return writer.writePoints(fileName, format, points); }));
}
