/*
 * Reads PLY files, ASCII or binary of either byte order, into a face-list target shape or a point
 * set. PLYReader parses the header into elements and properties and checks every count against the
 * bytes after it. It then walks the body in element order: the vertex element fills positions,
 * colours and normals into a Contents, the face element fills its 1-based corner lists and
 * colours, and every other element is read past. readShape turns the colours into palette
 * materials, fans polygons into triangles when asked, and hands the list to the target's
 * buildFromFaceList; readPoints adds each vertex as a point. Any refusal leaves its reason in
 * failure().
 */
#include "engine/file/PLYParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/shape/ParserData.h"
#include "engine/shape/Point.h"

namespace {
// The line limit passed to every nextLine call, for header lines and for ASCII body lines.
constexpr size_t LINE_CHARS = 65534;

enum class Type : uint8_t { INT8, UINT8, INT16, UINT16, INT32, UINT32, FLOAT32, FLOAT64 };

struct TypeName {
  const char* name;
  Type type;
};
// Each type has two accepted spellings, which typeFromName searches in order.
constexpr TypeName TYPE_NAMES[] = {
    {"char", Type::INT8},     {"int8", Type::INT8},      {"uchar", Type::UINT8},   {"uint8", Type::UINT8},
    {"short", Type::INT16},   {"int16", Type::INT16},    {"ushort", Type::UINT16}, {"uint16", Type::UINT16},
    {"int", Type::INT32},     {"int32", Type::INT32},    {"uint", Type::UINT32},   {"uint32", Type::UINT32},
    {"float", Type::FLOAT32}, {"float32", Type::FLOAT32}, {"double", Type::FLOAT64}, {"float64", Type::FLOAT64},
};

// Bytes a value of the type takes in a binary file; for a list, the size of its count type is what
// recordBytes adds.
size_t typeSize(Type t) {
  switch (t) {
    case Type::INT8:
    case Type::UINT8: return 1;
    case Type::INT16:
    case Type::UINT16: return 2;
    case Type::INT32:
    case Type::UINT32:
    case Type::FLOAT32: return 4;
    case Type::FLOAT64: return 8;
  }
  return 8;
}

bool isFloatType(Type t) { return t == Type::FLOAT32 || t == Type::FLOAT64; }

// Sets type and returns true for a name in TYPE_NAMES; an unknown name leaves type untouched and
// returns false, which headerLine turns into a refusal.
bool typeFromName(std::string_view name, Type& type) {
  for (const TypeName& t : TYPE_NAMES)
    if (name == t.name) {
      type = t.type;
      return true;
    }
  return false;
}

// One header property; for a list, countType is the type of its length prefix and type is the type
// of each entry.
struct Property {
  std::string name;
  Type type = Type::FLOAT32;
  bool isList = false;
  Type countType = Type::UINT8;
};

struct Element {
  std::string name;
  uint64_t count = 0;
  std::vector<Property> properties;
  bool hasList = false;
  size_t recordBytes = 0;  // a binary item without lists, or the least one with
};

enum class Encoding { ASCII, LITTLE, BIG };

// The fewest bytes a list item takes: a digit and a blank in ASCII.
size_t itemBytes(Type t, Encoding encoding) { return encoding == Encoding::ASCII ? 2 : typeSize(t); }

// Formats numbers for refusal messages, so a count read as a double, such as 2.5 or -1, shows as
// written, with at most ten significant digits.
std::string numberText(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Skips leading blanks, returns the following run of non-blank characters, and drops everything up
// to its end from text; when only blanks remain, the token is empty and text is left empty.
std::string_view popToken(std::string_view& text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  size_t end = i;
  while (end < text.size() && !isBlank(text[end])) ++end;
  const std::string_view token = text.substr(i, end - i);
  text.remove_prefix(end);
  return token;
}

// Uses the GCC and Clang predefined byte-order macros; on a little-endian host, decode takes a
// plain memcpy for little-endian fields.
constexpr bool HOST_LITTLE_ENDIAN = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Gathers the n bytes into the low bits of w in value order; for example, the big-endian INT16
// field 01 02 gives 0x0102 = 258. The bits are then read by type, and signed types go through the
// narrow integer, so FF FF as INT16 gives -1.
double decode(const unsigned char* p, Type t, bool big) {
  const size_t n = typeSize(t);
  uint64_t w = 0;
  if (big)
    for (size_t k = 0; k < n; ++k) w = w << 8 | p[k];
  else if (HOST_LITTLE_ENDIAN)
    std::memcpy(&w, p, n);
  else
    for (size_t k = n; k-- > 0;) w = w << 8 | p[k];
  switch (t) {
    case Type::INT8: return static_cast<int8_t>(w);
    case Type::UINT8:
    case Type::UINT16:
    case Type::UINT32: return static_cast<double>(w);
    case Type::INT16: return static_cast<int16_t>(w);
    case Type::INT32: return static_cast<int32_t>(static_cast<uint32_t>(w));
    case Type::FLOAT32: {
      const uint32_t word = static_cast<uint32_t>(w);
      float f;
      std::memcpy(&f, &word, sizeof f);
      return f;
    }
    case Type::FLOAT64: {
      double d;
      std::memcpy(&d, &w, sizeof d);
      return d;
    }
  }
  return 0.0;
}

// Float channels are taken as 0 to 1 and scaled with rounding, so 0.5 gives 128, while integer
// channels are taken as 0 to 255. The result is clamped, so 300 gives 255, and -5 or NaN gives 0.
uint8_t colorByte(double value, Type t) {
  const double scaled = isFloatType(t) ? value * 255.0 + 0.5 : value;
  if (!(scaled > 0.0)) return 0;
  return scaled >= 255.0 ? 255 : static_cast<uint8_t>(scaled);
}

// Where a vertex property goes: 0-2 the position, 3-6 red, green, blue,
// alpha, 7-9 the normal.
constexpr int SLOTS = 10;
// Returns a name's slot, accepting diffuse_red and the like as aliases of the colour channels
// (diffuse_green gives 4), or -1 for a name with no slot.
int vertexSlot(const std::string& name) {
  static const char* const NAMES[SLOTS][2] = {{"x", nullptr},         {"y", nullptr},
                                              {"z", nullptr},         {"red", "diffuse_red"},
                                              {"green", "diffuse_green"}, {"blue", "diffuse_blue"},
                                              {"alpha", "diffuse_alpha"}, {"nx", nullptr},
                                              {"ny", nullptr},        {"nz", nullptr}};
  for (int slot = 0; slot < SLOTS; ++slot)
    for (const char* n : NAMES[slot])
      if (n && name == n) return slot;
  return -1;
}

// What a file holds: the vertices (three positions, and red, green, blue,
// alpha when it has colours) and the faces with 1-based vertex numbers (and
// their colours when the face element has them).
struct Contents {
  vemo_FaceList list;
  std::vector<uint8_t> colors;
  bool hasColors = false;
  std::vector<uint8_t> faceColors;  // red, green, blue, alpha per face
  bool hasFaceColors = false;
  std::vector<float> normals;  // nx, ny, nz per vertex
  bool hasNormals = false;
};

// One read of a PLY file: the header, then the elements in their order.
class PLYReader {
public:
  explicit PLYReader(vemo_TextInput& in) : in_(in) {}

  bool readHeader();
  bool readBody(Contents& out, bool wantFaces);
  const std::string& failure() const { return failure_; }
  uint64_t vertexCount() const { return vertexElement_ ? vertexElement_->count : 0; }
  bool hasFaceElement() const { return faceElement_ != nullptr; }

private:
  bool fail(const std::string& reason);
  bool failLine(const std::string& reason);
  bool failItem(const Element& e, uint64_t item, const std::string& reason);
  bool headerLine(std::string_view line);
  bool checkSizes();
  bool value(Type t, double& v);
  bool count(const Property& list, uint64_t& n);
  bool listLength(const Property& list, double v, size_t left, uint64_t& n);
  bool faceSize(const Element& e, uint64_t item, uint64_t n, const Contents& out);
  bool addCorner(const Element& e, uint64_t item, double x, Contents& out);
  bool addBinaryFace(const Element& e, uint64_t item, const Property& list, uint64_t n, Contents& out);
  bool readBinaryFaces(const Element& e, Contents& out);
  bool skipValues(Type t, uint64_t n);
  bool readVertices(const Element& e, Contents& out);
  bool readFaces(const Element& e, Contents& out);
  bool skipElement(const Element& e);
  bool nextToken(std::string_view& token);
  bool wholeNumber(std::string_view token, double v);

  vemo_TextInput& in_;
  std::string failure_;
  Encoding encoding_ = Encoding::ASCII;
  bool formatSeen_ = false;
  std::vector<Element> elements_;
  // Both point into elements_ and are set only at end_header, after the last push_back, so later
  // growth of the vector cannot move the elements under them.
  const Element* vertexElement_ = nullptr;
  const Element* faceElement_ = nullptr;
  std::string_view rest_;  // what is left of the current ASCII line
  // A reused buffer for a fixed vertex record or a binary index list, resized for each use.
  std::vector<unsigned char> scratch_;
};

bool PLYReader::fail(const std::string& reason) {
  failure_ = reason;
  return false;
}

bool PLYReader::failLine(const std::string& reason) {
  return fail("line " + std::to_string(in_.getLineNumber()) + ": " + reason);
}

bool PLYReader::failItem(const Element& e, uint64_t item, const std::string& reason) {
  const std::string where = e.name + " " + std::to_string(item + 1) + ": " + reason;
  return encoding_ == Encoding::ASCII ? failLine(where) : fail(where);
}

// The first line must hold the single word ply. Later lines go to headerLine until end_header,
// which requires a format line, picks the first elements named vertex and face, and runs
// checkSizes.
bool PLYReader::readHeader() {
  std::string_view line;
  if (!in_.nextLine(line, LINE_CHARS) || popToken(line) != "ply" || !popToken(line).empty())
    return fail("not a PLY file: the first line is not \"ply\"");
  while (in_.nextLine(line, LINE_CHARS)) {
    std::string_view words = line;
    if (popToken(words) == "end_header") {
      if (!formatSeen_) return failLine("the header has no format line");
      for (const Element& e : elements_) {
        if (e.name == "vertex" && !vertexElement_) vertexElement_ = &e;
        if (e.name == "face" && !faceElement_) faceElement_ = &e;
      }
      return checkSizes();
    }
    if (!headerLine(line)) return false;
  }
  return fail("the header ends without \"end_header\"");
}

bool PLYReader::headerLine(std::string_view line) {
  const std::string_view keyword = popToken(line);
  if (keyword == "format") {
    const std::string_view name = popToken(line), version = popToken(line);
    if (name == "ascii") encoding_ = Encoding::ASCII;
    else if (name == "binary_little_endian") encoding_ = Encoding::LITTLE;
    else if (name == "binary_big_endian") encoding_ = Encoding::BIG;
    else return failLine("unknown format \"" + std::string(name) + "\"");
    // Only version 1 is accepted, tested on its first character, so "1.0" and "1" both pass.
    if (version.empty() || version[0] != '1') return failLine("format version \"" + std::string(version) + "\" (1.0 is read)");
    formatSeen_ = true;
  } else if (keyword == "element") {
    Element e;
    e.name = std::string(popToken(line));
    const std::string_view countText = popToken(line);
    // The whole count token must parse as an unsigned integer, so "12x" or a missing count refuses
    // the line.
    const auto r = std::from_chars(countText.data(), countText.data() + countText.size(), e.count);
    if (e.name.empty() || r.ec != std::errc() || r.ptr != countText.data() + countText.size())
      return failLine("element needs a name and a count");
    elements_.push_back(std::move(e));
  } else if (keyword == "property") {
    if (elements_.empty()) return failLine("property before any element");
    Property p;
    std::string_view typeName = popToken(line);
    if (typeName == "list") {
      p.isList = true;
      const std::string_view countName = popToken(line);
      // A list's length prefix must be an integer type; a float count type is refused like an
      // unknown name.
      if (!typeFromName(countName, p.countType) || isFloatType(p.countType))
        return failLine("unknown list count type \"" + std::string(countName) + "\"");
      typeName = popToken(line);
    }
    if (!typeFromName(typeName, p.type)) return failLine("unknown property type \"" + std::string(typeName) + "\"");
    p.name = std::string(popToken(line));
    if (p.name.empty()) return failLine("property without a name");
    Element& e = elements_.back();
    e.hasList = e.hasList || p.isList;
    // For a list this adds only its count prefix, so recordBytes is exact for an element without
    // lists and a lower bound for one with lists.
    e.recordBytes += typeSize(p.isList ? p.countType : p.type);
    e.properties.push_back(std::move(p));
  }
  // comment, obj_info and lines of no keyword (some writers put a bare
  // text line in the header) carry nothing to read.
  return true;
}

// Every element's count against the bytes after the header: an item takes
// at least its fixed fields (binary) or a character and a blank per property
// (ASCII), so a header cannot make the reader size anything from a count the
// file cannot hold.
bool PLYReader::checkSizes() {
  // The +1 lets a last ASCII value end the file without a blank, and long double keeps count times
  // size from overflowing. For example, binary vertices of three floats take 12 bytes each, so
  // 1000 of them need 12000 bytes, and a body of 5000 bytes is refused.
  const long double remaining = static_cast<long double>(in_.remaining()) + 1;
  long double needed = 0;
  for (const Element& e : elements_) {
    const size_t least = encoding_ == Encoding::ASCII ? 2 * e.properties.size() : e.recordBytes;
    needed += static_cast<long double>(e.count) * least;
    if (needed > remaining)
      return fail("the header promises " + std::to_string(e.count) + " " + e.name + " items, more than the " +
                  std::to_string(in_.remaining()) + " bytes after the header can hold");
  }
  if (!vertexElement_) return fail("no vertex element");
  // Corner and face numbers are held as int32_t, hence the INT32_MAX limits.
  if (vertexElement_->count > INT32_MAX) return fail("more vertices than a shape can hold");
  if (faceElement_ && faceElement_->count > INT32_MAX) return fail("more faces than a shape can hold");
  return true;
}

// ASCII values are read as one stream of tokens across line ends, so an item may span lines or
// share one; this returns false only when no lines are left.
bool PLYReader::nextToken(std::string_view& token) {
  for (;;) {
    token = popToken(rest_);
    if (!token.empty()) return true;
    if (!in_.nextLine(rest_, LINE_CHARS)) return false;
  }
}

// An ASCII number or binary field of the type; false at the end of the data
// or for a word that is no number.
bool PLYReader::value(Type t, double& v) {
  if (encoding_ != Encoding::ASCII) {
    unsigned char bytes[8];
    if (!in_.read(bytes, typeSize(t))) return fail("the file ends inside it");
    v = decode(bytes, t, encoding_ == Encoding::BIG);
    return true;
  }
  std::string_view token;
  if (!nextToken(token)) return fail("the file ends inside it");
  const char* end = token.data() + token.size();
  // A leading plus is skipped, since from_chars does not take one.
  const auto r = std::from_chars(token.data() + (token[0] == '+'), end, v);
  if (r.ec != std::errc() || r.ptr != end) return fail("\"" + std::string(token) + "\" is not a number");
  // An integer type refuses a fractional word, such as 2.5 for an int.
  if (!isFloatType(t) && !wholeNumber(token, v)) return false;
  return true;
}

bool PLYReader::wholeNumber(std::string_view token, double v) {
  if (v == std::floor(v)) return true;
  return fail("\"" + std::string(token) + "\" is not a whole number");
}

// A list's length, refused when its items cannot all be in what is left.
bool PLYReader::count(const Property& list, uint64_t& n) {
  double v;
  if (!value(list.countType, v)) return fail("the length of list " + list.name + ": " + failure_);
  // An ASCII line already taken still holds the rest of this one.
  return listLength(list, v, in_.remaining() + rest_.size(), n);
}

// Refuses a negative length or one above UINT32_MAX, then one whose entries cannot fit in the
// bytes left at itemBytes each. For example, 200 binary int indices with 100 bytes left exceed
// (100 + 1) / 4 = 25 and are refused.
bool PLYReader::listLength(const Property& list, double v, size_t left, uint64_t& n) {
  if (v < 0 || v > UINT32_MAX) return fail("list " + list.name + " of " + numberText(v) + " items");
  n = static_cast<uint64_t>(v);
  if (n > (left + 1) / itemBytes(list.type, encoding_))
    return fail("list " + list.name + " of " + std::to_string(n) + " items runs past the end of the file");
  return true;
}

// ASCII values are parsed, so a malformed word is still refused; binary ones are read past in
// 4096-byte blocks without decoding.
bool PLYReader::skipValues(Type t, uint64_t n) {
  if (encoding_ == Encoding::ASCII) {
    double v;
    for (uint64_t k = 0; k < n; ++k)
      if (!value(t, v)) return false;
    return true;
  }
  uint64_t bytes = n * typeSize(t);
  unsigned char block[4096];
  while (bytes > 0) {
    const size_t part = static_cast<size_t>(std::min<uint64_t>(bytes, sizeof block));
    if (!in_.read(block, part)) return fail("the file ends inside it");
    bytes -= part;
  }
  return true;
}

bool PLYReader::readVertices(const Element& e, Contents& out) {
  int slotOf[SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::vector<int> slots(e.properties.size(), -1);
  // The first property to claim a slot keeps it, and lists never claim one, so a second x is read
  // but ignored.
  for (size_t p = 0; p < e.properties.size(); ++p) {
    const int slot = e.properties[p].isList ? -1 : vertexSlot(e.properties[p].name);
    if (slot >= 0 && slotOf[slot] < 0) {
      slotOf[slot] = static_cast<int>(p);
      slots[p] = slot;
    }
  }
  if (slotOf[0] < 0 || slotOf[1] < 0 || slotOf[2] < 0) return fail("the vertex element has no x, y and z");
  // Colours need all of red, green and blue, and normals all of nx, ny and nz; a partial set is
  // read and dropped.
  out.hasColors = slotOf[3] >= 0 && slotOf[4] >= 0 && slotOf[5] >= 0;
  out.hasNormals = slotOf[7] >= 0 && slotOf[8] >= 0 && slotOf[9] >= 0;
  out.list.positions.reserve(3 * e.count);
  if (out.hasColors) out.colors.reserve(4 * e.count);
  const bool big = encoding_ == Encoding::BIG;
  const bool fixed = encoding_ != Encoding::ASCII && !e.hasList;
  scratch_.resize(fixed ? e.recordBytes : 0);
  for (uint64_t i = 0; i < e.count; ++i) {
    // When the item lacks them, alpha defaults to 255 and every other slot to 0.
    double v[SLOTS] = {0, 0, 0, 0, 0, 0, 255, 0, 0, 0};
    if (fixed) {
      // Fixed-size records: one read, the fields taken at their offsets.
      if (!in_.read(scratch_.data(), e.recordBytes)) return failItem(e, i, "the file ends inside it");
      size_t at = 0;
      for (size_t p = 0; p < e.properties.size(); ++p) {
        const Type t = e.properties[p].type;
        if (slots[p] >= 0) v[slots[p]] = decode(scratch_.data() + at, t, big);
        at += typeSize(t);
      }
    } else {
      for (size_t p = 0; p < e.properties.size(); ++p) {
        const Property& prop = e.properties[p];
        double x;
        uint64_t n;
        if (prop.isList) {
          if (!count(prop, n) || !skipValues(prop.type, n))
            return failItem(e, i, failure_);
        } else {
          if (!value(prop.type, x)) return failItem(e, i, failure_);
          if (slots[p] >= 0) v[slots[p]] = x;
        }
      }
    }
    out.list.positions.insert(out.list.positions.end(), {v[0], v[1], v[2]});
    if (out.hasNormals)
      out.normals.insert(out.normals.end(), {static_cast<float>(v[7]), static_cast<float>(v[8]), static_cast<float>(v[9])});
    if (out.hasColors)
      for (int c = 0; c < 4; ++c) {
        const int p = slotOf[3 + c];
        // Without an alpha property, every vertex gets alpha 255.
        out.colors.push_back(p < 0 ? 255 : colorByte(v[3 + c], e.properties[static_cast<size_t>(p)].type));
      }
  }
  return true;
}

bool PLYReader::readFaces(const Element& e, Contents& out) {
  int listAt = -1;
  // The first list named vertex_indices or vertex_index gives the corners; any other list in the
  // item is read past.
  for (size_t p = 0; p < e.properties.size() && listAt < 0; ++p)
    if (e.properties[p].isList && (e.properties[p].name == "vertex_indices" || e.properties[p].name == "vertex_index"))
      listAt = static_cast<int>(p);
  if (listAt < 0) return fail("the face element has no vertex_indices list");
  vemo_FaceList& list = out.list;
  list.faceStart.reserve(e.count + 1);
  const size_t least = itemBytes(e.properties[static_cast<size_t>(listAt)].type, encoding_);
  // Reserves room for triangles, bounded by the corners the remaining bytes could hold, so a large
  // header count alone cannot force a large allocation.
  list.corners.reserve(std::min<uint64_t>(3 * e.count, in_.remaining() / least));
  // A binary element whose only property is the list goes through the windowed path.
  if (encoding_ != Encoding::ASCII && e.properties.size() == 1) return readBinaryFaces(e, out);
  // The face's colour: slots 3-6 of the vertex names, alpha 255 when absent.
  std::vector<int> colorSlot(e.properties.size(), -1);
  bool channel[4] = {false, false, false, false};
  for (size_t p = 0; p < e.properties.size(); ++p) {
    // vertexSlot minus 3 maps red, green, blue and alpha to 0-3; positions give negatives, normals
    // 4-6 and unknown names -4, and all of these are skipped.
    const int slot = e.properties[p].isList ? -1 : vertexSlot(e.properties[p].name) - 3;
    if (slot < 0 || slot > 3) continue;
    if (!channel[slot]) colorSlot[p] = slot;
    channel[slot] = true;
  }
  // A face colour needs red, green and blue, and alpha stays 255 unless the face gives one.
  out.hasFaceColors = channel[0] && channel[1] && channel[2];
  for (uint64_t i = 0; i < e.count; ++i) {
    uint8_t color[4] = {0, 0, 0, 255};
    for (size_t p = 0; p < e.properties.size(); ++p) {
      const Property& prop = e.properties[p];
      double x;
      uint64_t n;
      if (!prop.isList) {
        if (!value(prop.type, x)) return failItem(e, i, failure_);
        if (colorSlot[p] >= 0) color[colorSlot[p]] = colorByte(x, prop.type);
        continue;
      }
      if (!count(prop, n)) return failItem(e, i, failure_);
      if (static_cast<int>(p) != listAt) {
        if (!skipValues(prop.type, n)) return failItem(e, i, failure_);
        continue;
      }
      if (encoding_ != Encoding::ASCII) {
        if (!addBinaryFace(e, i, prop, n, out)) return false;
        continue;
      }
      if (!faceSize(e, i, n, out)) return false;
      for (uint64_t k = 0; k < n; ++k) {
        if (!value(prop.type, x)) return failItem(e, i, failure_);
        if (!addCorner(e, i, x, out)) return false;
      }
      // faceStart gains the running corner total after each face, so face f spans faceStart[f] up
      // to faceStart[f + 1].
      list.faceStart.push_back(static_cast<int32_t>(list.corners.size()));
    }
    if (out.hasFaceColors) out.faceColors.insert(out.faceColors.end(), color, color + 4);
  }
  return true;
}

// A face of fewer than three corners is refused, as is a corner total past INT32_MAX, since
// faceStart holds int32_t offsets.
bool PLYReader::faceSize(const Element& e, uint64_t item, uint64_t n, const Contents& out) {
  if (n < 3) return failItem(e, item, "a face of " + std::to_string(n) + " corners (at least 3 make a face)");
  if (out.list.corners.size() + n > INT32_MAX) return failItem(e, item, "more corners than a shape can hold");
  return true;
}

// PLY indices count from 0 and must lie below the header's vertex count; they are stored 1-based.
// So index 0 becomes corner 1, and index 37 of 37 vertices is refused; the negated test also
// refuses NaN.
bool PLYReader::addCorner(const Element& e, uint64_t item, double x, Contents& out) {
  if (!(x >= 0 && x < static_cast<double>(vertexCount())))
    return failItem(e, item,
                    "names vertex " + numberText(x) + " of " + std::to_string(vertexCount()) + " (numbered from 0)");
  out.list.corners.push_back(static_cast<int32_t>(x) + 1);
  return true;
}

// The n indices of a binary list, whose length has been read.
bool PLYReader::addBinaryFace(const Element& e, uint64_t item, const Property& list, uint64_t n, Contents& out) {
  if (!faceSize(e, item, n, out)) return false;
  const size_t size = typeSize(list.type);
  scratch_.resize(static_cast<size_t>(n) * size);
  if (!in_.read(scratch_.data(), scratch_.size())) return failItem(e, item, "the file ends inside it");
  const bool big = encoding_ == Encoding::BIG;
  for (size_t k = 0; k < n; ++k)
    if (!addCorner(e, item, decode(scratch_.data() + k * size, list.type, big), out)) return false;
  out.list.faceStart.push_back(static_cast<int32_t>(out.list.corners.size()));
  return true;
}

// A binary face element of the index list alone, the common case: the faces
// are taken from a window of the input in place, as many as it holds whole,
// and the window is then consumed; a face the window cuts is read singly.
bool PLYReader::readBinaryFaces(const Element& e, Contents& out) {
  constexpr size_t WINDOW = size_t(1) << 16;
  const Property& list = e.properties[0];
  const size_t countSize = typeSize(list.countType), size = typeSize(list.type);
  const bool big = encoding_ == Encoding::BIG;
  const double vertices = static_cast<double>(vertexCount());
  uint64_t i = 0;
  while (i < e.count) {
    // peek offers up to 64 KiB of the input without consuming it, and used counts the bytes of the
    // whole faces taken from it.
    const size_t span = std::min(WINDOW, in_.remaining());
    const auto* window = reinterpret_cast<const unsigned char*>(in_.peek(span));
    size_t used = 0;
    for (; window && i < e.count && used + countSize <= span; ++i) {
      const double length = decode(window + used, list.countType, big);
      // A length under 3, or a face that runs past the window, ends the window pass; the
      // single-face path below then refuses the face or reads it whole.
      if (!(length >= 3) || used + countSize + length * size > span) break;
      const size_t n = static_cast<size_t>(length);
      // A face that would pass INT32_MAX corners also goes to the single-face path, where faceSize
      // refuses it.
      if (out.list.corners.size() + n > INT32_MAX) break;
      const unsigned char* index = window + used + countSize;
      for (size_t k = 0; k < n; ++k) {
        const double x = decode(index + k * size, list.type, big);
        // addCorner only builds the refusal here, so an out-of-range index is reported in the same
        // words as on the other paths.
        if (!(x >= 0 && x < vertices)) return addCorner(e, i, x, out);
        out.list.corners.push_back(static_cast<int32_t>(x) + 1);
      }
      out.list.faceStart.push_back(static_cast<int32_t>(out.list.corners.size()));
      used += countSize + n * size;
    }
    // The bytes of the faces taken are now read past, so the input stands at the first face not
    // yet taken.
    if (used > 0) {
      scratch_.resize(used);
      in_.read(scratch_.data(), used);
    }
    if (i == e.count) break;
    // A face the window cuts, or one to refuse: the reads that say why.
    unsigned char length[8];
    uint64_t n;
    if (!in_.read(length, countSize))
      return failItem(e, i, "the length of list " + list.name + ": the file ends inside it");
    // listLength checks the length against what is left before addBinaryFace reads the list.
    if (!listLength(list, decode(length, list.countType, big), in_.remaining(), n)) return failItem(e, i, failure_);
    if (!addBinaryFace(e, i, list, n, out)) return false;
    ++i;
  }
  return true;
}

// Reads past every item of the element; a scalar property counts as a list of one value.
bool PLYReader::skipElement(const Element& e) {
  for (uint64_t i = 0; i < e.count; ++i)
    for (const Property& prop : e.properties) {
      uint64_t n = 1;
      if (prop.isList && !count(prop, n)) return failItem(e, i, failure_);
      if (!skipValues(prop.type, n)) return failItem(e, i, failure_);
    }
  return true;
}

bool PLYReader::readBody(Contents& out, bool wantFaces) {
  for (const Element& e : elements_) {
    // The vertex and face elements are read even without properties, so
    // that they are refused for what they lack.
    if (e.properties.empty() && &e != vertexElement_ && &e != faceElement_) continue;
    bool read;
    // Elements are read in file order; a face element placed before the vertex element still
    // works, since corners are checked against the header's vertex count.
    if (&e == vertexElement_) read = readVertices(e, out);
    else if (&e == faceElement_ && wantFaces) read = readFaces(e, out);
    else read = skipElement(e);
    if (!read) return false;
  }
  return true;
}

// Each face of more than three corners as a fan of triangles from its first corner.
// materials, when not empty, holds one entry per face, which each of the
// face's triangles takes over.
void fanTriangles(vemo_FaceList& list, std::vector<int>& materials) {
  std::vector<int32_t> corners, starts{0};
  std::vector<int> triangleMaterials;
  for (size_t f = 0; f < list.faceCount(); ++f) {
    const int32_t* c = list.corners.data() + list.faceStart[f];
    const int32_t n = list.faceStart[f + 1] - list.faceStart[f];
    for (int32_t k = 1; k + 1 < n; ++k) {
      corners.insert(corners.end(), {c[0], c[k], c[k + 1]});
      starts.push_back(static_cast<int32_t>(corners.size()));
      if (!materials.empty()) triangleMaterials.push_back(materials[f]);
    }
  }
  // The new lists replace the old ones by swap; materials ends with one entry per triangle, or
  // stays empty.
  list.corners.swap(corners);
  list.faceStart.swap(starts);
  materials.swap(triangleMaterials);
}

// One palette material (ambient and diffuse, and alpha) per distinct colour,
// appended to the shape's palette as it is first met.
class ColorPalette {
public:
  explicit ColorPalette(vemo_Shape& shape) : shape_(shape) {}

  // Packs red, green, blue and alpha into one key, red in the low byte, so equal colours share a
  // material: (10, 20, 30, 255) gives 0xFF1E140A.
  int idOf(const uint8_t* c) {
    const uint32_t key = uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
    auto found = ids_.find(key);
    if (found != ids_.end()) return found->second;
    vemo_Material m;
    m.setAlpha(c[3] / 255.0);
    m.setAmbientAndDiffuse(c[0] / 255.0, c[1] / 255.0, c[2] / 255.0);
    shape_.appendMaterial(m);
    // The new material is the last in the palette, so its index is the palette size minus one.
    return ids_.emplace(key, shape_.getPaletteSize() - 1).first->second;
  }

private:
  vemo_Shape& shape_;
  std::unordered_map<uint32_t, int> ids_;
};

// Per face, the palette index of its own colour, or else of the mean of its
// corners' colours.
std::vector<int> faceColors(const Contents& contents, ColorPalette& palette) {
  const vemo_FaceList& list = contents.list;
  std::vector<int> ids(list.faceCount());
  for (size_t f = 0; f < list.faceCount(); ++f) {
    if (contents.hasFaceColors) {
      ids[f] = palette.idOf(&contents.faceColors[4 * f]);
      continue;
    }
    const size_t first = size_t(list.faceStart[f]), n = size_t(list.faceStart[f + 1]) - first;
    uint32_t sum[4] = {0, 0, 0, 0};
    for (size_t k = first; k < first + n; ++k)
      for (int c = 0; c < 4; ++c) sum[c] += contents.colors[4 * size_t(list.corners[k] - 1) + size_t(c)];
    uint8_t mean[4];
    // The mean is rounded to nearest: corner reds 10 and 11 sum to 21, and (21 + 1) / 2 gives 11.
    for (int c = 0; c < 4; ++c) mean[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    ids[f] = palette.idOf(mean);
  }
  return ids;
}

// Decides whether fanning is skipped. It returns false unless the first face has 3 or 4 corners
// and the corner total equals that size times the face count; an empty list passes.
bool uniformFaces(const vemo_FaceList& list) {
  const size_t faces = list.faceCount();
  if (faces == 0) return true;
  const int32_t size = list.faceStart[1];
  if (size != 3 && size != 4) return false;
  return list.corners.size() == faces * static_cast<size_t>(size);
}
}  // namespace

vemo_PLYParser::~vemo_PLYParser() = default;

bool vemo_PLYParser::readPLYFile(const std::string& fileName) {
  clearFailure();
  if (!target) return fail("no target shape");
  // clearData runs on the target before the file is opened, so it runs even when the open or read
  // fails.
  target->clearData();
  vemo_TextInput in;
  if (!openInput(in, fileName)) return false;
  return readShape(in);
}

bool vemo_PLYParser::readPLYData(const char* data, size_t size) {
  clearFailure();
  if (!target) return fail("no target shape");
  target->clearData();
  vemo_TextInput in(data, size);
  return readShape(in);
}

bool vemo_PLYParser::readPLYPoints(const std::string& fileName, vemo_Point& points) {
  clearFailure();
  // clearPoints(true) runs before the file is opened, so it runs even when the open or read fails.
  points.clearPoints(true);
  vemo_TextInput in;
  if (!openInput(in, fileName)) return false;
  return readPoints(in, points);
}

bool vemo_PLYParser::readPLYPointData(const char* data, size_t size, vemo_Point& points) {
  clearFailure();
  points.clearPoints(true);
  vemo_TextInput in(data, size);
  return readPoints(in, points);
}

bool vemo_PLYParser::readShape(vemo_TextInput& in) {
  vertexNormals_.clear();
  PLYReader reader(in);
  Contents contents;
  // Header and body refusals pass on their reason unchanged.
  if (!reader.readHeader() || !reader.readBody(contents, true)) return fail(reader.failure());
  // A file without faces is refused, with a pointer to the point reader.
  if (contents.list.faceCount() == 0)
    return fail("no faces: " + std::to_string(reader.vertexCount()) +
                " vertices only, a point cloud (a point set reads it)");
  std::vector<int> materials;
  const bool colored = contents.hasColors || contents.hasFaceColors;
  if (colored) {
    // The palette is cleared and rebuilt from the file's colours, so material indices start at 0.
    target->clearPalette();
    ColorPalette palette(*target);
    materials = faceColors(contents, palette);
  }
  // Fanning runs after the colours are worked out, so each triangle takes over its face's
  // material.
  if (triangulate_ && !uniformFaces(contents.list)) fanTriangles(contents.list, materials);
  if (!target->buildFromFaceList(contents.list, colored ? &materials : nullptr, 0))
    return fail("the shape refused the faces");
  if (colored) target->setMaterialMode(SHAPE_MATERIAL_ELEMENTS);
  // The normals, one x y z per vertex when the file has all three, are handed over for
  // getVertexNormals; otherwise the list is left empty.
  vertexNormals_.swap(contents.normals);
  return true;
}

bool vemo_PLYParser::readPoints(vemo_TextInput& in, vemo_Point& points) {
  PLYReader reader(in);
  Contents contents;
  // wantFaces is false, so a face element is read past rather than built.
  if (!reader.readHeader() || !reader.readBody(contents, false)) return fail(reader.failure());
  const std::vector<double>& p = contents.list.positions;
  const size_t count = contents.list.vertexCount();
  ColorPalette palette(points);
  for (size_t i = 0; i < count; ++i) {
    const int id = points.addPoint(vemo_Vector(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
    // Each point's colour maps to a palette material, and points of equal colour share one entry.
    if (contents.hasColors) points.setPointColorID(id, palette.idOf(&contents.colors[4 * i]));
  }
  if (contents.hasColors) points.setMaterialMode(SHAPE_MATERIAL_ELEMENTS);
  return true;
}
