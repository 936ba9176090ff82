#include "app/PixelCopy.h"

// GCC 12's AVX-512 intrinsics pass an undefined vector as the unused
// operand, which its own flow analysis then reports once they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are moved as little-endian words");

constexpr uint32_t OPAQUE = 0xFF000000u;

template <void (*Row)(const uint8_t*, uint8_t*, int)>
void copyRows(const uint8_t* src, size_t srcPitch, uint8_t* dst, size_t dstPitch, int width, int height) {
  for (int r = 0; r < height; ++r) Row(src + size_t(r) * srcPitch, dst + size_t(height - 1 - r) * dstPitch, width);
}

// Pixels to copy one by one before dst reaches a multiple of vectorBytes;
// the whole row when dst is not even word-aligned.
int headPixels(const uint8_t* dst, int width, size_t vectorBytes) {
  const size_t misaligned = reinterpret_cast<uintptr_t>(dst) % vectorBytes;
  if (misaligned % 4 != 0) return width;
  const int head = int((vectorBytes - misaligned) % vectorBytes / 4);
  return head < width ? head : width;
}

// ---- colour

void plainColorRow(const uint8_t* __restrict src, uint8_t* __restrict dst, int width) {
  for (int c = 0; c < width; ++c) {
    uint32_t bgrx;
    std::memcpy(&bgrx, src + 4 * c, 4);
    const uint32_t rgba = ((bgrx >> 16) & 0xFFu) | (bgrx & 0xFF00u) | ((bgrx & 0xFFu) << 16) | OPAQUE;
    std::memcpy(dst + 4 * c, &rgba, 4);
  }
}

// Byte order within every 16-byte lane: red, green, blue, then zero for alpha.
#define VEMO_SWAP_RED_BLUE 2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1

// The vector rows store around the caches: the picture is larger than the
// second-level cache, and stores that first read their lines would double
// the memory traffic. Every pixel from the first 16-byte boundary on is
// streamed, with 16-byte stores until the wide ones are aligned and after
// the last of them; only pixels before that boundary or after the last whole
// 16 bytes go one by one. An ordinary store into a line that streamed stores
// are filling flushes the part-filled line to memory first: a row whose end
// shared a line with streamed pixels made the copy three to five times slower.
__attribute__((target("ssse3"))) int streamColorQuads(const uint8_t* src, uint8_t* dst, int c, int end) {
  const __m128i order = _mm_setr_epi8(VEMO_SWAP_RED_BLUE);
  const __m128i alpha = _mm_set1_epi32(int(OPAQUE));
  for (; c + 4 <= end; c += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * c));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 4 * c), _mm_or_si128(_mm_shuffle_epi8(v, order), alpha));
  }
  return c;
}

// The pixel from c on where the destination reaches a multiple of vectorBytes.
int alignedFrom(const uint8_t* dst, int c, int width, size_t vectorBytes) {
  return c + headPixels(dst + 4 * c, width - c, vectorBytes);
}

__attribute__((target("ssse3"))) void ssse3ColorRow(const uint8_t* src, uint8_t* dst, int width) {
  int c = headPixels(dst, width, 16);
  plainColorRow(src, dst, c);
  c = streamColorQuads(src, dst, c, width);
  plainColorRow(src + 4 * c, dst + 4 * c, width - c);
}

__attribute__((target("avx2"))) void avx2ColorRow(const uint8_t* src, uint8_t* dst, int width) {
  const __m256i order = _mm256_setr_epi8(VEMO_SWAP_RED_BLUE, VEMO_SWAP_RED_BLUE);
  const __m256i alpha = _mm256_set1_epi32(int(OPAQUE));
  int c = headPixels(dst, width, 16);
  plainColorRow(src, dst, c);
  c = streamColorQuads(src, dst, c, alignedFrom(dst, c, width, 32));
  for (; c + 8 <= width; c += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * c));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + 4 * c), _mm256_or_si256(_mm256_shuffle_epi8(v, order), alpha));
  }
  c = streamColorQuads(src, dst, c, width);
  plainColorRow(src + 4 * c, dst + 4 * c, width - c);
}

#undef VEMO_SWAP_RED_BLUE

__attribute__((target("avx512f,avx512bw"))) void avx512ColorRow(const uint8_t* src, uint8_t* dst, int width) {
  // The same lane order as above, as four little-endian words.
  const __m512i order = _mm512_set4_epi32(int(0xFF0C0D0Eu), int(0xFF08090Au), int(0xFF040506u), int(0xFF000102u));
  const __m512i alpha = _mm512_set1_epi32(int(OPAQUE));
  int c = headPixels(dst, width, 16);
  plainColorRow(src, dst, c);
  c = streamColorQuads(src, dst, c, alignedFrom(dst, c, width, 64));
  for (; c + 16 <= width; c += 16) {
    const __m512i v = _mm512_loadu_si512(src + 4 * c);
    _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + 4 * c), _mm512_or_si512(_mm512_shuffle_epi8(v, order), alpha));
  }
  c = streamColorQuads(src, dst, c, width);
  plainColorRow(src + 4 * c, dst + 4 * c, width - c);
}

// Streaming stores are ordered only by a fence, and the picture is read
// next, possibly by other threads.
template <void (*Row)(const uint8_t*, uint8_t*, int)>
void copyStreamedRows(const uint8_t* src, size_t srcPitch, uint8_t* dst, size_t dstPitch, int width, int height) {
  copyRows<Row>(src, srcPitch, dst, dstPitch, width, height);
  _mm_sfence();
}

// ---- depth

// The brightness byte of a depth in millimetres: near is bright, and the
// byte wraps at 4095 mm and beyond.
uint8_t brightness(unsigned depth) { return uint8_t(255 - depth * 256 / 4095); }

void colorOf(uint8_t i, unsigned player, uint8_t rgba[4]) {
  uint8_t r, g, b;
  switch (player) {
    case 0: r = g = b = uint8_t(i >> 1); break;
    case 1: r = i; g = 0; b = 0; break;
    case 2: r = 0; g = i; b = 0; break;
    case 3: r = uint8_t(i >> 2); g = i; b = i; break;
    case 4: r = i; g = i; b = uint8_t(i >> 2); break;
    case 5: r = i; g = uint8_t(i >> 2); b = i; break;
    case 6: r = uint8_t(i >> 1); g = uint8_t(i >> 1); b = i; break;
    default: r = g = b = uint8_t(255 - (i >> 1)); break;
  }
  rgba[0] = r;
  rgba[1] = g;
  rgba[2] = b;
  rgba[3] = 255;
}

// The plain loop's per-pixel work as one lookup: the colour word of every
// 16-bit depth pixel (256 KB, built on first use).
const uint32_t* depthColors() {
  static const std::vector<uint32_t> words = [] {
    std::vector<uint32_t> w(65536);
    for (unsigned value = 0; value < 65536; ++value) {
      uint8_t rgba[4];
      depthPixelColor(uint16_t(value), rgba);
      std::memcpy(&w[value], rgba, 4);
    }
    return w;
  }();
  return words.data();
}

void plainDepthRow(const uint8_t* __restrict src, uint8_t* __restrict dst, int width) {
  const uint32_t* __restrict colors = depthColors();
  for (int c = 0; c < width; ++c) {
    uint16_t value;
    std::memcpy(&value, src + 2 * c, 2);
    std::memcpy(dst + 4 * c, &colors[value], 4);
  }
}

// Sixteen pixels a step, each in a 32-bit lane built as
//   player | odd lane << 3 | brightness << 8 | 0 above,
// from which one byte shuffle picks every colour byte at a bit offset chosen
// by the player: 8 the brightness i, 9 half of it, 10 a quarter, 16 zero
// (32 more for the odd lane of each 64-bit pair). The last player's colours
// are 255 - i / 2, half of it flipped; alpha is zero flipped.
constexpr uint32_t PICK_OFFSETS[16] = {
    0x10090909, 0x10101008, 0x10100810, 0x1008080A, 0x100A0808, 0x10080A08, 0x10080909, 0x10090909,
    0x30292929, 0x30303028, 0x30302830, 0x3028282A, 0x302A2828, 0x30282A28, 0x30282929, 0x30292929};
constexpr uint32_t FLIPS[16] = {OPAQUE, OPAQUE, OPAQUE, OPAQUE, OPAQUE, OPAQUE, OPAQUE, 0xFFFFFFFF,
                                OPAQUE, OPAQUE, OPAQUE, OPAQUE, OPAQUE, OPAQUE, OPAQUE, 0xFFFFFFFF};

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void avx512DepthRow(const uint8_t* src, uint8_t* dst,
                                                                          int width) {
  const __m512i offsets = _mm512_loadu_si512(PICK_OFFSETS), flips = _mm512_loadu_si512(FLIPS);
  const __m512i playerBits = _mm512_set1_epi32(7);
  const __m512i oddLanes = _mm512_set_epi32(8, 0, 8, 0, 8, 0, 8, 0, 8, 0, 8, 0, 8, 0, 8, 0);
  const __m512i depthBits = _mm512_set1_epi32(0xFFF8), rounding = _mm512_set1_epi32(128);
  const __m512i brightnessByte = _mm512_set1_epi32(0xFF00);
  int c = 0;
  for (; c + 16 <= width; c += 16) {
    const __m512i value = _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * c)));
    // 8 x depth; (8d + 8d * 4096 + 128) >> 19 is depth * 256 / 4095 for
    // every 13-bit depth, and >> 11 puts it at bit 8.
    const __m512i eight = _mm512_and_si512(value, depthBits);
    const __m512i scaled = _mm512_srli_epi32(
        _mm512_add_epi32(_mm512_add_epi32(eight, _mm512_slli_epi32(eight, 12)), rounding), 11);
    // (value & 7) | odd lane << 3, then | (~scaled & 0xFF00): 255 - q in a byte is ~q.
    const __m512i lane = _mm512_ternarylogic_epi32(value, playerBits, oddLanes, 0xEA);
    const __m512i packed = _mm512_ternarylogic_epi32(lane, scaled, brightnessByte, 0xF2);
    const __m512i picked = _mm512_multishift_epi64_epi8(_mm512_permutexvar_epi32(packed, offsets), packed);
    _mm512_storeu_si512(dst + 4 * c, _mm512_xor_si512(picked, _mm512_permutexvar_epi32(packed, flips)));
  }
  plainDepthRow(src + 2 * c, dst + 4 * c, width - c);
}

// Variant names from the widest down; the plain loop is in every list.
constexpr const char* WIDTHS[] = {"avx512", "avx2", "ssse3", "plain"};

int widthRank(const char* name) {
  for (int rank = 0; rank < int(sizeof WIDTHS / sizeof WIDTHS[0]); ++rank)
    if (std::strcmp(WIDTHS[rank], name) == 0) return rank;
  return -1;
}

// The variant that copyColorRows and copyDepthRows use, chosen on first use.
struct Chosen {
  std::atomic<const PixelCopyVariant*> variant{nullptr};
  PixelCopyVariant variants[PIXEL_COPY_VARIANTS];
  int count = 0;
};

Chosen& chosen(int (*list)(PixelCopyVariant*)) {
  static Chosen color, depth;
  Chosen& c = list == colorCopyVariants ? color : depth;
  if (c.variant.load(std::memory_order_acquire) == nullptr) {
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (c.count == 0) {
      c.count = list(c.variants);
      c.variant.store(&c.variants[0], std::memory_order_release);
    }
  }
  return c;
}

const PixelCopyVariant& chosenVariant(int (*list)(PixelCopyVariant*)) {
  return *chosen(list).variant.load(std::memory_order_acquire);
}

bool hasAvx512(bool withByteShifts) {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         (!withByteShifts || __builtin_cpu_supports("avx512vbmi"));
}

}  // namespace

int colorCopyVariants(PixelCopyVariant variants[PIXEL_COPY_VARIANTS]) {
  int count = 0;
  if (hasAvx512(false)) variants[count++] = {"avx512", copyStreamedRows<avx512ColorRow>};
  if (__builtin_cpu_supports("avx2")) variants[count++] = {"avx2", copyStreamedRows<avx2ColorRow>};
  if (__builtin_cpu_supports("ssse3")) variants[count++] = {"ssse3", copyStreamedRows<ssse3ColorRow>};
  variants[count++] = {"plain", copyRows<plainColorRow>};
  return count;
}

int depthCopyVariants(PixelCopyVariant variants[PIXEL_COPY_VARIANTS]) {
  int count = 0;
  if (hasAvx512(true)) variants[count++] = {"avx512", copyRows<avx512DepthRow>};
  variants[count++] = {"plain", copyRows<plainDepthRow>};
  return count;
}

void copyColorRows(const uint8_t* src, size_t srcPitch, uint8_t* dst, size_t dstPitch, int width, int height) {
  chosenVariant(colorCopyVariants).copy(src, srcPitch, dst, dstPitch, width, height);
}

void copyDepthRows(const uint8_t* src, size_t srcPitch, uint8_t* dst, size_t dstPitch, int width, int height) {
  chosenVariant(depthCopyVariants).copy(src, srcPitch, dst, dstPitch, width, height);
}

const char* colorCopyName() { return chosenVariant(colorCopyVariants).name; }
const char* depthCopyName() { return chosenVariant(depthCopyVariants).name; }

bool limitPixelCopies(const char* widest) {
  const int limit = widthRank(widest);
  if (limit < 0) return false;
  for (auto list : {colorCopyVariants, depthCopyVariants}) {
    Chosen& c = chosen(list);
    int v = 0;
    while (widthRank(c.variants[v].name) < limit) ++v;
    c.variant.store(&c.variants[v], std::memory_order_release);
  }
  return true;
}

void depthPixelColor(uint16_t value, uint8_t rgba[4]) { colorOf(brightness(value >> 3u), value & 7u, rgba); }

const uint32_t* depthColorWords() { return depthColors(); }
