// EUC-JP decoder through the converter's pipelines.
#include "CodeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzAllTargets([] { return new EUCDecoder(); },
                 [](ConversionPipeline& p) {
                   // EUC-JP records reach Unicode through JIS, so both modules come before
                   // whatever target module and encoder fuzzAllTargets adds.
                   p.addModule(new EUCtoJISModule());
                   p.addModule(new JIStoUnicodeModule());
                 },
                 data, size);
  return 0;
}
