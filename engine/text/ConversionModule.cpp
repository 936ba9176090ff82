#include "engine/text/ConversionModule.h"

#include <vector>

#include "engine/text/tables/CodeTables.h"

namespace {
const int32_t UNMAPPED_SJIS = 0x8145;  // the middle dot, given with CS_INVALID

bool isOneByteSet(int32_t set) { return set >= CS_DOUBLE_BYTE && set <= CS_JIS_KANA; }

int32_t jisToSjis(int32_t jis) {
  const int row = (jis >> 8) - 0x21;
  const int cell = (jis & 0xFF) - 0x21;
  const int lead = (row >> 1) + (row < 62 ? 0x81 : 0xC1);
  const int trail = row & 1 ? cell + 0x9F : cell + (cell < 63 ? 0x40 : 0x41);
  return lead << 8 | trail;
}

// Index into the JIS tables of a Shift_JIS code, or -1 when the bytes do not
// have the form of a JIS X 0208 character.
int sjisToJisIndex(int32_t sjis) {
  const int lead = sjis >> 8;
  const int trail = sjis & 0xFF;
  if (!((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF))) return -1;
  if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return -1;
  int row = (lead - (lead <= 0x9F ? 0x81 : 0xC1)) * 2;
  int cell = trail - (trail < 0x80 ? 0x40 : 0x41);
  if (trail >= 0x9F) {
    ++row;
    cell = trail - 0x9F;
  }
  return row * JIS_CELLS + cell;
}

// Index of a JIS row/cell code, or -1 outside rows and cells 0x21 ... 0x7E.
int jisIndex(int32_t jis) {
  const int row = (jis >> 8) - 0x21;
  const int cell = (jis & 0xFF) - 0x21;
  if (jis < 0 || row < 0 || row >= JIS_CELLS || cell < 0 || cell >= JIS_CELLS) return -1;
  return row * JIS_CELLS + cell;
}

void assign(CodeChar* r, int32_t code, int32_t charSet) {
  r->code = code;
  r->set = charSet;
}

// The code page 932 vendor areas: NEC row 13, NEC-selected IBM, IBM. Answers
// false for a code outside them or at an empty position.
bool mapVendor(CodeChar* r, int32_t sjis) {
  const int lead = sjis >> 8;
  const int trail = sjis & 0xFF;
  if (sjis >= 0x8740 && sjis <= 0x879C) {
    const uint16_t value = NEC_ROW13_TO_UNICODE[sjis - 0x8740];
    if (!value) return false;
    assign(r, value, CS_NEC_ROW13);
    // These share their characters with JIS X 0208 row 2.
    const bool shared = (sjis >= 0x8790 && sjis <= 0x8792) || (sjis >= 0x8795 && sjis <= 0x8797) ||
                        (sjis >= 0x879A && sjis <= 0x879C);
    if (shared) r->vendorCode = sjis;
    return true;
  }
  if (trail < 0x40 || trail > 0xFC) return false;
  if (lead == 0xED || lead == 0xEE) {
    const uint16_t value = NEC_SELECTED_IBM_TO_UNICODE[(lead - 0xED) * 189 + trail - 0x40];
    if (!value) return false;
    assign(r, value, CS_NEC_SELECTED_IBM);
    if (sjis == 0xEEF9) r->vendorCode = sjis;
    return true;
  }
  if ((lead == 0xFA || lead == 0xFB) || (lead == 0xFC && trail <= 0x4B)) {
    const uint16_t value = IBM_EXTENSION_TO_UNICODE[(lead - 0xFA) * 189 + trail - 0x40];
    if (!value) return false;
    assign(r, value, CS_IBM_EXTENSION);
    r->vendorCode = sjis;
    return true;
  }
  return false;
}

// JIS X 0201 and the other one-byte codes; false for a code above 0xFF.
bool mapOneByte(CodeChar* r) {
  const int32_t c = r->code;
  if (c > 0xFF) return false;
  if (r->set == CS_JIS_ROMAN && c == 0x5C) assign(r, 0xA5, CS_ASCII);
  else if (r->set == CS_JIS_ROMAN && c == 0x7E) assign(r, 0x203E, CS_JIS_X0208);
  // DEL passes as itself like every other control byte.
  else if (c <= 0x7F) assign(r, c, CS_ASCII);
  else if (c >= 0xA1 && c <= 0xDF) assign(r, c + 0xFEC0, CS_JIS_KANA);
  else r->code = 1;
  return true;
}

bool mapJisX0208(CodeChar* r, int index) {
  if (index < 0 || !JIS_X0208_TO_UNICODE[index]) return false;
  assign(r, JIS_X0208_TO_UNICODE[index], CS_JIS_X0208);
  return true;
}

void mapIso8859(CodeChar* r) {
  const int part = r->set - CS_ISO8859_BASE;
  if (r->code < 0x20 || r->code > 0x7F) r->set = CS_INVALID;
  else if (part == 1) r->code += 0x80;
  else if (const uint16_t value = ISO8859_UPPER_TO_UNICODE[(part - 2) * 96 + r->code - 0x20]) r->code = value;
  else r->set = CS_INVALID;
}

// Unicode (basic plane) to Shift_JIS: JIS X 0208 first, then NEC row 13,
// NEC-selected IBM and IBM, each area searched in its own order; 0 = none.
std::vector<uint16_t> buildUnicodeToSjis() {
  std::vector<uint16_t> table(0x10000, 0);
  auto offer = [&table](uint16_t value, int32_t sjis) {
    if (value && !table[value]) table[value] = static_cast<uint16_t>(sjis);
  };
  for (int i = 0; i < JIS_CELLS * JIS_CELLS; ++i)
    offer(JIS_X0208_TO_UNICODE[i], jisToSjis((i / JIS_CELLS + 0x21) << 8 | (i % JIS_CELLS + 0x21)));
  // Where the Unicode consortium's JIS X 0208 mapping differs from code page 932.
  const struct { uint16_t value; int32_t jis; } WIDER[] = {
      {0x00A2, 0x2171}, {0x00A3, 0x2172}, {0x00AC, 0x224C}, {0x2014, 0x213D},
      {0x2015, 0x213D}, {0x2016, 0x2142}, {0x2212, 0x215D}, {0x301C, 0x2141}};
  for (const auto& w : WIDER) offer(w.value, jisToSjis(w.jis));
  for (int32_t sjis = 0x8740; sjis <= 0x879C; ++sjis) offer(NEC_ROW13_TO_UNICODE[sjis - 0x8740], sjis);
  for (int i = 0; i < 189; ++i) {
    offer(NEC_SELECTED_IBM_TO_UNICODE[i], 0xED40 + i);
    offer(NEC_SELECTED_IBM_TO_UNICODE[189 + i], 0xEE40 + i);
  }
  for (int i = 0; i < 189; ++i) {
    offer(IBM_EXTENSION_TO_UNICODE[i], 0xFA40 + i);
    offer(IBM_EXTENSION_TO_UNICODE[189 + i], 0xFB40 + i);
    if (i <= 11) offer(IBM_EXTENSION_TO_UNICODE[2 * 189 + i], 0xFC40 + i);
  }
  return table;
}

int32_t sjisSet(int32_t sjis) {
  if (sjis >= 0x8740 && sjis <= 0x879C) return CS_NEC_ROW13;
  if (sjis >= 0xED40 && sjis <= 0xEEFC) return CS_NEC_SELECTED_IBM;
  if (sjis >= 0xFA40) return CS_IBM_EXTENSION;
  return CS_JIS_X0208;
}
}  // namespace

CodeChar* EUCtoJISModule::convert(CodeChar* r) {
  if (r->set >= 0 && r->code >= 0x100) r->code &= 0x7F7F;
  return r;
}

CodeChar* JIStoUnicodeModule::convert(CodeChar* r) {
  if (r->set < 0) return r;
  if (r->set == CS_JIS_X0212) {
    const int index = jisIndex(r->code);
    if (index >= 0 && JIS_X0212_TO_UNICODE[index]) r->code = JIS_X0212_TO_UNICODE[index];
    else r->set = CS_INVALID;
    return r;
  }
  if (isOneByteSet(r->set) && mapOneByte(r)) return r;
  if (r->set > CS_ISO8859_BASE && r->set <= CS_ISO8859_BASE + 10) {
    mapIso8859(r);
    return r;
  }
  if (mapJisX0208(r, jisIndex(r->code))) return r;
  const int row = r->code >> 8;
  const bool vendorRow = row == 0x2D || (row >= 0x79 && row <= 0x7C);
  if (!(necExtension_ && vendorRow && jisIndex(r->code) >= 0 && mapVendor(r, jisToSjis(r->code))))
    r->set = CS_INVALID;
  return r;
}

CodeChar* SJIStoUnicodeModule::convert(CodeChar* r) {
  if (r->set < 0) return r;
  if (mapVendor(r, r->code)) return r;
  if (isOneByteSet(r->set) && mapOneByte(r)) return r;
  if (!mapJisX0208(r, sjisToJisIndex(r->code))) r->set = CS_INVALID;
  return r;
}

CodeChar* UnicodeToSJISModule::convert(CodeChar* r) {
  static const std::vector<uint16_t> TO_SJIS = buildUnicodeToSjis();
  if (r->set < 0) return r;
  const int32_t c = r->code;
  if (c == 0xA5) assign(r, 0x5C, CS_JIS_ROMAN);
  else if (c == 0x203E) assign(r, 0x7E, CS_JIS_ROMAN);
  else if (c >= 0xFF61 && c <= 0xFF9F) assign(r, c - 0xFEC0, CS_JIS_KANA);
  else if (c >= 0 && c < 0xA0) assign(r, c, CS_ASCII);
  else if (c > 0 && c <= 0xFFFF && TO_SJIS[c]) assign(r, TO_SJIS[c], sjisSet(TO_SJIS[c]));
  else assign(r, UNMAPPED_SJIS, CS_INVALID);
  return r;
}
