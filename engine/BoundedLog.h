#pragma once

// The log text of a component (the serial port's, the network components'):
// entries appended at the end, the oldest whole entries dropped from the
// front once the text is longer than its bound. Appending costs the entry's
// length however long the log is; the text is joined when it is read, once
// per change.
//
// Threads: one at a time (the GUI thread).

#include "platform/CString.h"

#include <cstddef>
#include <deque>

class CBoundedLog {
public:
    explicit CBoundedLog(int maxLength) : m_maxLength(maxLength) {}

    // An entry longer than the bound keeps its last maxLength characters.
    void Append(const CString& entry);
    void Clear();
    const CString& GetText() const;
    int GetLength() const { return m_length; }

private:
    int m_maxLength;
    std::deque<CString> m_entries;
    int m_length = 0;
    mutable CString m_text;
    mutable bool m_joined = true;
};
