#pragma once
// Reader of PLY files, ASCII and binary of either byte order. It takes x, y,
// z, the colour (red, green, blue and alpha, or diffuse_red ...) and the
// normal (nx, ny, nz) of the vertex element and the vertex_indices (or vertex_index) lists and the
// colour of the face element; every other element and property is skipped by
// its declared type. A file with faces fills a polygon shape, one with
// vertices only a point set. A polygon shape holds colours per face: each
// face gets its own colour, or else the mean of its corners' colours, as a
// palette material (one per distinct colour, the material mode
// SHAPE_MATERIAL_ELEMENTS); triangles cut from a polygon keep its colour. Every count in the header is checked against the bytes that follow
// before anything is sized from it. A refusal names the line or the element
// and what was wrong; the target is left empty.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/file/ParserBase.h"

class vemo_Point;

class vemo_PLYParser : public vemo_ParserBase {
public:
  ~vemo_PLYParser() override;

  // A face set holds only triangles or only quadrilaterals: with this set,
  // faces of other sizes are cut into triangle fans (all faces become
  // triangles unless all were triangles or all quadrilaterals).
  void setTriangulate(bool on) { triangulate_ = on; }

  bool readPLYFile(const std::string& fileName);
  bool readPLYData(const char* data, size_t size);
  // A point set gets the vertices; each colour the file gives becomes one
  // palette material (ambient and diffuse) that the points name.
  bool readPLYPoints(const std::string& fileName, vemo_Point& points);
  bool readPLYPointData(const char* data, size_t size, vemo_Point& points);
  // After a polygon read, the vertex element's nx, ny, nz, three floats per
  // vertex; empty when it has none (vemo_putVertexNormals gives them to the
  // shape).
  const std::vector<float>& getVertexNormals() const { return vertexNormals_; }

private:
  bool readShape(vemo_TextInput& in);
  bool readPoints(vemo_TextInput& in, vemo_Point& points);

  bool triangulate_ = false;
  std::vector<float> vertexNormals_;
};
