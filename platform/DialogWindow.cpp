/*
 * Gives dialogs their placement, focus handling, shared painting and text measuring, and a way to
 * run them modally. OpenCentred notes which window had the focus before it creates its own, and
 * HideAndGiveBackFocus uses that note when the dialog ends. RunModalDialog does not touch the
 * class: it calls open on the loop's home thread, or posts it there and blocks the calling thread,
 * until the closed callback arrives.
 */
#include "platform/DialogWindow.h"

#include "platform/Cursor.h"
#include "platform/MessageLoop.h"
#include "platform/Monitors.h"
#include "platform/WindowInput.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

constexpr float kFontPixels = 12.0f;

} // namespace

// m_measuring is built on m_measure, which is declared before it, so the bitmap exists first and
// is destroyed after the graphics. One pixel is enough, since nothing is drawn there.
CDialogWindow::CDialogWindow()
    : m_font(std::make_unique<Gdiplus::Font>(u"Arial", kFontPixels, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel)),
      m_measure(std::make_unique<Gdiplus::Bitmap>(1, 1)),
      m_measuring(std::make_unique<Gdiplus::Graphics>(m_measure.get()))
{}

CDialogWindow::~CDialogWindow() = default;

bool CDialogWindow::OpenCentred(HWND owner, const char* className, const char* title, int width, int height)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &info);
    const RECT work = info.rcWork;
    POINT centre{(work.left + work.right) / 2, (work.top + work.bottom) / 2};
    RECT area{};
    if (owner && ::IsWindow(owner) && ::GetWindowRect(owner, &area))
        centre = POINT{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    else
        GetCursorPos(&centre);
    // The far edge is limited first and the near edge last, so a dialog larger than the work area
    // keeps its top left corner in view. In a work area from 0 to 1000, a width of 300 centred on
    // 950 gives 800, cut to 700; a width of 1200 ends at 0.
    const int x = std::max<int>(std::min<int>(centre.x - width / 2, work.right - width), work.left);
    const int y = std::max<int>(std::min<int>(centre.y - height / 2, work.bottom - height), work.top);
    // Must be read before SetFocus below moves the focus to the dialog.
    m_previousFocus = ::GetFocus() ? ::GetFocus() : owner;
    if (!CreateEx(WS_EX_TOPMOST, className, title, WS_POPUP, x, y, width, height, nullptr, 0))
        return false;
    ShowWindow(SW_SHOW);
    SetFocus();
    return true;
}

void CDialogWindow::HideAndGiveBackFocus()
{
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    ShowWindow(SW_HIDE);
    // The earlier window may have been destroyed while the dialog was open.
    if (m_previousFocus && ::IsWindow(m_previousFocus))
        ::SetFocus(m_previousFocus);
}

int CDialogWindow::TabDirection()
{
    return GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
}

Gdiplus::RectF CDialogWindow::BoxOf(const RECT& r)
{
    return Gdiplus::RectF(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right - r.left),
                          static_cast<float>(r.bottom - r.top));
}

void CDialogWindow::PaintBack(Gdiplus::Graphics& g, int width, int height)
{
    Gdiplus::SolidBrush back{Gdiplus::Color(kBack)};
    g.FillRectangle(&back, 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    Gdiplus::Pen frame{Gdiplus::Color(kFrame), 1.0f};
    // The half-pixel inset centres the one-pixel pen on the outermost pixels: at width 200 the
    // lines run at 0.5 and 199.5, inside the window.
    g.DrawRectangle(&frame, Gdiplus::RectF(0.5f, 0.5f, width - 1.0f, height - 1.0f));
}

void CDialogWindow::PaintText(Gdiplus::Graphics& g, const std::u16string& text, const Gdiplus::RectF& box,
                              Gdiplus::StringAlignment alignment, Gdiplus::ARGB ink)
{
    Gdiplus::SolidBrush brush{Gdiplus::Color(ink)};
    Gdiplus::StringFormat format;
    format.SetAlignment(alignment);
    g.DrawString(reinterpret_cast<const WCHAR*>(text.c_str()), static_cast<Gdiplus::INT>(text.size()), m_font.get(),
                 box, &format, &brush);
}

void CDialogWindow::PaintButton(Gdiplus::Graphics& g, const RECT& r, const std::u16string& label, bool focused)
{
    const Gdiplus::RectF box = BoxOf(r);
    Gdiplus::SolidBrush face{Gdiplus::Color(kButtonFace)};
    g.FillRectangle(&face, box);
    Gdiplus::Pen frame{Gdiplus::Color(kFrame), 1.0f};
    g.DrawRectangle(&frame, box);
    // The text line is taken as 14 pixels high, so in a 22-pixel button it starts 4 below the top.
    PaintText(g, label, Gdiplus::RectF(box.X, box.Y + (box.Height - 14.0f) / 2, box.Width, 16.0f));
    if (focused)
        PaintFocusFrame(g, r);
}

void CDialogWindow::PaintFocusFrame(Gdiplus::Graphics& g, const RECT& r)
{
    Gdiplus::Pen pen{Gdiplus::Color(kFocus), 2.0f};
    // The two-pixel pen runs 2 outside r and so covers 1 to 3 pixels beyond it; the layout needs
    // that much room around a focusable part.
    g.DrawRectangle(&pen,
                    Gdiplus::RectF(r.left - 2.0f, r.top - 2.0f, r.right - r.left + 4.0f, r.bottom - r.top + 4.0f));
}

Gdiplus::SizeF CDialogWindow::MeasureText(const std::u16string& text, float maxWidth)
{
    Gdiplus::RectF box;
    m_measuring->MeasureString(reinterpret_cast<const WCHAR*>(text.c_str()), static_cast<Gdiplus::INT>(text.size()),
                               m_font.get(), Gdiplus::RectF(0, 0, maxWidth > 0 ? maxWidth : 100000.0f, 100000.0f),
                               nullptr, &box);
    return Gdiplus::SizeF(box.Width, box.Height);
}

namespace qm {

bool RunModalDialog(const std::function<bool(std::function<void()> closed)>& open)
{
    CMessageLoop& loop = GetGuiLoop();
    if (loop.IsHomeThread()) {
        bool closed = false;
        // The callback refers to a local of this frame, so it must not be called after open has
        // answered false.
        if (!open([&closed] { closed = true; }))
            return false;
        while (!closed) {
            loop.Pump();
            // Pump may have closed the dialog, and waiting then could block with no further work
            // to come.
            if (!closed)
                loop.WaitForWork();
        }
        return true;
    }
    struct Waiting {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        bool opened = false;
    };
    // Shared, because a copy of the closed callback may outlive this call's wait.
    auto waiting = std::make_shared<Waiting>();
    // open is borrowed by the posted call: this thread waits until the dialog has ended.
    loop.PostCall([&open, waiting] {
        const auto end = [waiting](bool opened) {
            std::lock_guard<std::mutex> guard(waiting->mutex);
            waiting->done = true;
            waiting->opened = opened;
            waiting->ended.notify_all();
        };
        // When no dialog was made, closed will not come, so the waiting thread is released here.
        if (!open([end] { end(true); }))
            end(false);
    });
    std::unique_lock<std::mutex> lock(waiting->mutex);
    // The predicate covers an end that came before the wait began, as well as spurious wake-ups.
    waiting->ended.wait(lock, [&] { return waiting->done; });
    return waiting->opened;
}

} // namespace qm
