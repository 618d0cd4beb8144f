#pragma once

// CDialogWindow: what the window layer's dialogs (the colour chooser, the
// message box, the file chooser) share: an override-redirect window of the
// display, drawn with the drawing layer in the menus' colours, opened
// centred on its owner and kept inside the work area, with push buttons
// that act when pressed and released on them, a focus frame round the
// focused part and the focus given back to where it was when the dialog
// ends.
//
// Threads: the window layer's thread.

#include "platform/Gdiplus.h"
#include "platform/Wnd.h"

#include <functional>
#include <memory>
#include <string>

class CDialogWindow : public CWnd {
public:
    static constexpr int kPushW = 75, kPushH = 22; // a push button's usual size
    static constexpr Gdiplus::ARGB kBack = 0xFFF2F2F2, kText = 0xFF000000, kFrame = 0xFF646464, kFocus = 0xFF3272C8,
                                   kButtonFace = 0xFFE0E0E0, kField = 0xFFFFFFFF, kSelectedText = 0xFFFFFFFF;

    CDialogWindow();
    ~CDialogWindow() override;

protected:
    // Creates the window centred on the owner's window (on the pointer
    // without one), inside the owner's monitor's work area, shows it and
    // gives it the focus. False when no window could be made.
    bool OpenCentred(HWND owner, const char* className, const char* title, int width, int height);
    // Takes the dialog from the screen: the capture is released and the
    // focus goes back to the window that had it before.
    void HideAndGiveBackFocus();

    // +1 for Tab, -1 for Shift+Tab.
    static int TabDirection();
    static bool Inside(const RECT& r, CPoint p)
    {
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    }
    static Gdiplus::RectF BoxOf(const RECT& r);

    // The background and a frame round the whole window.
    void PaintBack(Gdiplus::Graphics& g, int width, int height);
    // alignment: Near (left) or Center; one line unless the box is taller.
    void PaintText(Gdiplus::Graphics& g, const std::u16string& text, const Gdiplus::RectF& box,
                   Gdiplus::StringAlignment alignment = Gdiplus::StringAlignmentCenter, Gdiplus::ARGB ink = kText);
    void PaintButton(Gdiplus::Graphics& g, const RECT& r, const std::u16string& label, bool focused);
    void PaintFocusFrame(Gdiplus::Graphics& g, const RECT& r);
    // The width and height the text takes, wrapped at maxWidth (0: one line per line break).
    Gdiplus::SizeF MeasureText(const std::u16string& text, float maxWidth);

    Gdiplus::Font& DialogFont() { return *m_font; }

private:
    std::unique_ptr<Gdiplus::Font> m_font;
    std::unique_ptr<Gdiplus::Bitmap> m_measure; // the surface texts are measured on
    std::unique_ptr<Gdiplus::Graphics> m_measuring;
    HWND m_previousFocus = nullptr; // borrowed; checked with IsWindow before use
};

namespace qm {

// Runs a dialog modally for the calling thread. On the thread that stands
// for the GUI thread (CMessageLoop::IsHomeThread) open is called at once
// and the loop is pumped here until the dialog has closed; any other thread
// posts open to the loop and waits until the dialog has closed there. open
// makes the dialog, which calls closed once it has ended; it answers false
// when no dialog could be made. True once the dialog has closed, false when
// it never opened.
bool RunModalDialog(const std::function<bool(std::function<void()> closed)>& open);

} // namespace qm
