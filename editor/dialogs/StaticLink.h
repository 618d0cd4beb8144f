#pragma once

// CStaticLink: a dialog's text that behaves as a hyperlink: underlined, in
// blue until its target was opened and purple after, with the hand cursor
// over it. A click opens the target with the desktop's program (or, in
// message-box mode, shows it in a message box); an empty target is the
// text, taken on the first click and kept. A static of a type above
// SS_RIGHT (an icon or a picture) keeps its own colours and font.
//
// Threads: the window layer's thread.

#include "editor/dialogs/DialogItem.h"

#include <memory>

inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD SS_BITMAP = 0x000E;
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr DWORD SS_TYPEMASK = 0x001F;

class CStaticLink : public CDialogItem {
public:
    static constexpr int kLinkCursor = 5007;

    void Paint(Gdiplus::Graphics& g, const Gdiplus::RectF& box) override;
    void OnClicked() override;
    int GetCursorId() const override { return kLinkCursor; }

    bool IsVisited() const { return m_visited; }
    const CString& GetTarget() const { return m_target; }
    // The colour the text is drawn in now; with its own colours (a type
    // above SS_RIGHT) the dialog's text colour.
    COLORREF GetInkColor() const;

    COLORREF m_unvisitedColor = 0xFF0000;
    COLORREF m_visitedColor = 0x800080;
    bool m_visited = false;
    bool m_messageBoxMode = false;
    CString m_target;

private:
    bool HasOwnLook() const { return (GetStyle() & SS_TYPEMASK) > SS_RIGHT; }
    std::unique_ptr<Gdiplus::Font> m_underlineFont; // made on the first paint
};
