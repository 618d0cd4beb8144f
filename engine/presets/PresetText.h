#pragma once

// The preset table text's values as the preset components write and read
// them. Floats are written with six decimals; texts are escaped (tab, line
// breaks and backslash as \t, \r, \n and \\). Reading consumes the text
// from the front with these token rules:
//   float token    spaces and tabs skipped, then the longest run of 0-9,
//                  '-', '+', 'e', 'E' and '.'; empty: the default
//   integer token  the same with 0-9, '-' and '+'
//   text field     spaces and tabs skipped, then everything up to a tab, a
//                  line break or the end (which stays), unescaped; empty
//                  at a line break or the end: the default
//   rest of line   everything before the next line break
// Numbers are written and read the same whatever the process's locale.

#include "platform/CString.h"

#include <cstddef>
#include <optional>
#include <string>

// "%.6f" of the value.
CString FormatPresetFloat(float value);
// The text with its control characters escaped.
CString EscapePresetText(const CString& text);

class CPresetTextReader {
public:
    explicit CPresetTextReader(const CString& text) : m_text(text.Str()) {}

    bool AtEnd() const { return m_position >= Length(); }
    // Puts text in front of what is left, to be read next.
    void PutBack(const CString& text) { m_text.insert(m_position, text.Str()); }

    void SkipBlanks();     // spaces and tabs
    void SkipWhiteSpace(); // spaces, tabs and line breaks
    void SkipRestOfLine(); // up to the line break, which stays

    // After white space: keyword in any letter case, taken when it is there.
    bool TakeKeyword(const char* keyword);
    // After spaces and tabs: the character, taken when it is there.
    bool TakeChar(char c);

    float TakeFloat(float fallback);
    // Nothing for an empty run; values beyond 32 bits are clamped.
    std::optional<int> TakeInt();
    CString TakeField(const CString& fallback);

private:
    std::size_t Length() const { return m_text.size(); }
    // The longest run from the position of characters in set; taken.
    std::string TakeRun(const char* set);

    std::string m_text;
    std::size_t m_position = 0;
};
