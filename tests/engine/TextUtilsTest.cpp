/*
 * Checks the text helpers on small inputs with exact expected results: splitting and joining
 * lists, cutting text at a separator, prefixes, removing characters, escaping, GUID text and
 * formatting. Several helpers change the string passed to them and report through the return
 * value, so the tests check both. Split and List adapt the list helpers so that each case fits on
 * one table row.
 */
#include "engine/TextUtils.h"

#include <gtest/gtest.h>

namespace {

// Returns the pieces by value, where SplitString fills a list given to it. trimFirst stays off in
// the cases below; only the separator and the line option vary.
CStringVector Split(const char* text, const char* separator, bool trimFirst = false, bool lines = false)
{
    CStringVector out;
    SplitString(text, out, separator, trimFirst, lines);
    return out;
}

CStringVector List(std::initializer_list<const char*> items)
{
    CStringVector out;
    for (const char* item : items)
        out.emplace_back(item);
    return out;
}

TEST(TextUtilsTest, SplitStringKeepsEmptyPiecesAndTrimsEachOne)
{
    struct Case {
        const char* text;
        const char* separator;
        bool lines;
        CStringVector expected;
    };
    // Pieces between and after separators are kept even when empty, so "a," gives two, but blank
    // text gives none. With lines on, a line break also separates, and a separator directly before
    // a break counts with it as one: "a;\r\nb" has no empty piece in the middle. With lines off
    // the break after the semicolon is trimmed away, while the one inside "b\r\nc" stays.
    const Case cases[] = {
        {"a, b ,,c", ",", false, List({"a", "b", "", "c"})},
        {"a,", ",", false, List({"a", ""})},
        {"   ", ",", false, List({})},
        {"", ",", false, List({})},
        {"one", ",", false, List({"one"})},
        {"a::b::", "::", false, List({"a", "b", ""})},
        {"a;\r\nb\r\nc", ";", true, List({"a", "b", "c"})},
        {"a;\r\nb\r\nc", ";", false, List({"a", "b\r\nc"})},
        {"a\r\nb", "\r\n", true, List({"a", "b"})},
        {"a,b", "", false, List({"a,b"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.text, c.separator, false, c.lines), c.expected) << c.text;
}

TEST(TextUtilsTest, JoinStringsPutsSeparatorsBetweenAppendedStrings)
{
    CString text;
    JoinStrings(List({"a", "", "b"}), text, ";", false);
    EXPECT_EQ(text, CString("a;;b"));
    text = "x";
    // With the last argument true empty strings are skipped along with their separators. The text
    // already there is kept and gets no separator after it, hence "xa;b" and not "x;a;b".
    JoinStrings(List({"", "a", "", "b", ""}), text, ";", true);
    EXPECT_EQ(text, CString("xa;b"));
}

TEST(TextUtilsTest, CutHeadAndSplitAtSeparator)
{
    CString text = "ab|cd|ef";
    // CutHead shortens its argument: the head is returned, and the separator goes with it. A null
    // separator takes all that is left.
    EXPECT_EQ(CutHead(text, "|"), CString("ab"));
    EXPECT_EQ(text, CString("cd|ef"));
    EXPECT_EQ(CutHead(text, nullptr), CString("cd|ef"));
    EXPECT_TRUE(text.IsEmpty());

    CString head, tail;
    SplitAtSeparator("key=value", "=", head, tail);
    EXPECT_EQ(head, CString("key"));
    EXPECT_EQ(tail, CString("value"));
    // head and tail still hold the pieces of the previous call, so this also shows that a missing
    // separator clears the tail.
    SplitAtSeparator("novalue", "=", head, tail);
    EXPECT_EQ(head, CString("novalue"));
    EXPECT_TRUE(tail.IsEmpty());
}

TEST(TextUtilsTest, PrefixesCharactersAndPaths)
{
    EXPECT_TRUE(StartsWith("Filters", "Fil"));
    EXPECT_FALSE(StartsWith("Filters", "fil"));
    EXPECT_FALSE(StartsWith("Filters", ""));
    EXPECT_FALSE(StartsWith("Fi", "Fil"));
    EXPECT_TRUE(StartsWithNoCase("Filters", "fIL"));
    EXPECT_FALSE(StartsWithNoCase("Filters", ""));

    CString text = "a:b*c?d";
    RemoveChars(text, ":*?");
    EXPECT_EQ(text, CString("abcd"));

    // The character added is a forward slash, despite the name. A slash or a backslash already at
    // the end is enough, and nothing is added then.
    EXPECT_EQ(AddTrailingBackslash("/home/u"), CString("/home/u/"));
    EXPECT_EQ(AddTrailingBackslash("/home/u/"), CString("/home/u/"));
    EXPECT_EQ(AddTrailingBackslash("C:\\x\\"), CString("C:\\x\\"));
    EXPECT_EQ(AddTrailingBackslash(""), CString(""));
}

TEST(TextUtilsTest, EscapingControlCharactersIsReversible)
{
    struct Case {
        const char* raw;
        const char* escaped;
    };
    const Case cases[] = {
        {"plain", "plain"},   {"a\tb\r\nc", "a\\tb\\r\\nc"}, {"C:\\new", "C:\\\\new"},
        {"\\\\", "\\\\\\\\"}, {"end\\", "end\\\\"},
    };
    for (const Case& c : cases) {
        CString text = c.raw;
        // Both functions return whether they changed the text, so the expected answer is whether
        // the two forms differ: false for "plain", true for "C:\\new". In that path the backslash
        // itself is escaped, or undoing it would read the \n as a line break.
        EXPECT_EQ(EscapeControlChars(text), CString(c.raw) != CString(c.escaped)) << c.raw;
        EXPECT_EQ(text, CString(c.escaped));
        EXPECT_EQ(UnescapeControlChars(text), CString(c.raw) != CString(c.escaped)) << c.raw;
        EXPECT_EQ(text, CString(c.raw));
    }
    // Unknown sequences and a lone trailing backslash stay as they are.
    CString odd = "\\x\\";
    EXPECT_FALSE(UnescapeControlChars(odd));
    EXPECT_EQ(odd, CString("\\x\\"));
}

TEST(TextUtilsTest, GuidTextForm)
{
    GUID guid{0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    CString text = GuidToString(guid);
    EXPECT_EQ(text, CString("{12345678-9ABC-DEF0-0123-456789ABCDEF}"));
    EXPECT_EQ(GuidToString(GUID{}), CString("{00000000-0000-0000-0000-000000000000}"));

    GUID back{};
    // Lower-case digits are accepted when reading, though writing gives upper case.
    EXPECT_TRUE(StringToGuid("{12345678-9abc-def0-0123-456789abcdef}", back));
    EXPECT_EQ(back, guid);
    EXPECT_TRUE(StringToGuid("", back));
    EXPECT_EQ(back, GUID{});
    for (const char* bad : {"12345678-9ABC-DEF0-0123-456789ABCDEF", "{12345678-9ABC-DEF0-0123-456789ABCDEG}",
                            "{12345678-9ABC-DEF0+0123-456789ABCDEF}", "{1234}", "x"}) {
        // Filled again before every bad text, because a failed parse must clear the result instead
        // of leaving the old value.
        back = guid;
        EXPECT_FALSE(StringToGuid(bad, back)) << bad;
        EXPECT_EQ(back, GUID{}) << bad;
    }
}

TEST(TextUtilsTest, FormatString)
{
    EXPECT_EQ(FormatString("%s-%d", "Mixer", 2), CString("Mixer-2"));
    // Long output must not be cut to a fixed buffer, at least up to this length.
    EXPECT_EQ(FormatString("%s", std::string(5000, 'x').c_str()).GetLength(), 5000);
}

} // namespace
