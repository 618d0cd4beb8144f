#pragma once

// How the serial port component makes texts of the bytes it reads: each
// byte as it is, or as two hex digits; with framing a text ends at the end
// byte (which it leaves out) or once it holds kMaxTextLength characters,
// without framing every byte is a text of its own. The I/O thread's only.

#include "platform/CString.h"

#include <functional>

class CSerialFraming {
public:
    static constexpr int kMaxTextLength = 65536;

    // The byte read; deliver gets every text it ends.
    void Take(unsigned char byte, bool hex, bool framing, unsigned char terminator,
              const std::function<void(const CString&)>& deliver);
    // Forgets the text begun.
    void Clear() { m_text.Empty(); }
    int GetPendingLength() const { return m_text.GetLength(); }

private:
    CString m_text;
};
