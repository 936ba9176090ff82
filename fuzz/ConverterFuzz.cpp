// The string converter's routes with a fast road (Shift_JIS and UTF-8 to
// UTF-16, UTF-8 to Shift_JIS) against the bare stages fed byte by byte. The
// first input byte sets the size of the pieces the converter is given, so
// characters and escape states are cut at every place.
#include <algorithm>

#include "CodeFuzz.h"
#include "engine/text/StrConverter.h"

namespace {
std::string bare(CodeDecoder* decoder, ConversionModule* module, CodeEncoder* encoder, const uint8_t* data,
                 size_t size) {
  ConversionPipeline p;
  p.setDecoder(decoder);
  p.addModule(module);
  p.setEncoder(encoder);
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    uint8_t buffer[8];
    int position = 0;
    p.feed(data[i], buffer, position);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(position));
  }
  return out;
}

std::string unitBytes(const vemo_UniStr& s) {
  std::string out;
  for (int i = 0; i < s.getLength(); ++i) out += {char(s.getCode(i) & 0xFF), char(s.getCode(i) >> 8)};
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 16;
  ++data;
  --size;
  vemo_StrConverter converter;
  vemo_UniStr fromSjis, fromUtf8;
  std::string sjis, part;
  for (size_t at = 0; at < size; at += piece) {
    const std::string chunk(reinterpret_cast<const char*>(data) + at, std::min(piece, size - at));
    converter.SJIStoUniStr(chunk, &fromSjis);
    converter.UTF8toUniStr(chunk, &fromUtf8);
    converter.UTF8toSJIS(chunk, &part);
    sjis += part;
  }
  if (unitBytes(fromSjis) != bare(new SJISDecoder(), new SJIStoUnicodeModule(), new UnicodeEncoder(16, 1, true), data, size) ||
      unitBytes(fromUtf8) != bare(new UnicodeDecoder(8), nullptr, new UnicodeEncoder(16, 1, true), data, size) ||
      sjis != bare(new UnicodeDecoder(8), new UnicodeToSJISModule(), new SJISEncoder(), data, size))
    std::abort();
  return 0;
}
