#include "engine/text/StrConverter.h"

#include <unordered_map>

namespace {
const int UTF8 = 8;
const int UTF16 = 16;
const int LITTLE_ENDIAN_ORDER = 1;

CodeDecoder* decoderFor(vemo_StringCode code) {
  switch (code) {
    case STR_JIS: return new JISDecoder();
    case STR_SJIS: return new SJISDecoder();
    case STR_EUC: return new EUCDecoder();
    case STR_UTF8: return new UnicodeDecoder(UTF8);
    default: return new UnicodeDecoder(UTF16);
  }
}

// Modules from a source encoding to Unicode.
void addToUnicode(ConversionPipeline& p, vemo_StringCode from) {
  if (from == STR_EUC) p.addModule(new EUCtoJISModule());
  if (from == STR_EUC || from == STR_JIS) p.addModule(new JIStoUnicodeModule());
  if (from == STR_SJIS) p.addModule(new SJIStoUnicodeModule());
}

// Caches only grow and their texts stay valid until exit, so they are never
// destroyed.
using TextCache = std::unordered_map<std::string, std::string>;
TextCache& utf8Cache() {
  static TextCache* cache = new TextCache();
  return *cache;
}
TextCache& sjisCache() {
  static TextCache* cache = new TextCache();
  return *cache;
}
vemo_StringCode& defaultSourceCode() {
  static vemo_StringCode code = STR_UTF16;
  return code;
}

template <typename Convert>
const char* cachedText(TextCache& cache, const std::string& input, Convert convert) {
  auto found = cache.find(input);
  if (found == cache.end()) {
    std::string text;
    convert(&text);
    found = cache.emplace(input, std::move(text)).first;
  }
  return found->second.c_str();
}
}  // namespace

vemo_StrConverter::vemo_StrConverter() = default;
vemo_StrConverter::~vemo_StrConverter() = default;

ConversionPipeline& vemo_StrConverter::pipeline(Route route) {
  std::unique_ptr<ConversionPipeline>& slot = pipelines_[route];
  if (slot) return *slot;
  static const struct { vemo_StringCode from; vemo_StringCode to; } ROUTES[ROUTE_COUNT] = {
      {STR_JIS, STR_UTF8},  {STR_SJIS, STR_UTF8},  {STR_EUC, STR_UTF8},  {STR_UTF16, STR_UTF8},
      {STR_JIS, STR_UTF16}, {STR_SJIS, STR_UTF16}, {STR_EUC, STR_UTF16}, {STR_UTF8, STR_UTF16},
      {STR_JIS, STR_SJIS},  {STR_EUC, STR_SJIS},   {STR_UTF8, STR_SJIS}, {STR_UTF16, STR_SJIS}};
  const vemo_StringCode from = ROUTES[route].from;
  const vemo_StringCode to = ROUTES[route].to;
  slot.reset(new ConversionPipeline());
  slot->setDecoder(decoderFor(from));
  addToUnicode(*slot, from);
  if (to == STR_SJIS) {
    slot->addModule(new UnicodeToSJISModule());
    slot->setEncoder(new SJISEncoder());
  } else {
    slot->setEncoder(new UnicodeEncoder(to == STR_UTF8 ? UTF8 : UTF16, LITTLE_ENDIAN_ORDER, true));
  }
  if (buffer_.size() < size_t(slot->bufferSize())) buffer_.resize(slot->bufferSize());
  return *slot;
}

void vemo_StrConverter::toBytes(Route route, const std::string& input, std::string* output) {
  if (!output) return;
  output->clear();
  ConversionPipeline& p = pipeline(route);
  output->reserve(input.size());
  uint8_t* buffer = buffer_.data();
  for (unsigned char byte : input) {
    int position = 0;
    const int n = p.feed(byte, buffer, position);
    if (n > 0) output->append(reinterpret_cast<const char*>(buffer), n);
  }
}

void vemo_StrConverter::toUniStr(Route route, const std::string& input, vemo_UniStr* output) {
  if (!output) return;
  ConversionPipeline& p = pipeline(route);
  uint8_t* buffer = buffer_.data();
  for (unsigned char byte : input) {
    int position = 0;
    const int n = p.feed(byte, buffer, position);
    for (int i = 0; i + 1 < n; i += 2) output->pushBack(buffer[i] | buffer[i + 1] << 8);
  }
}

void vemo_StrConverter::JIStoUTF8(const std::string& in, std::string* out) { toBytes(JIS_UTF8, in, out); }
void vemo_StrConverter::SJIStoUTF8(const std::string& in, std::string* out) { toBytes(SJIS_UTF8, in, out); }
void vemo_StrConverter::EUCtoUTF8(const std::string& in, std::string* out) { toBytes(EUC_UTF8, in, out); }
void vemo_StrConverter::UTF16toUTF8(const std::string& in, std::string* out) { toBytes(UTF16_UTF8, in, out); }
void vemo_StrConverter::JIStoSJIS(const std::string& in, std::string* out) { toBytes(JIS_SJIS, in, out); }
void vemo_StrConverter::EUCtoSJIS(const std::string& in, std::string* out) { toBytes(EUC_SJIS, in, out); }
void vemo_StrConverter::UTF8toSJIS(const std::string& in, std::string* out) { toBytes(UTF8_SJIS, in, out); }
void vemo_StrConverter::UTF16toSJIS(const std::string& in, std::string* out) { toBytes(UTF16_SJIS, in, out); }

void vemo_StrConverter::JIStoUniStr(const std::string& in, vemo_UniStr* out) { toUniStr(JIS_UTF16, in, out); }
void vemo_StrConverter::SJIStoUniStr(const std::string& in, vemo_UniStr* out) { toUniStr(SJIS_UTF16, in, out); }
void vemo_StrConverter::EUCtoUniStr(const std::string& in, vemo_UniStr* out) { toUniStr(EUC_UTF16, in, out); }
void vemo_StrConverter::UTF8toUniStr(const std::string& in, vemo_UniStr* out) { toUniStr(UTF8_UTF16, in, out); }

void vemo_StrConverter::convertToUTF8(const std::string& input, std::string* output, vemo_StringCode code) {
  switch (code) {
    case STR_UTF16: UTF16toUTF8(input, output); break;
    case STR_UTF8: if (output) *output = input; break;
    case STR_JIS: JIStoUTF8(input, output); break;
    case STR_SJIS: SJIStoUTF8(input, output); break;
    case STR_EUC: EUCtoUTF8(input, output); break;
    default: break;
  }
}

void vemo_StrConverter::convertToSJIS(const std::string& input, std::string* output, vemo_StringCode code) {
  switch (code) {
    case STR_UTF16: UTF16toSJIS(input, output); break;
    case STR_UTF8: UTF8toSJIS(input, output); break;
    case STR_JIS: JIStoSJIS(input, output); break;
    case STR_SJIS: if (output) *output = input; break;
    case STR_EUC: EUCtoSJIS(input, output); break;
    default: break;
  }
}

vemo_StrConverter& getStrConverter() {
  static vemo_StrConverter converter;
  return converter;
}

void setDefaultSourceCode(vemo_StringCode code) { defaultSourceCode() = code; }

const char* getUTF8Text(const std::string& input, vemo_StringCode code) {
  return cachedText(utf8Cache(), input,
                    [&](std::string* text) { getStrConverter().convertToUTF8(input, text, code); });
}

const char* getUTF8Text(const std::string& input) { return getUTF8Text(input, defaultSourceCode()); }

const char* getSJISText(const std::string& input, vemo_StringCode code) {
  return cachedText(sjisCache(), input,
                    [&](std::string* text) { getStrConverter().convertToSJIS(input, text, code); });
}

const char* getSJISText(const std::string& input) { return getSJISText(input, defaultSourceCode()); }
