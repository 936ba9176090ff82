// Shift_JIS decoder through the converter's pipelines. Whatever the input,
// its Unicode text must survive a trip through Shift_JIS unchanged.
#include "CodeFuzz.h"

namespace {
std::string sjisToUTF16(const uint8_t* data, size_t size) {
  ConversionPipeline p;
  p.setDecoder(new SJISDecoder());
  p.addModule(new SJIStoUnicodeModule());
  p.setEncoder(new UnicodeEncoder(16, 1, true));
  return runPipeline(p, data, size);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzAllTargets([] { return new SJISDecoder(); }, [](ConversionPipeline& p) { p.addModule(new SJIStoUnicodeModule()); },
                 data, size);
  const std::string unicode = sjisToUTF16(data, size);
  ConversionPipeline back;
  back.setDecoder(new UnicodeDecoder(16, 3));
  back.addModule(new UnicodeToSJISModule());
  back.setEncoder(new SJISEncoder());
  const std::string sjis = runPipeline(back, reinterpret_cast<const uint8_t*>(unicode.data()), unicode.size());
  if (sjisToUTF16(reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size()) != unicode) std::abort();
  return 0;
}
