#pragma once

// PNG files the Ruby bitmap tests load, as hex texts. They were written by
// png(width, height, rows) in Python: the signature, IHDR (8 bits, colour
// type 6), IDAT = zlib.compress(filter byte 0 + row for each row), IEND.

namespace qmtest {

// 2 x 2 RGBA: row 0 the pixels 10 20 30 ff and 40 50 60 ff, row 1
// 70 80 90 ff and a0 b0 c0 ff (red, green, blue, alpha).
inline constexpr char kTwoByTwo[] =
    "89504e470d0a1a0a0000000d494844520000000200000002080600000072b60d240000001b49444154789c6310503"
    "0f8ef1090f09fa1a061c2ff051b0efc07003f6408dd7cc2b6690000000049454e44ae426082";
// 64 x 16 RGBA, opaque black.
inline constexpr char kWide[] =
    "89504e470d0a1a0a0000000d4948445200000040000000100806000000a6e779290000003c49444154789ce5ce210100"
    "000c04a1eb5ffa17033181a76acff180c6031a0f683ca0f180c6031a0f683ca0f180c6031a0f683ca0f180c6031a0f"
    "5007d5c5fc2ed561f0970000000049454e44ae426082";

} // namespace qmtest
