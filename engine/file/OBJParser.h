#pragma once
// Reader of Wavefront OBJ files: vertices (v), texture coordinates (vt),
// normals (vn) and faces (f) of any number of corners in all four corner
// forms, with negative indices counted back from the last element read;
// objects and groups (o, g) all go into the one shape; materials (usemtl)
// become palette materials from the MTL files that mtllib names (Kd, Ka, Ks,
// Ke, Ns, d or Tr), looked up relative to the OBJ file's folder. Texture
// coordinates and normals are checked but not kept: the shapes compute their
// own normals. Lines and points (l, p) are skipped; free-form geometry is
// refused by name, as is a file without faces. The file is streamed line by
// line; a refusal names the line ("line 12: face names vertex 40 of 37") and
// leaves the target as it was; only a build the shape refuses empties it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file/ParserBase.h"
#include "engine/shape/Material.h"
#include "engine/shape/ParserData.h"

class vemo_OBJParser : public vemo_ParserBase {
public:
  ~vemo_OBJParser() override;

  // Polygons become triangles (ear clipping in the polygon's plane), as a
  // face set needs; a file of quadrilaterals only keeps them. Off, every
  // polygon stays one face (a solid's loop).
  void setTriangulate(bool flag) { triangulate_ = flag; }

  // materialFlag: faces are drawn with their own materials (material mode 2)
  // when the file names any, otherwise the shape with one (mode 1).
  bool readOBJFile(const std::string& fileName, bool materialFlag);
  // A memory block; mtllib files are looked up in folder.
  bool readOBJData(const char* data, size_t size, bool materialFlag, const std::string& folder = "");

private:
  struct NamedMaterial {
    std::string name;
    vemo_Material material;
  };

  bool readOBJ(vemo_TextInput& in, bool materialFlag);
  bool handleLine(vemo_TextInput& in, std::string_view line);
  bool readVertex(vemo_TextInput& in, std::string_view rest);
  bool readFace(vemo_TextInput& in, std::string_view rest);
  void useMaterial(std::string_view name);
  void readMaterialLibrary(std::string_view names);
  bool readMaterialFile(const std::string& path);
  bool build(bool materialFlag);

  bool triangulate_ = true;
  std::string folder_;
  vemo_FaceList faces_;
  size_t texCoordCount_ = 0;
  size_t normalCount_ = 0;
  // Per face, the number of its usemtl name in usedNames_ (-1 before any).
  std::vector<int32_t> faceMaterial_;
  std::vector<std::string> usedNames_;
  int32_t currentMaterial_ = -1;
  std::vector<NamedMaterial> library_;
  size_t skippedElements_ = 0;
};
