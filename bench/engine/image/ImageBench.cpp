// Reading and writing BMP, PNG and JPEG through vemo_Image against plain
// loops that move the same files between the libraries (or stdio, for BMP)
// and a plain top-down RGBA buffer. The extra work of vemo_Image is the
// bottom-up power-of-two layout. At the end the ratios ours / plain are listed.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/Image.h"

namespace {
// Holds the reference image that both writers encode, and whose encoded files both readers decode.
struct Picture {
  int w, h;
  std::vector<uint8_t> rgba;  // top-down, w * h * 4
};

// Smooth colour ramps with a little noise: neither trivial nor random for the codecs.
Picture makePicture(int w, int h) {
  Picture p{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
  // A fixed seed gives identical pixels on every run and on both sides of each comparison.
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Applies one linear congruential step per pixel. The top three bits add 0–7 to red and the
      // top two bits add 0–3 to green; the uint8_t cast wraps sums above 255, so 254 + 7 becomes
      // 5.
      seed = seed * 1664525u + 1013904223u;
      uint8_t* q = &p.rgba[(size_t(y) * w + x) * 4];
      q[0] = uint8_t(x * 255 / w + (seed >> 29));
      q[1] = uint8_t(y * 255 / h + (seed >> 30));
      // Blue forms a pattern of 16 × 16 blocks: the XOR of the block coordinates, times 8,
      // truncated to 8 bits.
      q[2] = uint8_t(((x / 16) ^ (y / 16)) * 8);
      // Alpha falls from 255 to 192 and repeats every 64 steps along x + y, so the alpha channel
      // is not constant.
      q[3] = uint8_t(255 - (x + y) % 64);
    }
  return p;
}

// Copies one row at a time, taking each row's start from getPixelOffset(0, y), so the copy follows
// vemo_Image's own row order and stride instead of assuming the top-down layout of Picture.
vemo_Image toImage(const Picture& p) {
  vemo_Image image(p.w, p.h);
  for (int y = 0; y < p.h; ++y)
    std::memcpy(image.getBufPointer() + image.getPixelOffset(0, y), &p.rgba[size_t(y) * p.w * 4],
                size_t(p.w) * 4);
  return image;
}

// Creates a folder per process, so concurrent runs do not share files. It is made on first use and
// removed by main at exit.
std::string folder() {
  static const std::string path = [] {
    std::string dir = (std::filesystem::temp_directory_path() / ("vemo-image-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    return dir;
  }();
  return path;
}

// For example, width 640 with ".png" gives folder()/640.png.
std::string fileName(int w, const char* extension) {
  return folder() + "/" + std::to_string(w) + extension;
}

// Caches pictures by width. The first request for a width also writes the three source files that
// the read benchmarks decode. References into a std::map stay valid when later widths are added.
const Picture& picture(int w) {
  static std::map<int, Picture> pictures;
  auto found = pictures.find(w);
  if (found != pictures.end()) return found->second;
  // Width 640 gets height 480; every other width is square, so 4096 gives 4096 × 4096.
  Picture& p = pictures[w] = makePicture(w, w == 640 ? 480 : w);
  vemo_Image image = toImage(p);
  // Uses the same arguments as writeOurs, so the files being read are exactly what our writer
  // produces.
  image.writeBMP(fileName(w, ".bmp").c_str(), false);
  image.writePNG(fileName(w, ".png").c_str(), true);
  image.writeJPG(fileName(w, ".jpg").c_str(), 90);
  return p;
}

// ---- plain libpng -------------------------------------------------------

void plainPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Ignores warnings, so nothing is printed while a read or write is being timed.
void plainPngWarning(png_structp, png_const_charp) {}

// Decodes any PNG into one top-down buffer of 4 bytes per pixel and returns the size through w and
// h. A libpng error jumps back to the setjmp below, which frees the structs and returns null.
std::unique_ptr<uint8_t[]> plainReadPng(const std::string& path, int& w, int& h) {
  FILE* file = std::fopen(path.c_str(), "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, plainPngError, plainPngWarning);
  png_infop info = png_create_info_struct(png);
  std::unique_ptr<uint8_t[]> pixels;
  std::vector<png_bytep> rows;
  // pixels and rows are constructed before setjmp, so after a jump they are still in scope, and
  // the null return frees whatever pixels holds.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return nullptr;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  w = int(png_get_image_width(png, info));
  h = int(png_get_image_height(png, info));
  // These transforms bring every PNG to 8-bit RGBA: palette and low-depth data are expanded, grey
  // becomes RGB, and an opaque alpha is added after the colour bytes where none exists.
  // png_read_update_info must apply them before the buffer is sized.
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  pixels.reset(new uint8_t[size_t(w) * h * 4]);
  rows.resize(size_t(h));
  // Each row pointer addresses one top-down row of the single buffer, w × 4 bytes apart.
  for (int y = 0; y < h; ++y) rows[size_t(y)] = pixels.get() + size_t(y) * w * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return pixels;
}

// Writes 8-bit RGBA, not interlaced, with libpng's default compression and filtering.
bool plainWritePng(const std::string& path, const Picture& p) {
  FILE* file = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, plainPngError, plainPngWarning);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows(size_t(p.h));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  // libpng takes non-const row pointers, but the writer only reads through them.
  for (int y = 0; y < p.h; ++y) rows[size_t(y)] = const_cast<uint8_t*>(&p.rgba[size_t(y) * p.w * 4]);
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(p.w), png_uint_32(p.h), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// ---- plain libjpeg ------------------------------------------------------

struct PlainJpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};
// Replaces libjpeg's default error exit with a longjmp. The cast is valid because pub is the first
// member of PlainJpegError, and info->err points at it.
void plainJpegExit(j_common_ptr info) { std::longjmp(reinterpret_cast<PlainJpegError*>(info->err)->jump, 1); }

std::unique_ptr<uint8_t[]> plainReadJpeg(const std::string& path, int& w, int& h) {
  FILE* file = std::fopen(path.c_str(), "rb");
  // Zero-initialised, so destroying it after an early jump sees an empty struct.
  jpeg_decompress_struct info{};
  PlainJpegError err;
  info.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = plainJpegExit;
  std::unique_ptr<uint8_t[]> pixels;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // This libjpeg-turbo colour space outputs 4 bytes per pixel, with the fourth byte set to opaque,
  // which matches the PNG path.
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  w = int(info.output_width);
  h = int(info.output_height);
  pixels.reset(new uint8_t[size_t(w) * h * 4]);
  // Reads at most 16 scanlines per call into the rows starting at output_scanline.
  // jpeg_read_scanlines may return fewer rows; the loop then resumes from the updated
  // output_scanline. For example, height 480 takes 30 full batches.
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[16];
    JDIMENSION n = std::min<JDIMENSION>(16, info.output_height - info.output_scanline);
    for (JDIMENSION i = 0; i < n; ++i) rows[i] = pixels.get() + size_t(info.output_scanline + i) * w * 4;
    jpeg_read_scanlines(&info, rows, n);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return pixels;
}

// Compresses the picture directly from its RGBA rows at the given quality.
bool plainWriteJpeg(const std::string& path, const Picture& p, int quality) {
  FILE* file = std::fopen(path.c_str(), "wb");
  jpeg_compress_struct info{};
  PlainJpegError err;
  info.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = plainJpegExit;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = JDIMENSION(p.w);
  info.image_height = JDIMENSION(p.h);
  info.input_components = 4;
  // In the extended RGBX input the fourth byte is ignored, so alpha is dropped without a
  // conversion copy.
  info.in_color_space = JCS_EXT_RGBX;
  jpeg_set_defaults(&info);
  // TRUE limits the quantisation tables to baseline-compatible values.
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // next_scanline advances by the number of rows each call accepts, so the loop ends after the
  // last batch.
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[16];
    JDIMENSION n = std::min<JDIMENSION>(16, info.image_height - info.next_scanline);
    for (JDIMENSION i = 0; i < n; ++i)
      rows[i] = const_cast<uint8_t*>(&p.rgba[size_t(info.next_scanline + i) * p.w * 4]);
    jpeg_write_scanlines(&info, rows, n);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return std::fclose(file) == 0;
}

// ---- plain BMP (24 bits, bottom-up) ---------------------------------------

std::unique_ptr<uint8_t[]> plainReadBmp(const std::string& path, int& w, int& h) {
  // Reads only the 54-byte header and takes the width from offset 18 and the height from offset
  // 22. Pixel rows are read straight after the header as 24-bit bottom-up data, the layout that
  // plainWriteBmp produces.
  FILE* file = std::fopen(path.c_str(), "rb");
  uint8_t head[54];
  if (std::fread(head, 1, 54, file) != 54) {
    std::fclose(file);
    return nullptr;
  }
  std::memcpy(&w, head + 18, 4);
  std::memcpy(&h, head + 22, 4);
  // Rows are padded to a multiple of 4 bytes. Width 5 gives 15 bytes rounded up to 16; width 640
  // gives exactly 1920.
  size_t rowSize = (size_t(w) * 3 + 3) / 4 * 4;
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(w) * h * 4]);
  std::vector<uint8_t> row(rowSize);
  for (int r = 0; r < h; ++r) {
    if (std::fread(row.data(), 1, rowSize, file) != rowSize) break;
    // File row r is the (r+1)-th row from the bottom, so it lands at top-down row h − 1 − r. BGR
    // becomes RGB and alpha is set to 255.
    uint8_t* out = pixels.get() + size_t(h - 1 - r) * w * 4;
    for (int x = 0; x < w; ++x) {
      out[4 * x] = row[3 * x + 2];
      out[4 * x + 1] = row[3 * x + 1];
      out[4 * x + 2] = row[3 * x];
      out[4 * x + 3] = 255;
    }
  }
  std::fclose(file);
  return pixels;
}

bool plainWriteBmp(const std::string& path, const Picture& p) {
  FILE* file = std::fopen(path.c_str(), "wb");
  size_t rowSize = (size_t(p.w) * 3 + 3) / 4 * 4;
  // Every header byte not set below stays zero, which leaves compression off.
  uint8_t head[54] = {'B', 'M'};
  // File size is header plus padded rows. For example, 640 × 480 gives 54 + 1920 × 480 = 921,654.
  uint32_t size = uint32_t(54 + rowSize * p.h), offset = 54, infoSize = 40;
  uint16_t planes = 1, bits = 24;
  std::memcpy(head + 2, &size, 4);
  std::memcpy(head + 10, &offset, 4);
  std::memcpy(head + 14, &infoSize, 4);
  std::memcpy(head + 18, &p.w, 4);
  // A positive height marks the rows as stored bottom-up.
  std::memcpy(head + 22, &p.h, 4);
  std::memcpy(head + 26, &planes, 2);
  std::memcpy(head + 28, &bits, 2);
  std::fwrite(head, 1, 54, file);
  // The row is zero-filled once, so the padding bytes stay 0 while the pixel bytes are overwritten
  // for each row.
  std::vector<uint8_t> row(rowSize, 0);
  // Writes the last picture row first, as BMP stores rows bottom-up, turning RGBA into BGR and
  // dropping alpha.
  for (int r = p.h - 1; r >= 0; --r) {
    const uint8_t* in = &p.rgba[size_t(r) * p.w * 4];
    for (int x = 0; x < p.w; ++x) {
      row[3 * x] = in[4 * x + 2];
      row[3 * x + 1] = in[4 * x + 1];
      row[3 * x + 2] = in[4 * x];
    }
    std::fwrite(row.data(), 1, rowSize, file);
  }
  return std::fclose(file) == 0;
}

// ---- benchmarks -----------------------------------------------------------

enum Format { BMP, PNG, JPEG };
// Indexed by Format, so its order must follow the enum.
const char* const EXTENSION[] = {".bmp", ".png", ".jpg"};

// Measures CPU time of the calling thread only, so time spent blocked on the disk is not counted
// on either side.
double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <class Work>
double timed(Work work) {
  double start = threadSeconds();
  work();
  return threadSeconds() - start;
}

// Keeping the buffer pointer alive through DoNotOptimize stops the decoded image from being
// treated as unused.
bool readOurs(Format format, const std::string& path) {
  vemo_Image image;
  bool ok = format == BMP ? image.readBMP(path.c_str())
            : format == PNG ? image.readPNG(path.c_str())
                            : image.readJPG(path.c_str());
  benchmark::DoNotOptimize(image.getBufPointer());
  return ok;
}

// A null buffer from any plain reader counts as failure.
bool readPlain(Format format, const std::string& path) {
  int w = 0, h = 0;
  std::unique_ptr<uint8_t[]> pixels = format == BMP ? plainReadBmp(path, w, h)
                                      : format == PNG ? plainReadPng(path, w, h)
                                                      : plainReadJpeg(path, w, h);
  benchmark::DoNotOptimize(pixels.get());
  return pixels != nullptr;
}

bool writeOurs(Format format, const vemo_Image& image, const std::string& path) {
  return format == BMP ? image.writeBMP(path.c_str(), false)
         : format == PNG ? image.writePNG(path.c_str(), true)
                         : image.writeJPG(path.c_str(), 90);
}

// Encodes straight from the top-down Picture, while writeOurs starts from the vemo_Image built
// before the timed loop.
bool writePlain(Format format, const Picture& p, const std::string& path) {
  return format == BMP ? plainWriteBmp(path, p)
         : format == PNG ? plainWritePng(path, p)
                         : plainWriteJpeg(path, p, 90);
}

// Each iteration runs ours and the plain loop back to back, in alternating
// order, and times both on the thread's CPU clock: a busy machine then
// disturbs both sides alike. The iteration time is the sum of the two.
void paired(benchmark::State& state, Format format, bool write) {
  // The argument is the width, either 640 or 4096.
  int w = int(state.range(0));
  const Picture& p = picture(w);
  // Built once, outside the timing, so the write comparison does not include the Picture-to-image
  // conversion.
  vemo_Image image = toImage(p);
  std::string source = fileName(w, EXTENSION[format]);
  // Each side writes to its own output file, and neither touches the source file that the read
  // benchmarks decode.
  std::string oursOut = folder() + "/ours" + EXTENSION[format];
  std::string plainOut = folder() + "/plain" + EXTENSION[format];
  double ours = 0, plain = 0;
  bool ok = true;
  bool oursFirst = true;
  for (auto _ : state) {
    // ok collects failures across all iterations, so a single failed call marks the whole
    // benchmark.
    auto runOurs = [&] { ours += timed([&] { ok &= write ? writeOurs(format, image, oursOut) : readOurs(format, source); }); };
    auto runPlain = [&] { plain += timed([&] { ok &= write ? writePlain(format, p, plainOut) : readPlain(format, source); }); };
    if (oursFirst) {
      runOurs();
      runPlain();
    } else {
      runPlain();
      runOurs();
    }
    // Alternating the order keeps either side from always running second, when file and cache
    // state favour it.
    oursFirst = !oursFirst;
  }
  if (!ok) state.SkipWithError("a read or write failed");
  // Counters are means per iteration in milliseconds. The ratio is set to 0 when the plain side
  // measured no time, avoiding a division by zero.
  double n = double(state.iterations());
  state.counters["ours_ms"] = ours * 1000 / n;
  state.counters["plain_ms"] = plain * 1000 / n;
  state.counters["ratio"] = plain > 0 ? ours / plain : 0;
}

// Registers six benchmarks (Read and Write for each of the three formats), each at widths 640 and
// 4096, repeated three times with only the aggregates reported.
void registerAll() {
  const char* const names[] = {"Bmp", "Png", "Jpeg"};
  for (Format f : {BMP, PNG, JPEG})
    for (bool write : {false, true})
      benchmark::RegisterBenchmark((std::string(write ? "Write" : "Read") + names[f]).c_str(), paired, f, write)
          ->Arg(640)
          ->Arg(4096)
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(3)
          ->ReportAggregatesOnly(true);
}

// Console output as usual, then the median ratio of each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto ratio = run.counters.find("ratio");
      // Keeps only the median aggregate row of each benchmark that carries a ratio counter.
      if (run.aggregate_name == "median" && ratio != run.counters.end())
        ratios_.emplace_back(run.run_name.function_name + " " + run.run_name.args, ratio->second.value);
    }
  }
  // Prints the collected ratios after the console table is finished.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nOverhead ratios, vemo_Image / plain loop (median of 3, thread CPU time):\n");
    for (const auto& [name, ratio] : ratios_) std::printf("  %-16s %.3f\n", name.c_str(), ratio);
  }

private:
  std::vector<std::pair<std::string, double>> ratios_;
};
}  // namespace

// Benchmarks must be registered between Initialize and RunSpecifiedBenchmarks.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerAll();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ignored;
  // The error_code overload reports a failed removal instead of throwing, so the program still
  // returns 0.
  std::filesystem::remove_all(folder(), ignored);
  return 0;
}
