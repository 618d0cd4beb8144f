/*
 * Splits, joins, trims and escapes strings, and converts GUIDs to and from text. The functions
 * share no mutable state: results go into the return value or the caller's reference arguments,
 * and the list functions append to what is there. EscapeControlChars and UnescapeControlChars work
 * from one table, and StringToGuid relies on ParseGuid and ReadHex to check the text strictly by
 * position.
 */
#include "engine/TextUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

CString FormatString(LPCSTR format, ...)
{
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    return text;
}

void SplitString(const CString& text, CStringVector& out, const CString& separator, bool trimFirst,
                 bool linesAsSeparators)
{
    CString work = text;
    // Has to precede the line break conversion: with ',' as separator, "a\r\n" would otherwise
    // become "a," and yield an extra empty piece.
    if (trimFirst)
        work.TrimRight();
    if (linesAsSeparators && separator != CString("\r\n")) {
        // A separator at the end of a line counts once with its line break: "a,\r\nb" becomes
        // "a,b" and not "a,,b".
        work.Replace(separator + "\r\n", separator);
        work.Replace(CString("\r\n"), separator);
    }
    // A white space separator such as a tab is also trimmed at both ends, so no empty pieces arise
    // there.
    work.Trim();
    if (work.IsEmpty())
        return;
    // Without a separator the whole text is one piece.
    if (separator.IsEmpty()) {
        out.push_back(work);
        return;
    }
    int start = 0;
    for (;;) {
        // "a,,b" gives "a", "" and "b"; the last piece runs to the end of the text.
        int found = work.Find(separator, start);
        CString piece = found < 0 ? work.Mid(start) : work.Mid(start, found - start);
        out.push_back(piece.Trim());
        if (found < 0)
            return;
        start = found + separator.GetLength();
    }
}

void JoinStrings(const CStringVector& list, CString& text, const CString& separator, bool skipEmpty)
{
    // Tracks the first item written, not the first in the list, so skipped empty items leave no
    // stray separator: "a", "", "b" gives "a,b" with skipEmpty and "a,,b" without.
    bool first = true;
    for (const CString& item : list) {
        if (skipEmpty && item.IsEmpty())
            continue;
        if (!first)
            text += separator;
        text += item;
        first = false;
    }
}

CString CutHead(CString& text, LPCSTR separator)
{
    int found = separator ? text.Find(separator) : -1;
    // A null separator has already set found to -1, so separator[0] is read only for a real
    // string.
    if (found < 0 || !separator[0]) {
        CString head = text;
        text.Empty();
        return head;
    }
    CString head = text.Left(found);
    // Only one character is skipped, even for a longer separator: "a::b" cut at "::" returns "a"
    // and leaves ":b".
    text = text.Mid(found + 1);
    return head;
}

void SplitAtSeparator(const CString& text, LPCSTR separator, CString& head, CString& tail)
{
    // These values stand as the result when no separator is found.
    head = text;
    tail.Empty();
    int found = separator && separator[0] ? text.Find(separator) : -1;
    if (found < 0)
        return;
    head = text.Left(found);
    tail = text.Mid(found + 1);
}

bool StartsWith(const CString& text, const CString& prefix)
{
    return !prefix.IsEmpty() && text.Left(prefix.GetLength()) == prefix;
}

bool StartsWithNoCase(const CString& text, const CString& prefix)
{
    return !prefix.IsEmpty() && text.GetLength() >= prefix.GetLength()
           && text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

void RemoveChars(CString& text, LPCSTR chars)
{
    for (; chars && *chars; ++chars)
        text.Remove(*chars);
}

CString AddTrailingBackslash(const CString& path)
{
    // An empty path must stay empty: adding the separator would turn it into the root folder, and
    // there is no last character to look at.
    if (path.IsEmpty())
        return path;
    char last = path[path.GetLength() - 1];
    return last == '\\' || last == '/' ? path : path + kPathSeparator;
}

namespace {

struct ControlEscape {
    char raw;
    char code; // the letter after the backslash
};

// Used in both directions, so each raw character and each code may appear only once. The backslash
// row keeps a literal backslash followed by 't' from being read back as a tab.
constexpr ControlEscape kControlEscapes[] = {
    {'\\', '\\'},
    {'\t', 't'},
    {'\r', 'r'},
    {'\n', 'n'},
};

} // namespace

bool EscapeControlChars(CString& text)
{
    CString out;
    bool replaced = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        char ch = text[i];
        const ControlEscape* escape = nullptr;
        for (const ControlEscape& row : kControlEscapes)
            if (row.raw == ch)
                escape = &row;
        if (escape) {
            out += '\\';
            out += escape->code;
            replaced = true;
        } else {
            out += ch;
        }
    }
    text = out;
    return replaced;
}

// One pass from left to right, so that an escaped backslash before a letter
// stays a backslash and the letter.
bool UnescapeControlChars(CString& text)
{
    CString out;
    bool replaced = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        char ch = text[i];
        // A backslash at the end of the text, or before a character without a row, is copied as it
        // stands.
        if (ch == '\\' && i + 1 < text.GetLength()) {
            const ControlEscape* escape = nullptr;
            for (const ControlEscape& row : kControlEscapes)
                if (row.code == text[i + 1])
                    escape = &row;
            if (escape) {
                out += escape->raw;
                // Steps over the code letter, so that the second backslash of an escaped pair does
                // not start another escape.
                ++i;
                replaced = true;
                continue;
            }
        }
        out += ch;
    }
    text = out;
    return replaced;
}

CString GuidToString(const GUID& guid)
{
    const BYTE* d = guid.Data4;
    return FormatString("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(guid.Data1),
                        guid.Data2, guid.Data3, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
}

namespace {

// Reads `digits` hex digits at pos; false on any other character.
bool ReadHex(const CString& text, int& pos, int digits, unsigned long& value)
{
    // The caller must ensure that pos + digits stays within the text. On success pos ends just
    // after the last digit read.
    value = 0;
    for (int i = 0; i < digits; ++i, ++pos) {
        char ch = text[pos];
        int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                             : -1;
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<unsigned long>(digit);
    }
    return true;
}

bool ParseGuid(const CString& text, GUID& guid)
{
    // 38 is 32 hex digits, 4 dashes and 2 braces; checking it first keeps the fixed positions
    // below in range.
    if (text.GetLength() != 38 || text[0] != '{' || text[37] != '}')
        return false;
    // With the brace at 0, groups of 8, 4, 4 and 4 digits put the dashes at 9, 14, 19 and 24.
    for (int dash : {9, 14, 19, 24})
        if (text[dash] != '-')
            return false;
    int pos = 1;
    unsigned long value = 0;
    if (!ReadHex(text, pos, 8, value))
        return false;
    guid.Data1 = static_cast<DWORD>(value);
    ++pos;
    if (!ReadHex(text, pos, 4, value))
        return false;
    guid.Data2 = static_cast<WORD>(value);
    ++pos;
    if (!ReadHex(text, pos, 4, value))
        return false;
    guid.Data3 = static_cast<WORD>(value);
    ++pos;
    for (int i = 0; i < 8; ++i) {
        // After two bytes pos is 24, the last dash; the other six bytes fill 25 to 36, up to the
        // closing brace.
        if (i == 2)
            ++pos; // the last dash
        if (!ReadHex(text, pos, 2, value))
            return false;
        guid.Data4[i] = static_cast<BYTE>(value);
    }
    return true;
}

} // namespace

bool StringToGuid(const CString& text, GUID& guid)
{
    guid = GUID{};
    if (text.IsEmpty())
        return true;
    // ParseGuid fills its result field by field and may fail halfway, so it works on a local and
    // the caller never gets a partial GUID.
    GUID parsed{};
    if (!ParseGuid(text, parsed))
        return false;
    guid = parsed;
    return true;
}

void CopyToStringArray(const CStringVector& list, CStringVector& array)
{
    array.insert(array.end(), list.begin(), list.end());
}
