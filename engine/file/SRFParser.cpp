/*
 * Reads SRF text. The first line must hold "SURF". Consecutive "V x y z" lines give the vertices,
 * numbered from 0 in file order. After them, blocks run from "F" to "E", and their "V i" lines
 * list vertex indices that are stored numbered from 1. The target is cleared before the input is
 * opened.
 */
#include "engine/file/SRFParser.h"

#include <vector>

#include "engine/math/Vector.h"
#include "engine/shape/ParserData.h"

vemo_SRFParser::~vemo_SRFParser() = default;

bool vemo_SRFParser::readSRFFile(const std::string& fileName) {
  clearFailure();
  if (!target) return fail("no target shape");
  target->clearData();
  vemo_TextInput in;
  if (!openInput(in, fileName)) return false;
  return readSRF(in);
}

bool vemo_SRFParser::readSRFData(const char* data, size_t size) {
  clearFailure();
  if (!target) return fail("no target shape");
  target->clearData();
  vemo_TextInput in(data, size);
  return readSRF(in);
}

bool vemo_SRFParser::readSRF(vemo_TextInput& in) {
  std::string_view line;
  if (!in.nextLine(line, 499) || line.find("SURF") == std::string_view::npos)
    return fail(in, "first line holds no \"SURF\"");

  std::vector<vemo_Vector> vertices;
  std::string_view word;
  while (in.nextLine(line, 1022)) {
    word = nextWord(line);
    // The first line whose word is not "V" ends the vertex list, and its word must be "F".
    if (word != "V") break;
    vemo_Vector p;
    p.x = toDouble(nextWord(line));
    p.y = toDouble(nextWord(line));
    p.z = toDouble(nextWord(line));
    vertices.push_back(p);
  }
  if (word != "F") return fail(in, "vertex list not followed by \"F\"");

  // The "F" line that ended the vertex list opens the first face.
  std::vector<std::vector<int>> faces;
  std::vector<int> face;
  bool inFace = false;
  for (;;) {
    if (word == "F") {
      inFace = true;
      face.clear();
    } else if (inFace && word == "V") {
      const int index = toInt(nextWord(line));
      // An index outside the vertex list fails the whole read, and the target stays as cleared.
      if (index < 0 || index >= static_cast<int>(vertices.size())) return fail(in, "face vertex outside the list");
      // Indices are stored from 1, so "V 0" refers to vertex 1.
      face.push_back(index + 1);
    } else if (inFace && word == "E") {
      // A face is kept only when an "E" closes it. An "F" before the "E" restarts it, and a face
      // still open at the end is dropped.
      faces.push_back(face);
      inFace = false;
    }
    if (!in.nextLine(line, 1022)) break;
    word = nextWord(line);
  }
  if (!target->buildFromFaces(vertices, faces, nullptr, 1)) return fail("the shape refused the faces");
  return true;
}
