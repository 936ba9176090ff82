// A failed load or save leaves its reason on the shape (getLastFailure),
// naming the file; error-queue records made while a shape loads name it too.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/image/IFSTexture.h"
#include "engine/image/MeshTexture.h"
#include "engine/image/RectTexture.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/shape/PLYFormat.h"
#include "engine/shape/Point.h"
#include "engine/solid/Solid.h"
#include "support/ErrorCapture.h"
#include "support/FileText.h"

namespace {
// A single triangle, one facet, used where a load has to succeed; the face count of 1 checked
// after loading it comes from this one facet.
const char* const CUBE_FACET =
    "solid t\n"
    " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n endfacet\n"
    "endsolid t\n";

// Two triangles that touch at the origin only: a bow tie.
const char* const BOW_TIE =
    "solid t\n"
    "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
    "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex -1 0 0\nvertex 0 -1 0\nendloop\nendfacet\n"
    "endsolid t\n";

// EXPECT_TRUE records a failed write without stopping the test, and the path is returned either
// way, so the case that uses it then fails on its own expectation.
std::string written(const std::string& name, const std::string& text) {
  const std::string path = tempPath(name);
  EXPECT_TRUE(writeFile(path, text));
  return path;
}

// run fills file with the path it actually used, so the "{}" in reason can be replaced with that
// path after the run.
struct FailureCase {
  const char* what;
  std::function<bool(vemo_ParserData&, std::string& file)> run;
  // The reason after "<file>: ", or the whole text when it names the file itself.
  std::string reason;
  // Set only by cases whose run casts the shape to vemo_Solid; the loop then hands it the solid
  // instead of the face set.
  bool solid = false;
};

// A pentagon solid, which DXF cannot hold.
void makePentagon(vemo_Solid& solid) {
  // Indices given to buildFromFaces count from 1, so {1, 2, 3, 4, 5} names all five vertices.
  // ASSERT_TRUE in a void helper returns from the helper only, and the calling case goes on to
  // save.
  std::vector<vemo_Vector> v = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}};
  ASSERT_TRUE(solid.buildFromFaces(v, {{1, 2, 3, 4, 5}}, nullptr, 1));
}
}  // namespace

TEST(FailureReasonTest, EveryFailedLoadAndSaveSaysWhyOnTheShape) {
  const std::vector<FailureCase> cases = {
      {"missing file",
       [](vemo_ParserData& s, std::string& f) {
         // The file is never written, so opening it fails and the reason carries no "file: "
         // prefix.
         f = tempPath("no-such.stl");
         return s.loadSTL(f, true);
       },
       "cannot open {}"},
      {"bad line",
       [](vemo_ParserData& s, std::string& f) {
         f = written("bad-line.stl", "solid t\nfacet normal 0 0 1\nendloop\n");
         return s.loadSTL(f, false);
       },
       "{}: line 3: endloop without outer loop"},
      {"unsupported feature",
       [](vemo_ParserData& s, std::string& f) {
         // The "bin" in the header marks a binary .x file. The dynamic_cast succeeds only because
         // this case leaves solid false, so s is the face set.
         f = written("binary.x", "xof 0303bin 0032\n");
         return dynamic_cast<vemo_IndexFaceSet&>(s).loadD3DX(f, "", -1);
       },
       "{}: binary .x files are not read (vemo_D3DXParser::ReadData code 9)"},
      {"not the format",
       [](vemo_ParserData& s, std::string& f) {
         // Only a version 1.0 text header is recognised, so a 2.0 header is refused before any
         // chunk is read.
         f = written("not.mqo", "Metasequoia Document\nFormat Text Ver 2.0\n");
         return s.loadMQO(f, "obj1", 1, 1, 1);
       },
       "{}: not a \"Metasequoia Document Format Text Ver 1.0\" file"},
      {"unwritable path",
       [](vemo_ParserData& s, std::string& f) {
         // The folder does not exist, so opening for writing fails and the system's text follows
         // the path.
         f = tempPath("no-such-folder/out.stl");
         return s.saveSTL(f, false);
       },
       "cannot open {} for writing: No such file or directory"},
      {"full disk",
       [](vemo_ParserData& s, std::string& f) {
         // Opening /dev/full succeeds and writes to it fail with "No space left on device", so
         // this reaches the write error rather than the open error.
         f = "/dev/full";
         return s.saveSTL(f, true);
       },
       "cannot write {}: No space left on device"},
      {"face the format cannot hold",
       [](vemo_ParserData& s, std::string& f) {
         // The cast holds because this case sets solid, so s is the vemo_Solid.
         makePentagon(dynamic_cast<vemo_Solid&>(s));
         f = tempPath("pentagon.dxf");
         return s.saveDXF(f, true);
       },
       "{}: face 1 has 5 corners; a 3DFACE takes 3 or 4", true},
  };
  // Each case gets new shapes, so a reason left by an earlier case cannot match this one.
  for (const FailureCase& c : cases) {
    vemo_IndexFaceSet faceSet;
    vemo_Solid solid;
    // Both branches of ?: need one type, hence the static_cast of the solid to the shared base.
    vemo_ParserData& shape = c.solid ? static_cast<vemo_ParserData&>(solid) : faceSet;
    std::string file;
    EXPECT_FALSE(c.run(shape, file)) << c.what;
    std::string expected = c.reason;
    // Every reason in the table holds exactly one "{}", which becomes the path the run stored.
    expected.replace(expected.find("{}"), 2, file);
    EXPECT_EQ(shape.getLastFailure(), expected) << c.what;
  }
}

// A failed load sets the reason and a later successful load on the same shape empties it again.
TEST(FailureReasonTest, ASuccessClearsTheReason) {
  vemo_IndexFaceSet shape;
  EXPECT_FALSE(shape.loadSTL(tempPath("absent.stl"), false));
  EXPECT_FALSE(shape.getLastFailure().empty());
  // Streaming the reason onto the assertion shows why the load failed if it does.
  ASSERT_TRUE(shape.loadSTL(written("one.stl", CUBE_FACET), false)) << shape.getLastFailure();
  EXPECT_EQ(shape.getLastFailure(), "");
  EXPECT_EQ(shape.getFaceCount(), 1);
}

// With strict loading the bow tie's shared corner is not repaired, and the build is refused.
TEST(FailureReasonTest, ARefusedBuildGivesTheShapesReport) {
  vemo_Solid solid;
  solid.setStrictLoad(true);
  const std::string file = written("bow-tie.stl", BOW_TIE);
  ASSERT_FALSE(solid.loadSTL(file, true, 0.0));
  const std::string& reason = solid.getLastFailure();
  // rfind at position 0 tests for a prefix only; the end of the reason, after "(vemo_", is not
  // compared.
  EXPECT_EQ(reason.rfind(file + ": the shape refused the faces (vemo_", 0), 0u) << reason;
}

// Without strict loading the same bow tie loads: the corner both triangles share is split, and the
// one record says so, naming the file.
TEST(FailureReasonTest, RecordsOfALoadNameTheFile) {
  const std::string file = written("bow-tie-repaired.stl", BOW_TIE);
  ErrorCapture capture;
  vemo_Solid solid;
  ASSERT_TRUE(solid.loadSTL(file, true, 0.0)) << solid.getLastFailure();
  EXPECT_TRUE(
      onlyError(capture, "vemo_Solid", "loadSTL", 1,
                file + ": 0 degenerate faces skipped, 1 vertices split, 0 faces skipped on non-manifold edges"));

  // Only the .x load's record is expected in what take() returns here, with the method ReadData
  // and the file path as its whole message.
  vemo_IndexFaceSet shape;
  const std::string binary = written("binary-record.x", "xof 0303bin 0032\n");
  ASSERT_FALSE(shape.loadD3DX(binary, "", -1));
  const std::vector<vemo_ErrorRecord> records = capture.take();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].methodName, "ReadData");
  EXPECT_EQ(records[0].message, binary);
}

// The data file calls, readData and writeData, keep the same kinds of reason as the loaders: open
// failure, bad content, write failure.
TEST(FailureReasonTest, TheSolidsDataFileSaysWhyToo) {
  vemo_Solid solid;
  const std::string missing = tempPath("absent.vdf");
  EXPECT_FALSE(solid.readData(missing, true));
  EXPECT_EQ(solid.getLastFailure(), "cannot open " + missing);
  const std::string garbage = written("garbage.vdf", "not a data file\n");
  EXPECT_FALSE(solid.readData(garbage, true));
  EXPECT_EQ(solid.getLastFailure(), garbage + ": not an engine data file, or a damaged one");
  const std::string folder = tempPath("no-folder/out.vdf");
  EXPECT_FALSE(solid.writeData(folder, 0));
  EXPECT_EQ(solid.getLastFailure(), "cannot write " + folder + ": No such file or directory");
}

namespace {
// A failure of any object that reads or writes files: run fails and gives the
// object's getLastFailure.
struct AnyFailureCase {
  // Names the case in failure messages.
  const char* what;
  // run sets file to the path it used and failure to the object's reason, and returns whether the
  // operation succeeded.
  std::function<bool(std::string& file, std::string& failure)> run;
  std::string reason;  // with {} for the file's name
};

// Builds each case's run on a new Shape; the reason is copied out before the shape is destroyed at
// the end of the lambda.
template <typename Shape, typename Run>
std::function<bool(std::string&, std::string&)> on(Run run) {
  return [run](std::string& file, std::string& failure) {
    Shape shape;
    const bool ok = run(shape, file);
    failure = shape.getLastFailure();
    return ok;
  };
}

// Adds count points (i, 2i, 3i), so the saved size grows with count; always returns true.
bool manyPoints(vemo_Point& points, int count) {
  for (int i = 0; i < count; ++i) points.addPoint(vemo_Vector(i, 2.0 * i, 3.0 * i));
  return true;
}

// One triangle with indices counted from 1, giving the face set something to save.
bool aTriangle(vemo_IndexFaceSet& shape) {
  return shape.buildFromFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}, nullptr, 0);
}

const char* const MQO_TEXT = "Metasequoia Document\nFormat Text Ver 2.0\n";
// The text a PLY save gives for a format code outside 0, 1 and 2.
const char* const UNKNOWN_FORMAT = "unknown PLY format 7 (0 ASCII, 1 binary little endian, 2 big endian)";
}  // namespace

// The point set and the texture shapes keep the reason of their file
// operations too, and a PLY save says what the system said.
TEST(FailureReasonTest, PointSetsTexturesAndPLYSavesSayWhy) {
  // Each case runs on a new object through on<>, so no reason carries over between cases.
  const std::vector<AnyFailureCase> cases = {
      {"points: missing file", on<vemo_Point>([](vemo_Point& p, std::string& f) {
         // f is assigned inside the call so the path is known even though the load fails.
         return p.loadPLY(f = tempPath("absent.ply"));
       }),
       "cannot open {}"},
      {"points: bad header", on<vemo_Point>([](vemo_Point& p, std::string& f) {
         f = written("int64.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty int64 x\nend_header\n1\n");
         return p.loadPLY(f);
       }),
       "{}: line 4: unknown property type \"int64\""},
      {"points: missing folder", on<vemo_Point>([](vemo_Point& p, std::string& f) {
         manyPoints(p, 3);
         return p.savePLY(f = tempPath("no-folder/cloud.ply"), PLY_ASCII);
       }),
       "cannot open {} for writing: No such file or directory"},
      {"points: full disk, small", on<vemo_Point>([](vemo_Point& p, std::string& f) {
         manyPoints(p, 3);
         // Three points fit in the stream's buffer, so the write error shows only when the buffer
         // is flushed.
         return p.savePLY(f = "/dev/full", PLY_BINARY_LITTLE_ENDIAN);
       }),
       "cannot write {}: No space left on device"},
      {"points: full disk, blocks past the stream's buffer", on<vemo_Point>([](vemo_Point& p, std::string& f) {
         // 20000 points overflow the stream's buffer, so writes to /dev/full fail while blocks are
         // still being written, not only at the last flush.
         manyPoints(p, 20000);
         return p.savePLY(f = "/dev/full", PLY_BINARY_BIG_ENDIAN);
       }),
       "cannot write {}: No space left on device"},
      {"points: unknown format", on<vemo_Point>([](vemo_Point& p, std::string& f) {
         manyPoints(p, 3);
         // Format 7 is outside the three known codes, so the save refuses before writing any
         // point.
         return p.savePLY(f = tempPath("format7.ply"), 7);
       }),
       std::string("{}: ") + UNKNOWN_FORMAT},
      {"face set PLY: full disk", on<vemo_IndexFaceSet>([](vemo_IndexFaceSet& s, std::string& f) {
         // If aTriangle failed, && would skip the save and leave f empty; the expected reason then
         // would not match.
         return aTriangle(s) && s.savePLY(f = "/dev/full", PLY_ASCII);
       }),
       "cannot write {}: No space left on device"},
      {"face set PLY: missing folder", on<vemo_IndexFaceSet>([](vemo_IndexFaceSet& s, std::string& f) {
         return aTriangle(s) && s.savePLY(f = tempPath("no-folder/t.ply"), PLY_ASCII);
       }),
       "cannot open {} for writing: No such file or directory"},
      {"solid PLY: unknown format", on<vemo_Solid>([](vemo_Solid& s, std::string& f) {
         // An empty solid is enough: the format code is refused whatever the shape holds.
         return s.savePLY(f = tempPath("format7-solid.ply"), 7);
       }),
       std::string("{}: ") + UNKNOWN_FORMAT},
      {"texture: missing picture", on<vemo_RectTexture>([](vemo_RectTexture& t, std::string& f) {
         return t.readPNG((f = tempPath("absent.png")).c_str());
       }),
       "cannot open {}: No such file or directory"},
      {"texture: not a picture", on<vemo_RectTexture>([](vemo_RectTexture& t, std::string& f) {
         return t.readPNG((f = written("text.png", "just text\n")).c_str());
       }),
       "{}: not a PNG file this reader takes, or a damaged one"},
      {"texture: a folder", on<vemo_RectTexture>([](vemo_RectTexture& t, std::string& f) {
         // TempDir names a directory, which the JPEG reader refuses as not a regular file.
         f = ::testing::TempDir();
         return t.readJPG(f.c_str());
       }),
       "{}: not a regular file"},
      {"texture: damaged BMP in memory", on<vemo_RectTexture>([](vemo_RectTexture& t, std::string& f) {
         // No file is involved, so f is set to the words the reason uses in place of a file name.
         f = "memory block";
         // The "BM" mark followed by only three bytes is too short to be a BMP this reader takes.
         const uint8_t bytes[] = {'B', 'M', 1, 2, 3};
         return t.readBMPData(bytes, sizeof bytes);
       }),
       "{}: not a BMP file this reader takes, or a damaged one"},
      {"face set texture: MQO", on<vemo_IFSTexture>([](vemo_IFSTexture& t, std::string& f) {
         return t.readMQOFile(f = written("tex.mqo", MQO_TEXT), "obj1", -1, 1);
       }),
       "{}: not a \"Metasequoia Document Format Text Ver 1.0\" file"},
      {"face set texture: .x", on<vemo_IFSTexture>([](vemo_IFSTexture& t, std::string& f) {
         return t.readD3DXFile(f = written("tex.x", "xof 0303bin 0032\n"), "", -1);
       }),
       "{}: binary .x files are not read (vemo_D3DXParser::ReadData code 9)"},
      {"mesh texture: missing MQO", on<vemo_MeshTexture>([](vemo_MeshTexture& t, std::string& f) {
         return t.readMQOFile(f = tempPath("absent.mqo"), "obj1", 1);
       }),
       "cannot open {}"},
  };
  // Same check as the shape cases: run, then compare the reason with the path put in.
  for (const AnyFailureCase& c : cases) {
    std::string file, failure;
    EXPECT_FALSE(c.run(file, failure)) << c.what;
    std::string expected = c.reason;
    expected.replace(expected.find("{}"), 2, file);
    EXPECT_EQ(failure, expected) << c.what;
  }
}

// Texture and point set both clear their reason on success, as the shapes do.
TEST(FailureReasonTest, ASuccessfulReadClearsTheTexturesAndPointSetsReason) {
  vemo_RectTexture texture;
  EXPECT_FALSE(texture.readPNG(tempPath("absent.png").c_str()));
  EXPECT_FALSE(texture.getLastFailure().empty());
  // A 3 by 2 image written here gives readPNG a valid file without a fixture.
  vemo_Image image(3, 2);
  const std::string png = tempPath("tiny.png");
  ASSERT_TRUE(image.writePNG(png, true));
  ASSERT_TRUE(texture.readPNG(png.c_str()));
  EXPECT_EQ(texture.getLastFailure(), "");

  vemo_Point points;
  EXPECT_FALSE(points.loadPLY(tempPath("absent.ply")));
  // A save after the failed load succeeds and empties the reason the load left.
  manyPoints(points, 4);
  const std::string ply = tempPath("four.ply");
  ASSERT_TRUE(points.savePLY(ply, PLY_ASCII)) << points.getLastFailure();
  EXPECT_EQ(points.getLastFailure(), "");
  // Reading back the file just saved gives the same 4 points.
  ASSERT_TRUE(points.loadPLY(ply));
  EXPECT_EQ(points.getPointCount(), 4);
}
