// BMP reader from a sized memory block and from a stream.
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (bmpClaimTooLarge(data, size)) return 0;
  vemo_Image image;
  if (image.readBMPData(data, size)) checkRoundTrip(image);
  if (FILE* file = openBlock(data, size)) {
    vemo_Image fromFile;
    vemo_ImageStatus status = vemo_codec::readBmp(fromFile, file);
    std::fclose(file);
    if (status == IMAGE_OK) checkRoundTrip(fromFile);
  }
  return 0;
}
