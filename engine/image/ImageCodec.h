#pragma once
// The file formats of vemo_Image, one source file each. They work on open
// streams or memory blocks; opening and closing files is the image's job.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/image/Image.h"

namespace vemo_codec {

// BMP: expects an empty image (readBMP clears it); a file that ends early keeps
// the rows read so far.
vemo_ImageStatus readBmp(vemo_Image& image, FILE* file);
vemo_ImageStatus readBmp(vemo_Image& image, const uint8_t* data, size_t size);
vemo_ImageStatus writeBmp(const vemo_Image& image, FILE* file, bool alpha);

// PNG: a 16-bit file or one that is not a PNG leaves the image unchanged; any
// later failure leaves it at the file's size, transparent black.
vemo_ImageStatus readPng(vemo_Image& image, FILE* file);
vemo_ImageStatus readPng(vemo_Image& image, const uint8_t* data, size_t size);
vemo_ImageStatus writePng(const vemo_Image& image, FILE* file, bool alpha);

// JPEG: decodes into the given image, which the caller keeps only on success.
vemo_ImageStatus readJpeg(vemo_Image& image, FILE* file);
vemo_ImageStatus writeJpeg(const vemo_Image& image, FILE* file, int quality);

}  // namespace vemo_codec
