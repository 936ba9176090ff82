#pragma once
// An index face set with one texture coordinate per vertex. Coordinates are
// stored already scaled into the power-of-two buffer of the image current
// when they were set, so the drawer hands them to OpenGL unchanged. Vertex
// groups list, per vertex, the other vertices at the same position (seams
// of a model file), so moving one moves them all.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/image/Texture.h"
#include "engine/math/Vector.h"
#include "engine/shape/IndexFaceSet.h"

class vemo_D3DXAnimation;

class vemo_IFSTexture : public vemo_Texture {
public:
  explicit vemo_IFSTexture(vemo_Image* image = nullptr);
  ~vemo_IFSTexture() override;

  void initTexture() override;

  vemo_IndexFaceSet* getIndexFaceSet() const { return faceSet_.get(); }
  bool extendBounds(vemo_Box& box) const override { return faceSet_->extendBounds(box); }
  void setConnectMode(bool connect) { connectMode_ = connect; }
  bool getConnectMode() const { return connectMode_; }

  // The named object of an MQO document: faces of material materialFilter
  // only (-1 all), vertices split where their corners' coordinates differ
  // when splitSeams is set. With connect mode on, the normals of each vertex
  // group are averaged. The coordinates are kept only when the texture has an
  // image of at least 64 x 64.
  bool readMQOFile(const std::string& fileName, const std::string& objectName, int materialFilter, int splitSeams);
  bool readMQOData(const uint8_t* data, size_t size, const std::string& objectName, int materialFilter,
                   int splitSeams);
  // A text .x file's mesh (of the named object, any when empty; option >= 0
  // keeps the faces of that material) with its per-vertex texture coordinates
  // and skin animation; false when the file cannot be read.
  bool readD3DXFile(const std::string& fileName, const std::string& objectName, int option);
  // A Wavefront OBJ file (the named object or group, every face when empty)
  // into the face set as triangles, with the file's normals and texture
  // coordinates: a vertex met with different coordinates becomes one vertex
  // per coordinate, grouped as a seam. Without an image the texture first
  // reads the picture the faces' MTL material names (map_Kd; PNG, JPEG or
  // BMP by its ending, other endings refused); the coordinates are kept only
  // when there is then an image of at least 64 x 64. A picture that cannot
  // be read fails the read (getLastFailure says why) after the geometry was
  // read.
  bool readOBJFile(const std::string& fileName, const std::string& objectName = "");
  // The face set as an OBJ file (as a face set's saveOBJ writes it, MTL
  // included) with one vt line per vertex, image-relative (none without an
  // image of at least 64 x 64); the copies of a vertex group share one v
  // line, so the seams read back as they were.
  bool saveOBJ(const std::string& fileName);

  // Silently nothing without an image buffer of at least 64 x 64 or for a
  // corner that names no vertex.
  void setTextureCoord(int face, int corner, const vemo_TexCoord& coord);
  // The stored, buffer-scaled coordinate.
  vemo_TexCoord getTextureCoord(int face, int corner) const;
  // Grows the coordinate array to n entries with (0, 0) and gives it, so a
  // drawer can read one coordinate for every vertex.
  const vemo_TexCoord* getTexCoordArray(int n);
  size_t getTexCoordCount() const { return texCoord_.size(); }

  void setVertexGroups(std::vector<std::vector<int32_t>> groups) { vertexGroups_ = std::move(groups); }
  const std::vector<std::vector<int32_t>>& getVertexGroups() const { return vertexGroups_; }
  // Moves vertex - order and every vertex of its group.
  bool moveVPosition(int vertex, const vemo_Vector& p, int order = 0);
  bool moveVPosition(int vertex, double x, double y, double z, int order = 0);
  // n = own normal plus the group's normals, normalised, for each member.
  void connectNormals();

  void applyAnimation(double time);
  vemo_D3DXAnimation* getAnimation();

  // Copies the geometry, coordinates and groups; an own image is copied, a
  // borrowed one shared.
  void copy(const vemo_IFSTexture& other);

private:
  // One coordinate per vertex of the face set, image-relative, set through
  // the faces' corners.
  void putVertexTexCoords(const std::vector<std::pair<double, double>>& coords);

  std::unique_ptr<vemo_IndexFaceSet> faceSet_;
  std::vector<vemo_TexCoord> texCoord_;
  std::vector<std::vector<int32_t>> vertexGroups_;
  bool connectMode_;
};
