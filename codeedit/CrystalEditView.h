#pragma once

// CCrystalEditView: the editing of a text view over a CCrystalTextBuffer:
// caret and selection, the keyboard and mouse commands, clipboard, undo
// and redo, find and replace, bookmarks on the lines' flags, and scrolling
// by line. It draws nothing itself: the class over it paints the lines
// (margin and text) from the state this view keeps, and learns of every
// undoable edit through OnEditOperation with its action code.
//
// Positions are byte columns; on screen a tab reaches the next multiple of
// kTabSize columns and every other byte takes one character cell.
//
// GUI thread only.

#include "codeedit/CrystalTextBuffer.h"
#include "platform/Geometry.h"

#include <string>
#include <string_view>

class CCrystalEditView {
public:
    // Action codes of the undoable edits.
    enum EditAction {
        kActionPaste = 1,
        kActionDeleteSelection = 2,
        kActionCut = 3,
        kActionTyping = 4,
        kActionBackspace = 5,
        kActionIndent = 6,
        kActionDragDrop = 7,
        kActionReplace = 8,
        kActionDelete = 9,
        kActionAutoIndent = 10,
    };
    static constexpr int kTabSize = 4;
    // Flag bits of a line: the numbered bookmarks 0-9 and the plain one.
    static constexpr DWORD kNumberedBookmarkBit0 = 0x00200000;
    static constexpr DWORD kNumberedBookmarks = 0x7FE00000;
    static constexpr DWORD kPlainBookmark = 0x80000000;
    static constexpr DWORD kAllBookmarks = kNumberedBookmarks | kPlainBookmark;
    static constexpr int kWheelLines = 3;

    CCrystalEditView() = default;
    virtual ~CCrystalEditView() = default;
    CCrystalEditView(const CCrystalEditView&) = delete;
    CCrystalEditView& operator=(const CCrystalEditView&) = delete;

    // The buffer the view edits; borrowed, may be null.
    virtual CCrystalTextBuffer* LocateTextBuffer() const = 0;

    // Keyboard: virtual keys with the modifier state, typed characters.
    // Beside the editing keys: F3 finds the last search again forward and
    // Shift+F3 backward; Ctrl+F2 toggles the plain bookmark and F2 goes to
    // the next bookmark; Ctrl+Shift+0..9 toggle the numbered bookmarks and
    // Ctrl+0..9 go to them. (The window over the view opens its find and
    // replace boxes.)
    void OnKeyDown(UINT key, bool shift, bool control);
    void OnChar(UINT character);
    // Mouse, in client pixels: a press puts the caret there (with shift it
    // extends the selection), moving with the button down selects, a
    // double click selects the word; the wheel scrolls kWheelLines lines
    // per notch (120).
    void OnLButtonDown(CPoint point, bool shift);
    void OnMouseMove(CPoint point, bool buttonDown);
    void OnLButtonUp(CPoint point);
    void OnLButtonDblClk(CPoint point);
    void OnMouseWheel(short delta);

    // Commands.
    void Copy();
    void Cut();
    void Paste();
    // X11 style: a middle click at point pastes the primary selection
    // there, and a finished selection becomes the primary selection.
    void PastePrimarySelection(CPoint point);
    void NoteSelection();
    void Undo();
    void Redo();
    void SelectAll();
    // Searches from the caret (forward, or backward from the selection's
    // start) and wraps around; selects the match.
    // Each search is remembered as the last one, which F3 repeats.
    bool FindText(std::string_view what, bool matchCase, bool wholeWord, bool forward = true);
    bool FindAgain(bool forward);
    struct SearchSettings {
        std::string what, with;
        bool matchCase = false, wholeWord = false;
    };
    const SearchSettings& GetLastSearch() const { return m_lastSearch; }
    void SetLastReplacement(std::string_view with) { m_lastSearch.with = with; }
    // Replaces the selection when it is a match of what (then finds the
    // next); ReplaceAll replaces every match, one undo step.
    bool ReplaceSelection(std::string_view what, std::string_view with, bool matchCase, bool wholeWord);
    int ReplaceAll(std::string_view what, std::string_view with, bool matchCase, bool wholeWord);
    // Bookmarks at the caret's line. Numbered bookmark k (0-9) is on at most
    // one line and a line holds at most one; the plain one only goes on a
    // line without a numbered one.
    void ToggleBookmark(int number);
    void ToggleBookmark();
    void GoToBookmark(int number);
    void GoToNextBookmark();
    bool HasBookmarks() const { return m_bookmarksExist; }
    void SetBookmarksExist(bool exist) { m_bookmarksExist = exist; }
    // Moves text, as dropped by the mouse: the selection goes to pos.
    void MoveSelection(TextPos pos);

    // Caret and selection.
    TextPos GetCursorPos() const { return m_caret; }
    void SetCursorPos(TextPos pos);
    void SetSelection(TextPos anchor, TextPos caret);
    bool HasSelection() const { return m_anchor != m_caret; }
    TextPos GetSelectionStart() const { return std::min(m_anchor, m_caret); }
    TextPos GetSelectionEnd() const { return std::max(m_anchor, m_caret); }
    std::string GetSelectedText() const;
    // The part of line that is selected, as columns [first, last), and
    // whether the selection goes on past the line's end.
    bool GetLineSelection(int line, int& first, int& last, bool& pastEnd) const;

    // Scrolling and the metrics of the lines.
    int GetTopLine() const { return m_topLine; }
    void ScrollToLine(int line);
    int GetOffsetChar() const { return m_offsetChar; }
    void ScrollToChar(int column);
    void EnsureVisible(TextPos pos);
    int GetLineHeight() const { return m_lineHeight; }
    int GetCharWidth() const { return m_charWidth; }
    void SetLineMetrics(int charWidth, int lineHeight);
    // The area the lines are drawn into, in client pixels.
    void SetViewSize(int width, int height);
    int GetViewWidth() const { return m_viewWidth; }
    int GetViewHeight() const { return m_viewHeight; }
    int GetScreenLines() const;
    // Where the text starts, after the margin.
    virtual int GetMarginWidth() const { return 0; }
    // Screen column of a byte column, and the byte column at a screen column.
    int ScreenColumn(int line, int column) const;
    int ColumnAtScreen(int line, int screenColumn) const;
    // Whether the view has the keyboard focus, for the caret's drawing.
    bool HasFocus() const { return m_focused; }
    void SetFocus(bool focused) { m_focused = focused; }

    // Auto-indent: a typed line end copies the leading blanks of its line.
    void SetAutoIndent(bool on) { m_autoIndent = on; }

protected:
    // An undoable edit has been made (after it is in the buffer).
    virtual void OnEditOperation(int /*action*/) {}
    // Undo or redo has changed the text.
    virtual void OnUndoRedo() {}
    // Lines from first on need drawing again (-1: all).
    virtual void InvalidateLines(int /*first*/) {}

private:
    CCrystalTextBuffer* Buffer() const { return LocateTextBuffer(); }
    void MoveCaret(TextPos pos, bool extend);
    void TypeText(std::string_view text);
    void PasteText(const CString& text);
    bool DeleteSelection(int action);
    void IndentLines(bool untab);
    TextPos WordLeft(TextPos pos) const;
    TextPos WordRight(TextPos pos) const;
    TextPos PositionAt(CPoint point) const;
    bool MatchAt(TextPos pos, std::string_view what, bool matchCase, bool wholeWord) const;
    bool Find(TextPos from, std::string_view what, bool matchCase, bool wholeWord, bool forward, TextPos& found) const;
    void AfterEdit(int action);

    TextPos m_anchor;
    TextPos m_caret;
    int m_wantedScreenColumn = 0; // kept by up and down
    int m_topLine = 0;
    int m_offsetChar = 0;
    int m_charWidth = 8;
    int m_lineHeight = 16;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    bool m_selecting = false; // the mouse button is down
    bool m_bookmarksExist = false;
    SearchSettings m_lastSearch;
    bool m_focused = false;
    bool m_autoIndent = true;
};
