/*
 * Builds texts from single bytes, holding the unfinished text in m_text from one Take to the next.
 */
#include "components/hardware/SerialFraming.h"

#include "components/hardware/HexText.h"

void CSerialFraming::Take(unsigned char byte, bool hex, bool framing, unsigned char terminator,
                          const std::function<void(const CString&)>& deliver)
{
    const CString piece = hex ? HexOf(&byte, 1) : CString(reinterpret_cast<const char*>(&byte), 1);
    if (!framing) {
        deliver(piece);
        return;
    }
    // The raw byte is compared, in hex too; two terminators in a row deliver an empty text.
    if (byte == terminator) {
        deliver(m_text);
        m_text.Empty();
        return;
    }
    m_text += piece;
    if (m_text.GetLength() >= kMaxTextLength) {
        deliver(m_text);
        m_text.Empty();
    }
}
