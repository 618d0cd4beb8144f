/*
 * Matches single tokens of DSP code text and reports how many characters each one takes, with 0
 * meaning no match. The matchers share no state and leave what follows the token to the caller.
 * Most number matchers delegate to asmlex and add their own limits, while the two name checks
 * compare a complete word against a table.
 */
#include "dspcode/DspLexemes.h"

#include "asm/AsmLexemes.h"
#include "asm/StreamCodeNames.h"

#include <climits>

namespace dsplex {

namespace {

// Expects text already matched as "0x" plus hexadecimal digits, since nothing is checked here. OR
// with 0x20 folds upper case to lower, so "0x1F" gives 1 * 16 + 15 = 31.
unsigned HexValue(const char* first, const char* last)
{
    unsigned value = 0;
    for (const char* p = first + 2; p != last; ++p) {
        const char c = *p;
        value = value * 16 + static_cast<unsigned>(asmlex::IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
}

constexpr std::string_view kRegisterNames[] = {"eax", "ebx", "ecx", "edx", "ebp", "edi", "esi",
                                               "rax", "rbx", "rcx", "rdx", "rbp", "rdi", "rsi"};

constexpr std::string_view kHopSizes[] = {"2",   "4",   "8",    "16",   "32",   "64",  "128",
                                          "256", "512", "1024", "2048", "4096", "8192"};

constexpr unsigned kLongestLoop = 32768;

} // namespace

std::size_t RealNumber(const char* first, const char* last)
{
    const std::size_t n = asmlex::Real(first, last);
    if (n == 0 || first + n == last || (first[n] != 'e' && first[n] != 'E'))
        return n;
    // asmlex::Real leaves an exponent without digits outside the number.
    const std::string_view number(first, n);
    // For "1e" the match is just "1", with no exponent inside it, so the whole token is refused.
    return number.find_first_of("eE") == std::string_view::npos ? 0 : n;
}

std::size_t FloatLiteral(const char* first, const char* last)
{
    // Hexadecimal goes first, as a decimal match on "0x10" could end after the "0".
    if (std::size_t n = asmlex::Hex(first, last, 8))
        return n;
    return RealNumber(first, last);
}

std::size_t DoubleLiteral(const char* first, const char* last)
{
    if (std::size_t n = asmlex::Hex(first, last, 16))
        return n;
    return RealNumber(first, last);
}

std::size_t IntLiteral(const char* first, const char* last)
{
    if (std::size_t n = asmlex::Hex(first, last, 8))
        return n;
    return asmlex::Decimal(first, last, INT_MIN, INT_MAX);
}

std::size_t ArraySize(const char* first, const char* last)
{
    return asmlex::SizeLiteral(first, last);
}

std::size_t StageNumber(const char* first, const char* last)
{
    const char* p = first;
    if (last - p >= 2 && p[0] == '0' && p[1] == 'x')
        p += 2;
    return p != last && *p >= '0' && *p <= '3' ? static_cast<std::size_t>(p + 1 - first) : 0;
}

std::size_t HopSize(const char* first, const char* last)
{
    const std::string_view text(first, static_cast<std::size_t>(last - first));
    std::size_t longest = 0;
    // Sizes share prefixes, so the scan cannot stop at the first hit: "256" also starts with "2".
    for (std::string_view size : kHopSizes) {
        if (text.starts_with(size) && size.size() > longest)
            longest = size.size();
    }
    return longest;
}

std::size_t LoopCount(const char* first, const char* last)
{
    if (std::size_t n = asmlex::Hex(first, last, 4)) {
        // Four digits reach at most 65535, so the value cannot overflow; one out of range is
        // refused without a decimal try.
        const unsigned value = HexValue(first, first + n);
        return value >= 1 && value <= kLongestLoop ? n : 0;
    }
    unsigned value = 0;
    const char* p = first;
    for (; p != last && asmlex::IsDigit(*p); ++p) {
        // Adding stops once the limit is passed, keeping value at or below 327689, while the loop
        // still consumes the remaining digits.
        if (value <= kLongestLoop)
            value = value * 10 + static_cast<unsigned>(*p - '0');
    }
    return p != first && value >= 1 && value <= kLongestLoop ? static_cast<std::size_t>(p - first) : 0;
}

std::size_t ChannelDigit(const char* first, const char* last)
{
    return asmlex::CharRange(first, last, '0', '3');
}

bool IsRegisterName(std::string_view name)
{
    for (std::string_view reg : kRegisterNames) {
        if (reg == name)
            return true;
    }
    return false;
}

bool IsWaveName(std::string_view name)
{
    return IndexOfStreamCodeName(WaveShapeNames, name) >= 0;
}

} // namespace dsplex
