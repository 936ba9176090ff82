// BMP reading and writing, done without a library. Read: uncompressed files
// with a Windows information header (40 bytes or one of its longer versions),
// 1, 4, 8, 24 or 32 bits per pixel, bottom-up or top-down; 32-bit files may use
// bit fields in the standard byte order. Written: 24 or 32 bits, 40-byte header.
#include <climits>
#include <cstring>
#include <vector>

#include "engine/image/ImageCodec.h"

namespace {
const size_t FILE_HEADER = 14;
const size_t INFO_HEADER = 40;
const size_t MASKS = 16;  // red, green, blue, alpha bit fields
const uint32_t BI_RGB = 0;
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
  if (h.infoSize < INFO_HEADER) return false;
  if (h.width < 0 || h.width > IMAGE_MAX_SIZE) return false;
  if (h.height < -IMAGE_MAX_SIZE || h.height > IMAGE_MAX_SIZE) return false;
  switch (h.bitCount) {
    case 1: case 4: case 8: case 24: return h.compression == BI_RGB;
    case 32: return h.compression == BI_RGB || h.compression == BI_BITFIELDS;
    default: return false;
  }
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

template <class Source>
vemo_ImageStatus readBmpFrom(vemo_Image& image, Source& source) {
  // Headers: the file header and the part of the information header every version shares.
  uint8_t head[FILE_HEADER + INFO_HEADER];
  const uint8_t* p = source.next(sizeof head, head);
  if (p == nullptr || p[0] != 'B' || p[1] != 'M') return IMAGE_DATA_ERROR;
  const uint8_t* info = p + FILE_HEADER;
  BmpHeader h{u32(p + 10), u32(info), int32_t(u32(info + 4)), int32_t(u32(info + 8)),
              u16(info + 14), u32(info + 16)};
  if (!validHeader(h)) return IMAGE_DATA_ERROR;

  // Bit fields sit in the longer headers, or right behind a 40-byte one.
  Alpha alpha = Alpha::TRANSPARENCY;
  uint64_t headerEnd = FILE_HEADER + uint64_t(h.infoSize);
  if (h.compression == BI_BITFIELDS) {
    size_t maskBytes = h.infoSize >= INFO_HEADER + MASKS ? MASKS : 12;
    uint8_t masks[MASKS];
    if (h.infoSize > INFO_HEADER && h.infoSize < INFO_HEADER + 12) return IMAGE_DATA_ERROR;
    const uint8_t* m = source.next(maskBytes, masks);
    if (m == nullptr || !readMasks(m, maskBytes == MASKS, alpha)) return IMAGE_DATA_ERROR;
    if (h.infoSize == INFO_HEADER) headerEnd += 12;
  }
  if (!source.skip(headerEnd - source.position())) return IMAGE_DATA_ERROR;

  // Colour table: whatever lies between the headers and the pixel data.
  uint8_t table[256][4] = {};
  size_t entries = 0;
  if (h.bitCount <= 8) {
    if (h.dataOffset < headerEnd) return IMAGE_DATA_ERROR;
    uint64_t tableBytes = h.dataOffset - headerEnd;
    entries = size_t(tableBytes / 4 < (1u << h.bitCount) ? tableBytes / 4 : (1u << h.bitCount));
    const uint8_t* t = source.next(entries * 4, &table[0][0]);
    if (t == nullptr) return IMAGE_DATA_ERROR;
    std::memmove(table, t, entries * 4);
  }
  if (h.dataOffset > source.position() && !source.skip(h.dataOffset - source.position()))
    return IMAGE_DATA_ERROR;

  bool bottomUp = h.height > 0;
  int height = bottomUp ? h.height : -h.height;
  if (h.width == 0 || height == 0) return IMAGE_OK;
  if (!image.newImage(h.width, height, true)) return IMAGE_MEMORY_ERROR;

  // Rows: bottom row first unless the height was negative.
  RowFormat format{h.bitCount, h.width, alpha, table, entries};
  size_t rowSize = (size_t(h.bitCount) * size_t(h.width) + 31) / 32 * 4;
  std::vector<uint8_t> scratch(rowSize);
  uint8_t* buffer = image.getBufPointer();
  for (int r = 0; r < height; ++r) {
    const uint8_t* row = source.next(rowSize, scratch.data());
    if (row == nullptr) return IMAGE_DATA_ERROR;
    if (h.bitCount <= 8 && maxIndex(row, format) >= entries) return IMAGE_DATA_ERROR;
    int imageRow = bottomUp ? height - 1 - r : r;
    convertRow(row, buffer + image.getPixelOffset(0, imageRow), format);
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
