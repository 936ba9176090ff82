// PNG reader from a sized memory block and from a stream.
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (pngClaimTooLarge(data, size)) return 0;
  vemo_Image image(3, 3);
  if (image.readPNGData(data, size)) checkRoundTrip(image);
  if (FILE* file = openBlock(data, size)) {
    vemo_Image fromFile;
    vemo_ImageStatus status = vemo_codec::readPng(fromFile, file);
    std::fclose(file);
    if (status == IMAGE_OK) checkRoundTrip(fromFile);
  }
  return 0;
}
