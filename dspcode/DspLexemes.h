#pragma once

// The tokens of the DSP code language that are matched character by
// character. Each function looks at the text from first up to last and
// returns the length of the token found there, or 0 when there is none.
// Nothing is skipped inside a token.

#include <cstddef>
#include <string_view>

namespace dsplex {

// An optional sign; digits with an optional "." and fraction, or "." and
// digits; an optional exponent, whose digits must then follow ("1e" is no
// number at all).
std::size_t RealNumber(const char* first, const char* last);

// "0x" and 1 to 8 hexadecimal digits, or a real number.
std::size_t FloatLiteral(const char* first, const char* last);
// "0x" and 1 to 16 hexadecimal digits, or a real number.
std::size_t DoubleLiteral(const char* first, const char* last);
// "0x" and 1 to 8 hexadecimal digits, or an optionally signed decimal
// number from -2147483648 to 2147483647.
std::size_t IntLiteral(const char* first, const char* last);
// "0x" and 1 to 8 hexadecimal digits, or an optionally signed decimal
// number; from 1 to 2147483647 either way.
std::size_t ArraySize(const char* first, const char* last);

// An optional "0x", then one digit "0" to "3".
std::size_t StageNumber(const char* first, const char* last);
// The longest of "2", "4", ... "8192" that the text starts with.
std::size_t HopSize(const char* first, const char* last);
// "0x" and 1 to 4 hexadecimal digits, or unsigned decimal digits; from 1
// to 32768 either way.
std::size_t LoopCount(const char* first, const char* last);
// One character "0" to "3".
std::size_t ChannelDigit(const char* first, const char* last);

// The register names of the assembly text, which DSP code reserves.
bool IsRegisterName(std::string_view name);
// The assembler's wavetable names.
bool IsWaveName(std::string_view name);

} // namespace dsplex
