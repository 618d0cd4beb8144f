#pragma once

// Small services on the system's strings (CP1252 byte strings): formatting,
// splitting and joining, prefix tests, removal and escaping of characters,
// and the registry text form of GUIDs.

#include "platform/CString.h"
#include "platform/Guid.h"

#include <vector>

using CStringVector = std::vector<CString>;

// Paths on this system separate folders with '/'.
constexpr char kPathSeparator = '/';

CString FormatString(LPCSTR format, ...) __attribute__((format(printf, 1, 2)));

// Appends the pieces of text between separators, each with its surrounding
// white space removed; empty pieces stay. See the definition for the steps.
void SplitString(const CString& text, CStringVector& out, const CString& separator, bool trimFirst,
                 bool linesAsSeparators);

// Appends the strings to text with the separator between consecutive ones.
void JoinStrings(const CStringVector& list, CString& text, const CString& separator, bool skipEmpty);

// Cuts text at the first occurrence of separator: returns what comes before
// it and leaves in text what follows its first character. Without an
// occurrence (or without a separator) returns all of text and empties it.
CString CutHead(CString& text, LPCSTR separator);

// head and tail around the first occurrence of separator's first character;
// head = text and tail empty without one.
void SplitAtSeparator(const CString& text, LPCSTR separator, CString& head, CString& tail);

// False for an empty prefix.
bool StartsWith(const CString& text, const CString& prefix);
bool StartsWithNoCase(const CString& text, const CString& prefix);

void RemoveChars(CString& text, LPCSTR chars);

// path + '/', unless path is empty or already ends in '/' or '\'.
CString AddTrailingBackslash(const CString& path);

// Backslash, tab, carriage return and line feed as \\, \t, \r and \n; the
// two are exact inverses. Each answers whether it replaced anything.
bool EscapeControlChars(CString& text);
bool UnescapeControlChars(CString& text);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", 38 characters.
CString GuidToString(const GUID& guid);
// The form above, hex digits of either case; the empty text gives the null
// GUID. Bad text: false and the null GUID.
bool StringToGuid(const CString& text, GUID& guid);

void CopyToStringArray(const CStringVector& list, CStringVector& array);
