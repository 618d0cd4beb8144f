#pragma once

// The exception the system throws with a plain message, for example
// "GetXmm called on non XMM". The boundary that catches it shows GetText().

#include "platform/CString.h"

#include <exception>

class CTextException : public std::exception {
public:
    explicit CTextException(const CString& text) : m_text(text) {}
    explicit CTextException(LPCSTR text) : m_text(text) {}

    const CString& GetText() const { return m_text; }
    const char* what() const noexcept override;

private:
    CString m_text;
};
