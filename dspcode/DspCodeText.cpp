#include "dspcode/DspCodeText.h"

#include <algorithm>
#include <utility>

void DspCodeText::AppendToNewPiece(std::string_view text)
{
    // The first piece grows as short texts need; the others are made as
    // large as a piece at once, or as the text when it is longer.
    if (m_pieces.empty() || !m_pieces.back().empty())
        m_pieces.emplace_back();
    if (m_pieces.size() > 1)
        m_pieces.back().reserve(std::max(kPieceBytes, text.size()));
    m_pieces.back() += text;
    m_length += text.size();
}

void DspCodeText::Clear()
{
    m_pieces.clear();
    m_length = 0;
}

std::string DspCodeText::TakeAfter(std::string_view head)
{
    std::string text;
    text.reserve(head.size() + m_length);
    text += head;
    for (std::string& piece : m_pieces)
        text += std::exchange(piece, std::string());
    Clear();
    return text;
}

std::string DspCodeText::Text() const
{
    std::string text;
    text.reserve(m_length);
    for (const std::string& piece : m_pieces)
        text += piece;
    return text;
}
