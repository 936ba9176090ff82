/*
 * Converts between Japanese encodings and Unicode through pipelines built per route. Each pipeline
 * has a decoder, modules to and from Unicode, and an encoder. toBytes and toUniStr feed input to a
 * pipeline one byte at a time, but on three routes they first run a table-driven fast loop. That
 * loop stops at the first byte it can't handle; the pipeline takes that one byte, and the loop is
 * tried again. The free functions at the end add a process-wide converter and two text caches that
 * are keyed by input bytes alone.
 */
#include "engine/text/StrConverter.h"

#include <algorithm>
#include <unordered_map>

namespace {
const int UTF8 = 8;
const int UTF16 = 16;
const int LITTLE_ENDIAN_ORDER = 1;

// The default branch serves STR_UTF16 and any other code.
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
  // EUC-JP goes through JIS on its way to Unicode. UTF-8 and UTF-16 add no module, because their
  // decoder already yields Unicode.
  if (from == STR_EUC) p.addModule(new EUCtoJISModule());
  if (from == STR_EUC || from == STR_JIS) p.addModule(new JIStoUnicodeModule());
  if (from == STR_SJIS) p.addModule(new SJIStoUnicodeModule());
}

// Caches only grow and their texts stay valid until exit, so they are never
// destroyed.
using TextCache = std::unordered_map<std::string, std::string>;
TextCache& utf8Cache() {
  // Allocated and never freed, so the returned c_str pointers never dangle, even while other
  // statics are being destroyed at exit.
  static TextCache* cache = new TextCache();
  return *cache;
}
TextCache& sjisCache() {
  static TextCache* cache = new TextCache();
  return *cache;
}
vemo_StringCode& defaultSourceCode() {
  // Starts as UTF-16 until setDefaultSourceCode changes it.
  static vemo_StringCode code = STR_UTF16;
  return code;
}

template <typename Convert>
const char* cachedText(TextCache& cache, const std::string& input, Convert convert) {
  // A hit returns the stored text, even if this call names a different code.
  auto found = cache.find(input);
  if (found == cache.end()) {
    std::string text;
    convert(&text);
    // unordered_map values live in nodes that rehashing doesn't move, and each string is never
    // changed after insert, so its c_str stays valid.
    found = cache.emplace(input, std::move(text)).first;
  }
  return found->second.c_str();
}

// Appends a pipeline's bytes straight into the output string.
class ByteSink {
public:
  // The output starts 64 bytes longer than the input, so most conversions never grow it.
  ByteSink(std::string& out, size_t expected) : out_(out) { out_.resize(expected + 64); }
  // The unused tail is trimmed only here, so the output has its true length once the sink is
  // destroyed.
  ~ByteSink() { out_.resize(used_); }
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;

  uint8_t* room(size_t n) {
    // The string doubles as needed, which can move its data; a pointer from room is only good
    // until the next room call.
    if (used_ + n > out_.size()) out_.resize(std::max(out_.size() * 2, used_ + n));
    return reinterpret_cast<uint8_t*>(&out_[used_]);
  }
  void commit(int n) { used_ += size_t(n); }

private:
  std::string& out_;
  size_t used_ = 0;
};

// Appends a pipeline's little-endian UTF-16 bytes as units of the string.
class UnitSink {
public:
  UnitSink(vemo_UniStr& out, uint8_t* buffer) : out_(out), buffer_(buffer) {}
  // Ignores the size asked for and hands out the converter's buffer, which pipeline has sized to
  // at least bufferSize.
  uint8_t* room(size_t) { return buffer_; }
  void commit(int n) {
    // Pairs bytes little-endian into units; for example 0x42 0x30 gives 0x3042. A trailing odd
    // byte is dropped.
    for (int i = 0; i + 1 < n; i += 2) out_.pushBack(buffer_[i] | buffer_[i + 1] << 8);
  }
  void unit(int32_t u) { out_.pushBack(u); }

private:
  vemo_UniStr& out_;
  uint8_t* buffer_;
};

template <typename Sink>
void feedOne(ConversionPipeline& p, uint8_t byte, Sink& sink) {
  int position = 0;
  // The pipeline may hold a byte and write nothing yet, so only a positive count is committed.
  const int n = p.feed(byte, sink.room(size_t(p.bufferSize())), position);
  if (n > 0) sink.commit(n);
}

// The fast loops below convert whole characters while the decoder holds
// nothing, with results read once from the very stages the pipeline runs
// (SLOW where a result is not a plain one-for-one). Every other byte (a cut
// or malformed sequence, a shift) goes through the pipeline itself, so both
// roads give the same output and leave the same decoder state.
const int32_t NOTHING = -1;
const int32_t SLOW = -2;

int32_t readUnit(const uint8_t* bytes, int n) {
  if (n == 0) return NOTHING;
  // A unit only when exactly two bytes came out. An empty result is NOTHING; one, three or more
  // bytes are SLOW.
  return n == 2 ? bytes[0] | bytes[1] << 8 : SLOW;
}

struct SjisMemo {
  // Indexed by byte value.
  int32_t single[0x100];                  // a unit, NOTHING, or SLOW for a lead byte
  // Indexed by lead byte minus 0x80 and trail byte minus 0x40.
  int32_t pair[0xFD - 0x80][0x100 - 0x40];  // lead 0x80 ... 0xFC, trail 0x40 ... 0xFF
};

const SjisMemo& sjisMemo() {
  // Built once, on first use, by running every byte and byte pair through a real
  // Shift_JIS-to-UTF-16 pipeline.
  static const std::unique_ptr<SjisMemo> memo = [] {
    std::unique_ptr<SjisMemo> m(new SjisMemo());
    ConversionPipeline p;
    SJISDecoder* decoder = new SJISDecoder();
    p.setDecoder(decoder);
    p.addModule(new SJIStoUnicodeModule());
    p.setEncoder(new UnicodeEncoder(UTF16, LITTLE_ENDIAN_ORDER, true));
    uint8_t out[32];
    for (int b = 0; b < 0x100; ++b) {
      int n = 0;
      // n gathers the count of bytes written by this feed.
      p.feed(b, out, n);
      // A byte that leaves the decoder waiting is a lead byte, marked SLOW.
      m->single[b] = decoder->idle() ? readUnit(out, n) : SLOW;
      // The end marker flushes the unfinished sequence so the next probe starts idle.
      if (!decoder->idle()) p.feed(CodeDecoder::END_MARKER, out, n);
    }
    for (int lead = 0x80; lead <= 0xFC; ++lead)
      for (int trail = 0x40; trail <= 0xFF; ++trail) {
        int n = 0;
        // n is not reset between the two feeds, so it counts the bytes written by the pair as a
        // whole.
        p.feed(lead, out, n);
        p.feed(trail, out, n);
        m->pair[lead - 0x80][trail - 0x40] = decoder->idle() ? readUnit(out, n) : SLOW;
        if (!decoder->idle()) p.feed(CodeDecoder::END_MARKER, out, n);
      }
    return m;
  }();
  return *memo;
}

// Shift_JIS bytes of every character of the basic plane, -1 bytes for SLOW.
struct UnicodeSjisMemo {
  uint16_t code[0x10000];
  int8_t length[0x10000];
};

const UnicodeSjisMemo& unicodeSjisMemo() {
  static const std::unique_ptr<UnicodeSjisMemo> memo = [] {
    std::unique_ptr<UnicodeSjisMemo> m(new UnicodeSjisMemo());
    UnicodeToSJISModule module;
    SJISEncoder encoder;
    // Each basic-plane value is mapped through the same module and encoder used by the SJIS
    // routes.
    for (int32_t v = 0; v < 0x10000; ++v) {
      CodeChar r;
      r.code = r.origin = v;
      r.set = v < 0x80 ? CS_ASCII : CS_DOUBLE_BYTE;
      CodeChar* out = module.convert(&r);
      uint8_t bytes[8];
      int n = 0;
      // Only a single character that the module returned unchanged, with no follow-on character,
      // is encoded.
      if (out == &r && !r.next) encoder.encode(&r, bytes, n);
      const bool plain = out == &r && !r.next && n <= 2;
      m->length[v] = int8_t(plain ? n : -1);
      // Two bytes are packed lead byte high; for example 0x82 then 0xA0 is stored as 0x82A0.
      m->code[v] = uint16_t(n == 2 ? bytes[0] << 8 | bytes[1] : n == 1 ? bytes[0] : 0);
    }
    return m;
  }();
  return *memo;
}

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// One well-formed UTF-8 character of the basic plane at bytes[i]: its value
// and length, or length 0 when the decoder itself has to look at it.
int utf8Character(const uint8_t* bytes, size_t i, size_t size, int32_t& value) {
  const uint8_t b = bytes[i];
  if (b < 0x80) {
    value = b;
    return 1;
  }
  // Leads 0xC2 to 0xDF exclude overlong 2-byte forms. For example 0xC3 0xA9 gives (0x03 << 6) |
  // 0x29 = 0xE9.
  if (b >= 0xC2 && b <= 0xDF && i + 1 < size && isContinuation(bytes[i + 1])) {
    value = (b & 0x1F) << 6 | (bytes[i + 1] & 0x3F);
    return 2;
  }
  if (b >= 0xE0 && b <= 0xEF && i + 2 < size && isContinuation(bytes[i + 1]) && isContinuation(bytes[i + 2])) {
    // 0xE3 0x81 0x82 gives 0x3000 | 0x40 | 0x02 = 0x3042. Anything below 0x800 is overlong and
    // goes to the decoder.
    value = (b & 0x0F) << 12 | (bytes[i + 1] & 0x3F) << 6 | (bytes[i + 2] & 0x3F);
    return value >= 0x800 ? 3 : 0;
  }
  // Four-byte leads, stray continuation bytes and cut sequences all land here.
  return 0;
}

size_t fastSJIStoUnits(const SJISDecoder& decoder, const uint8_t* bytes, size_t i, size_t size, UnitSink& sink) {
  // Pending decoder state must be finished by the pipeline first.
  if (!decoder.idle()) return i;
  const SjisMemo& memo = sjisMemo();
  while (i < size) {
    const uint8_t b = bytes[i];
    int32_t unit = memo.single[b];
    int length = 1;
    if (unit == SLOW) {
      // A lead byte at the end of the input, or one with a trail byte below the table's range,
      // goes to the pipeline.
      if (i + 1 >= size || bytes[i + 1] < 0x40) return i;
      unit = memo.pair[b - 0x80][bytes[i + 1] - 0x40];
      length = 2;
    }
    if (unit == SLOW) return i;
    // A byte that produced nothing is consumed silently, just as the pipeline would consume it.
    if (unit != NOTHING) sink.unit(unit);
    i += size_t(length);
  }
  return i;
}

size_t fastUTF8toUnits(const UnicodeDecoder& decoder, const uint8_t* bytes, size_t i, size_t size, UnitSink& sink) {
  if (!decoder.idle()) return i;
  int32_t value = 0;
  while (i < size) {
    const int length = utf8Character(bytes, i, size, value);
    if (!length) return i;
    sink.unit(value);
    i += size_t(length);
  }
  return i;
}

size_t fastUTF8toSJIS(const UnicodeDecoder& decoder, const uint8_t* bytes, size_t i, size_t size, ByteSink& sink) {
  if (!decoder.idle()) return i;
  const UnicodeSjisMemo& memo = unicodeSjisMemo();
  int32_t value = 0;
  while (i < size) {
    const int length = utf8Character(bytes, i, size, value);
    // A character that isn't a plain one-for-one mapping stops the loop, so the pipeline converts
    // it.
    if (!length || memo.length[value] < 0) return i;
    uint8_t* out = sink.room(2);
    if (memo.length[value] == 2) {
      out[0] = uint8_t(memo.code[value] >> 8);
      out[1] = uint8_t(memo.code[value]);
    } else {
      out[0] = uint8_t(memo.code[value]);
    }
    // A length of 0 commits nothing, so that character vanishes from the output.
    sink.commit(memo.length[value]);
    i += size_t(length);
  }
  return i;
}
}  // namespace

vemo_StrConverter::vemo_StrConverter() = default;
vemo_StrConverter::~vemo_StrConverter() = default;

ConversionPipeline& vemo_StrConverter::pipeline(Route route) {
  // Each route's pipeline is built on first request and then kept, so a decoder's shift or partial
  // state lasts across calls.
  std::unique_ptr<ConversionPipeline>& slot = pipelines_[route];
  if (slot) return *slot;
  // Indexed by Route, so this table's order must match the enum.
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
  // buffer_ grows to the largest bufferSize among the pipelines built so far, because UnitSink
  // writes every route's output into it.
  if (buffer_.size() < size_t(slot->bufferSize())) buffer_.resize(slot->bufferSize());
  return *slot;
}

void vemo_StrConverter::toBytes(Route route, const std::string& input, std::string* output) {
  if (!output) return;
  // Cleared before appending, unlike toUniStr, which keeps what the string already holds.
  output->clear();
  ConversionPipeline& p = pipeline(route);
  ByteSink sink(*output, input.size());
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(input.data());
  const size_t size = input.size();
  size_t i = 0;
  while (i < size) {
    // The fast loop returns where it stopped. Exactly one byte then goes through the pipeline, so
    // every pass makes progress.
    if (route == UTF8_SJIS) i = fastUTF8toSJIS(static_cast<UnicodeDecoder&>(*p.getDecoder()), bytes, i, size, sink);
    if (i < size) feedOne(p, bytes[i++], sink);
  }
}

void vemo_StrConverter::toUniStr(Route route, const std::string& input, vemo_UniStr* output) {
  if (!output) return;
  ConversionPipeline& p = pipeline(route);
  // buffer_.data() is taken only after pipeline() has had its chance to resize buffer_.
  UnitSink sink(*output, buffer_.data());
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(input.data());
  const size_t size = input.size();
  size_t i = 0;
  while (i < size) {
    // JIS and EUC routes have no fast loop and are fed entirely one byte at a time.
    if (route == SJIS_UTF16) i = fastSJIStoUnits(static_cast<SJISDecoder&>(*p.getDecoder()), bytes, i, size, sink);
    else if (route == UTF8_UTF16) i = fastUTF8toUnits(static_cast<UnicodeDecoder&>(*p.getDecoder()), bytes, i, size, sink);
    if (i < size) feedOne(p, bytes[i++], sink);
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
    // Same encoding: the input is copied unchanged, with no pipeline involved.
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
    // Same encoding: the input is copied unchanged, with no pipeline involved.
    case STR_SJIS: if (output) *output = input; break;
    case STR_EUC: EUCtoSJIS(input, output); break;
    default: break;
  }
}

vemo_StrConverter& getStrConverter() {
  // One converter for the process, so all callers share its pipeline state.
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
