/*
 * Checks the conversions between CP1252 and UTF-8, code points and UTF-16. Tables fix the expected
 * results, a pass over all 256 bytes shows that the round trip loses nothing, and iconv gives a
 * second opinion on the defined bytes. What CP1252 cannot hold, or what is malformed, becomes a
 * question mark.
 */
#include "platform/Cp1252.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>

namespace {

// The C library's converter, as an independent reference; empty when it
// rejects the input.
std::string Iconv(const char* to, const char* from, std::string in)
{
    const iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "no converter";
    // Four bytes for each input byte are ample, as a CP1252 character takes at most three in
    // UTF-8.
    std::string out(in.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    const size_t done = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (done == static_cast<size_t>(-1))
        return std::string();
    // iconv counts outLeft down, so the difference is the number of bytes written.
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

TEST(Cp1252, ConvertsToUtf8)
{
    struct Case {
        CString cp1252;
        std::string utf8;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xE9", "caf\xC3\xA9"},
        {"\x80", "\xE2\x82\xAC"}, // euro sign
        {"\x9F", "\xC5\xB8"},     // Y with diaeresis
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"}, // undefined: C1 controls
        {CString("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

TEST(Cp1252, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const CString text(all);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(text)), text);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(static_cast<BYTE>(Cp1252FromCodePoint(Cp1252ToCodePoint(static_cast<BYTE>(b)))), b);
}

TEST(Cp1252, AgreesWithTheCLibraryOnEveryDefinedByte)
{
    for (int b = 0; b < 256; ++b) {
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            continue; // undefined in Windows-1252; the C library rejects them
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = Iconv("UTF-8", "CP1252", byte);
        EXPECT_EQ(Cp1252ToUtf8(CString(byte)), utf8);
        EXPECT_EQ(Utf8ToCp1252(utf8), CString(byte));
    }
}

TEST(Cp1252, MarksWhatItCannotHold)
{
    struct Case {
        const char* name;
        std::string utf8;
        CString cp1252;
    };
    // A valid character gives one mark however long it is, so the four-byte emoji becomes a single
    // one. In malformed input each bad byte gives its own: the encoded surrogate, three bytes,
    // becomes three.
    const Case cases[] = {
        {"CJK", "\xE4\xB8\xAD", "?"},
        {"emoji",
         "a\xF0\x9F\x98\x80"
         "b",
         "a?b"},
        {"C1 without a CP1252 byte", "\xC2\x80", "?"},
        {"stray continuation",
         "a\x80"
         "b",
         "a?b"},
        {"cut sequence at the end", "a\xC3", "a?"},
        {"cut sequence in the middle",
         "\xE2\x82"
         "a",
         "??a"},
        {"overlong", "\xC0\xAF", "??"},
        {"surrogate", "\xED\xA0\x80", "???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"bad lead byte",
         "\xFF"
         "a",
         "?a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

TEST(Cp1252, ConvertsUtf16)
{
    EXPECT_EQ(Utf16ToCp1252(u"caf\u00E9 \u20AC"), "caf\xE9 \x80");
    // The emoji is a surrogate pair in UTF-16, yet its two units give one mark.
    EXPECT_EQ(Utf16ToCp1252(u"\u4E2D\U0001F600."), "??.");
    // A surrogate without its partner gives one mark and must not swallow the letter after it.
    const char16_t lone[] = {0xD800, 'a', 0xDC00, 0};
    EXPECT_EQ(Utf16ToCp1252(lone), "?a?");
}
