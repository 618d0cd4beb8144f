#pragma once

// The tokens of the assembly language that are matched character by
// character: names, keywords, numbers and the "xmm" registers. Each
// function looks at the text from first up to last and returns the length
// of the token found there, or 0 when there is none. Nothing is skipped.

#include <cstddef>
#include <string_view>

namespace asmlex {

inline bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The characters a keyword must not be followed by.
inline bool IsNameChar(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '_';
}

// A letter or "_", then letters, digits and "_".
std::size_t Name(const char* first, const char* last);

// The word as a whole word.
std::size_t Keyword(const char* first, const char* last, std::string_view word);

// "0x" and 1 to maxDigits hexadecimal digits; a further digit stays.
std::size_t Hex(const char* first, const char* last, int maxDigits);

// An optional sign directly followed by digits, whose value lies in
// [low, high]; a number outside the range is no token.
std::size_t Decimal(const char* first, const char* last, long long low, long long high);

// An optional sign, digits with an optional decimal point and fraction
// (".5" and "3." included), and an optional exponent.
std::size_t Real(const char* first, const char* last);

// The literal kinds of declarations and operands.
std::size_t FloatLiteral(const char* first, const char* last);
std::size_t DoubleLiteral(const char* first, const char* last);
std::size_t IntLiteral(const char* first, const char* last);
std::size_t Int64Literal(const char* first, const char* last);
// 1 to 2147483647, hexadecimal or decimal.
std::size_t SizeLiteral(const char* first, const char* last);
// An int literal whose decimal form begins with "+" or "-".
std::size_t SignedIntLiteral(const char* first, const char* last);
// An int literal not directly followed by a further hexadecimal digit.
std::size_t ShortIntLiteral(const char* first, const char* last);

// "0x" and one or two hexadecimal digits, or an unsigned decimal number;
// 0 to 255.
std::size_t Imm8(const char* first, const char* last);
// An optional "0x", then one digit 0 to 7.
std::size_t Imm3(const char* first, const char* last);
// An optional "0x", then "1", "2", "4" or "8".
std::size_t Scale(const char* first, const char* last);
// "0x" and 1 to 8 hexadecimal digits, or a signed 32-bit decimal number.
std::size_t Displacement(const char* first, const char* last);
// A 32-bit decimal number written with its sign.
std::size_t SignedDisplacement(const char* first, const char* last);

// "xmm" directly followed by one digit 0 to 7.
std::size_t XmmRegister(const char* first, const char* last);

// One character from low to high.
std::size_t CharRange(const char* first, const char* last, char low, char high);

} // namespace asmlex
