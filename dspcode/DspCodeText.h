#pragma once

// DspCodeText: the code text that the translator appends to, line by line,
// kept in pieces so that a long text is never moved while it grows. Joined
// once at the end behind the text that goes before it, into a string of
// the exact length, each piece freed as soon as it is copied: a
// translation needs little more memory than its result.
//
// The lines are made of many short parts (a mnemonic, an operand, a
// comma), so a part that fits is copied by the loop here rather than by a
// library call: the appending is a tenth of a long translation's work.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DspCodeText {
public:
    void Append(std::string_view text)
    {
        const std::size_t n = text.size();
        if (n > static_cast<std::size_t>(m_limit - m_end)) {
            AppendToNewPiece(text);
            return;
        }
        if (n <= kShortText) {
            // Through a local pointer: a store of a char may alias m_end,
            // which would be read and written again for every byte.
            char* end = m_end;
            for (char c : text)
                *end++ = c;
            m_end = end;
        } else {
            std::memcpy(m_end, text.data(), n);
            m_end += n;
        }
        m_length += n;
    }
    // The length of all the text appended since the last Clear.
    std::size_t Length() const { return m_length; }
    void Clear();

    // head followed by the text; the text is empty afterwards.
    std::string TakeAfter(std::string_view head);
    // The text, left as it is.
    std::string Text() const;

private:
    struct Piece {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t size = 0; // of a piece before the last; the last ends at m_end
    };

    void AppendToNewPiece(std::string_view text);
    // The bytes of piece i in use.
    std::string_view Used(std::size_t i) const;

    static constexpr std::size_t kShortText = 16;
    // The first piece is small, for the short texts of most components;
    // each next one twice the size before it, up to a size large enough
    // that pieces are few and small enough that the one being filled
    // costs nothing much.
    static constexpr std::size_t kFirstPieceBytes = 256;
    static constexpr std::size_t kPieceBytes = 1 << 20;

    std::vector<Piece> m_pieces;
    char* m_end = nullptr;   // where the next text goes in the last piece
    char* m_limit = nullptr; // the end of the last piece
    std::size_t m_length = 0;
};
