// JPEG reading and writing through libjpeg (the turbo build, whose RGBA
// colour spaces let rows go straight between the library and the buffer).
// libjpeg's fatal errors end in error_exit, which long-jumps back to the one
// setjmp of each call site; its warnings are kept quiet, and a file that ends
// early counts as a failed read. CMYK and YCCK files (print work) come out of
// libjpeg as CMYK in the inverted form Adobe's programs write, where 255 is no
// ink: red is then (255 - cyan) x (255 - black) / 255 of the stored values.
#include <cstdio>
#include <csetjmp>

#include <jpeglib.h>
#include <jerror.h>

#include "engine/image/ImageCodec.h"

#ifndef JCS_EXTENSIONS
#error "the JPEG codec needs libjpeg-turbo's extended colour spaces"
#endif

namespace {
char CLIENT_TAG[] = "vemo_Image JPEG Proc";
const int ROWS_PER_CALL = 16;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  bool endedEarly;
};

void errorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

void emitMessage(j_common_ptr info, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  if (level < 0 && err->pub.msg_code == JWRN_JPEG_EOF) err->endedEarly = true;
}

void outputMessage(j_common_ptr) {}

jpeg_error_mgr* installErrors(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = errorExit;
  err.pub.emit_message = emitMessage;
  err.pub.output_message = outputMessage;
  err.endedEarly = false;
  return &err.pub;
}

struct DecodeJob {
  jpeg_decompress_struct info;
  ErrorManager err;
};

struct EncodeJob {
  jpeg_compress_struct info;
  ErrorManager err;
};

// Hands rows to libjpeg top row first; the buffer holds them bottom-up.
JSAMPROW rowPointer(const vemo_Image& image, JDIMENSION y) {
  return const_cast<JSAMPROW>(image.getBufPointer() + image.getPixelOffset(0, int(y)));
}

void cmykToRgba(uint8_t* row, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, row += 4) {
    unsigned k = row[3];
    for (int c = 0; c < 3; ++c) row[c] = uint8_t((row[c] * k + 127) / 255);
    row[3] = 255;
  }
}

vemo_ImageStatus decode(DecodeJob& job, vemo_Image& image, FILE* file) {
  job.info.err = installErrors(job.err);
  job.info.client_data = CLIENT_TAG;
  if (setjmp(job.err.jump)) {
    jpeg_destroy_decompress(&job.info);
    return IMAGE_DATA_ERROR;
  }
  jpeg_create_decompress(&job.info);
  jpeg_stdio_src(&job.info, file);
  jpeg_read_header(&job.info, TRUE);
  // Grey and colour files come out as RGBA with alpha 255, print files as CMYK.
  bool cmyk = job.info.jpeg_color_space == JCS_CMYK || job.info.jpeg_color_space == JCS_YCCK;
  job.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&job.info);
  if (job.info.output_components != 4 || job.info.output_width > JDIMENSION(IMAGE_MAX_SIZE) ||
      job.info.output_height > JDIMENSION(IMAGE_MAX_SIZE))
    ERREXIT(&job.info, JERR_CONVERSION_NOTIMPL);
  if (!image.newImage(int(job.info.output_width), int(job.info.output_height), true)) {
    jpeg_destroy_decompress(&job.info);
    return IMAGE_MEMORY_ERROR;
  }
  while (job.info.output_scanline < job.info.output_height && !job.err.endedEarly) {
    JSAMPROW rows[ROWS_PER_CALL];
    JDIMENSION first = job.info.output_scanline;
    JDIMENSION count = job.info.output_height - first;
    count = count < JDIMENSION(ROWS_PER_CALL) ? count : JDIMENSION(ROWS_PER_CALL);
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = rowPointer(image, first + i);
    count = jpeg_read_scanlines(&job.info, rows, count);
    for (JDIMENSION i = 0; cmyk && i < count; ++i) cmykToRgba(rows[i], job.info.output_width);
  }
  if (!job.err.endedEarly) jpeg_finish_decompress(&job.info);
  jpeg_destroy_decompress(&job.info);
  return job.err.endedEarly ? IMAGE_DATA_ERROR : IMAGE_OK;
}

vemo_ImageStatus encode(EncodeJob& job, const vemo_Image& image, FILE* file, int quality) {
  job.info.err = installErrors(job.err);
  job.info.client_data = CLIENT_TAG;
  if (setjmp(job.err.jump)) {
    jpeg_destroy_compress(&job.info);
    return IMAGE_DATA_ERROR;
  }
  jpeg_create_compress(&job.info);
  jpeg_stdio_dest(&job.info, file);
  job.info.image_width = JDIMENSION(image.getWidth());
  job.info.image_height = JDIMENSION(image.getHeight());
  // The buffer's RGBA pixels go in as they are; the fourth byte is skipped.
  job.info.input_components = 4;
  job.info.in_color_space = JCS_EXT_RGBX;
  jpeg_set_defaults(&job.info);
  jpeg_set_quality(&job.info, quality, TRUE);
  jpeg_start_compress(&job.info, TRUE);
  while (job.info.next_scanline < job.info.image_height) {
    JSAMPROW rows[ROWS_PER_CALL];
    JDIMENSION first = job.info.next_scanline;
    JDIMENSION count = job.info.image_height - first;
    count = count < JDIMENSION(ROWS_PER_CALL) ? count : JDIMENSION(ROWS_PER_CALL);
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = rowPointer(image, first + i);
    jpeg_write_scanlines(&job.info, rows, count);
  }
  jpeg_finish_compress(&job.info);
  jpeg_destroy_compress(&job.info);
  return IMAGE_OK;
}
}  // namespace

namespace vemo_codec {

vemo_ImageStatus readJpeg(vemo_Image& image, FILE* file) {
  DecodeJob job{};
  return decode(job, image, file);
}

vemo_ImageStatus writeJpeg(const vemo_Image& image, FILE* file, int quality) {
  EncodeJob job{};
  return encode(job, image, file, quality);
}

}  // namespace vemo_codec
