#pragma once
// The camera frames' pixel copies into image buffers, bottom row first:
// blue-green-red-unused colour pixels become red-green-blue-opaque, and
// depth pixels (millimetres << 3 | player index) become their display
// colour. Each copy uses the widest vector instructions the processor has;
// a plain loop is the fallback on any other processor.
#include <cstddef>
#include <cstdint>

// Source row r lands in destination row height - 1 - r; width counts pixels,
// pitches count bytes.
using PixelCopyFunction = void (*)(const uint8_t* src, size_t srcPitch, uint8_t* dst, size_t dstPitch, int width,
                                   int height);

struct PixelCopyVariant {
  const char* name;
  PixelCopyFunction copy;
};

constexpr int PIXEL_COPY_VARIANTS = 4;
// The variants this processor runs, widest first, the plain loop last;
// returns how many were written.
int colorCopyVariants(PixelCopyVariant variants[PIXEL_COPY_VARIANTS]);
int depthCopyVariants(PixelCopyVariant variants[PIXEL_COPY_VARIANTS]);

// With the widest variant, chosen on first use.
void copyColorRows(const uint8_t* src, size_t srcPitch, uint8_t* dst, size_t dstPitch, int width, int height);
void copyDepthRows(const uint8_t* src, size_t srcPitch, uint8_t* dst, size_t dstPitch, int width, int height);
// The names of the variants these two use ("avx512", "avx2", "ssse3", "plain").
const char* colorCopyName();
const char* depthCopyName();
// Makes both use variants no wider than the named one, as on a processor
// without the wider instructions; false, changing nothing, for an unknown name.
bool limitPixelCopies(const char* widest);

// The display colour of one depth pixel as the bytes red, green, blue, 255:
// brighter when nearer, tinted by player.
void depthPixelColor(uint16_t value, uint8_t rgba[4]);
// The same colours as 32-bit words, one for every 16-bit depth pixel.
const uint32_t* depthColorWords();
