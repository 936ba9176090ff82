/*
 * Reads SMF text in four passes over one input. The first requires both "#$vertices" and "#$faces"
 * lines. The second takes the counts from the last such lines. The third collects "v" positions,
 * and the fourth collects the digit runs of each face line. The counts are only lower limits:
 * extra "v" or face lines are kept. Face numbers are shifted so the smallest becomes 1 before the
 * build.
 */
#include "engine/file/SMFParser.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/shape/ParserData.h"

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The runs of decimal digits after the leading "f".
std::vector<int> faceNumbers(std::string_view line) {
  std::vector<int> numbers;
  // isFaceLine has already found an 'f', so reading starts right after it. Every run of digits is
  // one number; signs and points split runs, so "f 1 -2 3.5" gives 1, 2, 3, 5.
  size_t i = line.find('f') + 1;
  while (i < line.size()) {
    if (!isDigit(line[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < line.size() && isDigit(line[i])) ++i;
    numbers.push_back(vemo_ParserBase::toInt(line.substr(start, i - start)));
  }
  return numbers;
}

bool isFaceLine(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] == 'f';
}
}  // namespace

vemo_SMFParser::~vemo_SMFParser() = default;

bool vemo_SMFParser::readSMFFile(const std::string& fileName) {
  clearFailure();
  if (!target) return fail("no target shape");
  target->clearData();
  vemo_TextInput in;
  if (!openInput(in, fileName)) return false;
  return readSMF(in);
}

bool vemo_SMFParser::readSMFData(const char* data, size_t size) {
  clearFailure();
  if (!target) return fail("no target shape");
  target->clearData();
  vemo_TextInput in(data, size);
  return readSMF(in);
}

bool vemo_SMFParser::readSMF(vemo_TextInput& in) {
  // Recognition: both count lines must be there.
  std::string_view line;
  bool hasVertices = false, hasFaces = false;
  while (in.nextLine(line, 499)) {
    hasVertices = hasVertices || line.find("#$vertices") != std::string_view::npos;
    hasFaces = hasFaces || line.find("#$faces") != std::string_view::npos;
  }
  if (!hasVertices || !hasFaces) return fail("no \"#$vertices\" and \"#$faces\" lines");

  // Counts: later lines override earlier ones.
  long vertexCount = 0, faceCount = 0;
  in.rewind();
  while (in.nextLine(line, 510)) {
    const std::string_view key = nextWord(line);
    // When a count line appears more than once, the later value replaces the earlier one.
    if (key == "#$vertices") vertexCount = toInt(nextWord(line));
    if (key == "#$faces") faceCount = toInt(nextWord(line));
  }
  if (vertexCount <= 0 || faceCount <= 0) return fail("vertex or face count missing or not positive");

  std::vector<vemo_Vector> vertices;
  in.rewind();
  while (in.nextLine(line, 510)) {
    if (nextWord(line) != "v") continue;
    vemo_Vector p;
    p.x = toDouble(nextWord(line));
    p.y = toDouble(nextWord(line));
    p.z = toDouble(nextWord(line));
    vertices.push_back(p);
  }
  // Having more "v" lines than the count is accepted; having fewer fails.
  if (static_cast<long>(vertices.size()) < vertexCount) return fail("fewer \"v\" lines than \"#$vertices\"");

  std::vector<std::vector<int>> faces;
  int smallest = INT_MAX;
  in.rewind();
  while (in.nextLine(line, 254)) {
    if (!isFaceLine(line)) continue;
    faces.push_back(faceNumbers(line));
    for (int n : faces.back()) smallest = std::min(smallest, n);
  }
  if (static_cast<long>(faces.size()) < faceCount) return fail("fewer face lines than \"#$faces\"");

  // With smallest 0 the shift is 1, so "f 0 1 2" becomes 1 2 3. With smallest 3 the shift is -2.
  // INT_MAX means no face held a number, and nothing is shifted. Results are capped at INT_MAX.
  if (smallest != 1 && smallest != INT_MAX) {
    const long long shift = 1LL - smallest;
    for (std::vector<int>& face : faces)
      for (int& n : face) n = static_cast<int>(std::min<long long>(n + shift, INT_MAX));
  }
  if (!target->buildFromFaces(vertices, faces, nullptr, 1)) return fail("the shape refused the faces");
  return true;
}
