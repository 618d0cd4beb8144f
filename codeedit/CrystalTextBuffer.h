#pragma once

// CCrystalTextBuffer: the text of a code editor as lines, each with a
// 32-bit flag word (error marks, bookmarks), lines ended by "\r\n" when
// the text is read back. Every change goes through InsertText and
// DeleteText, which record it for undo with the edit's action code; Undo
// and Redo replay whole groups (one user command each).
//
// Text is kept as bytes: any byte but the line ends "\r", "\n" and
// "\r\n" (NUL included) stands in a line as it is. GUI thread only.

#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

// A position in the text: a line and a byte column in it.
struct TextPos {
    int line = 0;
    int column = 0;

    friend bool operator==(const TextPos&, const TextPos&) = default;
    friend auto operator<=>(const TextPos&, const TextPos&) = default;
};

class CCrystalTextBuffer {
public:
    // Notified after every change of the text, with the first line that
    // changed; lines after it may have moved.
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnTextChanged(int firstLine) = 0;
    };

    CCrystalTextBuffer();

    // Replaces the whole text (lines split at "\r\n", "\r" or "\n"),
    // clears every flag and the undo history.
    void SetText(std::string_view text);
    // The whole text, lines joined by "\r\n".
    CString GetText() const;
    // The text from start to end (end not included), lines joined by "\r\n".
    std::string GetText(TextPos start, TextPos end) const;

    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    int GetLineLength(int line) const;
    const std::string& GetLine(int line) const;
    DWORD GetLineFlags(int line) const;
    // Sets or clears bits on a line; with moveFromOthers, setting them
    // first clears them on every other line. Lines outside the text are
    // ignored.
    void SetLineFlags(int line, DWORD bits, bool on, bool moveFromOthers = false);
    // Clears bits on every line.
    void ClearLineFlags(DWORD bits);
    // The nearest position inside the text.
    TextPos Clamp(TextPos pos) const;

    // Inserts text at pos; returns the position after it.
    TextPos InsertText(TextPos pos, std::string_view text, int action);
    // Deletes the text from start to end.
    void DeleteText(TextPos start, TextPos end, int action);

    // An undo group gathers the changes of one command; changes outside a
    // group are a group each.
    void BeginUndoGroup();
    void EndUndoGroup();
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // Undoes or redoes the last group; returns where the caret goes (the
    // position after the last change replayed), or false when there is none.
    bool Undo(TextPos& caret);
    bool Redo(TextPos& caret);
    // The action code of the last group recorded, or 0.
    int GetLastAction() const { return m_undo.empty() || m_undo.back().empty() ? 0 : m_undo.back().back().action; }

    void SetListener(IListener* listener) { m_listener = listener; } // borrowed

private:
    struct Line {
        std::string text;
        DWORD flags = 0;
    };
    struct Change {
        bool insert;
        TextPos start;
        TextPos end; // of the inserted or deleted text
        std::string text;
        int action;
    };
    using Group = std::vector<Change>;

    TextPos Insert(TextPos pos, std::string_view text);
    void Delete(TextPos start, TextPos end);
    void Record(Change change);
    void Notify(int firstLine);

    std::vector<Line> m_lines;
    std::vector<Group> m_undo;
    std::vector<Group> m_redo;
    int m_groupDepth = 0;
    bool m_groupOpen = false; // a group has been started for the current command
    IListener* m_listener = nullptr;
};
