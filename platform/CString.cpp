/*
 * Implements a text class over one std::string, taking int positions and counts and translating
 * them to the string's unsigned sizes. Mid, Left and Right go through Range, which clamps, and
 * search results through Position, which turns "not found" into -1. The trimming overloads meet in
 * TrimLeftOf and TrimRightOf, the formatting ones in AppendFormatV. Writing through GetBuffer must
 * be followed by ReleaseBuffer before the length is used again, because the length is stored and
 * not found from a zero byte.
 */
#include "platform/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

char AsciiLower(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}
char AsciiUpper(char ch)
{
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// Clamps a (first, count) range to the text: negative values count as 0.
std::string_view Range(std::string_view text, int first, int count)
{
    const size_t size = text.size();
    // Capping the start at the size keeps substr from throwing. For "abcdef", first 4 and count 5
    // give from 4 and n 2, so "ef"; a first of -2 counts as 0 without shortening count.
    const size_t from = std::min(static_cast<size_t>(std::max(first, 0)), size);
    const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), size - from);
    return text.substr(from, n);
}

int Position(size_t pos)
{
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

} // namespace

CString::CString(LPCSTR text) : m_text(View(text)) {}

CString::CString(LPCSTR text, int length)
{
    // The length is checked first, as the cast would turn -1 into a huge size. The bytes are taken
    // by count, zeros included; a null pointer is accepted with length 0 only.
    if (length < 0)
        throw std::invalid_argument("CString: negative length");
    if (text)
        m_text.assign(text, static_cast<size_t>(length));
    else if (length > 0)
        throw std::invalid_argument("CString: null text with a length");
}

CString::CString(char ch, int repeat) : m_text(static_cast<size_t>(std::max(repeat, 0)), ch) {}

char CString::GetAt(int index) const
{
    if (index < 0 || index >= GetLength())
        throw std::out_of_range("CString: position outside the text");
    return m_text[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch)
{
    if (index < 0 || index >= GetLength())
        throw std::out_of_range("CString: position outside the text");
    m_text[static_cast<size_t>(index)] = ch;
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}
CString CString::Mid(int first, int count) const
{
    return CString(std::string(Range(View(), first, count)));
}
CString CString::Left(int count) const
{
    return Mid(0, count);
}

CString CString::Right(int count) const
{
    // "hello" with count 3 gives Mid(2, 3), "llo"; a count above the length gives the whole text.
    const int n = std::clamp(count, 0, GetLength());
    return Mid(GetLength() - n, n);
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    return Position(View().find(ch, static_cast<size_t>(start)));
}

int CString::Find(LPCSTR sub, int start) const
{
    return Find(CString(sub), start);
}

int CString::Find(const CString& sub, int start) const
{
    // Unlike the search for a char, a start equal to the length is allowed: an empty sub is found
    // there, at the length itself.
    if (start < 0 || start > GetLength())
        return -1;
    return Position(View().find(sub.View(), static_cast<size_t>(start)));
}

int CString::ReverseFind(char ch) const
{
    return Position(View().rfind(ch));
}

int CString::FindOneOf(LPCSTR chars) const
{
    const std::string_view set = View(chars);
    if (set.empty())
        return -1;
    return Position(View().find_first_of(set));
}

int CString::Replace(char oldCh, char newCh)
{
    int count = 0;
    for (char& ch : m_text)
        if (ch == oldCh) {
            ch = newCh;
            ++count;
        }
    return count;
}

int CString::Replace(const CString& oldText, const CString& newText)
{
    // An empty search text would match again and again at the same position, so the loop below
    // would not end.
    if (oldText.IsEmpty())
        return 0;
    std::string result;
    int count = 0;
    size_t from = 0;
    // The search goes on behind each match in the old text, so inserted text is not searched
    // again: "aaa" with "aa" replaced by "b" becomes "ba", count 1. m_text stays untouched until
    // the loop is over, so either argument may be this very object.
    for (size_t at; (at = m_text.find(oldText.m_text, from)) != std::string::npos; from = at + oldText.m_text.size()) {
        result.append(m_text, from, at - from);
        result += newText.m_text;
        ++count;
    }
    if (count > 0) {
        result.append(m_text, from, std::string::npos);
        m_text = std::move(result);
    }
    return count;
}

int CString::Remove(char ch)
{
    const auto end = std::remove(m_text.begin(), m_text.end(), ch);
    const int count = static_cast<int>(m_text.end() - end);
    m_text.erase(end, m_text.end());
    return count;
}

int CString::Insert(int index, char ch)
{
    return Insert(index, CString(ch));
}

int CString::Insert(int index, const CString& text)
{
    // An index below 0 inserts at the front and one past the end appends; std::string::insert
    // alone would throw.
    m_text.insert(static_cast<size_t>(std::clamp(index, 0, GetLength())), text.m_text);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // erase itself cuts a count that runs past the end; an index outside the text changes nothing.
    if (index >= 0 && index < GetLength() && count > 0)
        m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString& CString::MakeLower()
{
    std::transform(m_text.begin(), m_text.end(), m_text.begin(), AsciiLower);
    return *this;
}

CString& CString::MakeUpper()
{
    std::transform(m_text.begin(), m_text.end(), m_text.begin(), AsciiUpper);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_text.begin(), m_text.end());
    return *this;
}

CString& CString::TrimLeftOf(std::string_view chars)
{
    // When every byte is in chars the search gives npos, which min turns into the full size, so
    // the text becomes empty.
    m_text.erase(0, std::min(m_text.find_first_not_of(chars), m_text.size()));
    return *this;
}

CString& CString::TrimRightOf(std::string_view chars)
{
    const size_t last = m_text.find_last_not_of(chars);
    m_text.erase(last == std::string::npos ? 0 : last + 1);
    return *this;
}

CString& CString::Trim()
{
    return TrimRightOf(kWhiteSpace).TrimLeftOf(kWhiteSpace);
}
CString& CString::Trim(char ch)
{
    return TrimRight(ch).TrimLeft(ch);
}
CString& CString::Trim(LPCSTR chars)
{
    return TrimRight(chars).TrimLeft(chars);
}
CString& CString::TrimLeft()
{
    return TrimLeftOf(kWhiteSpace);
}
CString& CString::TrimLeft(char ch)
{
    return TrimLeftOf(std::string_view(&ch, 1));
}
CString& CString::TrimLeft(LPCSTR chars)
{
    return TrimLeftOf(View(chars));
}
CString& CString::TrimRight()
{
    return TrimRightOf(kWhiteSpace);
}
CString& CString::TrimRight(char ch)
{
    return TrimRightOf(std::string_view(&ch, 1));
}
CString& CString::TrimRight(LPCSTR chars)
{
    return TrimRightOf(View(chars));
}

void CString::Format(LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void CString::FormatV(LPCSTR format, va_list args)
{
    // Formatted aside first: the arguments may point into this text.
    CString result;
    result.AppendFormatV(format, args);
    m_text = std::move(result.m_text);
}

void CString::AppendFormatV(LPCSTR format, va_list args)
{
    // vsnprintf uses up the list it is given, so the measuring pass runs on a copy and the writing
    // pass on args, which the caller may not read from again.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        throw std::invalid_argument("CString::Format: bad format or text too long");
    std::string formatted(static_cast<size_t>(length), '\0');
    // vsnprintf writes the terminating zero into the string's own terminator slot.
    std::vsnprintf(formatted.data(), formatted.size() + 1, format, args);
    m_text += formatted;
}

int CString::Compare(const CString& other) const
{
    // std::string compares as char_traits<char>, which orders like unsigned bytes.
    return Sign(m_text.compare(other.m_text));
}

int CString::CompareNoCase(const CString& other) const
{
    // Only the common length is compared in the loop. The casts to BYTE matter where char is
    // signed: 0xE9 must sort after "z", not before it as a negative number.
    const size_t n = std::min(m_text.size(), other.m_text.size());
    for (size_t i = 0; i < n; ++i) {
        const BYTE a = static_cast<BYTE>(AsciiLower(m_text[i]));
        const BYTE b = static_cast<BYTE>(AsciiLower(other.m_text[i]));
        if (a != b)
            return a < b ? -1 : 1;
    }
    // The common part is equal, so the longer text is the greater: "ab" against "ABC" has n 2 and
    // gives 0 - 1, that is -1.
    return Sign(static_cast<int>(m_text.size() > n) - static_cast<int>(other.m_text.size() > n));
}

LPSTR CString::GetBuffer(int minLength)
{
    // Growing fills up with zero bytes and makes minLength the length at once; a smaller minLength
    // changes nothing. The pointer holds only until the text next changes its size.
    if (minLength > GetLength())
        m_text.resize(static_cast<size_t>(minLength));
    return m_text.data();
}

LPSTR CString::GetBufferSetLength(int length)
{
    if (length < 0)
        throw std::invalid_argument("CString::GetBufferSetLength: negative length");
    m_text.resize(static_cast<size_t>(length));
    return m_text.data();
}

// A newLength beyond the current size is cut to it, so this can shorten the text but not lengthen
// it.
void CString::ReleaseBuffer(int newLength)
{
    // The buffer ends in std::string's own terminator, so strnlen stays inside.
    const size_t length = newLength < 0 ? ::strnlen(m_text.data(), m_text.size())
                                        : std::min(static_cast<size_t>(newLength), m_text.size());
    m_text.resize(length);
}

CString& CString::operator+=(const CString& other)
{
    m_text += other.m_text;
    return *this;
}

CString& CString::operator+=(LPCSTR other)
{
    m_text += View(other);
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_text += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    return CString(a) += b;
}
CString operator+(const CString& a, LPCSTR b)
{
    return CString(a) += b;
}
CString operator+(LPCSTR a, const CString& b)
{
    return CString(a) += b;
}
CString operator+(const CString& a, char b)
{
    return CString(a) += b;
}
CString operator+(char a, const CString& b)
{
    return CString(a) += b;
}
