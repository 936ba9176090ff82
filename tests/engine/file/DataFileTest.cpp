/*
 * Round trips of the solid data store (vertices, half-edges, edges and loops, with their ID lists)
 * through the text and binary forms written by vemo_FileOutput and read by vemo_FileInput, and
 * round trips of the material palette blocks. A small hand-built store fixes the exact text and
 * byte layout. An edited sphere with holes in its ID ranges checks that slots, free lists, links,
 * materials, sizes and widths come back unchanged. The damage tests change or cut a good block and
 * require three things: the read fails, the store is left empty or the palette unchanged, and
 * either one error with the expected code is reported or none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/file/FileInput.h"
#include "engine/file/FileOutput.h"
#include "engine/shape/Line.h"
#include "engine/shape/Palette.h"
#include "engine/solid/Solid.h"
#include "support/ErrorCapture.h"
#include "support/FileText.h"

namespace {
std::string temp(const char* name) { return tempPath(name); }

// Three vertex slots (2 free), one half-edge, one edge, one loop, with a
// material, a point size and a line width: small enough to spell out.
void tinyStore(vemo_DataBase& db) {
  vemo_Vertex v1 = db.newVertex();
  vemo_Vertex v2 = db.newVertex();
  // The third slot means that dropping v2 later leaves a hole below the highest ID.
  db.newVertex();
  vemo_Half h = db.newHalf();
  vemo_Edge e = db.newEdge();
  vemo_Loop l = db.newLoop();
  v1.setPos(vemo_Vector(1.5, 2, -3));
  v1.setMaterialID(4);
  v1.setMaterialMode(2);
  v1.setPointSize(0.5);
  v1.setOneH(h);
  h.setV(v1);
  // The single half-edge is its own next and previous half-edge, a loop of length one.
  h.setNH(h);
  h.setPH(h);
  h.setPL(l);
  h.setPE(e);
  e.setLH(h);
  e.setLineWidth(2);
  l.setOneH(h);
  l.setMaterialID(7);
  // Dropping vertex 2 puts its ID on the free list while the highest ID stays 3.
  db.dropVertex(v2);
}

// The text form of tinyStore. The num line gives the slot count of each kind. A v line holds ID,
// material, mode, half-edge, position and point size, with -1 for unset; free slot 2 writes ID -1.
// The e line ends with the width 2, and the l line carries material 7 and half-edge 1. Each admin
// block gives the number of free IDs and the slot count, then the free IDs (here only vertex 2).
const char* const TINY_TEXT =
    "$VEMO_DATA_FILE$\n"
    "$VER: 2 0 1 $\n"
    "num\t3\t1\t1\t1\n"
    "vData\n"
    "\tv\t1\t4\t2\t1\t1.5 2 -3 0.5\n"
    "\tv\t-1\t-1\t1\t-1\t0 0 0 -1\n"
    "\tv\t3\t-1\t1\t-1\t0 0 0 -1\n"
    "hData\n"
    "\th\t1\t1\t1\t1\t1\n"
    "eData\n"
    "\te\t1\t-1\t1\t1\t-1 2\n"
    "lData\n"
    "\tl\t1\t7\t1\t1\n"
    "vadmin\n"
    "\t1\t3\n"
    "\t\t2\n"
    "hadmin\n"
    "\t0\t1\n"
    "eadmin\n"
    "\t0\t1\n"
    "ladmin\n"
    "\t0\t1\n";

// Writes the whole store, header included, into a string. withSizes decides whether point sizes
// and line widths are written.
std::string written(vemo_DataBase& db, int mode, bool withSizes = true) {
  vemo_FileOutput out(&db);
  out.setWithSizes(withSizes);
  std::string block;
  EXPECT_TRUE(out.writeDataBlock(block, mode));
  return block;
}

bool readBack(vemo_DataBase& db, const char* data, size_t size, bool withSizes = true) {
  vemo_FileInput in(&db);
  in.setWithSizes(withSizes);
  return in.readDataBlock(data, size);
}

bool readBack(vemo_DataBase& db, const std::string& block, bool withSizes = true) {
  return readBack(db, block.data(), block.size(), withSizes);
}

// A text cut inside its last line may still read (a shorter last number).
size_t lastLineStart(const std::string& text) { return text.rfind('\n', text.size() - 2) + 1; }

// A store counts as empty when no kind has any slot, which is the state every failed read must
// leave.
bool isEmpty(const vemo_DataBase& db) {
  return db.getVertexIDs().getHighestID() == 0 && db.getHalfIDs().getHighestID() == 0 &&
         db.getEdgeIDs().getHighestID() == 0 && db.getLoopIDs().getHighestID() == 0;
}

// Same slots, same free-ID lists in the same order, same links, materials,
// sizes and widths; positions within tolerance (text keeps six digits).
void expectSameStore(const vemo_DataBase& a, const vemo_DataBase& b, double tolerance, bool sizes = true) {
  // The four ID admins in the order vertex, half-edge, edge, loop; "kind k" in a failure message
  // indexes this order.
  const vemo_IDAdmin* ia[4] = {&a.getVertexIDs(), &a.getHalfIDs(), &a.getEdgeIDs(), &a.getLoopIDs()};
  const vemo_IDAdmin* ib[4] = {&b.getVertexIDs(), &b.getHalfIDs(), &b.getEdgeIDs(), &b.getLoopIDs()};
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(ia[k]->getHighestID(), ib[k]->getHighestID()) << "kind " << k;
    // Free lists are compared as sequences, because their order decides which ID is handed out
    // next.
    EXPECT_EQ(ia[k]->getReleasedIDs(), ib[k]->getReleasedIDs()) << "kind " << k;
    for (int32_t id = 1; id <= ia[k]->getHighestID(); ++id)
      ASSERT_EQ(ia[k]->existID(id), ib[k]->existID(id)) << "kind " << k << " ID " << id;
  }
  for (vemo_Vertex v = a.nextVertex(vemo_Vertex()); v; v = a.nextVertex(v)) {
    const vemo_Vertex w = b.getVertex(v.getID());
    const vemo_VertexData &da = a.vertexData(v.getID()), &db = b.vertexData(v.getID());
    EXPECT_EQ(da.oneH, db.oneH);
    // The allowance grows with the size of the coordinate, since text keeps significant digits
    // rather than decimals.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(da.pos[c], db.pos[c], tolerance * (1 + std::fabs(da.pos[c])));
    EXPECT_EQ(v.getMaterialID(), w.getMaterialID());
    EXPECT_EQ(v.getMaterialMode(), w.getMaterialMode());
    // When sizes were not carried, b must show the unset value -1, whatever a held.
    EXPECT_EQ(sizes ? v.getPointSize() : -1.0, w.getPointSize());
  }
  for (vemo_Half h = a.nextHalf(vemo_Half()); h; h = a.nextHalf(h)) {
    const vemo_HalfData &da = a.halfData(h.getID()), &db = b.halfData(h.getID());
    EXPECT_EQ(da.v, db.v);
    EXPECT_EQ(da.nH, db.nH);
    EXPECT_EQ(da.pH, db.pH);
    EXPECT_EQ(da.pE, db.pE);
    EXPECT_EQ(da.pL, db.pL);
  }
  for (vemo_Edge e = a.nextEdge(vemo_Edge()); e; e = a.nextEdge(e)) {
    const vemo_Edge f = b.getEdge(e.getID());
    EXPECT_EQ(e.getLH().getID(), f.getLH().getID());
    EXPECT_EQ(e.getRH().getID(), f.getRH().getID());
    EXPECT_EQ(e.getMaterialID(), f.getMaterialID());
    EXPECT_EQ(e.getMaterialMode(), f.getMaterialMode());
    EXPECT_EQ(sizes ? e.getLineWidth() : -1.0, f.getLineWidth());
  }
  for (vemo_Loop l = a.nextLoop(vemo_Loop()); l; l = a.nextLoop(l)) {
    const vemo_Loop m = b.getLoop(l.getID());
    EXPECT_EQ(l.getOneH().getID(), m.getOneH().getID());
    EXPECT_EQ(l.getMaterialID(), m.getMaterialID());
    EXPECT_EQ(l.getMaterialMode(), m.getMaterialMode());
  }
}

// A sphere edited until its ID ranges have holes, some of them reused, with
// materials, sizes and widths on a few elements.
void editedSphere(vemo_Solid& s) {
  s.buildSphere(2, 1.0);
  ASSERT_FALSE(s.dissolveVertex(s.getVertex(1)).isNull());
  ASSERT_FALSE(s.dissolveVertex(s.getVertex(7)).isNull());
  ASSERT_FALSE(s.dissolveVertex(s.getVertex(12)).isNull());
  const int32_t lastEdge = s.getDataBase()->lastEdge().getID();
  ASSERT_FALSE(s.separateEdge(s.getEdge(lastEdge), true, true, false, false, nullptr).isNull());
  s.addPointVertex(vemo_Vector(0.25, -4, 1e-3));
  vemo_DataBase& db = *s.getDataBase();
  for (vemo_Vertex v = db.nextVertex(vemo_Vertex()); v; v = db.nextVertex(v)) {
    // ID % 3 - 1 gives IDs 1, 2 and 3 the materials 0, 1 and -1, so -1 appears among them.
    v.setMaterialID(v.getID() % 3 - 1);
    v.setMaterialMode(static_cast<uint8_t>(v.getID() % 4));
    // Only odd IDs get a point size, for example 0.375 for ID 3; even IDs keep the unset value.
    if (v.getID() % 2) v.setPointSize(0.125 * v.getID());
  }
  for (vemo_Edge e = db.nextEdge(vemo_Edge()); e; e = db.nextEdge(e)) {
    e.setMaterialID(e.getID() % 5 - 1);
    // Every third edge gets a width equal to its ID, for example 3 for edge 3.
    if (e.getID() % 3 == 0) e.setLineWidth(e.getID());
  }
  for (vemo_Loop l = db.nextLoop(vemo_Loop()); l; l = db.nextLoop(l)) {
    l.setMaterialID(l.getID());
    l.setMaterialMode(2);
  }
}

// Runs each test once with DATA_TEXT and once with DATA_BINARY. Text compares positions within
// 1e-5, binary exactly.
class DataFileModes : public ::testing::TestWithParam<int> {};

TEST_P(DataFileModes, EditedSolidKeepsItsIDsFreeListsSizesAndWidths) {
  vemo_Solid s;
  editedSphere(s);
  // The edits must leave freed IDs in each of these three kinds, or the round trip would not
  // exercise free lists.
  ASSERT_FALSE(s.getDataBase()->getVertexIDs().getReleasedIDs().empty());
  ASSERT_FALSE(s.getDataBase()->getEdgeIDs().getReleasedIDs().empty());
  ASSERT_FALSE(s.getDataBase()->getLoopIDs().getReleasedIDs().empty());
  const std::string path = temp(GetParam() == DATA_TEXT ? "datafile_sphere.txt" : "datafile_sphere.bin");
  ASSERT_TRUE(s.writeData(path, GetParam()));

  vemo_Solid t;
  // t starts out holding a block, so the read must replace its contents, not merge into them.
  t.buildBlock(1, 1, 1);
  ErrorCapture capture;
  ASSERT_TRUE(t.readData(path, true));
  EXPECT_TRUE(noErrors(capture));
  expectSameStore(*s.getDataBase(), *t.getDataBase(), GetParam() == DATA_TEXT ? 1e-5 : 0.0);
  EXPECT_TRUE(t.Check());
  EXPECT_EQ(t.getLoopList().size(), static_cast<size_t>(t.countLoops()));
  // Both hand out the same IDs next, freed ones first.
  EXPECT_EQ(s.addPointVertex(vemo_Vector()).getID(), t.addPointVertex(vemo_Vector()).getID());
  EXPECT_EQ(s.getDataBase()->newEdge().getID(), t.getDataBase()->newEdge().getID());
}

TEST_P(DataFileModes, StreamFormsCarryNoHeader) {
  vemo_Solid s;
  editedSphere(s);
  FILE* fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  ASSERT_TRUE(s.writeData(fp, GetParam()));
  std::rewind(fp);
  // The stream forms leave out the block's header: 31 text bytes (the 17 of the first line plus
  // the 14 of the $VER line) or 16 binary bytes.
  const std::string body = written(*s.getDataBase(), GetParam()).substr(GetParam() == DATA_TEXT ? 31 : 16);
  // One byte more than expected is requested, so any extra output shows up as a longer string.
  std::string got(body.size() + 1, '\0');
  got.resize(std::fread(&got[0], 1, got.size(), fp));
  EXPECT_EQ(got, body);
  std::rewind(fp);
  vemo_Solid t;
  ASSERT_TRUE(t.readData(fp, GetParam(), true));
  std::fclose(fp);
  expectSameStore(*s.getDataBase(), *t.getDataBase(), GetParam() == DATA_TEXT ? 1e-5 : 0.0);
}

// Larger than the reader's block, so lines and records straddle refills.
TEST_P(DataFileModes, FileLargerThanOneBlockIsReadInPieces) {
  vemo_Solid s;
  s.buildSphere(48, 2.0);
  const std::string path = temp(GetParam() == DATA_TEXT ? "datafile_big.txt" : "datafile_big.bin");
  ASSERT_TRUE(s.writeData(path, GetParam()));
  // 3 << 20 bytes is 3 MiB.
  ASSERT_GT(readFile(path).size(), size_t(3) << 20);
  vemo_Solid t;
  ASSERT_TRUE(t.readData(path, true));
  expectSameStore(*s.getDataBase(), *t.getDataBase(), GetParam() == DATA_TEXT ? 1e-5 : 0.0);
}

TEST_P(DataFileModes, ReadWithoutSizesKeepsPositionsAndDropsSizes) {
  vemo_Solid s;
  editedSphere(s);
  vemo_DataBase db;
  // Text is written with sizes and read without them, so the reader must skip that column. Binary
  // is both written and read without sizes.
  const std::string block = written(*s.getDataBase(), GetParam(), GetParam() == DATA_TEXT);
  ASSERT_TRUE(readBack(db, block, false));
  expectSameStore(*s.getDataBase(), db, GetParam() == DATA_TEXT ? 1e-5 : 0.0, false);
}

TEST_P(DataFileModes, LineShapeRoundTrip) {
  vemo_Line line;
  const std::vector<vemo_Vector> ends = {{0, 0, 0}, {1, 2, 3}, {-1, 0, 4}, {5, 5, 5}};
  // Four end points make two segments, edges 1 and 2.
  line.setLines(&ends);
  line.getEdge(2).setLineWidth(3);
  const std::string path = temp(GetParam() == DATA_TEXT ? "datafile_line.txt" : "datafile_line.bin");
  ASSERT_TRUE(line.writeData(path, GetParam()));
  vemo_Line back;
  ASSERT_TRUE(back.readData(path, true));
  // The tolerance is 0 even for text, because these small integers survive six significant digits
  // exactly.
  expectSameStore(*line.getDataBase(), *back.getDataBase(), 0.0);
  EXPECT_EQ(back.getEdgeList(), (std::vector<int32_t>{1, 2}));
}

TEST_P(DataFileModes, EmptySolidRoundTrip) {
  vemo_DataBase empty, db;
  tinyStore(db);
  // Reading an empty store's block over tinyStore's data must leave nothing behind.
  ASSERT_TRUE(readBack(db, written(empty, GetParam())));
  EXPECT_TRUE(isEmpty(db));
}

INSTANTIATE_TEST_SUITE_P(TextAndBinary, DataFileModes, ::testing::Values(DATA_TEXT, DATA_BINARY),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == DATA_TEXT ? "Text" : "Binary");
                         });

TEST(DataFile, TextLayoutOfASmallStore) {
  vemo_DataBase db;
  tinyStore(db);
  EXPECT_EQ(written(db, DATA_TEXT), TINY_TEXT);
  const std::string unsized = written(db, DATA_TEXT, false);
  // Without sizes, vertex lines lose their trailing point size and edge lines lose their width.
  EXPECT_NE(unsized.find("vData\n\tv\t1\t4\t2\t1\t1.5 2 -3\n\tv\t-1\t-1\t1\t-1\t0 0 0\n"), std::string::npos);
  EXPECT_NE(unsized.find("eData\n\te\t1\t-1\t1\t1\t-1\nlData"), std::string::npos);
}

TEST(DataFile, BinaryLayoutOfASmallStore) {
  vemo_DataBase db;
  tinyStore(db);
  const std::string bin = written(db, DATA_BINARY);
  // The byte count adds a 16-byte header, the count block, three 44-byte vertex records, the
  // half-edge, edge and loop records, and the admin blocks. Vertex records start at 36, and the
  // damage offsets below reuse this layout.
  ASSERT_EQ(bin.size(), 16u + 20 + 3 * 44 + 16 + 24 + 12 + (12 + 3 * 8));
  EXPECT_EQ(bin.substr(0, 4), std::string("\x0b\xb0\x56\x05", 4));
  EXPECT_EQ(bin.substr(4, 12), std::string("\2\0\0\0\0\0\0\0\1\0\0\0", 12));
  EXPECT_EQ(bin.substr(16, 20), std::string("\3\0\0\0\1\0\0\0\1\0\0\0\1\0\0\0\0\0\0\0", 20));
  // Vertex 1: material 4, mode 2, half-edge 1, then x = 1.5.
  EXPECT_EQ(bin.substr(36, 20), std::string("\4\0\0\0\2\0\0\0\1\0\0\0\0\0\0\0\0\0\xf8\x3f", 20));
  // The vertex free list: one free ID (2) of three slots.
  EXPECT_EQ(bin.substr(bin.size() - 36, 12), std::string("\1\0\0\0\3\0\0\0\2\0\0\0", 12));
  vemo_DataBase back;
  ASSERT_TRUE(readBack(back, bin));
  expectSameStore(db, back, 0.0);
}

TEST(DataFile, TextKeepsSixSignificantDigits) {
  vemo_DataBase db;
  db.newVertex().setPos(vemo_Vector(1.23456789, -0.000123456789, 98765432.1));
  vemo_DataBase back;
  ASSERT_TRUE(readBack(back, written(db, DATA_TEXT)));
  const vemo_Vector p = back.getVertex(1).getPos();
  // Text writes six significant digits: 1.23456789 reads back as 1.23457 and 98765432.1 as
  // 9.87654e7.
  EXPECT_EQ(p.x, 1.23457);
  EXPECT_EQ(p.y, -0.000123457);
  EXPECT_EQ(p.z, 9.87654e7);
  ASSERT_TRUE(readBack(back, written(db, DATA_BINARY)));
  // Binary keeps the full double.
  EXPECT_EQ(back.getVertex(1).getPos().x, 1.23456789);
}

TEST(DataFile, VertexLineWithIDMinusOneTakesItsPosition) {
  // Five vertex lines and no free IDs; the fifth line writes ID -1.
  std::string text = "$VEMO_DATA_FILE$\n$VER: 2 0 1 $\nnum 5 0 0 0\nvData\n";
  for (int i = 1; i <= 5; ++i)
    text += "\tv\t" + std::to_string(i == 5 ? -1 : i) + "\t-1\t1\t-1\t" + std::to_string(i) + " 0 0\n";
  text += "hData\neData\nlData\nvadmin\n\t0\t5\nhadmin\n\t0\t0\neadmin\n\t0\t0\nladmin\n\t0\t0\n";
  vemo_DataBase db;
  ASSERT_TRUE(readBack(db, text, false));
  // ID -1 on a slot the admin does not free still makes a vertex. It is numbered by its place in
  // the list and keeps its position.
  EXPECT_TRUE(db.existVertex(5));
  EXPECT_EQ(db.getVertex(5).getPos().x, 5.0);
}

TEST(DataFile, RecordsMayUseCommasAndCarriageReturns) {
  std::string text = TINY_TEXT;
  // Each newline first becomes two carriage returns, and each pair then becomes CR LF. Replacing a
  // newline with CR LF directly would find the same newline again and never end.
  for (size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, "\r\r");
  for (size_t at; (at = text.find("\r\r")) != std::string::npos;) text.replace(at, 2, "\r\n");
  // The half-edge line drops its leading tab and uses commas in place of tabs.
  text.replace(text.find("\th\t1\t1\t1\t1\t1"), 12, "h,1,1,1,1,1");
  vemo_DataBase db, expected;
  tinyStore(expected);
  ASSERT_TRUE(readBack(db, text));
  expectSameStore(expected, db, 0.0);
}

TEST(DataFile, HeaderRecognition) {
  // Drops the 17-byte first line so that each case can put its own header in front.
  const std::string body = std::string(TINY_TEXT).substr(17);
  struct Case {
    const char* what;
    std::string file;
    bool accepted;
  };
  const Case cases[] = {
      {"exact", "$VEMO_DATA_FILE$\n" + body, true},
      {"with CR", "$VEMO_DATA_FILE$\r\n" + body, true},
      {"trailing spaces", "$VEMO_DATA_FILE$  \n" + body, false},
      {"leading space", " $VEMO_DATA_FILE$\n" + body, false},
      {"lower case", "$vemo_data_file$\n" + body, false},
      {"empty file", "", false},
      {"no second line", "$VEMO_DATA_FILE$", false},
  };
  for (const Case& c : cases) {
    vemo_DataBase db;
    tinyStore(db);
    // tinyStore fills each store first, so a rejected header must also empty it.
    EXPECT_EQ(readBack(db, c.file), c.accepted) << c.what;
    if (!c.accepted) {
      EXPECT_TRUE(isEmpty(db)) << c.what;
    }
  }
  vemo_DataBase empty, db;
  std::string wrongMagic = written(empty, DATA_BINARY);
  // Changing the first byte of the magic makes the binary block unrecognized.
  wrongMagic[0] = '\x0c';
  EXPECT_FALSE(readBack(db, wrongMagic));
}

TEST(DataFile, UnknownModeOrMissingFileFails) {
  vemo_Solid s;
  s.buildBlock(1, 1, 1);
  // Mode 2 is not one the writer accepts.
  EXPECT_FALSE(s.writeData(temp("datafile_mode.txt"), 2));
  EXPECT_FALSE(s.writeData(temp("no_such_dir/datafile.txt"), DATA_TEXT));
  // A full disk: a file this small fails only when it is closed.
  vemo_Solid one;
  one.addPointVertex(vemo_Vector(1, 2, 3));
  EXPECT_FALSE(one.writeData("/dev/full", DATA_TEXT));
  EXPECT_FALSE(s.readData(temp("datafile_missing.txt"), true));
  // The failed read still empties the solid, which held a block before.
  EXPECT_EQ(s.countVertices(), 0);
  EXPECT_FALSE(s.readData(static_cast<FILE*>(nullptr), DATA_TEXT, true));
}

// Damaged text files: the report (code 0 for none) and an emptied store.
TEST(DataFile, DamagedTextFails) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    int32_t code;
    const char* message;
  };
  // Each case turns the first match of from into to. The codes name the section: 1 and 2 for the
  // vertex tag and records, 3 and 4 for half-edges, 5 and 6 for edges, 7 and 8 for loops. A count
  // that the remaining text cannot hold fails at that section's records. Admin faults and links to
  // freed elements fail with no report.
  const Case cases[] = {
      {"vData missing", "vData\n", "vDat\n", 1, "vTag Error"},
      {"vertex tag", "\tv\t1\t4", "\tw\t1\t4", 2, "VertexData Error"},
      {"vertex ID out of place", "\tv\t3\t", "\tv\t4\t", 2, "VertexData Error"},
      {"vertex number missing", "1.5 2 -3 0.5", "1.5 2", 2, "VertexData Error"},
      {"vertex number junk", "1.5 2 -3", "1.5 2x -3", 2, "VertexData Error"},
      {"material mode beyond a byte", "\tv\t1\t4\t2", "\tv\t1\t4\t300", 2, "VertexData Error"},
      {"hData missing", "hData", "hdata", 3, "hTag Error"},
      {"half-edge on no vertex", "\th\t1\t1\t1", "\th\t1\t9\t1", 4, "HalfData Error"},
      {"half-edge on vertex 0", "\th\t1\t1\t1", "\th\t1\t0\t1", 4, "HalfData Error"},
      {"eData missing", "eData", "Data", 5, "eTag Error"},
      {"edge left half-edge beyond", "\te\t1\t-1\t1\t1\t-1", "\te\t1\t-1\t1\t5\t-1", 6, "EdgeData Error"},
      {"edge right half-edge 0", "\te\t1\t-1\t1\t1\t-1", "\te\t1\t-1\t1\t1\t0", 6, "EdgeData Error"},
      {"lData missing", "lData", "LData", 7, "lTag Error"},
      {"loop on no half-edge", "\tl\t1\t7\t1\t1", "\tl\t1\t7\t1\t2", 8, "LoopData Error"},
      {"vertex count beyond the bytes", "num\t3\t", "num\t300000000\t", 2, "VertexData Error"},
      {"loop count beyond the bytes", "\t1\t1\t1\n", "\t1\t1\t90000000\n", 8, "LoopData Error"},
      {"vertex count beyond the records", "num\t3\t", "num\t4\t", 2, "VertexData Error"},
      {"negative count", "num\t3\t", "num\t-3\t", 0, ""},
      {"count missing", "num\t3\t1\t1\t1", "num\t3\t1\t1", 0, ""},
      {"free ID beyond the slots", "\t1\t3\n\t\t2", "\t1\t3\n\t\t4", 0, ""},
      {"free ID twice", "\t1\t3\n\t\t2", "\t2\t3\n\t\t2\n\t\t2", 0, ""},
      {"more free IDs than slots", "\t1\t3\n\t\t2", "\t4\t3\n\t\t2", 0, ""},
      {"free list cut", "ladmin\n\t0\t1\n", "ladmin\n\t1\t1\n", 0, ""},
      {"admin name", "ladmin", "xadmin", 0, ""},
      {"half-edge on a freed vertex", "\th\t1\t1\t1", "\th\t1\t2\t1", 0, ""},
      {"loop on a half-edge freed later", "hadmin\n\t0\t1\n", "hadmin\n\t1\t1\n\t\t1\n", 0, ""},
  };
  for (const Case& c : cases) {
    std::string text = TINY_TEXT;
    // find takes the first match. For the loop count case that match is the end of the num line,
    // not an admin block.
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, std::strlen(c.from), c.to);
    vemo_DataBase db;
    ErrorCapture capture;
    EXPECT_FALSE(readBack(db, text)) << c.what;
    EXPECT_TRUE(isEmpty(db)) << c.what;
    if (c.code) {
      EXPECT_TRUE(onlyError(capture, "vemo_FileInput", "GetElem", c.code, c.message)) << c.what;
    } else {
      EXPECT_TRUE(noErrors(capture)) << c.what;
    }
  }
}

TEST(DataFile, DamagedFileLeavesTheSolidEmpty) {
  std::string text = TINY_TEXT;
  // Vertex slot 3 claims ID 7, which is out of place.
  text.replace(text.find("\tv\t3\t"), 4, "\tv\t7");
  const std::string path = temp("datafile_damaged.txt");
  std::ofstream(path, std::ios::binary) << text;
  vemo_Solid s;
  s.buildBlock(1, 2, 3);
  ErrorCapture capture;
  EXPECT_FALSE(s.readData(path, true));
  // When reading through a path, the report puts the file name before the message.
  EXPECT_TRUE(onlyError(capture, "vemo_FileInput", "GetElem", 2, path + ": VertexData Error"));
  EXPECT_EQ(s.countVertices(), 0);
  EXPECT_TRUE(s.getVertexList().empty());
  EXPECT_TRUE(s.getLoopList().empty());
  EXPECT_TRUE(isEmpty(*s.getDataBase()));
}

TEST(DataFile, TextWithoutSizesReadWithSizesLeavesThemUnset) {
  vemo_DataBase db, back;
  tinyStore(db);
  // Sizes were not written, so reading with sizes leaves point sizes and widths at -1.
  ASSERT_TRUE(readBack(back, written(db, DATA_TEXT, false), true));
  expectSameStore(db, back, 0.0, false);
}

TEST(DataFile, EdgeWithoutLeftHalfEdgeChangesNothing) {
  std::string text = TINY_TEXT;
  // A left half-edge of -1 means the line's material 5 and width 2 are not applied, and no
  // half-edge is linked.
  text.replace(text.find("\te\t1\t-1\t1\t1\t-1 2"), 16, "\te\t1\t5\t9\t-1\t99 2");
  vemo_DataBase db;
  ASSERT_TRUE(readBack(db, text));
  EXPECT_EQ(db.getEdge(1).getMaterialID(), -1);
  EXPECT_EQ(db.getEdge(1).getLineWidth(), -1.0);
  EXPECT_TRUE(db.getEdge(1).getLH().isNull());
}

TEST(DataFile, EveryCutFails) {
  vemo_Solid s;
  editedSphere(s);
  vemo_DataBase tiny;
  tinyStore(tiny);
  for (vemo_DataBase* source : {&tiny, s.getDataBase()}) {
    for (int mode : {DATA_TEXT, DATA_BINARY}) {
      const std::string whole = written(*source, mode);
      // For text, every cut loses at least the whole last line, since a cut inside the last line
      // may still read. For binary, every shorter length is tried.
      const size_t keep = mode == DATA_TEXT ? lastLineStart(whole) + 1 : whole.size();
      for (size_t n = 0; n < keep; ++n) {
        vemo_DataBase db;
        ErrorCapture capture;
        // A copy of exactly n bytes, so reading past it is caught.
        const std::vector<char> cut(whole.begin(), whole.begin() + static_cast<long>(n));
        ASSERT_FALSE(readBack(db, cut.data(), cut.size())) << "mode " << mode << " cut at " << n;
        ASSERT_TRUE(isEmpty(db));
      }
    }
  }
}

TEST(DataFile, BinaryDamage) {
  vemo_DataBase tiny;
  tinyStore(tiny);
  const std::string whole = written(tiny, DATA_BINARY);
  struct Case {
    const char* what;
    size_t at;
    std::string bytes;
    int32_t code;
    const char* message;
  };
  // Offsets follow the layout above. 16, 20 and 24 hold the vertex, half-edge and edge counts. 36
  // + 3 * 44 is the half-edge record after three vertex records, and 40 is vertex 1's mode field.
  // The loop's half-edge is 8 bytes into the loop record. size - 28 is the free ID, 8 bytes into
  // the vertex admin that starts 36 bytes from the end.
  const Case cases[] = {
      {"huge vertex count", 16, std::string("\xff\xff\xff\x7f", 4), 2, "VertexData Error"},
      {"huge half-edge count", 20, std::string("\0\0\0\x10", 4), 4, "HalfData Error"},
      {"negative edge count", 24, std::string("\xff\xff\xff\xff", 4), 0, ""},
      {"half-edge on vertex 7", 36 + 3 * 44, std::string("\7\0\0\0", 4), 4, "HalfData Error"},
      {"loop half-edge 3", 36 + 3 * 44 + 16 + 24 + 8, std::string("\3\0\0\0", 4), 8, "LoopData Error"},
      {"material mode -1", 40, std::string("\xff\xff\xff\xff", 4), 2, "VertexData Error"},
      {"free ID 0", whole.size() - 28, std::string("\0\0\0\0", 4), 0, ""},
  };
  for (const Case& c : cases) {
    std::string bin = whole;
    bin.replace(c.at, c.bytes.size(), c.bytes);
    vemo_DataBase db;
    ErrorCapture capture;
    EXPECT_FALSE(readBack(db, bin)) << c.what;
    EXPECT_TRUE(isEmpty(db)) << c.what;
    if (c.code) {
      EXPECT_TRUE(onlyError(capture, "vemo_FileInput", "GetElem", c.code, c.message)) << c.what;
    } else {
      EXPECT_TRUE(noErrors(capture)) << c.what;
    }
  }
}

// Reading through a pipe, whose length is unknown until read.
TEST(DataFile, StreamOfUnknownLength) {
  vemo_Solid s;
  editedSphere(s);
  const std::string path = temp("datafile_pipe.txt");
  FILE* fp = std::fopen(path.c_str(), "w");
  ASSERT_TRUE(s.writeData(fp, DATA_TEXT));
  std::fclose(fp);
  // cat through a pipe gives a stream that cannot be sized in advance.
  FILE* pipe = popen(("cat '" + path + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  vemo_Solid t;
  EXPECT_TRUE(t.readData(pipe, DATA_TEXT, true));
  pclose(pipe);
  expectSameStore(*s.getDataBase(), *t.getDataBase(), 1e-5);
}

// Color ID 2 and three materials, each with different fields set, so a record read into the wrong
// place would show.
void threeMaterials(vemo_Palette& p) {
  p.setColorID(2);
  p.setMaterialCount(3);
  std::vector<vemo_Material>& m = *p.getMaterials();
  m[0].setDiffuseColor(0.25f, 0.5f, 0.75f);
  m[1].setAlpha(0.5f);
  m[1].setEmissionColor(0.1f, 0.2f, 0.3f);
  m[2].setShininess(64.0f);
  m[2].setSpecularColor(1.0f, 0.0f, 0.125f);
  m[2].setAmbientColor(0.3f, 0.3f, 0.3f);
}

void expectSameMaterials(const vemo_Palette& a, const vemo_Palette& b) {
  EXPECT_EQ(a.getColorID(), b.getColorID());
  ASSERT_EQ(a.getMaterials()->size(), b.getMaterials()->size());
  for (size_t i = 0; i < a.getMaterials()->size(); ++i) {
    const vemo_Material &x = (*a.getMaterials())[i], &y = (*b.getMaterials())[i];
    EXPECT_TRUE(x == y) << "material " << i;
    EXPECT_FLOAT_EQ(x.getAlpha(), y.getAlpha());
    EXPECT_FLOAT_EQ(x.getShininess(), y.getShininess());
  }
}

TEST(DataFileMaterials, PaletteOfThreeHoldsFourRecords) {
  vemo_Palette p;
  threeMaterials(p);
  vemo_FileOutput out;
  out.setPalette(&p);
  std::string text, bin;
  ASSERT_TRUE(out.writeMaterialBlock(text, DATA_TEXT));
  ASSERT_TRUE(out.writeMaterialBlock(bin, DATA_BINARY));
  size_t records = 0;
  // Counts the alpha lines, one per record; at moves one past each match.
  for (size_t at = 0; (at = text.find("\talpha\t", at)) != std::string::npos; ++at) ++records;
  EXPECT_EQ(records, 4u);
  // The leading record is the default material.
  const std::string head =
      "$VEMO_DATA_FILE$\n$VER: 2 0 1 $\nmat\t2\t3\n\talpha\t1\n\tamb\t0.3\t0.3\t0.3\n\tdiff\t0\t0\t0\n"
      "\tspec\t0.2\t0.2\t0.2\n\temis\t0\t0\t0\n\tshini\t17\n\talpha\t1\n\tamb\t0.3\t0.3\t0.3\n\tdiff\t0.25\t0.5\t0.75\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  // 16 header bytes, 8 for the color ID and count, then four 56-byte records. The count stays 3
  // even though four records follow.
  EXPECT_EQ(bin.size(), 16u + 8 + 4 * 56);
  EXPECT_EQ(bin.substr(16, 8), std::string("\2\0\0\0\3\0\0\0", 8));
}

TEST(DataFileMaterials, RoundTripsReplaceThePalette) {
  vemo_Palette p;
  threeMaterials(p);
  vemo_FileOutput out;
  out.setPalette(&p);
  for (int mode : {DATA_TEXT, DATA_BINARY}) {
    const std::string path = temp(mode == DATA_TEXT ? "datafile_mat.txt" : "datafile_mat.bin");
    ASSERT_TRUE(out.writeMaterialData(path, mode));
    vemo_Palette back;
    // back starts with five materials, so an equal result shows that the read replaced the
    // palette.
    back.setMaterialCount(5);
    vemo_FileInput in;
    in.setPalette(&back);
    ASSERT_TRUE(in.readMaterialData(path)) << mode;
    expectSameMaterials(p, back);
  }
}

TEST(DataFileMaterials, DamageLeavesThePaletteUnchanged) {
  vemo_Palette p;
  threeMaterials(p);
  vemo_FileOutput out;
  out.setPalette(&p);
  std::string text, bin;
  out.writeMaterialBlock(text, DATA_TEXT);
  out.writeMaterialBlock(bin, DATA_BINARY);
  std::vector<std::string> damaged;
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"mat\t", "mad\t"}, {"mat\t2\t3", "mat\t2\t-1"}, {"mat\t2\t3", "mat\t2\t3000000"},
           {"\tdiff\t0.25\t0.5\t0.75", "\tdiff\t0.25\t0.5"}, {"\tshini\t64", "\tshini\tx"}}) {
    damaged.push_back(text);
    damaged.back().replace(damaged.back().find(from), from.size(), to);
  }
  damaged.push_back(bin);
  // The binary color ID field at 16 and the count at 20 get values the reader must refuse.
  damaged.back().replace(16, 4, std::string("\xfe\xff\xff\xff", 4));
  damaged.push_back(bin);
  damaged.back().replace(20, 4, std::string("\xff\xff\xff\x0f", 4));
  // Text cuts end at the latest right before the last line; binary tries every shorter length.
  for (size_t n = 0; n <= lastLineStart(text); ++n) damaged.push_back(text.substr(0, n));
  for (size_t n = 0; n < bin.size(); ++n) damaged.push_back(bin.substr(0, n));
  for (const std::string& d : damaged) {
    vemo_Palette back;
    threeMaterials(back);
    // Setting the color ID to -1 marks the palette, so any change made by a failed read shows up.
    back.setColorID(-1);
    vemo_FileInput in;
    in.setPalette(&back);
    ASSERT_FALSE(in.readMaterialBlock(d.data(), d.size())) << d;
    EXPECT_EQ(back.getColorID(), -1);
    EXPECT_EQ(back.getMaterials()->size(), 3u);
  }
}
}  // namespace
