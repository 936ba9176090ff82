/*
 * Drives the HRC, RDS and SRF text readers over small in-memory inputs through failureOf, which
 * reports "ok" or the parser's line-numbered failure text. Targets are either FaceCollector
 * objects, whose counters and lists record what a parser built, or solids. A refused HRC file must
 * leave its target untouched, while the SRF reader is expected to clear a solid before reading.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/file/HRCParser.h"
#include "engine/file/RDSParser.h"
#include "engine/file/SRFParser.h"
#include "engine/solid/Solid.h"
#include "tests/engine/file/FaceCollector.h"

namespace {
// Builds a tetrahedron of four triangles; the last polygon declares nodesOfLast nodes but always
// lists three, so only 3 gives a consistent file.
std::string hrcTetra(int nodesOfLast) {
  std::string text =
      "HRCH: Softimage 4D Creative Environment v3.00\n\nmodel\n{\n mesh\n {\n  vertices 4\n  {\n"
      "   [0] position 0 0 0\n   [1] position 1 0 0\n   [2] position 0 1 0\n   [3] position 0 0 1\n  }\n"
      "  polygons 4\n  {\n";
  const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
  for (int f = 0; f < 4; ++f) {
    text += "   [" + std::to_string(f) + "] nodes " + std::to_string(f == 3 ? nodesOfLast : 3) + "\n   {\n";
    for (int k = 0; k < 3; ++k)
      text += "    [" + std::to_string(k) + "] vertex " + std::to_string(faces[f][k]) + "\n        normal 0 0 0\n";
    text += "   }\n";
  }
  return text + "  }\n }\n}";
}

// The target is set before the read, and the lambda picks the entry point and its arguments.
template <typename Parser, typename Read>
std::string failureOf(vemo_ParserData& target, Read read) {
  Parser parser;
  parser.setTarget(&target);
  return read(parser) ? std::string("ok") : parser.getFailure();
}
}  // namespace

TEST(MoreReaderTest, HrcTetrahedronBuildsAClosedSolid) {
  const std::string text = hrcTetra(3);
  vemo_Solid solid;
  EXPECT_EQ(failureOf<vemo_HRCParser>(solid, [&](vemo_HRCParser& p) { return p.readHRCData(text.data(), text.size()); }),
            "ok");
  EXPECT_EQ(solid.countVertices(), 4);
  EXPECT_EQ(solid.countLoops(), 4);
  EXPECT_EQ(solid.countEdges(), 6);
}

TEST(MoreReaderTest, HrcRefusalsLeaveTheTarget) {
  struct Case {
    std::string text, failure;
  } cases[] = {
      {hrcTetra(4), "line 51: polygon whose vertices differ from its nodes count"},
      {"HRCH: Softimage\n", "line 1: first line is not the Softimage header"},
      {hrcTetra(3).replace(hrcTetra(3).find("vertices 4"), 10, "vertices 5"), "line 13: vertex count differs from the list"},
      {hrcTetra(3).replace(hrcTetra(3).find("polygons 4"), 10, "polygons 3"), "line 52: polygon count differs from the list"},
  };
  for (const Case& c : cases) {
    FaceCollector target;
    EXPECT_EQ(failureOf<vemo_HRCParser>(target, [&](vemo_HRCParser& p) { return p.readHRCData(c.text.data(), c.text.size()); }),
              c.failure);
    // Neither a clear nor a build may reach the target on refusal.
    EXPECT_EQ(target.clears + target.builds, 0);
  }
}

TEST(MoreReaderTest, RdsMergesPerMeshAndSkipsIndicesBeyondTheMap) {
  const std::string text =
      "3DC file\nvmda\nVrts {\n VerS {\n  Posn 0 0 0\n }\n VerS {\n  Posn 1 0 0\n }\n"
      " VerS {\n  Posn 1 1 0\n }\n VerS {\n  Posn 1 0 0\n }\n}\nPgns {\n Pgon 0,1,2\n Pgon 2,3,0,99\n}\n";
  // The fourth vertex repeats the second, so merging leaves three; the file's zero-based indices
  // reach the target one-based, and 99, beyond the four vertices, is dropped. So 2,3,0 gives (3,
  // 4, 1), or (3, 2, 1) once vertex 4 merges into vertex 2.
  for (bool merge : {false, true}) {
    FaceCollector target;
    EXPECT_EQ(failureOf<vemo_RDSParser>(target,
                                        [&](vemo_RDSParser& p) { return p.readRDSData(text.data(), text.size(), merge); }),
              "ok");
    EXPECT_EQ(target.vertices.size(), merge ? 3u : 4u);
    ASSERT_EQ(target.faces.size(), 2u);
    EXPECT_EQ(target.faces[1], merge ? (std::vector<int>{3, 2, 1}) : (std::vector<int>{3, 4, 1}));
  }
  FaceCollector target;
  EXPECT_EQ(failureOf<vemo_RDSParser>(target, [](vemo_RDSParser& p) { return p.readRDSData("3D\n", 3, false); }),
            "line 1: first line does not begin with \"3DC\"");
}

TEST(MoreReaderTest, SrfFacesAndRefusals) {
  const std::string good = "SURF\nV 0 0 0\nV 1 0 0\nV 0 1 0\nF\nV 0\nV 1\nV 2\nE\nF\nV 2\nV 1\nV 0\nE";
  FaceCollector target;
  EXPECT_EQ(failureOf<vemo_SRFParser>(target, [&](vemo_SRFParser& p) { return p.readSRFData(good.data(), good.size()); }),
            "ok");
  EXPECT_EQ(target.faces, (std::vector<std::vector<int>>{{1, 2, 3}, {3, 2, 1}}));
  struct Case {
    std::string text, failure;
  } cases[] = {
      {"SUR\n", "line 1: first line holds no \"SURF\""},
      {"SURF\nV 0 0 0\nX\n", "line 3: vertex list not followed by \"F\""},
      {"SURF\nV 0 0 0\nF\nV 1\nE\n", "line 4: face vertex outside the list"},
  };
  for (const Case& c : cases) {
    vemo_Solid solid;
    // A prebuilt triangle shows the solid is emptied even when the read fails.
    ASSERT_TRUE(solid.buildFromFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}, nullptr, 0));
    EXPECT_EQ(failureOf<vemo_SRFParser>(solid, [&](vemo_SRFParser& p) { return p.readSRFData(c.text.data(), c.text.size()); }),
              c.failure);
    EXPECT_EQ(solid.countVertices(), 0) << "the solid is cleared before the read";
  }
}
