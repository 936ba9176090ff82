// ISO-2022-JP decoder through the converter's pipelines.
#include "CodeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzAllTargets([] { return new JISDecoder(); }, [](ConversionPipeline& p) { p.addModule(new JIStoUnicodeModule()); },
                 data, size);
  return 0;
}
