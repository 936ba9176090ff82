/*
 * Reads a Softimage HRC text into the target shape. It checks the header line, finds the vertex
 * list and collects its "position" lines, then finds the polygon list and collects each polygon's
 * "vertex" lines. The counts the file declares are compared with what was found. The target is
 * cleared and rebuilt only after both lists pass, so a failure leaves it untouched.
 */
#include "engine/file/HRCParser.h"

#include <vector>

#include "engine/math/Vector.h"
#include "engine/shape/ParserData.h"

namespace {
// Passed as the length limit to every nextLine call.
constexpr size_t LINE_CHARS = 510;
using View = std::string_view;
constexpr View HEADER = "HRCH: Softimage 4D Creative Environment";

// A plain substring test, so "vertex" also matches inside "vertices", and a "}" anywhere on a line
// ends a list.
bool has(View line, View word) { return line.find(word) != View::npos; }

// The text after the keyword; empty when the line lacks it.
View after(View line, View keyword) {
  const size_t at = line.find(keyword);
  return at == View::npos ? View() : line.substr(at + keyword.size());
}
}  // namespace

vemo_HRCParser::~vemo_HRCParser() = default;

bool vemo_HRCParser::readHRCFile(const std::string& fileName) {
  clearFailure();
  if (!target) return fail("no target shape");
  vemo_TextInput in;
  if (!openInput(in, fileName)) return false;
  return readHRC(in);
}

bool vemo_HRCParser::readHRCData(const char* data, size_t size) {
  clearFailure();
  if (!target) return fail("no target shape");
  vemo_TextInput in(data, size);
  return readHRC(in);
}

bool vemo_HRCParser::readHRC(vemo_TextInput& in) {
  View line;
  // Only the prefix is compared; further text on the header line is allowed.
  if (!in.nextLine(line, LINE_CHARS) || line.substr(0, HEADER.size()) != HEADER)
    return fail(in, "first line is not the Softimage header");

  // Vertices: "vertices N", a line skipped, then "position x y z" lines up to "}".
  bool found = false;
  while (!found && in.nextLine(line, LINE_CHARS)) found = has(line, "vertices");
  if (!found) return fail(in, "no vertex list");
  View rest = after(line, "vertices");
  // The count is the first word after the keyword, e.g. "vertices 8" gives 8.
  const long vertexCount = toInt(nextWord(rest));
  in.nextLine(line, LINE_CHARS);
  std::vector<vemo_Vector> vertices;
  // Lines without "position" are skipped, and the first line holding "}" ends the list.
  while (in.nextLine(line, LINE_CHARS) && !has(line, "}")) {
    if (!has(line, "position")) continue;
    View xyz = after(line, "position");
    vemo_Vector p;
    p.x = toDouble(nextWord(xyz));
    p.y = toDouble(nextWord(xyz));
    p.z = toDouble(nextWord(xyz));
    vertices.push_back(p);
  }
  if (static_cast<long>(vertices.size()) != vertexCount) return fail(in, "vertex count differs from the list");

  // Polygons: "polygons F", then per polygon "nodes K", a line skipped and
  // "vertex i" lines up to the polygon's "}".
  found = false;
  while (!found && in.nextLine(line, LINE_CHARS)) found = has(line, "polygons");
  if (!found) return fail(in, "no polygon list");
  rest = after(line, "polygons");
  const long faceCount = toInt(nextWord(rest));
  std::vector<std::vector<int>> faces;
  while (in.nextLine(line, LINE_CHARS) && !has(line, "}")) {
    if (!has(line, "nodes")) continue;
    rest = after(line, "nodes");
    const size_t corners = static_cast<size_t>(toInt(nextWord(rest)));
    std::vector<int> face;
    in.nextLine(line, LINE_CHARS);
    while (in.nextLine(line, LINE_CHARS)) {
      if (has(line, "vertex")) {
        rest = after(line, "vertex");
        // File vertex numbers are 0-based; adding 1 gives the 1-based numbers handed to
        // buildFromFaces, so "vertex 0" becomes 1.
        face.push_back(toInt(nextWord(rest)) + 1);
      }
      // Tested after the vertex check, so a line holding both a vertex and the closing brace still
      // adds its vertex.
      if (has(line, "}")) break;
    }
    // E.g. "nodes 4" followed by only three vertex lines fails here.
    if (face.size() != corners) return fail(in, "polygon whose vertices differ from its nodes count");
    faces.push_back(face);
  }
  if (static_cast<long>(faces.size()) != faceCount) return fail(in, "polygon count differs from the list");
  target->clearData();
  if (!target->buildFromFaces(vertices, faces, nullptr, 1)) return fail("the shape refused the faces");
  return true;
}
