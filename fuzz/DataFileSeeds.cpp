// Writes the seed inputs of the data file targets: a triangle with one loop,
// a point size, a line width, a material and a free vertex ID, in text and
// binary, with and without sizes.
#include <cstdio>
#include <string>

#include "engine/file/FileOutput.h"
#include "engine/solid/DataBase.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  vemo_DataBase db;
  vemo_Vertex v[3];
  vemo_Half inner[3], outer[3];
  for (int k = 0; k < 3; ++k) {
    v[k] = db.newVertex();
    v[k].setPos(vemo_Vector(k == 1, k == 2, 0.5));
  }
  vemo_Loop loop = db.newLoop();
  loop.setMaterialID(1);
  for (int k = 0; k < 3; ++k) {
    inner[k] = db.newHalf();
    outer[k] = db.newHalf();
  }
  for (int k = 0; k < 3; ++k) {
    const int next = (k + 1) % 3, prev = (k + 2) % 3;
    inner[k].setV(v[k]);
    inner[k].setNH(inner[next]);
    inner[k].setPH(inner[prev]);
    inner[k].setPL(loop);
    outer[k].setV(v[next]);
    outer[k].setNH(outer[prev]);
    outer[k].setPH(outer[next]);
    vemo_Edge e = db.newEdge();
    e.setLH(inner[k]);
    e.setRH(outer[k]);
    inner[k].setPE(e);
    outer[k].setPE(e);
    v[k].setOneH(inner[k]);
  }
  loop.setOneH(inner[0]);
  v[1].setPointSize(2);
  db.getEdge(2).setLineWidth(1.5);
  db.dropVertex(db.newVertex());
  vemo_FileOutput out(&db);
  out.writeData(dir + "/DataFileText/triangle.txt", DATA_TEXT);
  out.writeData(dir + "/DataFileBinary/triangle.bin", DATA_BINARY);
  out.setWithSizes(false);
  // The targets read without sizes when the last byte is odd; trailing
  // bytes after the last free-ID list are not read.
  for (int mode : {DATA_TEXT, DATA_BINARY}) {
    std::string unsized;
    out.writeDataBlock(unsized, mode);
    unsized += '#';
    const std::string name = mode == DATA_TEXT ? "/DataFileText/unsized.txt" : "/DataFileBinary/unsized.bin";
    std::FILE* fp = std::fopen((dir + name).c_str(), "wb");
    if (!fp) return 1;
    std::fwrite(unsized.data(), 1, unsized.size(), fp);
    std::fclose(fp);
  }
  return 0;
}
