/*
 * Converts constants between text and bit patterns. The parsers try "true" and "false" first, then
 * hexadecimal bits, then a decimal number. The float and double formatters hand the matching
 * parser to ShortestExact, which tests each candidate text by reading it back, so changing a
 * parser can also change the text that is written.
 */
#include "asm/ConstantText.h"

#include <bit>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

bool IsHexForm(const char* text)
{
    return std::strlen(text) > 2 && text[1] == 'x';
}

// The leading hexadecimal digits from text + 2, saturating at the maximum.
ULONGLONG ParseHex(const char* text, ULONGLONG maximum)
{
    ULONGLONG value = 0;
    for (const char* p = text + 2;; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            return value;
        // Tests before multiplying, so the sum cannot overflow. With maximum 0xFFFFFFFF, a value
        // of 0x10000000 exceeds 0x0FFFFFFF and saturates at the next digit; further digits leave
        // it at the maximum.
        if (value > (maximum - static_cast<ULONGLONG>(digit)) / 16)
            value = maximum;
        else
            value = value * 16 + static_cast<ULONGLONG>(digit);
    }
}

// The leading decimal number of the text, 0 when there is none. Read
// without the C locale's help, so that a host's locale cannot turn the
// decimal point into a comma.
double ParseDecimal(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    if (*text == '+')
        ++text;
    double value = 0;
    std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
    return value;
}

void TrimTrailingZeros(std::string& text)
{
    // Zeros are dropped only after a decimal point: trimming "100" or "1e+10" would change the
    // number.
    if (text.find('e') != std::string::npos || text.find('.') == std::string::npos)
        return;
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
}

// "%.Ng" for N = 6, 7, ... up to the digits that always round-trip, the
// first that reads back to the same bits.
template <class Value, class Bits>
CString ShortestExact(Value value, Bits bits, Bits (*parse)(const char*), int maxDigits)
{
    std::string text;
    // The float 1/3 fails at 6 and 7 digits and stops at 8 with "0.33333334". 9 digits are enough
    // for a float and 17 for a double.
    for (int digits = 6; digits <= maxDigits; ++digits) {
        char buffer[64];
        // to_chars writes no terminator, so one byte of the buffer is held back for it.
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::general, digits);
        *result.ptr = '\0';
        text = buffer;
        TrimTrailingZeros(text);
        if (parse(text.c_str()) == bits)
            break;
    }
    return CString(text);
}

} // namespace

LONG ParseIntConstant(const char* text)
{
    if (std::strcmp(text, "true") == 0)
        return -1;
    if (std::strcmp(text, "false") == 0)
        return 0;
    // The bits are reinterpreted as signed, so "0xFFFFFFFF" gives -1.
    if (IsHexForm(text))
        return static_cast<LONG>(static_cast<DWORD>(ParseHex(text, 0xFFFFFFFFu)));
    return static_cast<LONG>(std::strtol(text, nullptr, 10));
}

DWORD ParseFloatConstant(const char* text)
{
    if (std::strcmp(text, "true") == 0)
        return 0xFFFFFFFFu;
    if (std::strcmp(text, "false") == 0)
        return 0;
    if (IsHexForm(text))
        return static_cast<DWORD>(ParseHex(text, 0xFFFFFFFFu));
    return std::bit_cast<DWORD>(static_cast<float>(ParseDecimal(text)));
}

ULONGLONG ParseDoubleConstant(const char* text)
{
    if (std::strcmp(text, "true") == 0)
        return ~0ULL;
    if (std::strcmp(text, "false") == 0)
        return 0;
    if (IsHexForm(text))
        return ParseHex(text, ~0ULL);
    return std::bit_cast<ULONGLONG>(ParseDecimal(text));
}

CString FormatIntConstant(LONG value)
{
    CString text;
    text.Format("%d", static_cast<int>(value));
    return text;
}

CString FormatFloatConstant(DWORD bits)
{
    // Negative zero, infinities and NaNs are written as raw bits, such as "0x7f800000" for
    // infinity; a decimal text could not carry a NaN's payload.
    if (bits == 0x80000000u || (bits & 0x7F800000u) == 0x7F800000u) {
        CString text;
        text.Format("0x%lx", static_cast<unsigned long>(bits));
        return text;
    }
    return ShortestExact(std::bit_cast<float>(bits), bits, ParseFloatConstant, 9);
}

CString FormatDoubleConstant(ULONGLONG bits)
{
    // The same cases in the 64-bit layout, where an exponent field of all ones marks infinities
    // and NaNs.
    if (bits == 0x8000000000000000ULL || (bits & 0x7FF0000000000000ULL) == 0x7FF0000000000000ULL) {
        CString text;
        text.Format("0x%llx", static_cast<unsigned long long>(bits));
        return text;
    }
    return ShortestExact(std::bit_cast<double>(bits), bits, ParseDoubleConstant, 17);
}
