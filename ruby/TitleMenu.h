#pragma once

// CTitleMenu: a pop-up menu whose first item is a bold title that cannot be
// chosen, and which can hold etched separator lines; both are owner-drawn
// items of the menu. Everything else in it is ordinary menu content.
//
// Threads: the window layer's thread.

#include "platform/CString.h"
#include "platform/GdiplusFont.h"
#include "platform/Menu.h"

#include <memory>

class CTitleMenu : public CMenu {
public:
    CTitleMenu();
    ~CTitleMenu() override;

    // Appends the title item (disabled, no command) with the text.
    void AddTitle(const CString& text);
    // Appends an owner-drawn separator (disabled, no command).
    void AddSeparator();
    const CString& GetTitle() const { return m_title; }

    // A separator is 30 x 12; the title the size of its text in the title
    // font, 12 pixels higher.
    void MeasureItem(MEASUREITEMSTRUCT& measure) const override;
    // The item's rectangle less its bottom 4 pixels in the menu face; on it
    // the title, 8 pixels from the left and centred from top to bottom, or
    // the separator's etched line 5 and 6 pixels below the top.
    void DrawItem(const DRAWITEMSTRUCT& draw) const override;

private:
    std::unique_ptr<Gdiplus::Font> m_titleFont; // bold, 13 pixels high
    CString m_title;
    DWORD m_textColour = 0; // 0x00BBGGRR
};
