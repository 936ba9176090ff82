#pragma once
// Shared by the code-conversion fuzz targets: the input goes byte by byte
// through every pipeline that starts with the decoder under test, then the end
// marker. Each feed must fit the pipeline's own buffer size (the buffer is
// exactly that long, so AddressSanitizer sees any overrun) and must answer the
// number of bytes it appended.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/text/ConversionPipeline.h"

using DecoderMaker = std::function<CodeDecoder*()>;

inline std::string runPipeline(ConversionPipeline& p, const uint8_t* data, size_t size) {
  std::vector<uint8_t> buffer(static_cast<size_t>(p.bufferSize()));
  std::string out;
  for (size_t i = 0; i <= size; ++i) {
    int position = 0;
    const int n = p.feed(i < size ? data[i] : CodeDecoder::END_MARKER, buffer.data(), position);
    if (n < 0 || n != position || n > p.bufferSize()) std::abort();
    out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(n));
  }
  return out;
}

// The converter's three targets: UTF-8, UTF-16 little-endian, Shift_JIS.
// Modules are the ones that turn the decoder's records into Unicode.
inline void fuzzAllTargets(const DecoderMaker& decoder,
                           const std::function<void(ConversionPipeline&)>& toUnicode,
                           const uint8_t* data, size_t size) {
  for (int target = 0; target < 3; ++target) {
    ConversionPipeline p;
    p.setDecoder(decoder());
    toUnicode(p);
    if (target == 2) {
      p.addModule(new UnicodeToSJISModule());
      p.setEncoder(new SJISEncoder());
    } else {
      p.setEncoder(new UnicodeEncoder(target == 0 ? 8 : 16, 1, target == 0));
    }
    runPipeline(p, data, size);
  }
}
