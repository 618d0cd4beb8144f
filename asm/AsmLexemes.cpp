/*
 * Measures tokens at one position of a text by plain scanning and hands back lengths, not values.
 * A few small scanners for digit runs, whole words, hexadecimal numbers and ranged decimal numbers
 * do the work; the literal kinds try them in a fixed order and return the first length that is not
 * 0. Nothing is remembered between calls, so a caller can try one kind after another at the same
 * position.
 */
#include "asm/AsmLexemes.h"

#include <climits>

namespace asmlex {

namespace {

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsSign(char c)
{
    return c == '+' || c == '-';
}

std::size_t Digits(const char* first, const char* last)
{
    const char* p = first;
    while (p != last && IsDigit(*p))
        ++p;
    return static_cast<std::size_t>(p - first);
}

// "true" or "false", which every literal kind but sizes accepts.
std::size_t Boolean(const char* first, const char* last)
{
    if (std::size_t n = Keyword(first, last, "true"))
        return n;
    return Keyword(first, last, "false");
}

// Expects text that Hex has accepted: it steps over the two prefix characters unchecked and takes
// whatever is no decimal digit for a letter a to f. Sixteen digits are the most that fit the
// result.
unsigned long long HexValue(const char* first, const char* last)
{
    unsigned long long value = 0;
    for (const char* p = first + 2; p != last; ++p) {
        char c = *p;
        int digit = IsDigit(c) ? c - '0' : (c >= 'a' ? c - 'a' : c - 'A') + 10;
        value = value * 16 + static_cast<unsigned long long>(digit);
    }
    return value;
}

// An optional "0x" prefix and one character of the set.
std::size_t PrefixedDigit(const char* first, const char* last, std::string_view set)
{
    const char* p = first;
    // Once seen, the prefix belongs to the token. With the set "01234567" the text "0x8" gives 0,
    // not the length of its leading "0".
    if (last - p >= 2 && p[0] == '0' && p[1] == 'x')
        p += 2;
    if (p == last || set.find(*p) == std::string_view::npos)
        return 0;
    return static_cast<std::size_t>(p + 1 - first);
}

} // namespace

std::size_t Name(const char* first, const char* last)
{
    if (first == last || !(IsLetter(*first) || *first == '_'))
        return 0;
    const char* p = first + 1;
    while (p != last && IsNameChar(*p))
        ++p;
    return static_cast<std::size_t>(p - first);
}

std::size_t Keyword(const char* first, const char* last, std::string_view word)
{
    std::size_t n = word.size();
    // The length is tested first because the view of n characters must stay inside the text.
    if (static_cast<std::size_t>(last - first) < n || std::string_view(first, n) != word)
        return 0;
    if (first + n != last && IsNameChar(first[n]))
        return 0;
    return n;
}

std::size_t Hex(const char* first, const char* last, int maxDigits)
{
    // Three characters are the least a match needs, which also keeps both prefix reads in bounds.
    // Only a lower-case "x" counts.
    if (last - first < 3 || first[0] != '0' || first[1] != 'x')
        return 0;
    const char* p = first + 2;
    while (p != last && p - (first + 2) < maxDigits && IsHexDigit(*p))
        ++p;
    return p == first + 2 ? 0 : static_cast<std::size_t>(p - first);
}

std::size_t Decimal(const char* first, const char* last, long long low, long long high)
{
    const char* p = first;
    bool negative = false;
    if (p != last && IsSign(*p)) {
        negative = *p == '-';
        ++p;
    }
    std::size_t count = Digits(p, last);
    if (count == 0)
        return 0;
    // Beyond 2^63 the value is out of every range; the token is then no
    // number at all.
    constexpr unsigned long long kCap = 1ULL << 63;
    unsigned long long magnitude = 0;
    for (const char* d = p; d != p + count; ++d) {
        // Tested before multiplying so that the product cannot wrap: kCap / 10 is
        // 922337203685477580, and ten times that plus 9 still fits into 64 unsigned bits. The
        // second test then refuses what lies above kCap.
        if (magnitude > kCap / 10)
            return 0;
        magnitude = magnitude * 10 + static_cast<unsigned long long>(*d - '0');
        if (magnitude > kCap)
            return 0;
    }
    bool inRange;
    if (negative) {
        // -low, computed without overflow.
        unsigned long long largest = low < 0 ? static_cast<unsigned long long>(-(low + 1)) + 1 : 0;
        // For low = INT_MIN, largest is 2147483648, so "-2147483648" passes. With low = 0 only a
        // negative zero passes, and a positive low refuses every number with a minus sign.
        inRange = low <= 0 && magnitude <= largest;
    } else {
        // The signs of high and low are tested before the casts, as a negative bound would become
        // a huge unsigned number.
        inRange = high >= 0 && magnitude <= static_cast<unsigned long long>(high)
                  && (low <= 0 || magnitude >= static_cast<unsigned long long>(low));
    }
    if (!inRange)
        return 0;
    return static_cast<std::size_t>(p + count - first);
}

std::size_t Real(const char* first, const char* last)
{
    const char* p = first;
    if (p != last && IsSign(*p))
        ++p;
    std::size_t whole = Digits(p, last);
    p += whole;
    std::size_t fraction = 0;
    if (p != last && *p == '.') {
        fraction = Digits(p + 1, last);
        if (whole == 0 && fraction == 0)
            return 0;
        p += 1 + fraction;
    } else if (whole == 0) {
        return 0;
    }
    // An exponent counts only when its digits follow.
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        if (e != last && IsSign(*e))
            ++e;
        // In "2e+x" no digit follows the sign, so p stays behind the "2" and the length is 1.
        if (std::size_t digits = Digits(e, last))
            p = e + digits;
    }
    return static_cast<std::size_t>(p - first);
}

std::size_t FloatLiteral(const char* first, const char* last)
{
    // Hex has to come first: Real would stop after the "0" of "0x10" and report length 1.
    if (std::size_t n = Hex(first, last, 8))
        return n;
    if (std::size_t n = Real(first, last))
        return n;
    return Boolean(first, last);
}

std::size_t DoubleLiteral(const char* first, const char* last)
{
    if (std::size_t n = Hex(first, last, 16))
        return n;
    if (std::size_t n = Real(first, last))
        return n;
    return Boolean(first, last);
}

std::size_t IntLiteral(const char* first, const char* last)
{
    if (std::size_t n = Hex(first, last, 8))
        return n;
    // A decimal number outside the int range is refused whole, whereas Hex accepts its first eight
    // digits and leaves the others in the text.
    if (std::size_t n = Decimal(first, last, INT_MIN, INT_MAX))
        return n;
    return Boolean(first, last);
}

std::size_t Int64Literal(const char* first, const char* last)
{
    if (std::size_t n = Hex(first, last, 16))
        return n;
    if (std::size_t n = Decimal(first, last, LLONG_MIN, LLONG_MAX))
        return n;
    return Boolean(first, last);
}

std::size_t SizeLiteral(const char* first, const char* last)
{
    if (std::size_t n = Hex(first, last, 8)) {
        unsigned long long value = HexValue(first, first + n);
        // "0x80000000" is 2147483648, one more than INT_MAX, and is refused here, as is "0x0".
        return value >= 1 && value <= INT_MAX ? n : 0;
    }
    return Decimal(first, last, 1, INT_MAX);
}

std::size_t SignedIntLiteral(const char* first, const char* last)
{
    // Behind a sign neither "0x" nor a word can match, so Decimal alone is enough below.
    if (first == last || !IsSign(*first))
        return 0;
    return Decimal(first, last, INT_MIN, INT_MAX);
}

std::size_t ShortIntLiteral(const char* first, const char* last)
{
    std::size_t n = IntLiteral(first, last);
    // Hex stops after eight digits, so "0x123456789" arrives here with length 10 and the "9" next.
    // Refusing it leaves the whole number to a longer literal kind. "12a" is refused too.
    if (n != 0 && first + n != last && IsHexDigit(first[n]))
        return 0;
    return n;
}

std::size_t Imm8(const char* first, const char* last)
{
    if (std::size_t n = Hex(first, last, 2))
        return n;
    // Decimal would accept "+5" and "-0", so signs are turned away beforehand.
    if (first == last || IsSign(*first))
        return 0;
    return Decimal(first, last, 0, 255);
}

std::size_t Imm3(const char* first, const char* last)
{
    return PrefixedDigit(first, last, "01234567");
}

std::size_t Scale(const char* first, const char* last)
{
    return PrefixedDigit(first, last, "1248");
}

std::size_t Displacement(const char* first, const char* last)
{
    if (std::size_t n = Hex(first, last, 8))
        return n;
    return Decimal(first, last, INT_MIN, INT_MAX);
}

std::size_t SignedDisplacement(const char* first, const char* last)
{
    if (first == last || !IsSign(*first))
        return 0;
    return Decimal(first, last, INT_MIN, INT_MAX);
}

std::size_t XmmRegister(const char* first, const char* last)
{
    // What follows the digit is not looked at: "xmm10" gives 4 and leaves the "0" in the text.
    if (last - first < 4 || std::string_view(first, 3) != "xmm" || first[3] < '0' || first[3] > '7')
        return 0;
    return 4;
}

std::size_t CharRange(const char* first, const char* last, char low, char high)
{
    return first != last && *first >= low && *first <= high ? 1 : 0;
}

} // namespace asmlex
