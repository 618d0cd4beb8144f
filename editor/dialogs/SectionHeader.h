#pragma once

// CSectionHeader: a dialog's text drawn as a section heading: bold
// "Tahoma" 13 pixels at the control's top-left corner in dark grey, on a
// transparent background. Nothing changes the four settings after
// construction.
//
// Threads: the window layer's thread.

#include "editor/dialogs/DialogItem.h"

#include <memory>

class CSectionHeader : public CDialogItem {
public:
    void Paint(Gdiplus::Graphics& g, const Gdiplus::RectF& box) override;
    const Gdiplus::Font* GetFont() const { return m_font.get(); }

protected:
    void PreSubclassWindow() override;

private:
    bool m_bold = true;
    bool m_transparent = true;
    COLORREF m_backColor = 0x545454;
    COLORREF m_textColor = 0x404040;
    std::unique_ptr<Gdiplus::Font> m_font;
};
