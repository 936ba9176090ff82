// BMP reading and writing, done without a library. Read: files with a Windows
// information header (40 bytes or one of its longer versions) or an OS/2 core
// header (12 bytes, three-byte colour table entries); 1, 4, 8, 16, 24 or 32
// bits per pixel, bottom-up or top-down; 8- and 4-bit files also run-length
// coded; 16-bit files 5-5-5 or with any bit fields (5-6-5, 4-4-4-4, ...);
// 32-bit files may use bit fields in the standard byte order. Written: 24 or
// 32 bits, 40-byte header.
#include <climits>
#include <cstring>
#include <vector>

#include "engine/image/ImageCodec.h"

namespace {
const size_t FILE_HEADER = 14;
const size_t CORE_HEADER = 12;
const size_t INFO_HEADER = 40;
const size_t MASKS = 16;  // red, green, blue, alpha bit fields
const uint32_t BI_RGB = 0;
const uint32_t BI_RLE8 = 1;
const uint32_t BI_RLE4 = 2;
const uint32_t BI_BITFIELDS = 3;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

// A stream read front to back. next() hands out the following n bytes, either
// in place (memory) or copied into scratch (file), or null when they are missing.
class FileSource {
public:
  explicit FileSource(FILE* file) : file_(file) {}
  const uint8_t* next(size_t n, uint8_t* scratch) {
    if (std::fread(scratch, 1, n, file_) != n) return nullptr;
    position_ += n;
    return scratch;
  }
  bool skip(uint64_t n) {
    if (n == 0) return true;
    if (n > uint64_t(LONG_MAX) || std::fseek(file_, long(n), SEEK_CUR) != 0) return false;
    position_ += n;
    return true;
  }
  uint64_t position() const { return position_; }

private:
  FILE* file_;
  uint64_t position_ = 0;
};

class MemorySource {
public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  const uint8_t* next(size_t n, uint8_t*) {
    if (n > size_ - position_) return nullptr;
    const uint8_t* p = data_ + position_;
    position_ += n;
    return p;
  }
  bool skip(uint64_t n) {
    if (n > size_ - position_) return false;
    position_ += size_t(n);
    return true;
  }
  uint64_t position() const { return position_; }

private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

struct BmpHeader {
  uint32_t dataOffset;
  uint32_t infoSize;
  int32_t width;
  int32_t height;
  uint16_t bitCount;
  uint32_t compression;
};

enum class Alpha { TRANSPARENCY, ALPHA };  // what the fourth byte of a 32-bit pixel is

struct RowFormat {
  int bitCount;
  int width;
  Alpha alpha;
  const uint8_t (*table)[4];  // 256 entries, blue green red reserved
  size_t entries;
};

bool validHeader(const BmpHeader& h) {
  bool core = h.infoSize == CORE_HEADER;
  if (!core && h.infoSize < INFO_HEADER) return false;
  if (h.width < 0 || h.width > IMAGE_MAX_SIZE) return false;
  if (h.height < -IMAGE_MAX_SIZE || h.height > IMAGE_MAX_SIZE) return false;
  // Run-length files are always bottom-up.
  if (h.compression == BI_RLE8) return !core && h.bitCount == 8 && h.height >= 0;
  if (h.compression == BI_RLE4) return !core && h.bitCount == 4 && h.height >= 0;
  switch (h.bitCount) {
    case 1: case 4: case 8: case 24: return h.compression == BI_RGB;
    case 16: return !core && (h.compression == BI_RGB || h.compression == BI_BITFIELDS);
    case 32: return !core && (h.compression == BI_RGB || h.compression == BI_BITFIELDS);
    default: return false;
  }
}

bool runLength(const BmpHeader& h) { return h.compression == BI_RLE8 || h.compression == BI_RLE4; }

// The header fields, from an OS/2 core header or a Windows information header.
template <class Source>
bool readHeader(Source& source, BmpHeader& h) {
  uint8_t head[FILE_HEADER + INFO_HEADER];
  const uint8_t* p = source.next(FILE_HEADER + 4, head);
  if (p == nullptr || p[0] != 'B' || p[1] != 'M') return false;
  h.dataOffset = u32(p + 10);
  h.infoSize = u32(p + FILE_HEADER);
  bool core = h.infoSize == CORE_HEADER;
  const uint8_t* info = source.next(core ? CORE_HEADER - 4 : INFO_HEADER - 4, head + FILE_HEADER + 4);
  if (info == nullptr) return false;
  if (core) {
    h.width = u16(info);
    h.height = u16(info + 2);
    h.bitCount = u16(info + 6);
    h.compression = BI_RGB;
  } else {
    h.width = int32_t(u32(info));
    h.height = int32_t(u32(info + 4));
    h.bitCount = u16(info + 10);
    h.compression = u32(info + 12);
  }
  return validHeader(h);
}

// Bit fields are accepted only in the byte order of a plain 32-bit pixel.
bool readMasks(const uint8_t* masks, bool withAlpha, Alpha& alpha) {
  if (u32(masks) != 0x00FF0000u || u32(masks + 4) != 0x0000FF00u || u32(masks + 8) != 0x000000FFu)
    return false;
  uint32_t alphaMask = withAlpha ? u32(masks + 12) : 0;
  if (alphaMask != 0 && alphaMask != 0xFF000000u) return false;
  alpha = alphaMask != 0 ? Alpha::ALPHA : Alpha::TRANSPARENCY;
  return true;
}

// Largest colour-table index used in one row of an indexed image.
unsigned maxIndex(const uint8_t* row, const RowFormat& f) {
  unsigned most = 0;
  if (f.bitCount == 8) {
    for (int x = 0; x < f.width; ++x) most = row[x] > most ? row[x] : most;
  } else if (f.bitCount == 4) {
    for (int x = 0; x < f.width; ++x) {
      unsigned i = (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
      most = i > most ? i : most;
    }
  } else {
    for (int x = 0; x < f.width && most == 0; ++x) most = (row[x / 8] >> (7 - x % 8)) & 1;
  }
  return most;
}

void convertRow(const uint8_t* in, uint8_t* out, const RowFormat& f) {
  switch (f.bitCount) {
    case 1:
    case 4:
    case 8: {
      int perByte = 8 / f.bitCount;
      unsigned mask = (1u << f.bitCount) - 1;
      for (int x = 0; x < f.width; ++x, out += 4) {
        int shift = (perByte - 1 - x % perByte) * f.bitCount;
        const uint8_t* entry = f.table[(in[x / perByte] >> shift) & mask];
        out[0] = entry[2];
        out[1] = entry[1];
        out[2] = entry[0];
        out[3] = 255;
      }
      break;
    }
    case 24:
      for (int x = 0; x < f.width; ++x, in += 3, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 255;
      }
      break;
    default:
      for (int x = 0; x < f.width; ++x, in += 4, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = f.alpha == Alpha::ALPHA ? in[3] : uint8_t(255 - in[3]);
      }
      break;
  }
}

// Bit fields of 16-bit pixels: each channel's bits, widened to 8 by repeating
// them (5 bits abcde become abcdeabc), so full intensity stays 255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint8_t widened[256] = {};
};

bool makeChannel(uint32_t mask, Channel& c) {
  c.mask = mask;
  if (mask == 0) return true;
  while (((mask >> c.shift) & 1) == 0) ++c.shift;
  uint32_t field = mask >> c.shift;
  if ((field & (field + 1)) != 0) return false;  // not one run of bits
  int bits = 0;
  while (field >> bits) ++bits;
  int kept = bits > 8 ? 8 : bits;
  c.shift += bits - kept;
  c.mask = ((1u << kept) - 1) << c.shift;
  for (uint32_t v = 0; v < (1u << kept); ++v) {
    uint32_t out = 0;
    int have = 0;
    for (; have < 8; have += kept) out = out << kept | v;
    c.widened[v] = uint8_t(out >> (have - 8));
  }
  return true;
}

struct Fields16 {
  Channel red, green, blue, alpha;
};

bool makeFields16(const uint8_t* masks, bool withAlpha, Fields16& f) {
  uint32_t r = u32(masks), g = u32(masks + 4), b = u32(masks + 8), a = withAlpha ? u32(masks + 12) : 0;
  if (r == 0 || g == 0 || b == 0 || ((r | g | b | a) >> 16) != 0) return false;
  return makeChannel(r, f.red) && makeChannel(g, f.green) && makeChannel(b, f.blue) && makeChannel(a, f.alpha);
}

void convertRow16(const uint8_t* in, uint8_t* out, int width, const Fields16& f) {
  for (int x = 0; x < width; ++x, in += 2, out += 4) {
    uint32_t v = u16(in);
    out[0] = f.red.widened[(v & f.red.mask) >> f.red.shift];
    out[1] = f.green.widened[(v & f.green.mask) >> f.green.shift];
    out[2] = f.blue.widened[(v & f.blue.mask) >> f.blue.shift];
    out[3] = f.alpha.mask != 0 ? f.alpha.widened[(v & f.alpha.mask) >> f.alpha.shift] : 255;
  }
}

// Run-length pixels land in the image as they come; what the codes skip stays
// transparent black, and what runs past the right edge or the top is dropped.
class RunTarget {
public:
  RunTarget(vemo_Image& image, const RowFormat& f) : image_(image), f_(f) {}
  bool put(unsigned index) {
    if (index >= f_.entries) return false;
    int height = image_.getHeight();
    if (x_ < f_.width && y_ < height) {
      const uint8_t* entry = f_.table[index];
      uint8_t* out = image_.getBufPointer() + image_.getPixelOffset(x_, height - 1 - y_);
      out[0] = entry[2];
      out[1] = entry[1];
      out[2] = entry[0];
      out[3] = 255;
    }
    x_ += x_ < f_.width ? 1 : 0;
    return true;
  }
  // Positions stop at the right edge and above the top, however long the codes go on.
  void endLine() {
    x_ = 0;
    y_ += y_ < image_.getHeight() ? 1 : 0;
  }
  void move(int dx, int dy) {
    x_ = x_ + dx < f_.width ? x_ + dx : f_.width;
    y_ = y_ + dy < image_.getHeight() ? y_ + dy : image_.getHeight();
  }
  bool complete() const { return y_ >= image_.getHeight(); }

private:
  vemo_Image& image_;
  const RowFormat& f_;
  int x_ = 0;
  int y_ = 0;  // from the bottom row
};

// One code's indices: a run repeats one byte (RLE4: its two halves in turn);
// an absolute stretch lists them, padded to an even number of bytes.
bool putIndices(RunTarget& target, const uint8_t* bytes, int count, int bitCount, bool repeat) {
  for (int i = 0; i < count; ++i) {
    uint8_t byte = repeat ? bytes[0] : bytes[bitCount == 8 ? i : i / 2];
    unsigned index = bitCount == 8 ? byte : (i & 1) ? byte & 0x0F : byte >> 4;
    if (!target.put(index)) return false;
  }
  return true;
}

template <class Source>
vemo_ImageStatus readRunLength(Source& source, RunTarget& target, int bitCount) {
  uint8_t code[2];
  uint8_t literal[256];
  for (;;) {
    const uint8_t* c = source.next(2, code);
    if (c == nullptr) return target.complete() ? IMAGE_OK : IMAGE_DATA_ERROR;
    int count = c[0];
    int value = c[1];
    if (count > 0) {
      uint8_t byte = uint8_t(value);
      if (!putIndices(target, &byte, count, bitCount, true)) return IMAGE_DATA_ERROR;
    } else if (value == 0) {
      target.endLine();
    } else if (value == 1) {
      return IMAGE_OK;
    } else if (value == 2) {
      const uint8_t* d = source.next(2, code);
      if (d == nullptr) return IMAGE_DATA_ERROR;
      target.move(d[0], d[1]);
    } else {
      size_t bytes = bitCount == 8 ? size_t(value) : (size_t(value) + 1) / 2;
      const uint8_t* l = source.next((bytes + 1) & ~size_t(1), literal);
      if (l == nullptr || !putIndices(target, l, value, bitCount, false)) return IMAGE_DATA_ERROR;
    }
  }
}

// Bit fields sit in the longer headers, or right behind a 40-byte one. Only
// 16- and 32-bit files have them; 16-bit files without them are 5-5-5.
template <class Source>
bool readFields(Source& source, const BmpHeader& h, uint64_t& headerEnd, Alpha& alpha, Fields16& fields) {
  static const uint8_t RGB555[MASKS] = {0x00, 0x7C, 0, 0, 0xE0, 0x03, 0, 0, 0x1F, 0, 0, 0, 0, 0, 0, 0};
  if (h.compression != BI_BITFIELDS) return h.bitCount != 16 || makeFields16(RGB555, false, fields);
  size_t maskBytes = h.infoSize >= INFO_HEADER + MASKS ? MASKS : 12;
  uint8_t masks[MASKS];
  if (h.infoSize > INFO_HEADER && h.infoSize < INFO_HEADER + 12) return false;
  const uint8_t* m = source.next(maskBytes, masks);
  if (m == nullptr) return false;
  if (h.infoSize == INFO_HEADER) headerEnd += 12;
  return h.bitCount == 16 ? makeFields16(m, maskBytes == MASKS, fields)
                          : readMasks(m, maskBytes == MASKS, alpha);
}

// The colour table: whatever lies between the headers and the pixel data, in
// entries of blue, green, red and (except after a core header) a spare byte.
template <class Source>
bool readTable(Source& source, const BmpHeader& h, uint64_t headerEnd, uint8_t (&table)[256][4],
               size_t& entries) {
  if (h.dataOffset < headerEnd) return false;
  size_t entrySize = h.infoSize == CORE_HEADER ? 3 : 4;
  uint64_t fit = (h.dataOffset - headerEnd) / entrySize;
  entries = size_t(fit < (1u << h.bitCount) ? fit : (1u << h.bitCount));
  uint8_t raw[256 * 4];
  const uint8_t* t = source.next(entries * entrySize, raw);
  if (t == nullptr) return false;
  for (size_t i = 0; i < entries; ++i) std::memcpy(table[i], t + i * entrySize, 3);
  return true;
}

template <class Source>
vemo_ImageStatus readBmpFrom(vemo_Image& image, Source& source) {
  BmpHeader h{};
  if (!readHeader(source, h)) return IMAGE_DATA_ERROR;
  Alpha alpha = Alpha::TRANSPARENCY;
  Fields16 fields;
  uint64_t headerEnd = FILE_HEADER + uint64_t(h.infoSize);
  if (!readFields(source, h, headerEnd, alpha, fields)) return IMAGE_DATA_ERROR;
  if (!source.skip(headerEnd - source.position())) return IMAGE_DATA_ERROR;
  uint8_t table[256][4] = {};
  size_t entries = 0;
  if (h.bitCount <= 8 && !readTable(source, h, headerEnd, table, entries)) return IMAGE_DATA_ERROR;
  if (h.dataOffset > source.position() && !source.skip(h.dataOffset - source.position()))
    return IMAGE_DATA_ERROR;

  bool bottomUp = h.height > 0;
  int height = bottomUp ? h.height : -h.height;
  if (h.width == 0 || height == 0) return IMAGE_OK;
  if (!image.newImage(h.width, height, true)) return IMAGE_MEMORY_ERROR;
  RowFormat format{h.bitCount, h.width, alpha, table, entries};
  if (runLength(h)) {
    RunTarget target(image, format);
    return readRunLength(source, target, h.bitCount);
  }

  // Rows: bottom row first unless the height was negative.
  size_t rowSize = (size_t(h.bitCount) * size_t(h.width) + 31) / 32 * 4;
  std::vector<uint8_t> scratch(rowSize);
  uint8_t* buffer = image.getBufPointer();
  for (int r = 0; r < height; ++r) {
    const uint8_t* row = source.next(rowSize, scratch.data());
    if (row == nullptr) return IMAGE_DATA_ERROR;
    if (h.bitCount <= 8 && maxIndex(row, format) >= entries) return IMAGE_DATA_ERROR;
    uint8_t* out = buffer + image.getPixelOffset(0, bottomUp ? height - 1 - r : r);
    if (h.bitCount == 16)
      convertRow16(row, out, h.width, fields);
    else
      convertRow(row, out, format);
  }
  return IMAGE_OK;
}
}  // namespace

namespace vemo_codec {

vemo_ImageStatus readBmp(vemo_Image& image, FILE* file) {
  FileSource source(file);
  return readBmpFrom(image, source);
}

vemo_ImageStatus readBmp(vemo_Image& image, const uint8_t* data, size_t size) {
  MemorySource source(data, size);
  return readBmpFrom(image, source);
}

vemo_ImageStatus writeBmp(const vemo_Image& image, FILE* file, bool alpha) {
  int width = image.getWidth();
  int height = image.getHeight();
  size_t bytesPerPixel = alpha ? 4 : 3;
  size_t rowSize = (bytesPerPixel * size_t(width) + 3) / 4 * 4;
  uint64_t fileSize = FILE_HEADER + INFO_HEADER + uint64_t(rowSize) * uint64_t(height);
  if (fileSize > UINT32_MAX) return IMAGE_DATA_ERROR;

  uint8_t head[FILE_HEADER + INFO_HEADER] = {'B', 'M'};
  put32(head + 2, uint32_t(fileSize));
  put32(head + 10, FILE_HEADER + INFO_HEADER);
  uint8_t* info = head + FILE_HEADER;
  put32(info, INFO_HEADER);
  put32(info + 4, uint32_t(width));
  put32(info + 8, uint32_t(height));
  put16(info + 12, 1);
  put16(info + 14, alpha ? 32 : 24);
  if (std::fwrite(head, 1, sizeof head, file) != sizeof head) return IMAGE_DATA_ERROR;

  // Buffer row 0 is the bottom image row, which a bottom-up file stores first.
  std::vector<uint8_t> row(rowSize, 0);
  const uint8_t* buffer = image.getBufPointer();
  size_t stride = size_t(image.getBufferSize()->w) * 4;
  for (int r = 0; r < height; ++r) {
    const uint8_t* in = buffer + size_t(r) * stride;
    uint8_t* out = row.data();
    for (int x = 0; x < width; ++x, in += 4, out += bytesPerPixel) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      if (alpha) out[3] = uint8_t(255 - in[3]);
    }
    if (std::fwrite(row.data(), 1, rowSize, file) != rowSize) return IMAGE_DATA_ERROR;
  }
  return IMAGE_OK;
}

}  // namespace vemo_codec
