// JPEG reader from a stream, and the writer on whatever it decoded.
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (jpegClaimTooLarge(data, size)) return 0;
  FILE* file = openBlock(data, size);
  if (file == nullptr) return 0;
  vemo_Image image;
  vemo_ImageStatus status = vemo_codec::readJpeg(image, file);
  std::fclose(file);
  if (status != IMAGE_OK) return 0;
  checkRoundTrip(image);
  char* bytes = nullptr;
  size_t written = 0;
  if (FILE* out = open_memstream(&bytes, &written)) {
    // A writer that fails on an image the reader accepted aborts, so the fuzzer records the input.
    if (vemo_codec::writeJpeg(image, out, 75) != IMAGE_OK) std::abort();
    std::fclose(out);
    // The memory stream's buffer is the caller's to free once the stream is closed.
    std::free(bytes);
  }
  return 0;
}
