// PNG reading and writing through libpng. Read: every colour type and bit
// depth, interlaced or not, transparency chunks included. Written: 8-bit RGB
// or RGBA. libpng reports errors by long jump: each call site below has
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

// libpng turns every colour type and depth into 8-bit rows of four bytes:
// grey below 8 bits expanded, a transparency chunk made alpha, 16 bits cut to
// their high byte, grey copied to red, green and blue, an opaque alpha added
// where the file has none. Palettes only unpack to one index a byte, because
// libpng lets indices beyond the palette through as black: widenPalette looks
// them up. Gamma and background chunks are left alone.
void requestRgba8(png_structp png, png_infop info, int colorType) {
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_set_packing(png);
  } else {
    png_set_expand(png);
    png_set_strip_16(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS))
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

// Indices sit at the start of their buffer rows and widen in place, last pixel
// first, so none is overwritten before it is read. An index beyond the
// palette is an error; entries beyond the transparency chunk are opaque.
void widenPalette(png_structp png, png_infop info, const std::vector<png_bytep>& rows, int width) {
  png_colorp palette = nullptr;
  int entries = 0;
  png_get_PLTE(png, info, &palette, &entries);
  png_bytep transparency = nullptr;
  int transparent = 0;
  if (!png_get_tRNS(png, info, &transparency, &transparent, nullptr)) transparent = 0;
  for (png_bytep row : rows) {
    for (int x = width - 1; x >= 0; --x) {
      int i = row[x];
      if (i >= entries) png_error(png, "index beyond the palette");
      uint8_t* out = row + 4 * x;
      out[0] = palette[i].red;
      out[1] = palette[i].green;
      out[2] = palette[i].blue;
      out[3] = i < transparent ? transparency[i] : 255;
    }
  }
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
  vemo_ImageStatus status = IMAGE_OK;
  if (width > png_uint_32(IMAGE_MAX_SIZE) || height > png_uint_32(IMAGE_MAX_SIZE))
    status = IMAGE_DATA_ERROR;
  else if (!image.newImage(int(width), int(height), true))
    status = IMAGE_MEMORY_ERROR;
  if (status != IMAGE_OK) {
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    return status;
  }
  job.resized = true;

  // Rows decode straight into the buffer, top image row last in memory.
  int colorType = png_get_color_type(job.png, job.info);
  requestRgba8(job.png, job.info, colorType);
  size_t bytesPerPixel = colorType == PNG_COLOR_TYPE_PALETTE ? 1 : 4;
  if (png_get_rowbytes(job.png, job.info) != size_t(width) * bytesPerPixel)
    png_error(job.png, "unexpected row size");
  if (!tryResize(job.rows, height)) {
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    return IMAGE_MEMORY_ERROR;
  }
  for (png_uint_32 y = 0; y < height; ++y)
    job.rows[y] = image.getBufPointer() + image.getPixelOffset(0, int(y));
  png_read_image(job.png, job.rows.data());
  png_read_end(job.png, nullptr);
  if (colorType == PNG_COLOR_TYPE_PALETTE) widenPalette(job.png, job.info, job.rows, int(width));
  png_destroy_read_struct(&job.png, &job.info, nullptr);
  return IMAGE_OK;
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
