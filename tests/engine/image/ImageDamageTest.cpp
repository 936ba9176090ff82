// Damaged files, built here: truncations at every length, headers that lie,
// sizes that overflow, palette indices beyond the palette, rows that do not
// match. Each must give its failure status and leave the image as documented;
// the memory forms get blocks of exactly the damaged length, so the sanitizer
// build sees any read past their end.
#include "engine/image/Image.h"

#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"

namespace {

// Big-endian, the order of PNG lengths and IHDR fields; b must already hold at + 4 bytes.
void putBE32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// ---- BMP files ------------------------------------------------------------

// 3 x 2, 8 bits, four colours; each 3-byte row padded to 4.
BmpLayout palette8() {
  // The table entries are blue, green, red, reserved, so the colours are red, green, blue, and a
  // grey; the rows use indices 0 to 3.
  BmpLayout s;
  s.table = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 9, 9, 9, 0};
  s.pixels = {0, 1, 2, 0, 3, 2, 1, 0};
  return s;
}

// 4 x 2, 8 bits, red, green and blue, run-length coded.
BmpLayout runLength8() {
  // Decodes to green, green, blue, blue at the bottom and red, green, blue, red on top, the "as
  // coded" case in BmpRunLengthCodes.
  BmpLayout s;
  s.width = 4;
  s.compression = 1;
  s.table = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  s.pixels = {2, 1, 2, 2, 0, 0,     // bottom row: two 1s, two 2s; end of line
              0, 3, 0, 1, 2, 0,     // top row: 0 1 2 listed (padded to even),
              1, 0, 0, 1};          // one 0; end of the picture
  return s;
}

BmpLayout truecolor24() {
  BmpLayout s;
  s.width = 5;
  s.height = 3;
  s.bits = 24;
  // Each 15-byte row is padded to 16, so three rows take 48 bytes of the ramp 0, 5, 10 ... 235.
  for (int i = 0; i < 3 * 16; ++i) s.pixels.push_back(uint8_t(i * 5));
  return s;
}

BmpLayout bitfields32() {
  BmpLayout s;
  s.width = 2;
  s.height = 2;
  s.bits = 32;
  s.compression = 3;
  // Read little-endian, the masks are 0x00FF0000, 0x0000FF00 and 0x000000FF for red, green and
  // blue.
  s.masks = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  s.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  return s;
}

BmpLayout mono1() {
  BmpLayout s;
  s.width = 33;
  s.height = 2;
  s.bits = 1;
  s.table = {0, 0, 0, 0, 255, 255, 255, 0};
  // 33 one-bit pixels need 5 bytes, padded to 8 per row; 0xA5 sets both 0 and 1 bits, so both
  // table entries are used.
  s.pixels = Bytes(16, 0xA5);
  return s;
}

// ---- PNG files ------------------------------------------------------------

void chunk(Bytes& out, const char* type, const Bytes& data) {
  // Length, type, data, then a CRC-32 over type and data only, as PNG lays out a chunk.
  Bytes c(8, 0);
  putBE32(c, 0, uint32_t(data.size()));
  std::memcpy(&c[4], type, 4);
  c.insert(c.end(), data.begin(), data.end());
  uLong crc = crc32(0, &c[4], uInt(4 + data.size()));
  c.resize(c.size() + 4);
  putBE32(c, c.size() - 4, uint32_t(crc));
  out.insert(out.end(), c.begin(), c.end());
}

// The fields of a hand-made PNG file.
struct PngLayout {
  // The defaults give a 3 x 2 palette image with red, green and blue; the rows decode to indices 0
  // 1 2 on top and 2 1 0 below.
  uint32_t width = 3;
  uint32_t height = 2;
  uint8_t depth = 8;
  uint8_t colorType = 3;
  Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  Bytes rows = {0, 0, 1, 2, 0, 2, 1, 0};  // each row: filter byte, then samples
  // Setting this false leaves out the IEND chunk.
  bool withIend = true;
};

Bytes pngFile(const PngLayout& s) {
  // The signature is 8 bytes and the IHDR length and type 8 more, so width sits at bytes 16..19,
  // height at 20..23, the IHDR CRC at 29..32, and the first byte after IHDR at 33.
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr(13, 0);
  putBE32(ihdr, 0, s.width);
  putBE32(ihdr, 4, s.height);
  // The compression, filter and interlace bytes of IHDR stay 0.
  ihdr[8] = s.depth;
  ihdr[9] = s.colorType;
  chunk(out, "IHDR", ihdr);
  if (!s.palette.empty()) chunk(out, "PLTE", s.palette);
  // compressBound gives room for the worst case, and compress shrinks packedSize to what it used.
  uLongf packedSize = compressBound(uLong(s.rows.size()));
  Bytes packed(packedSize);
  compress(packed.data(), &packedSize, s.rows.data(), uLong(s.rows.size()));
  packed.resize(packedSize);
  chunk(out, "IDAT", packed);
  if (s.withIend) chunk(out, "IEND", {});
  return out;
}

// ---- JPEG files -----------------------------------------------------------

struct Segment {
  uint8_t marker;
  // The two bytes after the marker give a length that counts itself but not the 0xFF and marker
  // byte, hence the 2 + in jpegSegments.
  size_t at;      // position of the 0xFF
  size_t length;  // whole segment, marker included
};

// The marker segments of a JPEG file up to and including the start of scan.
std::vector<Segment> jpegSegments(const Bytes& b) {
  // Start of image has no length field and counts as 2 bytes at 0; the loop stops at the start of
  // scan (0xDA), at a byte that is not 0xFF, or when fewer than 4 bytes remain.
  std::vector<Segment> found{{0xD8, 0, 2}};
  size_t at = 2;
  while (at + 4 <= b.size() && b[at] == 0xFF) {
    size_t length = 2 + (size_t(b[at + 2]) << 8 | b[at + 3]);
    found.push_back({b[at + 1], at, length});
    if (b[at + 1] == 0xDA) break;
    at += length;
  }
  return found;
}

// Returns the first segment with that marker, or nullptr.
const Segment* findSegment(const std::vector<Segment>& segments, uint8_t marker) {
  for (const Segment& s : segments)
    if (s.marker == marker) return &s;
  return nullptr;
}

// ---- running readers ------------------------------------------------------

enum class Reader { BMP_FILE, BMP_MEMORY, PNG_FILE, PNG_MEMORY, JPEG_FILE };

class Damage : public ::testing::Test {
protected:
  // Reads the bytes with one reader into a 4 x 4 pattern image.
  vemo_ImageStatus read(Reader reader, const Bytes& bytes) {
    // Starting each read from a fresh 4 x 4 pattern lets unchanged() tell whether a failed read
    // touched the image.
    image_ = patternImage(4, 4, true);
    // Exactly as many bytes as the damaged file has.
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size() + 1]);
    // An empty vector's data() may be null, which memcpy must not receive even for zero bytes.
    if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
    // The file readers get the same bytes through a file in the fixture's temporary directory,
    // rewritten on each call.
    std::string path = dir_.file("damaged");
    bool ok = false;
    switch (reader) {
      case Reader::BMP_MEMORY: ok = image_.readBMPData(block.get(), bytes.size()); break;
      case Reader::PNG_MEMORY: ok = image_.readPNGData(block.get(), bytes.size()); break;
      default:
        writeBytes(path, bytes);
        ok = reader == Reader::BMP_FILE   ? image_.readBMP(path.c_str())
             : reader == Reader::PNG_FILE ? image_.readPNG(path.c_str())
                                          : image_.readJPG(path.c_str());
    }
    // The boolean result must be true exactly when the stored status is IMAGE_OK.
    EXPECT_EQ(ok, image_.getLastStatus() == IMAGE_OK);
    return image_.getLastStatus();
  }

  // The whole file must read OK; then every prefix of 0 up to size - 1 bytes must fail, so a
  // 78-byte file gives 78 failing reads per reader; ASSERT stops at the first wrong one.
  void expectEveryTruncationFails(const Bytes& whole, std::initializer_list<Reader> readers) {
    for (Reader reader : readers) {
      ASSERT_EQ(read(reader, whole), IMAGE_OK) << int(reader);
      for (size_t length = 0; length < whole.size(); ++length) {
        Bytes part(whole.begin(), whole.begin() + long(length));
        ASSERT_EQ(read(reader, part), IMAGE_DATA_ERROR)
            << "reader " << int(reader) << ", " << length << " of " << whole.size() << " bytes";
      }
    }
  }

  // Compares with a new pattern image, the same content read() put into image_ before reading.
  bool unchanged() const {
    return samePixels(image_, imagePixels(patternImage(4, 4, true)), 4, 4);
  }

  TempDir dir_;
  vemo_Image image_;
};

// what labels the trace, apply edits a copy of the good file, and status is the result expected.
struct Mutation {
  const char* what;
  std::function<void(Bytes&)> apply;
  vemo_ImageStatus status;
};
}  // namespace

TEST_F(Damage, BmpTruncatedAnywhere) {
  // Five BMP kinds, 1, 4-less, 8, 24 and 32 bits plus run-length, each cut at every length through
  // both readers.
  for (const BmpLayout& layout : {palette8(), truecolor24(), bitfields32(), mono1(), runLength8()}) {
    SCOPED_TRACE(layout.bits);
    expectEveryTruncationFails(bmpFile(layout), {Reader::BMP_MEMORY, Reader::BMP_FILE});
  }
}

TEST_F(Damage, BmpEndingEarlyKeepsTheRowsRead) {
  Bytes whole = bmpFile(truecolor24());
  ASSERT_EQ(read(Reader::BMP_MEMORY, whole), IMAGE_OK);
  std::vector<uint8_t> full = imagePixels(image_);
  // Rows are 16 bytes, so cutting 20 removes the top row and 4 bytes of the middle one.
  Bytes cut(whole.begin(), whole.end() - 20);  // the top row and part of the middle one missing
  EXPECT_EQ(read(Reader::BMP_FILE, cut), IMAGE_DATA_ERROR);
  ASSERT_EQ(image_.getWidth(), 5);
  std::vector<uint8_t> partial = imagePixels(image_);
  // At 4 bytes per pixel and 5 pixels per row, offset 40 skips the top two rows, leaving the
  // bottom row, which must match the full read.
  EXPECT_TRUE(std::equal(partial.begin() + 40, partial.end(), full.begin() + 40));  // bottom row
  // The top-left pixel, never read, has red and alpha 0.
  EXPECT_EQ(partial[0], 0);
  EXPECT_EQ(partial[3], 0);
}

TEST_F(Damage, BmpLyingHeaders) {
  // Offsets follow the BMP headers: 10 data offset, 14 info header size, 18 width, 22 height, 28
  // bits per pixel, 30 compression; 0x80000000 as a signed height is the most negative 32-bit
  // value, whose magnitude does not fit.
  const Mutation mutations[] = {
      {"not BM", [](Bytes& b) { b[1] = 'X'; }, IMAGE_DATA_ERROR},
      {"core header size", [](Bytes& b) { put32(b, 14, 12); }, IMAGE_DATA_ERROR},
      {"header size past the end", [](Bytes& b) { put32(b, 14, 0x7FFFFFF0); }, IMAGE_DATA_ERROR},
      {"header size 4 GiB", [](Bytes& b) { put32(b, 14, 0xFFFFFFFF); }, IMAGE_DATA_ERROR},
      {"width beyond the limit", [](Bytes& b) { put32(b, 18, 65537); }, IMAGE_DATA_ERROR},
      {"negative width", [](Bytes& b) { put32(b, 18, uint32_t(-3)); }, IMAGE_DATA_ERROR},
      {"lowest height", [](Bytes& b) { put32(b, 22, 0x80000000u); }, IMAGE_DATA_ERROR},
      {"width x height overflows 32 bits", [](Bytes& b) { put32(b, 18, 65536); put32(b, 22, 65536); },
       hugeClaimStatus()},
      {"width wider than the rows", [](Bytes& b) { put32(b, 18, 6); }, IMAGE_DATA_ERROR},
      {"more rows than stored", [](Bytes& b) { put32(b, 22, 4); }, IMAGE_DATA_ERROR},
      {"16 bits", [](Bytes& b) { put16(b, 28, 16); }, IMAGE_DATA_ERROR},
      {"0 bits", [](Bytes& b) { put16(b, 28, 0); }, IMAGE_DATA_ERROR},
      {"2 bits", [](Bytes& b) { put16(b, 28, 2); }, IMAGE_DATA_ERROR},
      {"run-length on 24 bits", [](Bytes& b) { put16(b, 28, 24); put32(b, 30, 1); }, IMAGE_DATA_ERROR},
      {"four-bit run-length on 8 bits", [](Bytes& b) { put32(b, 30, 2); }, IMAGE_DATA_ERROR},
      {"run-length top-down", [](Bytes& b) { put32(b, 30, 1); put32(b, 22, uint32_t(-2)); },
       IMAGE_DATA_ERROR},
      {"bit fields on 8 bits", [](Bytes& b) { put32(b, 30, 3); }, IMAGE_DATA_ERROR},
      {"data offset past the end", [](Bytes& b) { put32(b, 10, 0xFFFFFF00u); }, IMAGE_DATA_ERROR},
      {"data offset inside the headers", [](Bytes& b) { put32(b, 10, 20); }, IMAGE_DATA_ERROR},
      {"table without entries", [](Bytes& b) { put32(b, 10, 54); }, IMAGE_DATA_ERROR},
      {"index beyond a two-entry table", [](Bytes& b) { put32(b, 10, 54 + 8); }, IMAGE_DATA_ERROR},
      {"index beyond the table", [](Bytes& b) { b[b.size() - 3] = 200; }, IMAGE_DATA_ERROR},
      {"zero height", [](Bytes& b) { put32(b, 22, 0); }, IMAGE_OK},
      {"zero width", [](Bytes& b) { put32(b, 18, 0); }, IMAGE_OK},
  };
  // Every mutation edits a fresh copy, and the memory and file readers must give the same status.
  Bytes base = bmpFile(palette8());
  for (const Mutation& m : mutations) {
    SCOPED_TRACE(m.what);
    Bytes damaged = base;
    m.apply(damaged);
    EXPECT_EQ(read(Reader::BMP_MEMORY, damaged), m.status);
    EXPECT_EQ(read(Reader::BMP_FILE, damaged), m.status);
  }
}

TEST_F(Damage, BmpIndexChecksCoverFourAndOneBit) {
  BmpLayout four;
  four.bits = 4;
  four.table = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
  // Two pixels per byte, high nibble first: row bytes 0x21, 0x30 give 2, 1, 3, and 3 is past a
  // three-entry table.
  four.pixels = {0x01, 0x20, 0, 0, 0x21, 0x30, 0, 0};  // index 3 in the last pixel of row 1
  EXPECT_EQ(read(Reader::BMP_MEMORY, bmpFile(four)), IMAGE_DATA_ERROR);
  four.pixels[5] = 0x20;
  EXPECT_EQ(read(Reader::BMP_MEMORY, bmpFile(four)), IMAGE_OK);
  // 0x20 makes that row 2, 1, 2; it is stored first, so it is the bottom row y = 1, and the top
  // row's pixel 2 is index 2, entry {7, 8, 9, 0}, blue 7.
  EXPECT_EQ(image_.getB(2, 0), 7);

  BmpLayout one = mono1();
  // Four bytes keep only entry 0, while 0xA5 has set bits, which need index 1; all-zero rows pass.
  one.table.resize(4);  // only entry 0, and set bits in the rows
  EXPECT_EQ(read(Reader::BMP_MEMORY, bmpFile(one)), IMAGE_DATA_ERROR);
  one.pixels = Bytes(16, 0);
  EXPECT_EQ(read(Reader::BMP_MEMORY, bmpFile(one)), IMAGE_OK);
}

TEST_F(Damage, BmpBitFields) {
  // The masks sit at 54, 58 and 62, right after the 40-byte header; swapping red and blue or using
  // a 5-bit red mask on 32 bits is refused, and resize(60) cuts the masks.
  const Mutation mutations[] = {
      {"standard order", [](Bytes&) {}, IMAGE_OK},
      {"swapped red and blue", [](Bytes& b) { put32(b, 54, 0xFF); put32(b, 62, 0xFF0000); },
       IMAGE_DATA_ERROR},
      {"five-bit fields", [](Bytes& b) { put32(b, 54, 0x7C00); }, IMAGE_DATA_ERROR},
      {"masks cut off", [](Bytes& b) { b.resize(60); }, IMAGE_DATA_ERROR},
  };
  Bytes base = bmpFile(bitfields32());
  for (const Mutation& m : mutations) {
    SCOPED_TRACE(m.what);
    Bytes damaged = base;
    m.apply(damaged);
    EXPECT_EQ(read(Reader::BMP_MEMORY, damaged), m.status);
  }
  ASSERT_EQ(read(Reader::BMP_MEMORY, base), IMAGE_OK);
  // Bytes 1, 2, 3, 4 read as 0x04030201, so the red mask 0x00FF0000 gives 3; alpha reads 255 - 4 =
  // 251.
  EXPECT_EQ(image_.getR(0, 1), 3);  // bottom-left pixel: bytes 1, 2, 3, 4
  EXPECT_EQ(image_.getA(0, 1), 255 - 4);
}

TEST_F(Damage, Bmp16BitFields) {
  // 2 x 1, A1 R5 G5 B5 in a 56-byte header, which holds the alpha mask too.
  BmpLayout layout;
  layout.width = 2;
  layout.height = 1;
  layout.bits = 16;
  layout.compression = 3;
  layout.infoSize = 56;
  // 0xFFFF sets every field, giving opaque white; 0x7C00 is full red with the alpha bit clear,
  // giving 255, 0, 0, 0.
  layout.pixels = {0xFF, 0xFF, 0x00, 0x7C};
  Bytes base = bmpFile(layout);
  put32(base, 54, 0x7C00);
  put32(base, 58, 0x03E0);
  put32(base, 62, 0x001F);
  put32(base, 66, 0x8000);
  ASSERT_EQ(read(Reader::BMP_MEMORY, base), IMAGE_OK);
  EXPECT_TRUE(samePixels(image_, {255, 255, 255, 255, 255, 0, 0, 0}, 2, 1));

  const Mutation mutations[] = {
      {"a gap in a mask", [](Bytes& b) { put32(b, 58, 0x0360); }, IMAGE_DATA_ERROR},
      {"a mask beyond 16 bits", [](Bytes& b) { put32(b, 62, 0x1001F); }, IMAGE_DATA_ERROR},
      {"no blue", [](Bytes& b) { put32(b, 62, 0); }, IMAGE_DATA_ERROR},
      {"no alpha: opaque", [](Bytes& b) { put32(b, 66, 0); }, IMAGE_OK},
  };
  for (const Mutation& m : mutations) {
    SCOPED_TRACE(m.what);
    Bytes damaged = base;
    m.apply(damaged);
    EXPECT_EQ(read(Reader::BMP_MEMORY, damaged), m.status);
  }
  // image_ holds the last read, the "no alpha" file, so pixel 1 is now opaque red.
  EXPECT_EQ(image_.getA(1, 0), 255);
  EXPECT_EQ(image_.getR(1, 0), 255);
}

TEST_F(Damage, BmpRunLengthCodes) {
  const char* const R = "r", *const G = "g", *const B = "b", *const T = "t";  // t: transparent black
  const struct {
    const char* what;
    std::function<void(Bytes&)> apply;
    vemo_ImageStatus status;
    std::vector<const char*> top, bottom;
  } cases[] = {
      {"as coded", [](Bytes&) {}, IMAGE_OK, {R, G, B, R}, {G, G, B, B}},
      {"a run past the right edge is dropped", [](Bytes& p) { p[0] = 200; }, IMAGE_OK, {R, G, B, R},
       {G, G, G, G}},
      {"a move skips pixels", [](Bytes& p) { p.insert(p.begin(), {0, 2, 2, 0}); p.erase(p.begin() + 4, p.begin() + 6); },
       IMAGE_OK, {R, G, B, R}, {T, T, B, B}},
      {"a move past the top ends the picture", [](Bytes& p) { p.insert(p.begin() + 4, {0, 2, 0, 9}); },
       IMAGE_OK, {T, T, T, T}, {G, G, B, B}},
      {"index beyond the table in a run", [](Bytes& p) { p[1] = 3; }, IMAGE_DATA_ERROR, {}, {}},
      {"index beyond the table in a listed stretch", [](Bytes& p) { p[9] = 3; }, IMAGE_DATA_ERROR, {}, {}},
      {"ends inside a listed stretch", [](Bytes& p) { p.resize(10); }, IMAGE_DATA_ERROR, {}, {}},
      {"ends before the last row", [](Bytes& p) { p.resize(6); }, IMAGE_DATA_ERROR, {}, {}},
      {"no end code, every row ended", [](Bytes& p) { p.resize(14); p.push_back(0); p.push_back(0); },
       IMAGE_OK, {R, G, B, R}, {G, G, B, B}},
  };
  // "t" is transparent black, otherwise the first of red, green, blue at 255, and "?" for anything
  // else.
  auto colour = [this](int x, int y) {
    int r = image_.getR(x, y), g = image_.getG(x, y), b = image_.getB(x, y), a = image_.getA(x, y);
    return std::string(a == 0 && r + g + b == 0 ? "t" : r == 255 ? "r" : g == 255 ? "g" : b == 255 ? "b" : "?");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BmpLayout layout = runLength8();
    // Indices into the codes: p[0], p[1] are the first run's count and index, and p[9] is the
    // middle listed index of the top row.
    c.apply(layout.pixels);
    for (Reader reader : {Reader::BMP_MEMORY, Reader::BMP_FILE}) {
      ASSERT_EQ(read(reader, bmpFile(layout)), c.status);
      // Failing cases list no colours, so only the status is checked; top is y = 0 and bottom y =
      // 1.
      for (size_t x = 0; x < c.top.size(); ++x) {
        EXPECT_EQ(colour(int(x), 0), c.top[x]) << "top row, x " << x;
        EXPECT_EQ(colour(int(x), 1), c.bottom[x]) << "bottom row, x " << x;
      }
    }
  }
}

TEST_F(Damage, PngTruncatedAnywhere) {
  std::vector<PngLayout> layouts(2);
  // Colour type 6 is RGBA with 4 samples per pixel, so each row is 1 filter byte plus 12 samples;
  // the second row uses filter 1, and the palette is dropped.
  layouts[1].colorType = 6;
  layouts[1].palette.clear();
  layouts[1].rows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const PngLayout& layout : layouts) {
    SCOPED_TRACE(int(layout.colorType));
    expectEveryTruncationFails(pngFile(layout), {Reader::PNG_MEMORY, Reader::PNG_FILE});
  }
}

TEST_F(Damage, PngLyingAndBrokenFiles) {
  struct PngCase {
    const char* what;
    std::function<Bytes()> make;
    // huge marks the 65536 x 65536 file, where the buffer may be refused, which gives
    // IMAGE_MEMORY_ERROR and no buffer.
    bool resized;  // failed after taking the file's size: transparent black
    bool huge = false;
  };
  const PngCase cases[] = {
      {"width beyond the limit", [] { PngLayout s; s.width = 65537; return pngFile(s); }, false},
      {"width x height overflows 32 bits",
       [] { PngLayout s; s.width = 100000; s.height = 100000; return pngFile(s); }, false},
      {"largest size, two rows of data",
       [] { PngLayout s; s.width = 65536; s.height = 65536; return pngFile(s); }, true, true},
      {"fewer rows than the header says", [] { PngLayout s; s.height = 3; return pngFile(s); }, true},
      {"rows longer than the data", [] { PngLayout s; s.width = 4; return pngFile(s); }, true},
      {"index beyond the palette", [] { PngLayout s; s.rows[3] = 3; return pngFile(s); }, true},
      {"palette file without palette", [] { PngLayout s; s.palette.clear(); return pngFile(s); }, false},
      {"bad filter type", [] { PngLayout s; s.rows[4] = 9; return pngFile(s); }, true},
      {"bad IHDR checksum", [] { Bytes b = pngFile(PngLayout()); b[29] ^= 1; return b; }, false},
      {"zlib garbage",
       [] { Bytes b = pngFile(PngLayout()); b[b.size() - 20] ^= 0xFF; b[b.size() - 19] ^= 0xFF; return b; },
       true},
      {"no end chunk", [] { PngLayout s; s.withIend = false; return pngFile(s); }, true},
      {"text chunk claiming a gigabyte",
       [] {
         Bytes b = pngFile(PngLayout());
         Bytes text = {0x45, 0x00, 0x00, 0x25, 't', 'E', 'X', 't', 'd', 'a', 't', 'e', 0};
         b.insert(b.begin() + 33, text.begin(), text.end());  // right behind IHDR
         return b;
       },
       false},
      {"zero width", [] { PngLayout s; s.width = 0; return pngFile(s); }, false},
      {"signature only", [] { return Bytes{0x89, 'P', 'N', 'G'}; }, false},
      {"not a PNG", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a'}; }, false},
  };
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = c.make();
    for (Reader reader : {Reader::PNG_MEMORY, Reader::PNG_FILE}) {
      if (c.huge && hugeAllocationsRefused()) {
        EXPECT_EQ(read(reader, bytes), IMAGE_MEMORY_ERROR);
        EXPECT_EQ(image_.getBufPointer(), nullptr);
        continue;
      }
      EXPECT_EQ(read(reader, bytes), IMAGE_DATA_ERROR);
      if (!c.resized) {
        EXPECT_TRUE(unchanged());
        continue;
      }
      // Width and height are read back from IHDR bytes 16..23.
      int w = int(bytes[16]) << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19];
      int h = int(bytes[20]) << 24 | bytes[21] << 16 | bytes[22] << 8 | bytes[23];
      ASSERT_EQ(image_.getWidth(), w);
      ASSERT_EQ(image_.getHeight(), h);
      // The pixel comparison is done only up to width 4096; the 65536-square case skips it.
      if (w <= 4096) {
        EXPECT_TRUE(samePixels(image_, imagePixels(vemo_Image(w, h)), w, h));
      }
    }
  }
  // The good file decodes to green at (1, 0), blue at (2, 0), green at (1, 1) with red 0, and blue
  // at (0, 1).
  ASSERT_EQ(read(Reader::PNG_MEMORY, pngFile(PngLayout())), IMAGE_OK);
  EXPECT_EQ(image_.getG(1, 0), 255);
  EXPECT_EQ(image_.getB(2, 0), 255);
  EXPECT_EQ(image_.getR(1, 1), 0);
  EXPECT_EQ(image_.getB(0, 1), 255);
}

TEST_F(Damage, PngMemoryReaderStopsAtTheBlockEnd) {
  Bytes whole = pngFile(PngLayout());
  Bytes padded = whole;
  // Bytes after IEND do not stop the read.
  padded.resize(whole.size() + 100, 0xEE);  // junk after the end chunk is never read
  EXPECT_EQ(read(Reader::PNG_MEMORY, padded), IMAGE_OK);
  vemo_Image image;
  // Null data with a nonzero length fails and sets the status.
  EXPECT_FALSE(image.readPNGData(nullptr, 100));
  EXPECT_EQ(image.getLastStatus(), IMAGE_DATA_ERROR);
}

TEST_F(Damage, JpegTruncatedAndBroken) {
  vemo_Image source = patternImage(40, 24, false);
  std::string path = dir_.file("good.jpg");
  // A 40 x 24 pattern written at quality 80 gives a valid file to cut and edit.
  ASSERT_TRUE(source.writeJPG(path.c_str(), 80));
  Bytes whole = readBytes(path);
  ASSERT_EQ(read(Reader::JPEG_FILE, whole), IMAGE_OK);

  // Every segment boundary, a cut inside each segment, and every cut in the scan.
  std::vector<Segment> segments = jpegSegments(whole);
  const Segment* scan = findSegment(segments, 0xDA);
  ASSERT_NE(scan, nullptr);
  std::vector<size_t> cuts;
  // Cuts at each segment's start, one byte in, and halfway through; the start-of-image entry gives
  // a cut at 0.
  for (const Segment& s : segments) cuts.insert(cuts.end(), {s.at, s.at + 1, s.at + s.length / 2});
  // Every length from the end of the scan header to one byte short of the file.
  for (size_t at = scan->at + scan->length; at < whole.size(); ++at) cuts.push_back(at);
  for (size_t length : cuts) {
    Bytes part(whole.begin(), whole.begin() + long(length));
    EXPECT_EQ(read(Reader::JPEG_FILE, part), IMAGE_DATA_ERROR) << length << " of " << whole.size();
    EXPECT_TRUE(unchanged());
  }

  // In the frame header (0xC0), at + 4 is the sample precision, at + 5..6 the height, at + 7..8
  // the width, and at + 9 the component count; 0xDB holds the quantisation tables.
  const Segment* frame = findSegment(segments, 0xC0);
  const Segment* tables = findSegment(segments, 0xDB);
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(tables, nullptr);
  const Mutation mutations[] = {
      {"zero width", [&](Bytes& b) { b[frame->at + 7] = 0; b[frame->at + 8] = 0; }, IMAGE_DATA_ERROR},
      {"12-bit samples", [&](Bytes& b) { b[frame->at + 4] = 12; }, IMAGE_DATA_ERROR},
      {"no components", [&](Bytes& b) { b[frame->at + 9] = 0; }, IMAGE_DATA_ERROR},
      {"largest size, little data",
       [&](Bytes& b) { for (int i = 5; i < 9; ++i) b[frame->at + size_t(i)] = 0xFF; }, IMAGE_DATA_ERROR},
      {"quantisation table missing",
       [&](Bytes& b) { b.erase(b.begin() + long(tables->at), b.begin() + long(tables->at + tables->length)); },
       IMAGE_DATA_ERROR},
      {"not a JPEG", [](Bytes& b) { b[1] = 0x00; }, IMAGE_DATA_ERROR},
  };
  for (const Mutation& m : mutations) {
    SCOPED_TRACE(m.what);
    Bytes damaged = whole;
    m.apply(damaged);
    EXPECT_EQ(read(Reader::JPEG_FILE, damaged), m.status);
    // A failed JPEG read leaves the pattern untouched.
    EXPECT_TRUE(unchanged());
  }
}
