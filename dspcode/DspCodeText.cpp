/*
 * Takes over from the inline Append when a text does not fit, and joins the pieces at the end. A
 * text is never split between pieces, so a piece may end with unused bytes. Joining therefore goes
 * by the used size, which for the last piece comes from m_end.
 */
#include "dspcode/DspCodeText.h"

#include <algorithm>

void DspCodeText::AppendToNewPiece(std::string_view text)
{
    // Recorded before m_end moves to the new piece, as Used can no longer work it out afterwards.
    if (!m_pieces.empty())
        m_pieces.back().size = static_cast<std::size_t>(m_end - m_pieces.back().bytes.get());
    // Sizes run 256, 512, 1024 and so on up to 1 MiB; a longer text gets a piece of its own
    // length.
    const std::size_t next = m_pieces.empty() ? kFirstPieceBytes : std::min(2 * m_pieces.back().capacity, kPieceBytes);
    Piece& piece = m_pieces.emplace_back();
    piece.capacity = std::max(next, text.size());
    piece.bytes = std::make_unique_for_overwrite<char[]>(piece.capacity);
    std::memcpy(piece.bytes.get(), text.data(), text.size());
    m_end = piece.bytes.get() + text.size();
    m_limit = piece.bytes.get() + piece.capacity;
    m_length += text.size();
}

std::string_view DspCodeText::Used(std::size_t i) const
{
    const Piece& piece = m_pieces[i];
    const std::size_t size =
        i + 1 == m_pieces.size() ? static_cast<std::size_t>(m_end - piece.bytes.get()) : piece.size;
    return std::string_view(piece.bytes.get(), size);
}

void DspCodeText::Clear()
{
    m_pieces.clear();
    m_end = nullptr;
    m_limit = nullptr;
    m_length = 0;
}

std::string DspCodeText::TakeAfter(std::string_view head)
{
    std::string text;
    text.reserve(head.size() + m_length);
    text += head;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        text += Used(i);
        m_pieces[i].bytes.reset();
    }
    Clear();
    return text;
}

std::string DspCodeText::Text() const
{
    std::string text;
    text.reserve(m_length);
    for (std::size_t i = 0; i < m_pieces.size(); ++i)
        text += Used(i);
    return text;
}
