// PNG reading and writing through libpng. Read: 8-bit RGB, RGBA, grey and
// palette, and 1-bit grey; transparency chunks are not applied. Written: 8-bit
// RGB or RGBA. libpng reports errors by long jump: each call site below has
// one setjmp, and everything that must survive the jump lives in a job record
// owned by the caller.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "engine/image/ImageCodec.h"

namespace {
const size_t SIGNATURE_BYTES = 4;

void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quietWarning(png_structp, png_const_charp) {}

struct MemoryCursor {
  const uint8_t* data;
  size_t size;
  size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* cursor = static_cast<MemoryCursor*>(png_get_io_ptr(png));
  if (length > cursor->size - cursor->position) png_error(png, "read past the end of the block");
  std::memcpy(out, cursor->data + cursor->position, length);
  cursor->position += length;
}

template <class T>
bool tryResize(std::vector<T>& v, size_t n) {
  try {
    v.resize(n);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

enum class Layout { DIRECT, GREY1, PALETTE8, UNSUPPORTED };

// Which colour types libpng can hand over as finished RGBA rows.
Layout layoutOf(int colorType, int bitDepth) {
  if (bitDepth == 8 &&
      (colorType == PNG_COLOR_TYPE_RGBA || colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_GRAY))
    return Layout::DIRECT;
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth == 1) return Layout::GREY1;
  if (colorType == PNG_COLOR_TYPE_PALETTE && bitDepth == 8) return Layout::PALETTE8;
  return Layout::UNSUPPORTED;
}

struct ReadJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  MemoryCursor cursor{nullptr, 0, 0};
  bool fromMemory = false;
  bool resized = false;            // the image took the file's size: blank it on failure
  std::vector<png_bytep> rows;
};

// Back to the file's size in transparent black, through fresh zeroed storage
// rather than by writing every byte of a buffer that may be huge.
void blank(vemo_Image& image) {
  int w = image.getWidth();
  int h = image.getHeight();
  image.clearImage();
  image.newImage(w, h, true);
}

// The packed layouts are read into the start of their buffer rows and widened
// in place, last pixel first, so no pixel is overwritten before it is read.
void widenGrey1(uint8_t* row, int width) {
  for (int x = width - 1; x >= 0; --x) {
    uint8_t v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
    uint8_t* out = row + 4 * x;
    out[0] = out[1] = out[2] = v;
    out[3] = 255;
  }
}

// False when an index lies beyond the palette.
bool widenPalette8(uint8_t* row, int width, const png_color* palette, int entries) {
  for (int x = width - 1; x >= 0; --x) {
    if (row[x] >= entries) return false;
    const png_color& c = palette[row[x]];
    uint8_t* out = row + 4 * x;
    out[0] = c.red;
    out[1] = c.green;
    out[2] = c.blue;
    out[3] = 255;
  }
  return true;
}

vemo_ImageStatus widenPacked(ReadJob& job, vemo_Image& image, Layout layout) {
  png_colorp palette = nullptr;
  int entries = 0;
  if (layout == Layout::PALETTE8 && png_get_PLTE(job.png, job.info, &palette, &entries) == 0)
    return IMAGE_DATA_ERROR;
  int width = image.getWidth();
  for (png_bytep row : job.rows) {
    if (layout == Layout::GREY1)
      widenGrey1(row, width);
    else if (!widenPalette8(row, width, palette, entries))
      return IMAGE_DATA_ERROR;
  }
  return IMAGE_OK;
}

// Everything between the signature check and the end of the file.
vemo_ImageStatus decode(ReadJob& job, vemo_Image& image, FILE* file) {
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  if (job.png == nullptr) return IMAGE_DATA_ERROR;
  job.info = png_create_info_struct(job.png);
  if (job.info == nullptr) {
    png_destroy_read_struct(&job.png, nullptr, nullptr);
    return IMAGE_DATA_ERROR;
  }
  if (setjmp(png_jmpbuf(job.png))) {
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    if (job.resized) blank(image);
    return IMAGE_DATA_ERROR;
  }
  // No ancillary chunk is used. Skipping them all also keeps libpng from taking
  // and clearing a buffer of whatever length a text chunk claims (up to 2 GiB).
  png_set_keep_unknown_chunks(job.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // Mutated inputs almost never carry valid checksums; checked, nearly every
  // one would be refused before it reaches the decoder.
  png_set_crc_action(job.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_set_option(job.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  if (job.fromMemory) {
    png_set_read_fn(job.png, &job.cursor, readFromMemory);
  } else {
    png_init_io(job.png, file);
    png_set_sig_bytes(job.png, SIGNATURE_BYTES);
  }

  png_read_info(job.png, job.info);
  png_uint_32 width = png_get_image_width(job.png, job.info);
  png_uint_32 height = png_get_image_height(job.png, job.info);
  int bitDepth = png_get_bit_depth(job.png, job.info);
  int colorType = png_get_color_type(job.png, job.info);
  vemo_ImageStatus status = IMAGE_OK;
  if (bitDepth == 16 || width > png_uint_32(IMAGE_MAX_SIZE) || height > png_uint_32(IMAGE_MAX_SIZE))
    status = IMAGE_DATA_ERROR;
  else if (!image.newImage(int(width), int(height), true))
    status = IMAGE_MEMORY_ERROR;
  Layout layout = layoutOf(colorType, bitDepth);
  if (status != IMAGE_OK || layout == Layout::UNSUPPORTED) {
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    return status != IMAGE_OK ? status : IMAGE_DATA_ERROR;
  }
  job.resized = true;

  // Rows decode straight into the buffer, top image row last in memory.
  if (layout == Layout::DIRECT && colorType == PNG_COLOR_TYPE_GRAY) png_set_gray_to_rgb(job.png);
  if (layout == Layout::DIRECT && colorType != PNG_COLOR_TYPE_RGBA)
    png_set_filler(job.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(job.png);
  png_read_update_info(job.png, job.info);
  size_t rowBytes = png_get_rowbytes(job.png, job.info);
  size_t expected = layout == Layout::DIRECT ? size_t(width) * 4
                    : layout == Layout::GREY1 ? (size_t(width) + 7) / 8
                                              : size_t(width);
  if (rowBytes != expected) png_error(job.png, "unexpected row size");
  if (!tryResize(job.rows, height)) {
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    return IMAGE_MEMORY_ERROR;
  }
  for (png_uint_32 y = 0; y < height; ++y)
    job.rows[y] = image.getBufPointer() + image.getPixelOffset(0, int(y));
  png_read_image(job.png, job.rows.data());
  png_read_end(job.png, nullptr);
  if (layout != Layout::DIRECT) status = widenPacked(job, image, layout);
  png_destroy_read_struct(&job.png, &job.info, nullptr);
  if (status != IMAGE_OK) blank(image);
  return status;
}

struct WriteJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_bytep> rows;
};

vemo_ImageStatus encode(WriteJob& job, const vemo_Image& image, FILE* file, bool alpha) {
  int height = image.getHeight();
  if (!tryResize(job.rows, size_t(height))) return IMAGE_MEMORY_ERROR;
  // libpng only reads through these pointers.
  uint8_t* buffer = const_cast<uint8_t*>(image.getBufPointer());
  for (int y = 0; y < height; ++y) job.rows[size_t(y)] = buffer + image.getPixelOffset(0, y);

  job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  if (job.png == nullptr) return IMAGE_DATA_ERROR;
  job.info = png_create_info_struct(job.png);
  if (job.info == nullptr) {
    png_destroy_write_struct(&job.png, nullptr);
    return IMAGE_DATA_ERROR;
  }
  if (setjmp(png_jmpbuf(job.png))) {
    png_destroy_write_struct(&job.png, &job.info);
    return IMAGE_DATA_ERROR;
  }
  png_init_io(job.png, file);
  png_set_IHDR(job.png, job.info, png_uint_32(image.getWidth()), png_uint_32(height), 8,
               alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(job.png, job.info);
  if (!alpha) png_set_filler(job.png, 0, PNG_FILLER_AFTER);  // drops the buffer's alpha byte
  png_write_image(job.png, job.rows.data());
  png_write_end(job.png, nullptr);
  png_destroy_write_struct(&job.png, &job.info);
  return IMAGE_OK;
}
}  // namespace

namespace vemo_codec {

vemo_ImageStatus readPng(vemo_Image& image, FILE* file) {
  png_byte signature[SIGNATURE_BYTES];
  if (std::fread(signature, 1, SIGNATURE_BYTES, file) != SIGNATURE_BYTES ||
      png_sig_cmp(signature, 0, SIGNATURE_BYTES) != 0)
    return IMAGE_DATA_ERROR;
  ReadJob job;
  return decode(job, image, file);
}

vemo_ImageStatus readPng(vemo_Image& image, const uint8_t* data, size_t size) {
  if (size < SIGNATURE_BYTES || png_sig_cmp(data, 0, SIGNATURE_BYTES) != 0) return IMAGE_DATA_ERROR;
  ReadJob job;
  job.fromMemory = true;
  job.cursor = MemoryCursor{data, size, 0};
  return decode(job, image, nullptr);
}

vemo_ImageStatus writePng(const vemo_Image& image, FILE* file, bool alpha) {
  WriteJob job;
  return encode(job, image, file, alpha);
}

}  // namespace vemo_codec
