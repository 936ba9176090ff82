// ASCII STL lines as files in the wild write them (tabs, CR LF, any letter
// case, exponents, signs, names with spaces, keywords in odd places), read
// against a plain rendering of the reader's rule: each line lower-cased;
// one holding "outer" opens a loop, else one holding "endloop" closes it,
// else inside a loop one holding "vertex" adds the three words from seven
// characters after it, each converted as strtod converts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file/STLParser.h"
#include "engine/shape/IndexFaceSet.h"
#include "tests/engine/file/FaceCollector.h"

namespace {
// Holds what the rule predicts: success, or the line a failure must name, and otherwise the
// vertices and faces numbered from 1, as FaceCollector records them.
struct Expected {
  bool ok = true;
  int failLine = 0;
  std::vector<vemo_Vector> vertices;
  std::vector<std::vector<int>> faces;
};

// Splits on blanks, tabs, CR, LF and commas and drops empty pieces; the appended space ends the
// last word.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text + " ") {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return out;
}

// A missing word counts as 0, and strtod turns a word with trailing junk into its leading number,
// or into 0 when there is none.
double number(const std::vector<std::string>& w, size_t k) {
  return k < w.size() ? std::strtod(w[k].c_str(), nullptr) : 0.0;
}

// The rule above, line by line (no line here is long enough to be cut).
Expected oracle(const std::string& text) {
  Expected e;
  std::vector<std::string> lines;
  size_t start = 0;
  // A final newline adds no empty line, so a text ending in "\n" has as many lines as newlines.
  while (start < text.size()) {
    const size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    start = nl == std::string::npos ? text.size() : nl + 1;
  }
  bool open = false;
  std::vector<int> loop;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string line = lines[i];
    // Only A to Z are lowered, so the length stays the same and positions still fit the original
    // line.
    std::transform(line.begin(), line.end(), line.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    // The order of tests makes "outer" win over "endloop", and both win over "vertex". So "vertex
    // 1 2 3 endloop" closes a loop and adds no vertex.
    if (line.find("outer") != std::string::npos) {
      if (open) return Expected{false, static_cast<int>(i + 1), {}, {}};
      open = true;
    } else if (line.find("endloop") != std::string::npos) {
      if (!open) return Expected{false, static_cast<int>(i + 1), {}, {}};
      e.faces.push_back(loop);
      loop.clear();
      open = false;
    } else if (open && line.find("vertex") != std::string::npos) {
      // at is one past the six letters of "vertex", so "vertex1 2 3" loses its "1". The words are
      // cut from the original-case line.
      const size_t at = line.find("vertex") + 7;
      const std::vector<std::string> w = words(at <= line.size() ? lines[i].substr(at) : "");
      e.vertices.emplace_back(number(w, 0), number(w, 1), number(w, 2));
      loop.push_back(static_cast<int>(e.vertices.size()));
    }
  }
  // A loop still open at the end fails on the number of the last line.
  if (open) return Expected{false, static_cast<int>(lines.size()), {}, {}};
  return e;
}

// Equal values must also agree in sign, so -0 differs from +0; a NaN matches only another NaN.
bool sameBits(double a, double b) { return a == b ? std::signbit(a) == std::signbit(b) : std::isnan(a) && std::isnan(b); }

// Reads the text unmerged into a FaceCollector and requires the same verdict as the rule. A
// failure text must start with "line N:" for the rule's N. A success must give the same faces and
// vertices equal to the bit.
void expectReadAsTheRuleSays(const std::string& text, const std::string& what) {
  const Expected e = oracle(text);
  FaceCollector target;
  vemo_STLParser parser;
  parser.setTarget(&target);
  const bool ok = parser.readSTLData(text.data(), text.size(), false);
  ASSERT_EQ(ok, e.ok) << what << ": " << parser.getFailure();
  if (!ok) {
    EXPECT_EQ(parser.getFailure().rfind("line " + std::to_string(e.failLine) + ":", 0), 0u)
        << what << ": " << parser.getFailure();
    return;
  }
  ASSERT_EQ(target.faces, e.faces) << what;
  ASSERT_EQ(target.vertices.size(), e.vertices.size()) << what;
  for (size_t v = 0; v < e.vertices.size(); ++v) {
    const vemo_Vector& got = target.vertices[v];
    const vemo_Vector& want = e.vertices[v];
    EXPECT_TRUE(sameBits(got.x, want.x) && sameBits(got.y, want.y) && sameBits(got.z, want.z))
        << what << ": vertex " << v + 1 << " is " << got.x << " " << got.y << " " << got.z << ", not " << want.x
        << " " << want.y << " " << want.z;
  }
}

// A null array reads as empty, so two shapes that both lack an array compare equal.
template <class T>
std::vector<T> arrayOf(const T* data, size_t count) {
  return data ? std::vector<T>(data, data + count) : std::vector<T>();
}

// Bit patterns, so that equal NaNs (normals of faces with infinite corners)
// compare equal.
std::vector<uint32_t> bitsOf(const float* data, size_t count) {
  std::vector<uint32_t> bits(data ? count : 0);
  if (data) std::memcpy(bits.data(), data, 4 * count);
  return bits;
}

// A face set keeps floats, so the reader hands it an unmerged file's corners
// as floats; it must come out bit for bit as built from the reader's lists
// of doubles, or be refused where they are.
void expectFaceSetAsFromTheLists(const std::string& text, const std::string& what) {
  FaceCollector lists;
  vemo_STLParser listReader;
  listReader.setTarget(&lists);
  const bool listed = listReader.readSTLData(text.data(), text.size(), false);
  vemo_IndexFaceSet expected, got;
  // The expected set is built from the collector's lists of doubles. If the list read fails or
  // that build refuses, the direct read must fail too.
  const bool built = listed && expected.buildFromFaces(lists.vertices, lists.faces, nullptr, 0);
  vemo_STLParser reader;
  reader.setTarget(&got);
  ASSERT_EQ(reader.readSTLData(text.data(), text.size(), false), built) << what << ": " << reader.getFailure();
  // The sizes come from the expected set, and the asserts below make them hold for got before the
  // arrays are compared over them.
  const size_t v = static_cast<size_t>(expected.getVertexCount()), f = static_cast<size_t>(expected.getFaceCount());
  ASSERT_EQ(got.getVertexCount(), expected.getVertexCount()) << what;
  ASSERT_EQ(got.getFaceCount(), expected.getFaceCount()) << what;
  // The face index array is read as c entries per face.
  const size_t c = static_cast<size_t>(expected.getCornerCount());
  EXPECT_EQ(bitsOf(got.getPositionArray(), 3 * v), bitsOf(expected.getPositionArray(), 3 * v)) << what;
  EXPECT_EQ(arrayOf(got.getFaceIndexArray(), c * f), arrayOf(expected.getFaceIndexArray(), c * f)) << what;
  EXPECT_EQ(arrayOf(got.getEdgeIndexArray(), static_cast<size_t>(got.getEdgeIndexCount())),
            arrayOf(expected.getEdgeIndexArray(), static_cast<size_t>(expected.getEdgeIndexCount())))
      << what;
  EXPECT_EQ(bitsOf(got.getFaceNormalArray(), 3 * f), bitsOf(expected.getFaceNormalArray(), 3 * f)) << what;
  EXPECT_EQ(bitsOf(got.getVertexNormalArray(), 3 * v), bitsOf(expected.getVertexNormalArray(), 3 * v)) << what;
}

// Puts the given vertex texts into one facet word for word, odd ones included.
std::string triangle(const std::string& v1, const std::string& v2, const std::string& v3) {
  return " facet normal 0 0 1\n  outer loop\n   vertex " + v1 + "\n   vertex " + v2 + "\n   vertex " + v3 +
         "\n  endloop\n endfacet\n";
}
}  // namespace

TEST(STLLineTest, OddButValidFilesReadAsTheRuleSays) {
  struct Case {
    const char* what;
    std::string text;
  };
  const std::string one = triangle("0 0 0", "1 0 0", "0 1 0");
  const Case cases[] = {
      {"tabs everywhere", "solid t\n\tfacet\tnormal\t0\t0\t1\n\t\touter\tloop\n\t\t\tvertex\t1\t2\t3\n\t\t\tvertex\t4\t5\t6"
                          "\n\t\t\tvertex\t7\t8\t9\n\t\tendloop\n\tendfacet\nendsolid t\n"},
      {"CR LF line ends", "solid c\r\n facet normal 0 0 1\r\n  outer loop\r\n   vertex 1 2 3\r\n   vertex 4 5 6\r\n"
                          "   vertex 7 8 9\r\n  endloop\r\n endfacet\r\nendsolid c\r\n"},
      {"upper and mixed case", "SOLID U\nFACET NORMAL 0 0 1\nOUTER LOOP\nVERTEX 1 2 3\nVertex 4 5 6\nvErTeX 7 8 9\n"
                               "EndLoop\nENDFACET\nENDSOLID U\n"},
      {"exponents, signs and points",
       "solid e\n" + triangle("1E+02 -2.5e-3 +3.25", "-.5 5. .5", "1e-300 -0 +0.0") +
           triangle("1.7976931348623157e308 4.9406564584124654e-324 1e400", "-1e-400 0.1 123456789012345678901234",
                    "1e 2e+ 3.0E-") +
           "endsolid e\n"},
      {"names with spaces", "solid my part, version 2\n" + one + "endsolid my part, version 2\n"},
      {"commas and trailing blanks", "solid c\n facet normal 0,0,1\n  outer loop  \n   vertex 1,2,3 \t\r\n"
                                     "   vertex 4, 5 ,6\n   vertex ,7,,8,9,\n  endloop \t \n endfacet   \nendsolid\n"},
      {"short and long vertex lines", "solid s\nouter loop\nvertex 1 2\nvertex 1 2 3 4\nvertex\nvertex1 2 3\n"
                                      "  vertexes 4 5 6\nendloop\n"},
      {"signs that are no number", "solid s\nouter loop\nvertex +-1 -+2 ++3\nvertex - + .\nvertex 1x 2.5q 3e5e\n"
                                   "endloop\n"},
      {"a keyword after the numbers", "solid k\nouter loop\nvertex 1 2 3 endloop\nvertex 4 5 6\nouter loop\n"
                                      "vertex 7 8 9 outer\nendloop\n"},
      {"outer after facet normal", "solid k\nfacet normal 0 0 1 outer\n  outer loop\n"},
      {"endloop with more on the line", "solid k\nouter loop\nvertex 1 2 3\nendloop here\nouter loop\n"
                                        "endloop outer\n"},
      {"vertex outside a loop and loops of other sizes", "solid k\nvertex 9 9 9\nouter loop\nendloop\nouter loop\n"
                                                         "vertex 1 0 0\nendloop\nendfacet vertex 5 5 5\n"},
      {"keywords inside other words", "solid k\nfacetnormal 1 2 3\nouterloop\nvertex 1 2 3\nvertex 2 3 4\n"
                                      "vertex 3 4 5\nendloopy\nendsolid k\n"},
      {"last line without its end", "solid k\n" + one + "endsolid"},
  };
  for (const Case& c : cases) {
    expectReadAsTheRuleSays(c.text, c.what);
    expectFaceSetAsFromTheLists(c.text, c.what);
  }
}

// Loops of four corners take the face list, loops of mixed sizes are refused,
// and numbers that floats round (or cannot hold) round as the face set would
// round them.
TEST(STLLineTest, FaceSetsGetWhatTheListsWouldGive) {
  const std::string quad = " outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 1 1 0.1\n  vertex 0 1 0\n endloop\n";
  // The rounded values include 0.1, values below float's smallest such as 1e-45 and 1e-50, values
  // at and beyond float's largest, and 16777217, which is 2^24 + 1.
  const char* cases[][2] = {
      {"rounded numbers", "solid r\nouter loop\nvertex 0.1 1e-45 3.4028236e38\nvertex 1e-50 -0.3 1e39\n"
                          "vertex 16777217 0.333333333333 -2.5e-8\nendloop\n"},
      {"quadrilaterals", "solid q\n"},
      {"mixed sizes", "solid m\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n"},
      {"empty loop", "solid e\nouter loop\nendloop\n"},
      {"no loop", "solid n\nendsolid n\n"},
  };
  for (const auto& c : cases) {
    // Every case but "rounded numbers" gets two quadrilateral loops appended. "Mixed sizes"
    // therefore holds a triangle before two quads, and "empty loop" holds an empty loop before
    // them.
    const std::string text = std::string(c[1]) + (std::string(c[0]) == "rounded numbers" ? "" : quad + quad);
    expectFaceSetAsFromTheLists(text, c[0]);
  }
}

// Lines made at random from the words STL files hold, in any case, with any
// separators and numbers of many forms, read as the rule says.
TEST(STLLineTest, RandomLinesReadAsTheRuleSays) {
  const char* tokens[] = {"outer", "loop",   "endloop", "vertex", "facet", "normal", "endfacet", "solid",
                          "1",     "-2.5",   "+3e2",    "4.E-1",  ".5",    "-0",     "7e",       "1e400",
                          "x",     "verte",  "endloo",  "0.000000e+00",    "-1.234567E+01",     "+-1"};
  const char* separators[] = {" ", "\t", ",", "  ", "\r", ""};
  // The fixed seed makes a failure repeat. next(n) returns a value below n taken from the high
  // bits of each step.
  uint64_t state = 2026;
  auto next = [&](uint64_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % n;
  };
  for (int file = 0; file < 300; ++file) {
    std::string text = "solid random\n";
    bool open = false;
    for (int line = 0; line < 40; ++line) {
      std::string l = std::string(next(3), ' ');
      // Mostly well-formed lines, so that many files read to their end.
      if (next(3) > 0) {
        const char* fixed[] = {"outer loop", "endloop", "vertex 1 2 3", "vertex -1.5e+00 2.25 3E1", "facet normal 0 0 1"};
        // Inside a loop one of the two vertex lines is picked, and outside a loop "outer loop".
        // One time in five, any fixed line but "outer loop" is used instead, which can leave the
        // loops unbalanced.
        std::string w = open ? fixed[2 + next(2)] : fixed[0];
        if (next(5) == 0) w = fixed[1 + next(4)];
        if (w == "outer loop") open = true;
        // An endloop, or one line in four of any kind, closes an open loop and is written as
        // endloop. Outside a loop it only clears the flag. Right after "outer loop" this writes
        // endloop at once, giving an empty loop.
        if (w == "endloop" || next(4) == 0) {
          w = open ? "endloop" : w;
          open = false;
        }
        l += w;
      } else {
        // The rest are 1 to 5 random tokens with random separators, which may be empty, so words
        // can fuse into forms like "vertex1" or "outerloop".
        for (uint64_t k = 0, n = 1 + next(5); k < n; ++k) l += std::string(tokens[next(22)]) + separators[next(6)];
      }
      // About one character in seven is upper-cased, and about one line in nine ends in CR LF.
      for (char& c : l)
        if (next(7) == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      text += l + (next(9) == 0 ? "\r\n" : "\n");
    }
    expectReadAsTheRuleSays(text, "random file " + std::to_string(file));
    expectFaceSetAsFromTheLists(text, "random file " + std::to_string(file));
    // Stops at the first fatal mismatch instead of reporting it for every one of the 300 files.
    if (HasFatalFailure()) return;
  }
}
