#pragma once

// CString: a text of ANSI bytes (the ANSI code page is Windows-1252). The
// length is kept apart from the bytes, so embedded zero bytes survive every
// operation that works by length (copies, Mid, Find, comparisons, archives);
// only the LPCSTR view ends at the first zero. Positions and counts are int,
// as callers pass them; out-of-range values are clamped the way callers
// expect (Mid, Left, Right, Insert, Delete) or answered with -1 (Find).
//
// Case mapping and trimming follow the "C" locale: only the ASCII letters
// change case and only ASCII white space is trimmed.

#include "platform/WinTypes.h"

#include <compare>
#include <cstdarg>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(LPCSTR text); // a null pointer gives the empty text
    CString(LPCSTR text, int length);
    explicit CString(char ch, int repeat = 1);
    CString(const std::string& text) : m_text(text) {}
    CString(std::string&& text) : m_text(std::move(text)) {}

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    // Positions outside 0..GetLength()-1 throw std::out_of_range.
    char GetAt(int index) const;
    void SetAt(int index, char ch);
    char operator[](int index) const { return GetAt(index); }

    operator LPCSTR() const { return m_text.c_str(); }
    LPCSTR GetString() const { return m_text.c_str(); }
    const std::string& Str() const { return m_text; }

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;

    int Find(char ch, int start = 0) const;
    int Find(LPCSTR sub, int start = 0) const;
    int Find(const CString& sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR chars) const;

    // Each returns the number of replacements or removals made.
    int Replace(char oldCh, char newCh);
    int Replace(const CString& oldText, const CString& newText);
    int Remove(char ch);
    // Each returns the new length.
    int Insert(int index, char ch);
    int Insert(int index, const CString& text);
    int Delete(int index, int count = 1);

    CString& MakeLower();
    CString& MakeUpper();
    CString& MakeReverse();

    CString& Trim();
    CString& Trim(char ch);
    CString& Trim(LPCSTR chars);
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(LPCSTR chars);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(LPCSTR chars);

    // printf formatting, of any length. Pass a CString as (LPCSTR)s or
    // s.GetString(): the compiler checks every argument against the format.
    void Format(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(LPCSTR format, va_list args);
    void AppendFormatV(LPCSTR format, va_list args);

    // Byte-wise comparisons (unsigned bytes, then length); < 0, 0 or > 0.
    int Compare(const CString& other) const;
    int CompareNoCase(const CString& other) const;

    // Direct access to at least minLength bytes; the text keeps its old
    // bytes. ReleaseBuffer(-1) takes the length up to the first zero byte.
    LPSTR GetBuffer(int minLength);
    LPSTR GetBuffer() { return GetBuffer(0); }
    LPSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    CString& operator+=(const CString& other);
    CString& operator+=(LPCSTR other);
    CString& operator+=(char ch);

    // Comparisons with a CString or an LPCSTR; the LPCSTR forms keep the
    // compiler from comparing the two pointers instead.
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, LPCSTR b) { return a.View() == View(b); }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.Compare(b) <=> 0; }
    friend std::strong_ordering operator<=>(const CString& a, LPCSTR b) { return a.Compare(CString(b)) <=> 0; }

private:
    static std::string_view View(LPCSTR text) { return text ? std::string_view(text) : std::string_view(); }
    std::string_view View() const { return m_text; }
    CString& TrimLeftOf(std::string_view chars);
    CString& TrimRightOf(std::string_view chars);

    std::string m_text;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCSTR b);
CString operator+(LPCSTR a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);
