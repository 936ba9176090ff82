// UTF-8 and UTF-16 decoder (every byte order) through the converter's
// pipelines; the first byte picks the form and order.
#include "CodeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int form = data[0] & 1 ? 16 : 8;
  const int order = (data[0] >> 1) & 3;
  fuzzAllTargets([=] { return new UnicodeDecoder(form, order); }, [](ConversionPipeline&) {}, data + 1, size - 1);
  return 0;
}
