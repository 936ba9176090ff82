/*
 * Writes PLY files: writePLYFile for a solid or a face set, gathered through vemo_ShapeFaces, and
 * writePoints for a flat point cloud. Both open the file through openFor, which refuses an unknown
 * format and writes the first header lines. They then write the rest of the header and stream each
 * item through a ValueSink, whose block is written out when nearly full and once at the end. The
 * header's property order must match the order of the put calls for each item, since the body
 * names no fields in either encoding. A write failure stops the item loop, and finishOutput gives
 * the result.
 */
#include "engine/file/PLYOut.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/file/ShapeFaces.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/solid/Solid.h"
#include "engine/shape/PLYFormat.h"

namespace {
// Null for any number other than the three formats, which openFor uses to refuse the call.
const char* formatName(int format) {
  switch (format) {
    case PLY_ASCII: return "ascii";
    case PLY_BINARY_LITTLE_ENDIAN: return "binary_little_endian";
    case PLY_BINARY_BIG_ENDIAN: return "binary_big_endian";
  }
  return nullptr;
}

// The values of the items, collected in one block and written out when it
// fills: text separated by blanks with a line end after each item, or the
// bytes of each field in the file's order.
class ValueSink {
public:
  ValueSink(FILE* f, int format) : file_(f), format_(format) {}

  void putFloat(float v) {
    // ASCII values go out as text followed by a blank; %.9g keeps enough digits to read the same
    // float back.
    if (format_ == PLY_ASCII) return putText("%.9g", double(v));
    uint32_t w;
    // A binary float is written as its 32-bit pattern, in the file's byte order.
    std::memcpy(&w, &v, sizeof w);
    putWord(w, 4);
  }
  void putByte(uint8_t v) {
    if (format_ == PLY_ASCII) return putText("%u", unsigned(v));
    makeRoom();
    block_[used_++] = static_cast<char>(v);
  }
  void putInt(int32_t v) {
    if (format_ == PLY_ASCII) return putText("%d", int(v));
    putWord(static_cast<uint32_t>(v), 4);
  }
  // An item may be long (a polygon's list), so the block is written out
  // whenever a value might not fit.
  bool endItem() {
    // In ASCII the blank after the item's last value becomes its line end, so "1 2 3 " goes out as
    // "1 2 3" and a newline.
    if (format_ == PLY_ASCII) block_[used_ - 1] = '\n';
    return ok_;
  }
  bool flush() {
    // Once a write fails, ok_ stays false and later flushes write nothing; the block is emptied
    // either way.
    ok_ = ok_ && std::fwrite(block_, 1, used_, file_) == used_;
    used_ = 0;
    return ok_;
  }

private:
  static constexpr size_t BLOCK = size_t(1) << 16;
  // Room kept free for one value: a float in %.9g with its blank fits, as do four binary bytes.
  static constexpr size_t LONGEST_VALUE = 32;

  void makeRoom() {
    // Flushes before a value rather than after it, so a value never runs past the block's end.
    if (used_ + LONGEST_VALUE > BLOCK) flush();
  }
  template <typename T>
  void putText(const char* format, T v) {
    makeRoom();
    // snprintf is limited to LONGEST_VALUE, so it cannot write past the room makeRoom kept.
    const int n = std::snprintf(block_ + used_, LONGEST_VALUE, format, v);
    used_ += static_cast<size_t>(n);
    block_[used_++] = ' ';
  }
  void putWord(uint32_t w, size_t n) {
    makeRoom();
    for (size_t k = 0; k < n; ++k) {
      // Big endian sends the high byte first: 258 as four bytes gives 00 00 01 02, and little
      // endian gives 02 01 00 00.
      const size_t shift = format_ == PLY_BINARY_BIG_ENDIAN ? 8 * (n - 1 - k) : 8 * k;
      block_[used_++] = static_cast<char>(w >> shift);
    }
  }

  FILE* file_;
  int format_;
  char block_[BLOCK];
  size_t used_ = 0;
  bool ok_ = true;
};

// Per face, the diffuse colour of its palette material as red, green, blue
// and alpha bytes; empty when the shape has no palette or no face names one.
std::vector<uint8_t> faceColors(const vemo_ShapeFaces& faces, vemo_Shape& shape) {
  std::vector<uint8_t> colors;
  // A face without a material has id -1; colours are written only when the palette is not empty
  // and some face names one.
  const bool any = std::any_of(faces.materialIDs.begin(), faces.materialIDs.end(), [](int id) { return id >= 0; });
  if (shape.getPaletteSize() == 0 || !any) return colors;
  colors.reserve(4 * faces.materialIDs.size());
  for (int id : faces.materialIDs) {
    const vemo_Material* m = shape.getPaletteMaterial(id);
    const float alpha = m->getAlpha();
    for (int c = 0; c < 3; ++c)
      colors.push_back(static_cast<uint8_t>(std::clamp(m->getDiffuseColor()->col[c], 0.0f, 1.0f) * 255.0f + 0.5f));
    colors.push_back(static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f));
  }
  return colors;
}

void vertexHeader(FILE* f, size_t count) {
  std::fprintf(f, "element vertex %zu\nproperty float x\nproperty float y\nproperty float z\n", count);
}
}  // namespace

vemo_PLYOut::~vemo_PLYOut() = default;

vemo_FilePtr vemo_PLYOut::openFor(const std::string& fileName, int format) {
  if (!formatName(format)) {
    fail("unknown PLY format " + std::to_string(format) + " (0 ASCII, 1 binary little endian, 2 big endian)");
    return vemo_FilePtr(nullptr, std::fclose);
  }
  // ASCII opens in text mode and binary in binary mode; the header is started only when the file
  // opened.
  vemo_FilePtr file = openOutput(fileName, format == PLY_ASCII ? "w" : "wb");
  if (file) std::fprintf(file.get(), "ply\nformat %s 1.0\ncomment written by vemo\n", formatName(format));
  return file;
}

bool vemo_PLYOut::writePLYFile(const std::string& fileName, int format) {
  if (!solid && !faceSet) return fail("neither a face set nor a solid to write");
  vemo_FilePtr file = openFor(fileName, format);
  if (!file) return false;
  FILE* f = file.get();
  vemo_ShapeFaces shape;
  shape.collect(solid, faceSet);
  bool wide = false;
  // One face of more than 255 corners makes every face's count an int, since a uchar count cannot
  // hold its length.
  for (const std::vector<int>& face : shape.faces) wide = wide || face.size() > 255;
  // The palette comes from the solid when there is one, else from the face set.
  const std::vector<uint8_t> colors = faceColors(shape, solid ? static_cast<vemo_Shape&>(*solid) : *faceSet);
  shape.collectNormals(solid, faceSet);
  const bool normals = shape.anyNormal();
  vertexHeader(f, shape.positions.size());
  if (normals) std::fputs("property float nx\nproperty float ny\nproperty float nz\n", f);
  // The vertex properties are listed in the order the vertex loop puts them, and the face list
  // comes before the colour bytes, as in the face loop.
  std::fprintf(f, "element face %zu\nproperty list %s int vertex_indices\n", shape.faces.size(), wide ? "int" : "uchar");
  if (!colors.empty())
    std::fputs("property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n", f);
  std::fputs("end_header\n", f);
  ValueSink sink(f, format);
  bool ok = true;
  // The loop stops at the first item whose flush failed.
  for (size_t i = 0; i < shape.positions.size() && ok; ++i) {
    const vemo_Vector& p = shape.positions[i];
    sink.putFloat(static_cast<float>(p.x));
    sink.putFloat(static_cast<float>(p.y));
    sink.putFloat(static_cast<float>(p.z));
    if (normals) {
      const vemo_Vector& n = shape.normals[i];
      sink.putFloat(static_cast<float>(n.x));
      sink.putFloat(static_cast<float>(n.y));
      sink.putFloat(static_cast<float>(n.z));
    }
    ok = sink.endItem();
  }
  for (size_t i = 0; i < shape.faces.size() && ok; ++i) {
    const std::vector<int>& face = shape.faces[i];
    if (wide) sink.putInt(static_cast<int32_t>(face.size()));
    else sink.putByte(static_cast<uint8_t>(face.size()));
    for (int v : face) sink.putInt(v);
    // Colour bytes are taken four per face, in face order.
    for (size_t c = 0; c < 4 && !colors.empty(); ++c) sink.putByte(colors[4 * i + c]);
    ok = sink.endItem();
  }
  // The last partial block is written before finishOutput ends the file.
  sink.flush();
  return finishOutput(file, fileName);
}

bool vemo_PLYOut::writePoints(const std::string& fileName, int format, const vemo_PLYPoints& points) {
  // An empty cloud may have null positions; it gets a header of zero vertices.
  if (points.count > 0 && !points.positions) return fail("a point cloud without positions");
  vemo_FilePtr file = openFor(fileName, format);
  if (!file) return false;
  FILE* f = file.get();
  vertexHeader(f, points.count);
  if (points.colors)
    std::fputs("property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n", f);
  // The label property's name comes from labelName, "label" by default.
  if (points.labels) std::fprintf(f, "property uchar %s\n", points.labelName.c_str());
  std::fputs("end_header\n", f);
  ValueSink sink(f, format);
  bool ok = true;
  for (size_t i = 0; i < points.count && ok; ++i) {
    for (int k = 0; k < 3; ++k) sink.putFloat(points.positions[3 * i + k]);
    if (points.colors)
      for (int k = 0; k < 4; ++k) sink.putByte(points.colors[4 * i + k]);
    if (points.labels) sink.putByte(points.labels[i]);
    ok = sink.endItem();
  }
  sink.flush();
  return finishOutput(file, fileName);
}
