/*
 * Checks CString through the results of its calls: building, cutting, searching, editing,
 * trimming, formatting, comparing and lending the buffer. Calls that change a text are listed as
 * Edit rows, and RunEdits applies each to a copy and checks the returned value, the text and the
 * length; calls that only read are compared in local tables. The text is a counted run of bytes,
 * so several cases hold a zero byte, which needs an explicit length, or bytes above 0x7F, which
 * must not be taken as negative or as letters.
 */
#include "platform/CString.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// One call on a text and what it gives: the resulting text and the value
// returned (a position, count or length; 0 where the call returns none).
struct Edit {
    const char* name;
    CString before;
    std::function<int(CString&)> call;
    CString after;
    int result;
};

void RunEdits(std::initializer_list<Edit> edits)
{
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        // The rows of an initializer_list are const, so the call works on a copy.
        CString text = e.before;
        EXPECT_EQ(e.call(text), e.result);
        EXPECT_EQ(text, e.after);
        EXPECT_EQ(text.GetLength(), e.after.GetLength());
    }
}

} // namespace

TEST(CString, ConstructsFromEveryForm)
{
    EXPECT_TRUE(CString().IsEmpty());
    // A null pointer gives an empty text; the cast keeps the call on the pointer constructor.
    EXPECT_TRUE(CString(static_cast<LPCSTR>(nullptr)).IsEmpty());
    EXPECT_EQ(CString("abc").GetLength(), 3);
    EXPECT_EQ(CString("a\0b", 3).GetLength(), 3);
    EXPECT_EQ(CString('x', 3), "xxx");
    EXPECT_EQ(CString(std::string("q\0r", 3)), CString("q\0r", 3));
    // A negative length is refused, not converted to a huge unsigned size.
    EXPECT_THROW(CString("abc", -1), std::invalid_argument);
}

TEST(CString, ReadsAndWritesSingleBytes)
{
    CString text("abc");
    EXPECT_EQ(text.GetAt(0), 'a');
    EXPECT_EQ(text[2], 'c');
    text.SetAt(1, '\xE9');
    // The literal is split because a hex escape takes every hex digit that follows, and c is one.
    EXPECT_EQ(text, "a\xE9"
                    "c");
    // An index equal to the length is already outside: the last valid one here is 2.
    EXPECT_THROW(text.GetAt(3), std::out_of_range);
    EXPECT_THROW(text.GetAt(-1), std::out_of_range);
    EXPECT_THROW(text.SetAt(3, 'x'), std::out_of_range);
    text.Empty();
    EXPECT_TRUE(text.IsEmpty());
}

TEST(CString, CutsOutPartsWithClampedRanges)
{
    const CString text("abcdef");
    struct Case {
        CString got;
        const char* expected;
    };
    // Ranges are clamped, not refused. A negative start becomes 0 and keeps its count, so Mid(-2,
    // 3) gives three characters, not one. A count past the end is cut, so Mid(4, 10) gives the
    // last two; a start past the end or a negative count gives an empty text.
    const Case cases[] = {
        {text.Mid(2), "cdef"},     {text.Mid(2, 3), "cde"}, {text.Mid(4, 10), "ef"}, {text.Mid(-2, 3), "abc"},
        {text.Mid(6), ""},         {text.Mid(9, 2), ""},    {text.Mid(1, -1), ""},   {text.Left(2), "ab"},
        {text.Left(99), "abcdef"}, {text.Left(-1), ""},     {text.Right(2), "ef"},   {text.Right(99), "abcdef"},
        {text.Right(0), ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].got, CString(cases[i].expected));
    }
    EXPECT_EQ(CString("a\0b", 3).Mid(1), CString("\0b", 2));
}

TEST(CString, FindsCharactersAndTexts)
{
    const CString text("abcabc");
    struct Case {
        int got;
        int expected;
    };
    // Unlike in Mid, a negative start is not clamped but finds nothing. The start may equal the
    // length: an empty text is found there, at 6, but a character is not. A start of 7 lies beyond
    // the end and gives -1.
    const Case cases[] = {
        {text.Find('b'), 1},
        {text.Find('b', 2), 4},
        {text.Find('z'), -1},
        {text.Find('a', 6), -1},
        {text.Find('a', -1), -1},
        {text.Find("ca"), 2},
        {text.Find("bc", 2), 4},
        {text.Find("abcd"), -1},
        {text.Find(""), 0},
        {text.Find("", 6), 6},
        {text.Find("c", 7), -1},
        {text.ReverseFind('a'), 3},
        {text.ReverseFind('z'), -1},
        {text.FindOneOf("xc"), 2},
        {text.FindOneOf(""), -1},
        {CString("a\0b", 3).Find('b'), 2},
        {CString("a\0b", 3).Find(CString("\0b", 2)), 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].got, cases[i].expected);
    }
}

TEST(CString, EditsInPlace)
{
    // Replace and Remove return how many places changed, Insert and Delete the new length.
    // Replacing "a" by "aa" must go on behind the inserted text, or it would find its own output
    // again. An empty search text changes nothing. Insert clamps its position to the nearer end,
    // and Delete outside the text leaves it alone.
    RunEdits({
        {"replace char", "a.b.c", [](CString& s) { return s.Replace('.', '/'); }, "a/b/c", 2},
        {"replace text", "aXXbXX", [](CString& s) { return s.Replace("XX", "y"); }, "ayby", 2},
        {"replace grows", "aa", [](CString& s) { return s.Replace("a", "aa"); }, "aaaa", 2},
        {"replace with empty", "abab", [](CString& s) { return s.Replace("b", ""); }, "aa", 2},
        {"replace empty text", "ab", [](CString& s) { return s.Replace("", "x"); }, "ab", 0},
        {"replace none", "ab", [](CString& s) { return s.Replace("z", "x"); }, "ab", 0},
        {"remove", "banana", [](CString& s) { return s.Remove('a'); }, "bnn", 3},
        {"insert char", "ac", [](CString& s) { return s.Insert(1, 'b'); }, "abc", 3},
        {"insert text at end", "ab", [](CString& s) { return s.Insert(9, CString("cd")); }, "abcd", 4},
        {"insert before start", "b", [](CString& s) { return s.Insert(-3, 'a'); }, "ab", 2},
        {"delete", "abcdef", [](CString& s) { return s.Delete(1, 2); }, "adef", 4},
        {"delete past end", "abc", [](CString& s) { return s.Delete(1, 9); }, "a", 1},
        {"delete outside", "abc", [](CString& s) { return s.Delete(5); }, "abc", 3},
        {"lower", "AbC\xC9z",
         [](CString& s) {
             // Only ASCII letters change case, so 0xC9, a capital letter in CP1252, stays as it
             // is.
             s.MakeLower();
             return 0;
         },
         "abc\xC9z", 0},
        {"upper", "aBc\xE9Z",
         [](CString& s) {
             s.MakeUpper();
             return 0;
         },
         "ABC\xE9Z", 0},
        {"reverse", "abc",
         [](CString& s) {
             s.MakeReverse();
             return 0;
         },
         "cba", 0},
    });
}

TEST(CString, Trims)
{
    RunEdits({
        {"both", " \t a b \r\n",
         [](CString& s) {
             // Spaces, tabs and line ends go from both ends, while the blank inside stays.
             s.Trim();
             return 0;
         },
         "a b", 0},
        {"left", "  a ",
         [](CString& s) {
             s.TrimLeft();
             return 0;
         },
         "a ", 0},
        {"right", "  a ",
         [](CString& s) {
             s.TrimRight();
             return 0;
         },
         "  a", 0},
        {"all white", " \t ",
         [](CString& s) {
             s.Trim();
             return 0;
         },
         "", 0},
        {"char", "xxaxx",
         [](CString& s) {
             s.Trim('x');
             return 0;
         },
         "a", 0},
        {"char left", "xxaxx",
         [](CString& s) {
             s.TrimLeft('x');
             return 0;
         },
         "axx", 0},
        {"chars right", "a.;.;",
         [](CString& s) {
             // The argument is a set of characters, not a suffix: any run made of them is removed,
             // in whatever order they stand.
             s.TrimRight(".;");
             return 0;
         },
         "a", 0},
        {"chars", ";a.;",
         [](CString& s) {
             s.Trim(".;");
             return 0;
         },
         "a", 0},
        {"no-break space stays",
         "\xA0"
         "a",
         [](CString& s) {
             // 0xA0 is above ASCII and does not count as white space.
             s.Trim();
             return 0;
         },
         "\xA0"
         "a",
         0},
    });
}

TEST(CString, FormatsAnyLength)
{
    CString text;
    text.Format("%d-%s-%.2f-%c", 42, "x", 1.5, 'z');
    EXPECT_EQ(text, "42-x-1.50-z");
    text.AppendFormat("/%05u", 7u);
    EXPECT_EQ(text, "42-x-1.50-z/00007");

    const std::string big(100000, 'q');
    // The two brackets make 100002 characters, so a result of this size must not be cut to a fixed
    // buffer.
    text.Format("<%s>", big.c_str());
    EXPECT_EQ(text.GetLength(), 100002);
    EXPECT_EQ(text.Mid(1, 100000), CString(big));

    // The argument may be the text being formatted.
    text = "abc";
    // Both arguments point into the buffer of text, so the result must be complete before that
    // buffer is changed or released.
    text.Format("%s%s", text.GetString(), text.GetString());
    EXPECT_EQ(text, "abcabc");
    text.Format("%s", "");
    EXPECT_TRUE(text.IsEmpty());
}

TEST(CString, ComparesBytesAndLengths)
{
    struct Case {
        CString a, b;
        int compare, noCase;
    };
    // A text that is the start of another sorts before it, even when the extra byte is zero. As
    // unsigned bytes 0xE9 is 233 and sorts after z, 122; as a signed char it would be -23 and sort
    // before it.
    const Case cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "abd", -1, -1},
        {"abc", "ABC", 1, 0},
        {"ab", "abc", -1, -1},
        {"b", "a\xE9", 1, 1},
        {"\xE9", "z", 1, 1},      // bytes compare unsigned
        {"\xC9", "\xE9", -1, -1}, // only ASCII letters fold
        {"", "", 0, 0},
        {CString("a\0b", 3), CString("a\0c", 3), -1, -1},
        {CString("a\0", 2), "a", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a.Str()) + " / " + c.b.Str());
        EXPECT_EQ(c.a.Compare(c.b), c.compare);
        // Swapping the operands must flip the sign, which also holds the results to exactly -1, 0
        // and 1.
        EXPECT_EQ(c.b.Compare(c.a), -c.compare);
        EXPECT_EQ(c.a.CompareNoCase(c.b), c.noCase);
        EXPECT_EQ(c.a == c.b, c.compare == 0);
        EXPECT_EQ(c.a != c.b, c.compare != 0);
        EXPECT_EQ(c.a < c.b, c.compare < 0);
    }
    const CString abc("abc");
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE("abc" == abc);
    EXPECT_TRUE(abc != "abd");
    EXPECT_TRUE(abc < "abd");
    EXPECT_TRUE("abb" < abc);

    // The map orders its keys by operator<, so "a" comes first although it was inserted second.
    std::map<CString, int> sorted{{"b", 2}, {"a", 1}};
    EXPECT_EQ(sorted.begin()->second, 1);
}

TEST(CString, Concatenates)
{
    CString text("ab");
    text += "cd";
    text += 'e';
    text += CString("f\0", 2);
    EXPECT_EQ(text, CString("abcdef\0", 7));
    EXPECT_EQ(CString("x") + "y", "xy");
    EXPECT_EQ("x" + CString("y"), "xy");
    EXPECT_EQ(CString("x") + CString("y"), "xy");
    EXPECT_EQ(CString("x") + 'y', "xy");
    EXPECT_EQ('x' + CString("y"), "xy");
    const LPCSTR view = text;
    // The C string view ends at the first zero byte, so it shows six of the seven bytes.
    EXPECT_STREQ(view, "abcdef");
}

TEST(CString, LendsItsBuffer)
{
    CString text("abc");
    char* buffer = text.GetBuffer(10);
    // GetBuffer(10) gives room for ten characters and the closing zero, hence 11. ReleaseBuffer
    // without a length then takes the text up to the zero, five characters.
    std::snprintf(buffer, 11, "%s", "hello");
    text.ReleaseBuffer();
    EXPECT_EQ(text, "hello");

    buffer = text.GetBuffer(2); // never shorter than the text
    EXPECT_EQ(buffer[4], 'o');
    // An explicit length sets the end directly and cuts "hello" to "hel".
    text.ReleaseBuffer(3);
    EXPECT_EQ(text, "hel");

    buffer = text.GetBufferSetLength(4);
    buffer[3] = 'p';
    text.ReleaseBuffer(4);
    EXPECT_EQ(text, "help");

    // A buffer filled to its end without a zero keeps its full length.
    buffer = text.GetBufferSetLength(2);
    buffer[0] = 'o';
    buffer[1] = 'k';
    text.ReleaseBuffer();
    EXPECT_EQ(text, "ok");
}
