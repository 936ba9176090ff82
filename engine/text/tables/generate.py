#!/usr/bin/env python3
"""Writes CodeTables.cpp, the mapping tables of the Japanese code conversion,
from the C library's iconv (glibc: CP932, EUC-JP, ISO-8859-n).

    python3 engine/text/tables/generate.py [output file]

Only needed when the tables are regenerated; the program never calls iconv.
The tables keep code page 932's choices for JIS X 0208 and the vendor areas;
JIS X 0212 follows the published mapping except for two cells (see below).
"""
import ctypes
import ctypes.util
import os
import sys

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                       ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
libc.iconv_close.argtypes = [ctypes.c_void_p]


class Decoder:
    """One iconv descriptor from an encoding to UTF-32 big-endian."""

    def __init__(self, encoding):
        self.cd = libc.iconv_open(b"UTF-32BE", encoding.encode())
        if self.cd in (None, ctypes.c_void_p(-1).value):
            sys.exit("iconv has no " + encoding)

    def one(self, data):
        """The single character the bytes decode to, or 0 when they do not
        decode completely to exactly one character."""
        libc.iconv(self.cd, None, None, None, None)
        inbuf = ctypes.create_string_buffer(bytes(data), len(data))
        out = ctypes.create_string_buffer(32)
        inp = ctypes.c_char_p(ctypes.addressof(inbuf))
        outp = ctypes.c_char_p(ctypes.addressof(out))
        inleft = ctypes.c_size_t(len(data))
        outleft = ctypes.c_size_t(32)
        if libc.iconv(self.cd, ctypes.byref(inp), ctypes.byref(inleft), ctypes.byref(outp),
                      ctypes.byref(outleft)) == ctypes.c_size_t(-1).value or inleft.value:
            return 0
        if 32 - outleft.value != 4:
            return 0
        value = int.from_bytes(out.raw[:4], "big")
        if value > 0xFFFF:
            sys.exit("value outside the basic plane: %r -> %X" % (data, value))
        return value


def jis_to_sjis(jis):
    row, cell = (jis >> 8) - 0x21, (jis & 0xFF) - 0x21
    lead = (row >> 1) + (0x81 if row < 62 else 0xC1)
    trail = cell + (0x9F if row & 1 else (0x40 if cell < 63 else 0x41))
    return lead << 8 | trail


def jis_grid():
    return [(r + 0x21) << 8 | (c + 0x21) for r in range(94) for c in range(94)]


def jis_x0208(cp932, eucjp):
    """Code page 932's value for every cell that JIS X 0208 assigns."""
    table = []
    for jis in jis_grid():
        row = (jis >> 8) - 0x20
        assigned = (1 <= row <= 8 or 16 <= row <= 84) and eucjp.one([(jis >> 8) | 0x80, (jis & 0xFF) | 0x80])
        value = cp932.one(list(jis_to_sjis(jis).to_bytes(2, "big"))) if assigned else 0
        if assigned and not value:
            sys.exit("CP932 lacks JIS X 0208 cell %04X" % jis)
        table.append(value)
    return table


def jis_x0212(eucjp):
    table = [eucjp.one([0x8F, (jis >> 8) | 0x80, (jis & 0xFF) | 0x80]) for jis in jis_grid()]
    # The tilde and the broken bar take the full-width forms, which is what a
    # round trip through code page 932 keeps apart from ASCII.
    table[jis_index(0x2237)] = 0xFF5E
    table[jis_index(0x2243)] = 0xFFE4
    return table


def jis_index(jis):
    return ((jis >> 8) - 0x21) * 94 + (jis & 0xFF) - 0x21


def sjis_range(cp932, first, last):
    return [cp932.one([code >> 8, code & 0xFF]) for code in range(first, last + 1)]


def iso8859_upper(part):
    decoder = Decoder("ISO-8859-%d" % part)
    return [decoder.one([byte]) for byte in range(0xA0, 0x100)]


def check(name, table, index, expected):
    if table[index] != expected:
        sys.exit("%s[%X] is %04X, expected %04X" % (name, index, table[index], expected))


def emit(out, name, values, comment):
    out.write("\n// %s\n" % comment)
    out.write("const uint16_t %s[%d] = {\n" % (name, len(values)))
    for i in range(0, len(values), 12):
        out.write("  " + " ".join("0x%04X," % v for v in values[i:i + 12]) + "\n")
    out.write("};\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "CodeTables.cpp")
    cp932, eucjp = Decoder("CP932"), Decoder("EUC-JP")

    x0208 = jis_x0208(cp932, eucjp)
    for jis, value in [(0x213D, 0x2015), (0x2140, 0xFF3C), (0x2141, 0xFF5E), (0x2142, 0x2225),
                       (0x215D, 0xFF0D), (0x216F, 0xFFE5), (0x2171, 0xFFE0), (0x2172, 0xFFE1),
                       (0x224C, 0xFFE2), (0x4F53, 0x8155), (0x7426, 0x7199)]:
        check("x0208", x0208, jis_index(jis), value)
    x0212 = jis_x0212(eucjp)
    nec13 = sjis_range(cp932, 0x8740, 0x879C)
    check("nec13", nec13, 0x8790 - 0x8740, 0x2252)
    necsel = sjis_range(cp932, 0xED40, 0xEDFC) + sjis_range(cp932, 0xEE40, 0xEEFC)
    check("necsel", necsel, 189 + 0xEF - 0x40, 0x2170)
    ibm = sjis_range(cp932, 0xFA40, 0xFAFC) + sjis_range(cp932, 0xFB40, 0xFBFC) + \
        sjis_range(cp932, 0xFC40, 0xFC4B)
    check("ibm", ibm, 2 * 189 + 0x0B, 0x9ED1)
    iso8859 = [v for part in range(2, 11) for v in iso8859_upper(part)]

    with open(path, "w") as out:
        out.write("// Generated by engine/text/tables/generate.py from glibc iconv (CP932, EUC-JP,\n"
                  "// ISO-8859-2 ... ISO-8859-10). Do not edit; run the script again instead.\n"
                  "// 0 marks a position without a character.\n"
                  "#include \"engine/text/tables/CodeTables.h\"\n")
        emit(out, "JIS_X0208_TO_UNICODE", x0208,
             "JIS X 0208, index (row - 1) * 94 + cell - 1, with code page 932's values")
        emit(out, "JIS_X0212_TO_UNICODE", x0212, "JIS X 0212, indexed as JIS X 0208")
        emit(out, "NEC_ROW13_TO_UNICODE", nec13, "NEC row 13, Shift_JIS 0x8740 ... 0x879C")
        emit(out, "NEC_SELECTED_IBM_TO_UNICODE", necsel,
             "NEC-selected IBM extensions, Shift_JIS 0xED40 ... 0xEDFC, then 0xEE40 ... 0xEEFC")
        emit(out, "IBM_EXTENSION_TO_UNICODE", ibm,
             "IBM extensions, Shift_JIS 0xFA40 ... 0xFAFC, 0xFB40 ... 0xFBFC, 0xFC40 ... 0xFC4B")
        emit(out, "ISO8859_UPPER_TO_UNICODE", iso8859,
             "ISO 8859 parts 2 ... 10, bytes 0xA0 ... 0xFF, 96 per part")


main()
