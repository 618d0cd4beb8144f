#pragma once

// DspCodeText: the code text that the translator appends to, line by line,
// kept in pieces of a fixed size so that a long text is never moved while
// it grows. Joined once at the end behind the text that goes before it,
// into a string of the exact length, each piece freed as soon as it is
// copied: a translation needs little more memory than its result.

#include <string>
#include <string_view>
#include <vector>

class DspCodeText {
public:
    void Append(std::string_view text)
    {
        if (!m_pieces.empty() && m_pieces.back().size() + text.size() <= kPieceBytes) {
            m_pieces.back() += text;
            m_length += text.size();
        } else {
            AppendToNewPiece(text);
        }
    }
    // The length of all the text appended since the last Clear.
    std::size_t Length() const { return m_length; }
    void Clear();

    // head followed by the text; the text is empty afterwards.
    std::string TakeAfter(std::string_view head);
    // The text, left as it is.
    std::string Text() const;

private:
    void AppendToNewPiece(std::string_view text);

    // Large enough that pieces are few, small enough that the one being
    // filled costs nothing much.
    static constexpr std::size_t kPieceBytes = 1 << 20;

    std::vector<std::string> m_pieces;
    std::size_t m_length = 0;
};
