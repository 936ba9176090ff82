/*
 * Reads the engine data file, text or binary, into a vemo_DataBase of vertices, half-edges, edges
 * and loops, and reads the material file into a vemo_Palette. Source gives lines and little-endian
 * binary fields over one vemo_TextInput, and readHeader tells the variant. ElementReader checks
 * the four counts against the bytes left, then reads each section's records with every link
 * checked against its count. It then releases the listed free IDs and rejects a store whose live
 * elements link to freed slots. On any failure the element store is cleared.
 */
#include "engine/file/FileInput.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/diag/ErrorQueue.h"
#include "engine/file/TextInput.h"
#include "engine/shape/Palette.h"
#include "engine/solid/DataBase.h"

using namespace vemo_datafile;

namespace {
// The data file's view of the input: lines, and binary fields in little-endian
// order, from the one block reader every file reader uses.
class Source {
public:
  Source(const char* data, size_t size) : in_(data, size) {}
  explicit Source(FILE* fp) { in_.openStream(fp); }
  // A file that cannot be opened reads as empty input.
  explicit Source(const std::string& fileName) { in_.openFile(fileName); }

  uint64_t remaining() const { return in_.remaining(); }
  bool line(std::string_view& out, size_t maxChars) { return in_.nextLine(out, maxChars); }

  // A short read sets the sticky failed_ flag and yields 0, so callers read a whole record and
  // check failed() once.
  int32_t int32() {
    unsigned char b[4];
    if (!in_.read(b, 4)) {
      failed_ = true;
      return 0;
    }
    return fromLittleEndian(b);
  }
  // The next int32 without taking it; 0 when fewer than four bytes remain.
  int32_t peekInt32() {
    const char* b = in_.peek(4);
    return b ? fromLittleEndian(reinterpret_cast<const unsigned char*>(b)) : 0;
  }
  // A double is stored as two little-endian int32 words, low word first, and its bits are copied,
  // not converted: low 0 and high 0x3FF00000 give 1.0.
  double float64() {
    const uint64_t low = static_cast<uint32_t>(int32());
    const uint64_t high = static_cast<uint32_t>(int32());
    const uint64_t u = low | high << 32;
    double value;
    std::memcpy(&value, &u, 8);
    return value;
  }
  float float32() {
    const uint32_t u = static_cast<uint32_t>(int32());
    float value;
    std::memcpy(&value, &u, 4);
    return value;
  }
  // Some binary field ran past the end.
  bool failed() const { return failed_; }

private:
  // The bytes 01 00 00 00 give 1, and FF FF FF FF give -1.
  static int32_t fromLittleEndian(const unsigned char* b) {
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  }

  vemo_TextInput in_;
  bool failed_ = false;
};

// from_chars takes no leading '+', so it is dropped first. The whole word must be used, so "12x"
// and an empty word both fail.
bool parseInt(std::string_view word, int32_t& value) {
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  const char* end = word.data() + word.size();
  const std::from_chars_result r = std::from_chars(word.data(), end, value);
  return !word.empty() && r.ec == std::errc() && r.ptr == end;
}

template <typename Real>
bool parseReal(std::string_view word, Real& value) {
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  if (word.empty()) return false;
  const char* end = word.data() + word.size();
  const std::from_chars_result r = std::from_chars(word.data(), end, value);
  if (r.ec == std::errc::result_out_of_range && r.ptr == end) {
    // Overflow and underflow give what strtod gives (infinity, a tiny value).
    value = static_cast<Real>(std::strtod(std::string(word).c_str(), nullptr));
    return true;
  }
  // A word with trailing characters fails even though from_chars read a number from its start.
  return r.ec == std::errc() && r.ptr == end;
}

// nextWord advances text past each word it returns, so repeated calls read the fields in order.
bool parseInts(std::string_view& text, int32_t* out, int n) {
  for (int i = 0; i < n; ++i)
    if (!parseInt(vemo_ParserBase::nextWord(text), out[i])) return false;
  return true;
}

template <typename Real>
bool parseReals(std::string_view& text, Real* out, int n) {
  for (int i = 0; i < n; ++i)
    if (!parseReal(vemo_ParserBase::nextWord(text), out[i])) return false;
  return true;
}

// A line whose first word is the tag; text holds what follows it.
bool taggedLine(Source& in, size_t maxChars, std::string_view tag, std::string_view& text) {
  if (!in.line(text, maxChars)) return false;
  return vemo_ParserBase::nextWord(text) == tag;
}

// Reads the header; mode tells the variant found. False for anything else.
bool readHeader(Source& in, int& mode) {
  // The binary header is four int32 values beginning with the magic. Only the magic is compared;
  // the other three are read past.
  if (in.peekInt32() == MAGIC) {
    mode = DATA_BINARY;
    for (int k = 0; k < 4; ++k) in.int32();
    return !in.failed();
  }
  std::string_view first;
  if (!in.line(first, SECTION_LINE_CHARS)) return false;
  while (!first.empty() && (first.back() == '\r' || first.back() == '\n')) first.remove_suffix(1);
  std::string_view version;
  mode = DATA_TEXT;
  return first == TEXT_MAGIC && in.line(version, SECTION_LINE_CHARS);
}

// The integer fields of a record in file order; the ID comes first (binary
// records carry none and take their position).
struct VertexRecord {
  int32_t f[4];  // ID, material ID, material mode, half-edge
  double pos[3];
  double size;
};
struct HalfRecord {
  int32_t f[5];  // ID, vertex, next, previous, loop
};
struct EdgeRecord {
  int32_t f[5];  // ID, material ID, material mode, left, right
  double width;
};
struct LoopRecord {
  int32_t f[4];  // ID, material ID, material mode, half-edge
};

// Fills the element store record by record, then applies the free-ID lists.
class ElementReader {
public:
  ElementReader(Source& in, vemo_DataBase& db, bool text, bool withSizes)
      : in_(in), db_(db), text_(text), withSizes_(withSizes) {}

  // The sections come in a fixed order: vertices, half-edges, edges, loops, then the free-ID
  // lists. The first failure stops the rest. Report codes pair with the sections: 1 and 2 for
  // vertices, 3 and 4 for half-edges, 5 and 6 for edges, 7 and 8 for loops.
  bool run() {
    if (!counts()) return false;
    return section(1, VERTEX_TAG, 2, counts_[0], &ElementReader::vertex) &&
           section(3, HALF_TAG, 4, counts_[1], &ElementReader::half) &&
           section(5, EDGE_TAG, 6, counts_[2], &ElementReader::edge) &&
           section(7, LOOP_TAG, 8, counts_[3], &ElementReader::loop) && admins() && noDanglingLinks();
  }

private:
  // code indexes messages directly, and every caller passes a code from 1 to 8.
  static void report(int32_t code) {
    static const char* const messages[9] = {"",         "vTag Error", "VertexData Error", "hTag Error", "HalfData Error",
                                            "eTag Error", "EdgeData Error", "lTag Error", "LoopData Error"};
    reportError("vemo_FileInput", "GetElem", code, messages[code]);
  }

  // In text the counts line has a leading word and then four counts. In binary four int32 counts
  // are followed by a fifth int32, which is read past.
  bool counts() {
    if (text_) {
      std::string_view text;
      if (!in_.line(text, SECTION_LINE_CHARS)) return false;
      vemo_ParserBase::nextWord(text);
      if (!parseInts(text, counts_, 4)) return false;
    } else {
      for (int32_t& n : counts_) n = in_.int32();
      in_.int32();
      if (in_.failed()) return false;
    }
    for (int32_t n : counts_)
      if (n < 0) return false;
    // The size check comes before resize, so a huge count in a damaged file is refused before
    // anything is allocated.
    if (!fitsInput()) return false;
    db_.resize(counts_[0], counts_[1], counts_[2], counts_[3]);
    return true;
  }

  // The records the counts announce need at least so many bytes; a count
  // that cannot fit fails its section as running out of records would.
  bool fitsInput() {
    // Sizes add one double to vertex and edge records. For example, 10 binary vertices with sizes
    // need at least 10 × (36 + 8) = 440 bytes.
    const size_t sized = withSizes_ ? 8 : 0;
    const uint64_t least[4] = {text_ ? MIN_TEXT_VERTEX : BINARY_VERTEX + sized, text_ ? MIN_TEXT_HALF : BINARY_HALF,
                               text_ ? MIN_TEXT_EDGE : BINARY_EDGE + sized, text_ ? MIN_TEXT_LOOP : BINARY_LOOP};
    uint64_t needed = 0;
    for (int k = 0; k < 4; ++k) {
      // The sum grows section by section, so the section reported is the first one whose records
      // no longer fit. Counts are at most 2^31 and each least value is small, so the uint64 sum
      // cannot overflow.
      needed += least[k] * static_cast<uint64_t>(counts_[k]);
      if (needed > in_.remaining()) {
        report(2 * k + 2);
        return false;
      }
    }
    return true;
  }

  template <typename Record>
  bool section(int32_t tagCode, const char* tag, int32_t dataCode, int32_t count,
               bool (ElementReader::*record)(int32_t, Record&)) {
    // Binary sections have no tag line, and their records follow one another directly.
    std::string_view text;
    if (text_ && !taggedLine(in_, SECTION_LINE_CHARS, tag, text)) {
      report(tagCode);
      return false;
    }
    Record r;
    // Records are numbered from 1, and each is checked against its position. One Record is reused
    // for the whole section.
    for (int32_t i = 1; i <= count; ++i) {
      if (!(this->*record)(i, r)) {
        report(dataCode);
        return false;
      }
    }
    return true;
  }

  // An ID of -1 means the ID is omitted. Otherwise the third record of a section must carry ID 3.
  bool idFits(int32_t id, int32_t i) const { return id == i || id == -1; }
  // The mode is stored in a uint8_t, so only 0 to 255 are accepted.
  static bool modeFits(int32_t mode) { return mode >= 0 && mode <= 255; }
  // The stored link for a file ID: 0 ("none") for -1 or an ID without a slot.
  static int32_t link(int32_t id, int32_t count) { return id >= 1 && id <= count ? id : 0; }

  // Text: the tagged line's integers into f; binary: f[0] is the position.
  bool fields(int32_t i, const char* tag, int32_t* f, int n, std::string_view& text) {
    if (text_) return taggedLine(in_, RECORD_LINE_CHARS, tag, text) && parseInts(text, f, n);
    // Binary records carry no ID, so f[0] takes the position and only n - 1 fields are read from
    // the input.
    f[0] = i;
    for (int k = 1; k < n; ++k) f[k] = in_.int32();
    return !in_.failed();
  }

  // A trailing size in text; absent it stays -1.
  bool size(std::string_view& text, double& value) {
    value = -1.0;
    if (!withSizes_) return true;
    if (!text_) {
      value = in_.float64();
      return !in_.failed();
    }
    // In text the size is optional, and a line without it keeps -1. In binary the double is always
    // present when withSizes is set.
    const std::string_view word = vemo_ParserBase::nextWord(text);
    return word.empty() || parseReal(word, value);
  }

  bool vertex(int32_t i, VertexRecord& r) {
    std::string_view text;
    if (!fields(i, "v", r.f, 4, text)) return false;
    if (text_) {
      if (!parseReals(text, r.pos, 3)) return false;
    } else {
      for (double& p : r.pos) p = in_.float64();
    }
    // After this check the record is written to the store, so an earlier failed field leaves the
    // slot unwritten.
    if (!size(text, r.size) || !idFits(r.f[0], i) || !modeFits(r.f[2])) return false;
    vemo_VertexData& d = db_.vertexData(i);
    // A half-edge number beyond the count is stored as 0 here, not refused.
    d.oneH = link(r.f[3], counts_[1]);
    std::memcpy(d.pos, r.pos, sizeof d.pos);
    d.materialMode = static_cast<uint8_t>(r.f[2]);
    vemo_Vertex v = db_.getVertex(i);
    // A negative material ID leaves the vertex's material unset, and a negative size leaves its
    // point size unset.
    if (r.f[1] >= 0) v.setMaterialID(r.f[1]);
    if (r.size >= 0.0) v.setPointSize(r.size);
    return true;
  }

  bool half(int32_t i, HalfRecord& r) {
    std::string_view text;
    if (!fields(i, "h", r.f, 5, text) || !idFits(r.f[0], i)) return false;
    // The vertex must be -1 or an existing slot. The next, previous and loop links are stored as 0
    // when they are out of range.
    if (r.f[1] != -1 && link(r.f[1], counts_[0]) == 0) return false;
    vemo_HalfData& d = db_.halfData(i);
    d.v = link(r.f[1], counts_[0]);
    d.nH = link(r.f[2], counts_[1]);
    d.pH = link(r.f[3], counts_[1]);
    d.pL = link(r.f[4], counts_[3]);
    return true;
  }

  bool edge(int32_t i, EdgeRecord& r) {
    std::string_view text;
    if (!fields(i, "e", r.f, 5, text) || !size(text, r.width) || !idFits(r.f[0], i)) return false;
    const int32_t left = r.f[3];
    const int32_t right = r.f[4];
    // An edge whose left half-edge is -1 writes nothing to its slot, and the record still counts
    // as read.
    if (left == -1) return true;
    const int32_t halves = counts_[1];
    // The left half-edge must be a real slot. The right one may be -1, which is stored as 0.
    if (link(left, halves) == 0 || (right != -1 && link(right, halves) == 0) || !modeFits(r.f[2])) return false;
    vemo_EdgeData& d = db_.edgeData(i);
    d.lH = left;
    d.rH = link(right, halves);
    d.materialMode = static_cast<uint8_t>(r.f[2]);
    // Half-edge records carry no edge field, so each half-edge's edge back-link is set here. This
    // works because the half-edge section is always read before the edge section.
    db_.halfData(d.lH).pE = i;
    if (d.rH) db_.halfData(d.rH).pE = i;
    vemo_Edge e = db_.getEdge(i);
    if (r.f[1] >= 0) e.setMaterialID(r.f[1]);
    if (r.width >= 0.0) e.setLineWidth(r.width);
    return true;
  }

  bool loop(int32_t i, LoopRecord& r) {
    std::string_view text;
    if (!fields(i, "l", r.f, 4, text) || !idFits(r.f[0], i) || !modeFits(r.f[2])) return false;
    if (r.f[3] != -1 && link(r.f[3], counts_[1]) == 0) return false;
    vemo_LoopData& d = db_.loopData(i);
    d.oneH = link(r.f[3], counts_[1]);
    d.materialMode = static_cast<uint8_t>(r.f[2]);
    if (r.f[1] >= 0) db_.getLoop(i).setMaterialID(r.f[1]);
    return true;
  }

  // Each free ID is released in file order, so the allocator hands them out
  // again in the order it would have.
  bool admins() {
    for (int k = 0; k < 4; ++k) {
      int32_t head[2] = {0, 0};
      if (text_) {
        std::string_view text;
        if (!taggedLine(in_, SECTION_LINE_CHARS, ADMIN_NAMES[k], text) || !in_.line(text, SECTION_LINE_CHARS) ||
            !parseInts(text, head, 2))
          return false;
      } else {
        head[0] = in_.int32();
        head[1] = in_.int32();
        if (in_.failed()) return false;
      }
      // A free list can hold at most as many IDs as its element type has slots.
      if (head[0] < 0 || head[0] > counts_[k]) return false;
      for (int32_t n = 0; n < head[0]; ++n) {
        int32_t id = 0;
        if (text_) {
          std::string_view text;
          if (!in_.line(text, SECTION_LINE_CHARS) || !parseInts(text, &id, 1)) return false;
        } else {
          id = in_.int32();
          if (in_.failed()) return false;
        }
        // A drop that the store refuses stops the whole read.
        if (!release(k, id)) return false;
      }
    }
    return true;
  }

  bool release(int k, int32_t id) {
    switch (k) {
      case 0: return db_.dropVertex(db_.getVertex(id));
      case 1: return db_.dropHalf(db_.getHalf(id));
      case 2: return db_.dropEdge(db_.getEdge(id));
      default: return db_.dropLoop(db_.getLoop(id));
    }
  }

  // A live element may not point at a freed slot: the next element made with
  // that ID would silently take its place in the topology.
  bool noDanglingLinks() const {
    // Link 0 means "none" and always passes. A nonzero link fails when its target slot no longer
    // exists.
    const auto freed = [](bool exists, int32_t id) { return id != 0 && !exists; };
    for (int32_t i = 1; i <= counts_[0]; ++i)
      if (db_.existVertex(i) && freed(db_.existHalf(db_.vertexData(i).oneH), db_.vertexData(i).oneH)) return false;
    for (int32_t i = 1; i <= counts_[1]; ++i) {
      if (!db_.existHalf(i)) continue;
      const vemo_HalfData& d = db_.halfData(i);
      if (freed(db_.existVertex(d.v), d.v) || freed(db_.existHalf(d.nH), d.nH) ||
          freed(db_.existHalf(d.pH), d.pH) || freed(db_.existEdge(d.pE), d.pE) || freed(db_.existLoop(d.pL), d.pL))
        return false;
    }
    for (int32_t i = 1; i <= counts_[2]; ++i) {
      if (!db_.existEdge(i)) continue;
      const vemo_EdgeData& d = db_.edgeData(i);
      if (freed(db_.existHalf(d.lH), d.lH) || freed(db_.existHalf(d.rH), d.rH)) return false;
    }
    for (int32_t i = 1; i <= counts_[3]; ++i)
      if (db_.existLoop(i) && freed(db_.existHalf(db_.loopData(i).oneH), db_.loopData(i).oneH)) return false;
    return true;
  }

  Source& in_;
  vemo_DataBase& db_;
  bool text_;
  bool withSizes_;
  int32_t counts_[4] = {0, 0, 0, 0};
};

bool readElements(Source& in, vemo_DataBase& db, int mode, bool withSizes) {
  // The store is cleared so that a failed read never leaves it half filled.
  if (ElementReader(in, db, mode == DATA_TEXT, withSizes).run()) return true;
  db.clearAll();
  return false;
}

bool readWithHeader(Source& in, vemo_DataBase& db, bool withSizes) {
  // The store is cleared first, so a header failure also leaves it empty.
  db.clearAll();
  int mode = DATA_TEXT;
  if (readHeader(in, mode)) return readElements(in, db, mode, withSizes);
  db.clearAll();
  return false;
}

// One material record applied through the material's setters.
bool readMaterial(Source& in, bool text, vemo_Material& m) {
  // The 14 values are alpha, then the ambient, diffuse, specular and emission colours of three
  // each, then shininess. In text they are read from six lines, each with a leading word.
  float v[14];
  if (text) {
    static const int counts[6] = {1, 3, 3, 3, 3, 1};
    float* at = v;
    for (int n : counts) {
      std::string_view line;
      if (!in.line(line, SECTION_LINE_CHARS)) return false;
      vemo_ParserBase::nextWord(line);
      if (!parseReals(line, at, n)) return false;
      at += n;
    }
  } else {
    for (float& f : v) f = in.float32();
    if (in.failed()) return false;
  }
  m.setAlpha(v[0]);
  m.setAmbientColor(v[1], v[2], v[3]);
  m.setDiffuseColor(v[4], v[5], v[6]);
  m.setSpecularColor(v[7], v[8], v[9]);
  m.setEmissionColor(v[10], v[11], v[12]);
  m.setShininess(v[13]);
  return true;
}

bool readPalette(Source& in, vemo_Palette& palette) {
  int mode = DATA_TEXT;
  if (!readHeader(in, mode)) return false;
  const bool text = mode == DATA_TEXT;
  int32_t head[2];
  if (text) {
    std::string_view line;
    if (!taggedLine(in, SECTION_LINE_CHARS, "mat", line) || !parseInts(line, head, 2)) return false;
  } else {
    head[0] = in.int32();
    head[1] = in.int32();
    if (in.failed() || head[0] < -1) return false;
  }
  // head[0] is the colour ID, and in binary it must be at least -1. head[1] is the number of
  // materials, and head[1] + 1 records follow.
  const uint64_t records = static_cast<uint64_t>(head[1]) + 1;
  // The size check comes before allocation: 3 binary materials need at least 4 × 56 = 224 bytes.
  if (head[1] < 0 || records * (text ? MIN_TEXT_MATERIAL : BINARY_MATERIAL) > in.remaining()) return false;
  vemo_Material leading;
  // The reads work on a copy, so the palette changes only after every record has been read.
  std::vector<vemo_Material> materials(*palette.getMaterials());
  materials.resize(static_cast<size_t>(head[1]));
  // The first record is read into a local material that the palette does not receive.
  if (!readMaterial(in, text, leading)) return false;
  for (vemo_Material& m : materials)
    if (!readMaterial(in, text, m)) return false;
  palette.setColorID(head[0]);
  *palette.getMaterials() = std::move(materials);
  return true;
}

}  // namespace

vemo_FileInput::~vemo_FileInput() = default;

bool vemo_FileInput::readData(const std::string& fileName) {
  // A file that cannot be opened reads as empty input and fails the header check.
  if (!dataBase) return false;
  Source in(fileName);
  if (readWithHeader(in, *dataBase, withSizes)) return true;
  dataBase->clearAll();
  return false;
}

bool vemo_FileInput::readData(FILE* fp, int mode) {
  if (!dataBase) return false;
  dataBase->clearAll();
  // The stream form expects no header; the caller gives the mode, and any mode other than text or
  // binary is refused after the store is cleared.
  if (!fp || (mode != DATA_TEXT && mode != DATA_BINARY)) return false;
  Source in(fp);
  return readElements(in, *dataBase, mode, withSizes);
}

bool vemo_FileInput::readDataBlock(const char* data, size_t size) {
  if (!dataBase) return false;
  // A null block is read as empty input, which fails the header check.
  Source in(data ? data : "", data ? size : 0);
  return readWithHeader(in, *dataBase, withSizes);
}

bool vemo_FileInput::readMaterialData(const std::string& fileName) {
  if (!palette) return false;
  Source in(fileName);
  return readPalette(in, *palette);
}

bool vemo_FileInput::readMaterialBlock(const char* data, size_t size) {
  if (!palette) return false;
  // Unlike the element readers, a failed palette read does not clear anything.
  Source in(data ? data : "", data ? size : 0);
  return readPalette(in, *palette);
}
