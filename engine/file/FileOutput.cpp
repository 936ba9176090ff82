/*
 * Serialises a vemo_DataBase or a vemo_Palette into the engine data format, either as text or as
 * little-endian binary. All output goes through a Sink. A Sink either appends to a caller's string
 * or gathers bytes in its own buffer and hands them to a stream in pieces of at least FLUSH_BYTES.
 * ElementWriter writes the four slot counts, then vertex, half, edge and loop records for every ID
 * from 1 up to each kind's highest ID, then the four released-ID lists. writePalette writes the
 * header, a count line and the material records. Each element record is followed by drain, so a
 * failed write stops the walk at the next record.
 */
#include "engine/file/FileOutput.h"

#include <charconv>
#include <cstring>

#include "engine/shape/Palette.h"
#include "engine/solid/DataBase.h"

using namespace vemo_datafile;

namespace {
// 1 << 20 is 1048576 bytes; the buffer goes to the stream once a record brings it to that size, so
// it never grows much past one megabyte plus a record.
constexpr size_t FLUSH_BYTES = 1 << 20;

// Collects the output in memory and hands it to a stream in large pieces.
class Sink {
public:
  // For a stream, out_ aims at the Sink's own buffer_, which flush writes out; for a string, fp_
  // stays null, output is appended straight to the caller's text, and drain and flush only report
  // ok_.
  explicit Sink(FILE* fp) : fp_(fp), out_(&buffer_) {}
  explicit Sink(std::string& out) : out_(&out) {}

  void text(const char* s) { out_->append(s); }
  void text(char c) { out_->push_back(c); }
  // Sixteen characters hold any int32_t in decimal (at most 11 with the sign), so to_chars cannot
  // run out of room.
  void integer(int32_t value) {
    char digits[16];
    out_->append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  }
  // As "%g": six significant digits.
  void number(double value) {
    char digits[32];
    out_->append(digits, std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6).ptr);
  }
  // Little-endian whatever the host order: -2 (0xFFFFFFFE) becomes the bytes FE FF FF FF.
  void int32(int32_t value) {
    const uint32_t u = static_cast<uint32_t>(value);
    const char bytes[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
    out_->append(bytes, 4);
  }
  void float32(float value) {
    uint32_t u;
    std::memcpy(&u, &value, 4);
    int32(static_cast<int32_t>(u));
  }
  // The low 32 bits go first, then the high ones, which gives the double's bits in little-endian
  // order.
  void float64(double value) {
    uint64_t u;
    std::memcpy(&u, &value, 8);
    int32(static_cast<int32_t>(u));
    int32(static_cast<int32_t>(u >> 32));
  }
  // Passes full buffers on to the stream; false once a write failed.
  bool drain() {
    if (fp_ && buffer_.size() >= FLUSH_BYTES) return flush();
    return ok_;
  }
  bool flush() {
    if (fp_ && !buffer_.empty()) {
      // ok_ is tested first, so after one failed or short write no later buffer reaches the
      // stream; the buffer is cleared either way.
      ok_ = ok_ && std::fwrite(buffer_.data(), 1, buffer_.size(), fp_) == buffer_.size();
      buffer_.clear();
    }
    return ok_;
  }

private:
  FILE* fp_ = nullptr;
  std::string buffer_;
  std::string* out_;
  bool ok_ = true;
};

// A link of 0 or below means no element and is written as -1; positive IDs pass unchanged, e.g. 7
// stays 7 and 0 becomes -1.
int32_t fileID(int32_t link) { return link > 0 ? link : -1; }

// Binary: MAGIC and each VERSION number as 32-bit words. Text: TEXT_MAGIC, then a line "$VER: "
// with each number followed by a space and a closing "$".
void writeHeader(Sink& out, int mode) {
  if (mode == DATA_BINARY) {
    out.int32(MAGIC);
    for (int32_t v : VERSION) out.int32(v);
    return;
  }
  out.text(TEXT_MAGIC);
  out.text("\n$VER: ");
  for (int32_t v : VERSION) {
    out.integer(v);
    out.text(' ');
  }
  out.text("$\n");
}

// Text fields after the tag, each behind a tab.
void fields(Sink& out, std::initializer_list<int32_t> values) {
  for (int32_t v : values) {
    out.text('\t');
    out.integer(v);
  }
}

void binaryFields(Sink& out, std::initializer_list<int32_t> values) {
  for (int32_t v : values) out.int32(v);
}

class ElementWriter {
public:
  ElementWriter(Sink& out, const vemo_DataBase& db, bool text, bool withSizes)
      : out_(out), db_(db), text_(text), withSizes_(withSizes) {}

  // The highest ID of each kind is the number of slots written, free ones included, so every slot
  // appears in ID order. In binary the count line carries a fifth word, 0, that the text line
  // lacks.
  bool run() {
    const int32_t counts[4] = {db_.getVertexIDs().getHighestID(), db_.getHalfIDs().getHighestID(),
                               db_.getEdgeIDs().getHighestID(), db_.getLoopIDs().getHighestID()};
    if (text_) {
      out_.text("num");
      fields(out_, {counts[0], counts[1], counts[2], counts[3]});
      out_.text('\n');
    } else {
      binaryFields(out_, {counts[0], counts[1], counts[2], counts[3], 0});
    }
    return vertices(counts[0]) && halves(counts[1]) && edges(counts[2]) && loops(counts[3]) && admins();
  }

private:
  // Section tags exist only in text; binary sections follow one another with nothing between them.
  void tag(const char* name) {
    if (!text_) return;
    out_.text(name);
    out_.text('\n');
  }

  // A slot whose vertex handle is false gets ID -1 in text but still carries its stored data.
  // Binary records hold no ID, so only their place in the sequence ties them to one. Example text:
  // "\tv\t3\t0\t1\t5\t0.5 1 2", plus " 1" when sizes are written.
  bool vertices(int32_t n) {
    tag(VERTEX_TAG);
    for (int32_t id = 1; id <= n; ++id) {
      const vemo_VertexData& d = db_.vertexData(id);
      const vemo_Vertex v = db_.getVertex(id);
      const int32_t material = v.getMaterialID();
      if (text_) {
        out_.text("\tv");
        fields(out_, {v ? id : -1, material, d.materialMode, fileID(d.oneH)});
        out_.text('\t');
        for (int k = 0; k < 3; ++k) {
          if (k) out_.text(' ');
          out_.number(d.pos[k]);
        }
        if (withSizes_) {
          out_.text(' ');
          out_.number(v.getPointSize());
        }
        out_.text('\n');
      } else {
        binaryFields(out_, {material, d.materialMode, fileID(d.oneH)});
        for (double p : d.pos) out_.float64(p);
        if (withSizes_) out_.float64(v.getPointSize());
      }
      if (!out_.drain()) return false;
    }
    return true;
  }

  // The ID column comes from existHalf rather than from a handle; the links v, nH, pH and pL each
  // pass through fileID.
  bool halves(int32_t n) {
    tag(HALF_TAG);
    for (int32_t id = 1; id <= n; ++id) {
      const vemo_HalfData& d = db_.halfData(id);
      const int32_t links[4] = {fileID(d.v), fileID(d.nH), fileID(d.pH), fileID(d.pL)};
      if (text_) {
        out_.text("\th");
        fields(out_, {db_.existHalf(id) ? id : -1, links[0], links[1], links[2], links[3]});
        out_.text('\n');
      } else {
        binaryFields(out_, {links[0], links[1], links[2], links[3]});
      }
      if (!out_.drain()) return false;
    }
    return true;
  }

  // Same layout as vertices: with withSizes_ the line width follows as text or as a float64, and a
  // reader must be set to the same flag.
  bool edges(int32_t n) {
    tag(EDGE_TAG);
    for (int32_t id = 1; id <= n; ++id) {
      const vemo_EdgeData& d = db_.edgeData(id);
      const vemo_Edge e = db_.getEdge(id);
      const int32_t material = e.getMaterialID();
      if (text_) {
        out_.text("\te");
        fields(out_, {e ? id : -1, material, d.materialMode, fileID(d.lH), fileID(d.rH)});
        if (withSizes_) {
          out_.text(' ');
          out_.number(e.getLineWidth());
        }
        out_.text('\n');
      } else {
        binaryFields(out_, {material, d.materialMode, fileID(d.lH), fileID(d.rH)});
        if (withSizes_) out_.float64(e.getLineWidth());
      }
      if (!out_.drain()) return false;
    }
    return true;
  }

  bool loops(int32_t n) {
    tag(LOOP_TAG);
    for (int32_t id = 1; id <= n; ++id) {
      const vemo_LoopData& d = db_.loopData(id);
      const vemo_Loop l = db_.getLoop(id);
      if (text_) {
        out_.text("\tl");
        fields(out_, {l ? id : -1, l.getMaterialID(), d.materialMode, fileID(d.oneH)});
        out_.text('\n');
      } else {
        binaryFields(out_, {l.getMaterialID(), d.materialMode, fileID(d.oneH)});
      }
      if (!out_.drain()) return false;
    }
    return true;
  }

  // For each kind, in the order vertex, half, edge, loop: the number of released IDs and the
  // highest ID, then the released IDs themselves. Text puts the tag, then the two counts on a
  // tabbed line, then one ID per line behind two tabs, e.g. "\t2\t9" followed by "\t\t4" and
  // "\t\t7".
  bool admins() {
    const vemo_IDAdmin* admins[4] = {&db_.getVertexIDs(), &db_.getHalfIDs(), &db_.getEdgeIDs(),
                                     &db_.getLoopIDs()};
    for (int k = 0; k < 4; ++k) {
      const std::vector<int32_t>& free = admins[k]->getReleasedIDs();
      const int32_t count = static_cast<int32_t>(free.size());
      if (text_) {
        tag(ADMIN_NAMES[k]);
        fields(out_, {count, admins[k]->getHighestID()});
        out_.text('\n');
        for (int32_t id : free) {
          out_.text("\t\t");
          out_.integer(id);
          out_.text('\n');
          // A long free list can fill the buffer by itself, so text drains after every ID; binary
          // drains only after the whole list.
          if (!out_.drain()) return false;
        }
      } else {
        binaryFields(out_, {count, admins[k]->getHighestID()});
        for (int32_t id : free) out_.int32(id);
      }
      if (!out_.drain()) return false;
    }
    return true;
  }

  Sink& out_;
  const vemo_DataBase& db_;
  bool text_;
  bool withSizes_;
};

// Binary: 14 float32 words (56 bytes), in the order alpha, ambient, diffuse, specular and emission
// RGB, then shininess. Text: an alpha line, one line per colour with three tabbed components, and
// a shininess line.
void materialRecord(Sink& out, bool text, const vemo_Material& m) {
  const vemo_Color* colors[4] = {m.getAmbientColor(), m.getDiffuseColor(), m.getSpecularColor(),
                                 m.getEmissionColor()};
  if (!text) {
    out.float32(m.getAlpha());
    for (const vemo_Color* c : colors)
      for (int k = 0; k < 3; ++k) out.float32(c->col[k]);
    out.float32(m.getShininess());
    return;
  }
  static const char* const names[4] = {"\tamb", "\tdiff", "\tspec", "\temis"};
  out.text("\talpha\t");
  out.number(m.getAlpha());
  out.text('\n');
  for (int i = 0; i < 4; ++i) {
    out.text(names[i]);
    for (int k = 0; k < 3; ++k) {
      out.text('\t');
      out.number(colors[i]->col[k]);
    }
    out.text('\n');
  }
  out.text("\tshini\t");
  out.number(m.getShininess());
  out.text('\n');
}

bool validMode(int mode) { return mode == DATA_TEXT || mode == DATA_BINARY; }

// Opens the named file, lets write fill it, closes it; false when any step fails.
template <typename Write>
bool toFile(const std::string& fileName, int mode, Write write) {
  // Only text output is opened with "w", so line-end translation on platforms that do it never
  // touches binary data.
  FILE* fp = std::fopen(fileName.c_str(), mode == DATA_BINARY ? "wb" : "w");
  if (!fp) return false;
  Sink out(fp);
  // flush is tried only after write succeeded, and fclose runs in every case because it is
  // evaluated before ok; a failed close makes the result false even when every write got through.
  const bool ok = write(out) && out.flush();
  return std::fclose(fp) == 0 && ok;
}
}  // namespace

vemo_FileOutput::~vemo_FileOutput() = default;

bool vemo_FileOutput::writeData(const std::string& fileName, int mode) {
  if (!dataBase || !validMode(mode)) return false;
  return toFile(fileName, mode, [&](Sink& out) {
    writeHeader(out, mode);
    return ElementWriter(out, *dataBase, mode == DATA_TEXT, withSizes).run();
  });
}

// Writes no header and neither closes nor rewinds fp; the stream and its position stay the
// caller's.
bool vemo_FileOutput::writeData(FILE* fp, int mode) {
  if (!dataBase || !fp || !validMode(mode)) return false;
  Sink out(fp);
  return ElementWriter(out, *dataBase, mode == DATA_TEXT, withSizes).run() && out.flush();
}

// Appends to block rather than replacing it; all output stays in memory, so no write can fail
// here.
bool vemo_FileOutput::writeDataBlock(std::string& block, int mode) {
  if (!dataBase || !validMode(mode)) return false;
  Sink out(block);
  writeHeader(out, mode);
  return ElementWriter(out, *dataBase, mode == DATA_TEXT, withSizes).run();
}

namespace {
// A default-constructed material record comes first, ahead of the palette's own materials; the
// count field holds only the palette's size.
void writePalette(Sink& out, int mode, const vemo_Palette& palette) {
  const std::vector<vemo_Material>& materials = *palette.getMaterials();
  const bool text = mode == DATA_TEXT;
  writeHeader(out, mode);
  if (text) {
    out.text("mat");
    fields(out, {palette.getColorID(), static_cast<int32_t>(materials.size())});
    out.text('\n');
  } else {
    binaryFields(out, {palette.getColorID(), static_cast<int32_t>(materials.size())});
  }
  materialRecord(out, text, vemo_Material());
  for (const vemo_Material& m : materials) materialRecord(out, text, m);
}
}  // namespace

// Only opening, flushing or closing the file can fail here; writing the palette itself always
// succeeds.
bool vemo_FileOutput::writeMaterialData(const std::string& fileName, int mode) {
  if (!palette || !validMode(mode)) return false;
  return toFile(fileName, mode, [&](Sink& out) {
    writePalette(out, mode, *palette);
    return true;
  });
}

bool vemo_FileOutput::writeMaterialBlock(std::string& block, int mode) {
  if (!palette || !validMode(mode)) return false;
  Sink out(block);
  writePalette(out, mode, *palette);
  return true;
}
