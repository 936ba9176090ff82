// Debian's assimp test models loaded into merged half-edge solids. The
// facet count of each file comes from `assimp info -r`; OpenMesh, given the
// same merged lists and the same faces left out, is the oracle for the
// vertex, edge and face counts. The bulk build must equal the element build
// on every list the readers hand on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/file/DXFParser.h"
#include "engine/file/STLParser.h"
#include "engine/file/VRMLParser.h"
#include "engine/solid/DataBase.h"
#include "engine/solid/IFSetHandle.h"
#include "engine/solid/Solid.h"
#include "support/ErrorCapture.h"
#include "tests/engine/file/FaceCollector.h"

#ifdef VEMO_HAVE_OPENMESH
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>
#pragma GCC diagnostic pop
#endif

namespace {
const std::string MODELS = "/usr/share/assimp/models/";

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

long assimpFaces(const std::string& path) {
  long faces = -1;
  FILE* p = popen(("assimp info '" + path + "' -r 2>/dev/null").c_str(), "r");
  if (!p) return faces;
  char line[512];
  while (std::fgets(line, sizeof line, p)) std::sscanf(line, "Faces: %ld", &faces);
  pclose(p);
  return faces;
}

struct Model {
  const char* file;
  // Reads the file with merging into a reader target.
  std::function<bool(vemo_ParserData&, const std::string&)> read;
  std::function<bool(vemo_Solid&, const std::string&)> load;
};

bool readSTL(vemo_ParserData& t, const std::string& f) {
  vemo_STLParser p;
  p.setTarget(&t);
  return p.readSTLFile(f, true);
}
bool readDXF(vemo_ParserData& t, const std::string& f) {
  vemo_DXFParser p;
  p.setTarget(&t);
  return p.readDXFFile(f, true);
}
bool readVRML(vemo_ParserData& t, const std::string& f) {
  vemo_VRMLParser p;
  p.setTarget(&t);
  return p.readVRMLFile(f, false, true);
}
bool loadSTL(vemo_Solid& s, const std::string& f) { return s.loadSTL(f, true, 0.0); }
bool loadDXF(vemo_Solid& s, const std::string& f) { return s.loadDXF(f, true); }
bool loadVRML(vemo_Solid& s, const std::string& f) { return s.loadVRML(f, false, true); }

// Every file of the set that our merging readers take.
const Model MODELS_READ[] = {
    {"STL/Spider_ascii.stl", readSTL, loadSTL},
    {"STL/sphereWithHole.stl", readSTL, loadSTL},
    {"STL/triangle.stl", readSTL, loadSTL},
    {"STL/triangle_with_empty_solid.stl", readSTL, loadSTL},
    {"STL/triangle_with_two_solids.stl", readSTL, loadSTL},
    {"STL/formatDetection", readSTL, loadSTL},
    {"DXF/PinkEggFromLW.dxf", readDXF, loadDXF},
    {"WRL/Wuson.wrl", readVRML, loadVRML},
};

class SolidModelsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!exists("/usr/bin/assimp") || !exists(MODELS)) GTEST_SKIP() << "assimp-utils or assimp-testmodels not installed";
  }
};

#ifdef VEMO_HAVE_OPENMESH
struct Counts {
  long vertices = 0, edges = 0, faces = 0, degenerate = 0, skipped = 0;
};

// A face that names a vertex twice or spans no area: its Newell normal
// vanishes against the squared lengths of its sides.
bool isDegenerate(const FaceCollector& lists, const std::vector<int>& face) {
  for (size_t i = 0; i < face.size(); ++i)
    for (size_t j = i + 1; j < face.size(); ++j)
      if (face[i] == face[j]) return true;
  if (face.size() < 3) return true;
  double n[3] = {0, 0, 0}, sides = 0;
  for (size_t i = 0; i < face.size(); ++i) {
    const vemo_Vector& a = lists.vertices[size_t(face[i] - 1)];
    const vemo_Vector& b = lists.vertices[size_t(face[(i + 1) % face.size()] - 1)];
    n[0] += (a.y - b.y) * (a.z + b.z);
    n[1] += (a.z - b.z) * (a.x + b.x);
    n[2] += (a.x - b.x) * (a.y + b.y);
    sides += (b - a).lengthSquared();
  }
  return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) <= 1e-12 * sides;
}

// OpenMesh given the merged lists without the degenerate faces; the faces
// it refuses are counted, and every vertex where it keeps several open fans
// counts once per fan, as our build splits it.
Counts openMeshCounts(const FaceCollector& lists) {
  OpenMesh::PolyMesh_ArrayKernelT<> mesh;
  std::vector<OpenMesh::VertexHandle> handles;
  for (const vemo_Vector& p : lists.vertices) handles.push_back(mesh.add_vertex({float(p.x), float(p.y), float(p.z)}));
  Counts counts;
  for (size_t f = 0; f < lists.faces.size(); ++f) {
    if (isDegenerate(lists, lists.faces[f])) {
      ++counts.degenerate;
      continue;
    }
    std::vector<OpenMesh::VertexHandle> corners;
    for (int k : lists.faces[f]) corners.push_back(handles[size_t(k - 1)]);
    counts.skipped += !mesh.add_face(corners).is_valid();
  }
  counts.vertices = long(mesh.n_vertices());
  for (auto v : mesh.vertices()) {
    long open = 0;
    for (auto h : mesh.voh_range(v)) open += mesh.is_boundary(h);
    if (open > 1) counts.vertices += open - 1;
  }
  counts.edges = long(mesh.n_edges());
  counts.faces = long(mesh.n_faces());
  return counts;
}
#endif

}  // namespace

TEST_F(SolidModelsTest, EveryModelLoadsRepairedAndAgreesWithOpenMesh) {
  for (const Model& model : MODELS_READ) {
    const std::string path = MODELS + model.file;
    FaceCollector lists;
    ASSERT_TRUE(model.read(lists, path)) << model.file;
    vemo_Solid solid;
    ErrorCapture errors;
    ASSERT_TRUE(model.load(solid, path)) << model.file;
    const vemo_BuildRepairs& repairs = solid.getLoadRepairs();
    const std::vector<vemo_ErrorRecord> reports = errors.take();
    ASSERT_EQ(reports.size(), repairs.any() ? 1u : 0u) << model.file;
    if (repairs.any()) {
      EXPECT_EQ(reports[0].message.rfind(path + ": ", 0), 0u) << reports[0].message;
    }
    EXPECT_TRUE(solid.getDataBase()->Check()) << model.file;
    // assimp does not read every file raw (Wuson.wrl); the reader's count stands then.
    const long assimp = assimpFaces(path);
    const long facets = assimp >= 0 ? assimp : long(lists.faces.size());
    EXPECT_EQ(long(lists.faces.size()), facets) << model.file;
    EXPECT_EQ(solid.countLoops() + repairs.degenerateFaces + repairs.nonManifoldFaces, facets) << model.file;
    EXPECT_EQ(solid.countVertices(), long(lists.vertices.size()) + repairs.splitVertices) << model.file;
    EXPECT_EQ(solid.getLoopList().size(), size_t(solid.countLoops())) << model.file;
#ifdef VEMO_HAVE_OPENMESH
    const Counts oracle = openMeshCounts(lists);
    EXPECT_EQ(oracle.degenerate, repairs.degenerateFaces) << model.file;
    EXPECT_EQ(solid.countLoops() + repairs.nonManifoldFaces, oracle.faces + oracle.skipped) << model.file;
    if (oracle.skipped == repairs.nonManifoldFaces) {
      EXPECT_EQ(solid.countVertices(), oracle.vertices) << model.file;
      EXPECT_EQ(solid.countEdges(), oracle.edges) << model.file;
      EXPECT_EQ(solid.countLoops(), oracle.faces) << model.file;
    } else {
      // OpenMesh also refuses a face that would touch a vertex whose fan is
      // already closed; this build keeps it and gives it a vertex of its own.
      EXPECT_GT(oracle.skipped, repairs.nonManifoldFaces) << model.file;
      EXPECT_GT(repairs.splitVertices, 0) << model.file;
    }
#endif
  }
}

TEST_F(SolidModelsTest, StrictLoadsRefuseWhatNeedsRepair) {
  vemo_Solid solid;
  solid.setStrictLoad(true);
  ErrorCapture errors;
  EXPECT_FALSE(solid.loadSTL(MODELS + "STL/Spider_ascii.stl", true, 0.0));
  const std::vector<vemo_ErrorRecord> reports = errors.take();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].methodName, "DefineNewEH");
  EXPECT_EQ(reports[0].errorCode, 2);
  EXPECT_EQ(solid.countVertices(), 0);
  const std::string withHole = MODELS + "STL/sphereWithHole.stl";
  EXPECT_FALSE(solid.loadSTL(withHole, true, 0.0));
  EXPECT_TRUE(onlyError(errors, "vemo_IFSetHandle", "SearchUndefLoop", 1, withHole + ": Half Edge Count Error."));
}

TEST_F(SolidModelsTest, TheBulkBuildEqualsTheElementBuildOnEveryModel) {
  for (const Model& model : MODELS_READ) {
    FaceCollector lists;
    ASSERT_TRUE(model.read(lists, MODELS + model.file)) << model.file;
    for (int flag : {0, 1}) {
      vemo_DataBase bulk, byElement;
      ErrorCapture errors;
      const bool built = vemo_IFSetHandle(&bulk).buildTopology(lists.vertices, lists.faces, flag);
      const std::vector<vemo_ErrorRecord> bulkReports = errors.take();
      EXPECT_EQ(vemo_IFSetHandle(&byElement).buildTopologyByElement(lists.vertices, lists.faces, flag), built)
          << model.file;
      const std::vector<vemo_ErrorRecord> elementReports = errors.take();
      EXPECT_TRUE(bulk == byElement) << model.file << " flag " << flag;
      ASSERT_EQ(bulkReports.size(), elementReports.size()) << model.file;
      for (size_t k = 0; k < bulkReports.size(); ++k) EXPECT_EQ(bulkReports[k].text(), elementReports[k].text());
    }
  }
}
