/*
 * Runs a modeless colour chooser: a palette grid, three channel sliders and two buttons, painted
 * and hit-tested by one window. Mouse and keyboard handlers change the same m_rgb and ask for a
 * repaint, and the marked palette cell is kept in step with that colour. Finishing only hides the
 * window and posts a call to the GUI loop; that call destroys the window and then runs the
 * callback. Opening another chooser first ends the one in the slot and runs its callback at once,
 * and the serial number keeps an earlier posted call from touching the new chooser.
 */
#include "platform/ColorDialog.h"

#include "platform/DialogWindow.h"
#include "platform/MessageLoop.h"
#include "platform/WindowInput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The layout, in pixels of the chooser's client area.
constexpr int kWidth = 280, kHeight = 236;
// The parts are stacked by hand: the last palette row ends at y = 10 + 5 * 20 + 16 = 126, the
// sliders run from 140 to 194 and the buttons start at 204. Changing a size or pitch here means
// checking the parts below it.
constexpr int kColumns = 8, kRows = 6;
constexpr int kCellLeft = 10, kCellTop = 10, kCellPitchX = 24, kCellPitchY = 20, kCellW = 20, kCellH = 16;
constexpr int kSwatchLeft = 212, kSwatchTop = 10, kSwatchW = 58, kSwatchH = 60;
constexpr int kSliderTop = 140, kSliderPitch = 20, kTrackLeft = 30, kTrackWidth = 200;
constexpr int kButtonTop = 204, kButtonH = 22, kOkLeft = 120, kCancelLeft = 200, kButtonW = 70;
constexpr Gdiplus::ARGB kTrack = 0xFFB4B4B4;

// The focus stops, in Tab order.
enum Stop { stopPalette, stopRed, stopGreen, stopBlue, stopOk, stopCancel, stopCount };

// The palette: five rows of eight hues, each row a lightness (pale, full,
// three darker), and a row of eight greys from black to white.
COLORREF PaletteColour(int index)
{
    // The last row is grey: column 3 gives 3 * 255 / 7 = 109 for each channel. The rows above it
    // each need an entry in kSaturation and kValue.
    const int row = index / kColumns, column = index % kColumns;
    if (row == kRows - 1) {
        const auto grey = static_cast<BYTE>(column * 255 / (kColumns - 1));
        return RGB(grey, grey, grey);
    }
    constexpr int kHues[kColumns] = {0, 30, 60, 120, 180, 210, 240, 300};
    constexpr double kSaturation[] = {0.5, 1.0, 1.0, 1.0, 1.0}, kValue[] = {1.0, 1.0, 0.75, 0.5, 0.25};
    // HSV to RGB: the hue's 60 degree sector picks which of v, p, q and t goes to which channel.
    // Index 13 is row 1, column 5, hue 210: h = 3.5, sector 3, f = 0.5, p = 0, q = 0.5, v = 1, so
    // the colour is (0, 128, 255).
    const double h = kHues[column] / 60.0, s = kSaturation[row], v = kValue[row];
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const double rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    const auto channel = [](double c) { return static_cast<BYTE>(std::lround(c * 255)); };
    return RGB(channel(rgb[sector][0]), channel(rgb[sector][1]), channel(rgb[sector][2]));
}

class CColorDialogWnd : public CDialogWindow {
public:
    CColorDialogWnd(COLORREF initial, std::function<void(bool, COLORREF)> done)
        : m_initial(initial), m_done(std::move(done))
    {
        SetColour(initial);
    }

    bool Open(HWND owner) { return OpenCentred(owner, "QmColorDialog", "Color", kWidth, kHeight); }

    // Ends the chooser: the window goes at once from the screen, the
    // window and the callback once the message being handled is done.
    void Finish(bool ok);
    bool IsFinished() const { return m_finished; }
    // Moves the callback out, so that it can still run after the chooser is destroyed.
    std::function<void(bool, COLORREF)> TakeDone() { return std::move(m_done); }
    unsigned Serial() const { return m_serial; }
    COLORREF Colour() const { return RGB(m_rgb[0], m_rgb[1], m_rgb[2]); }
    // The answer: Cancel's until the chooser finished with OK.
    bool Answered() const { return m_ok; }
    // The colour as mixed counts only after OK; a chooser that is cancelled, or replaced while
    // open, answers with the colour it was given.
    COLORREF Answer() const { return m_ok ? Colour() : m_initial; }

protected:
    void OnPaint() override;
    // OnPaint paints the back itself, so a separate erase would only flicker while a slider is
    // dragged.
    BOOL OnEraseBkgnd(CDC* /*dc*/) override { return TRUE; }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    void SetColour(COLORREF colour)
    {
        m_rgb = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
        MarkPaletteCell();
    }
    // The palette cell of the colour is marked, none when it has none.
    void MarkPaletteCell()
    {
        // The search stops at the first match, since m_cell is then no longer negative.
        m_cell = -1;
        for (int i = 0; i < kColumns * kRows && m_cell < 0; ++i)
            if (PaletteColour(i) == Colour())
                m_cell = i;
    }
    // Sets the mark directly instead of searching for it, as the cell is already known.
    void PickCell(int cell)
    {
        const COLORREF colour = PaletteColour(cell);
        m_rgb = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
        m_cell = cell;
        Invalidate(FALSE);
    }
    void SetChannel(int channel, int value)
    {
        // The value arrives as an int and is clamped before it is narrowed, so a step of -16 from
        // 10 gives 0 and does not wrap to 250.
        m_rgb[channel] = static_cast<BYTE>(std::clamp(value, 0, 255));
        MarkPaletteCell();
        Invalidate(FALSE);
    }
    void MoveCell(int dx, int dy)
    {
        // With no cell marked there is nothing to move from, so any arrow key starts at the first
        // cell.
        if (m_cell < 0) {
            PickCell(0);
            return;
        }
        // Moves stop at the edges and do not wrap: right from cell 7 stays on 7, while down from
        // cell 10 (row 1, column 2) gives 18.
        const int column = std::clamp(m_cell % kColumns + dx, 0, kColumns - 1);
        const int row = std::clamp(m_cell / kColumns + dy, 0, kRows - 1);
        PickCell(row * kColumns + column);
    }
    static RECT CellRect(int cell)
    {
        const int x = kCellLeft + cell % kColumns * kCellPitchX, y = kCellTop + cell / kColumns * kCellPitchY;
        return RECT{x, y, x + kCellW, y + kCellH};
    }
    static RECT SliderRect(int channel)
    {
        const int y = kSliderTop + channel * kSliderPitch;
        // One pixel wider than the track's length, as the values 0 to 255 map to x = 30 to 230
        // with both ends included.
        return RECT{kTrackLeft, y, kTrackLeft + kTrackWidth + 1, y + 14};
    }
    static RECT ButtonRect(Stop stop)
    {
        const int x = stop == stopOk ? kOkLeft : kCancelLeft;
        return RECT{x, kButtonTop, x + kButtonW, kButtonTop + kButtonH};
    }
    void SlideTo(int channel, int x)
    {
        // The inverse of the knob position in OnPaint: x = 130 gives 100 * 255 / 200 = 127.5,
        // rounded to 128. A drag beyond either end gives a value out of range, which SetChannel
        // clamps.
        SetChannel(channel, static_cast<int>(std::lround((x - kTrackLeft) * 255.0 / kTrackWidth)));
    }

    void Text(Gdiplus::Graphics& g, const std::u16string& text, float x, float y, float width)
    {
        PaintText(g, text, Gdiplus::RectF(x, y, width, 16.0f));
    }

    COLORREF m_initial;
    std::function<void(bool, COLORREF)> m_done;
    std::array<BYTE, 3> m_rgb{};
    int m_cell = -1; // the palette cell marked, -1 for none
    int m_focus = stopPalette;
    int m_dragging = -1; // the slider being dragged
    bool m_finished = false;
    bool m_ok = false;
    // Tells choosers apart for the posted call in Finish; an address would not do, as a new
    // chooser may be allocated where the old one was.
    unsigned m_serial = ++s_serials;
    static inline unsigned s_serials = 0;
};

// The open chooser; one at a time.
std::unique_ptr<CColorDialogWnd>& OpenChooser()
{
    return MadeAfterGuiLoop<std::unique_ptr<CColorDialogWnd>>();
}

void CColorDialogWnd::Finish(bool ok)
{
    if (m_finished)
        return;
    // Set before the window hides, so that input handled from here on is ignored and a second
    // Finish does nothing.
    m_finished = true;
    m_ok = ok;
    HideAndGiveBackFocus();
    const COLORREF result = Answer();
    // Finish runs inside the window's own message handlers, so the object must not be deleted
    // here. The call captures the serial and the answer, not this, since the chooser may be gone
    // by the time it runs.
    GetGuiLoop().PostCall([serial = m_serial, ok, result] {
        // The slot is empty or holds a later chooser when ShowColorDialogAsync ended this one in
        // the meantime; that function has then run the callback already.
        if (!OpenChooser() || OpenChooser()->Serial() != serial)
            return;
        // The slot is emptied and the window destroyed before the callback runs, so the callback
        // can open a new chooser.
        std::unique_ptr<CColorDialogWnd> ending = std::move(OpenChooser());
        std::function<void(bool, COLORREF)> done = ending->TakeDone();
        ending->DestroyWindow();
        ending.reset();
        if (done)
            done(ok, result);
    });
}

void CColorDialogWnd::OnPaint()
{
    CPaintDC dc(this);
    Gdiplus::Graphics g(dc.GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    PaintBack(g, kWidth, kHeight);
    Gdiplus::Pen frame{Gdiplus::Color(kFrame), 1.0f};

    for (int i = 0; i < kColumns * kRows; ++i) {
        const RECT r = CellRect(i);
        const COLORREF c = PaletteColour(i);
        Gdiplus::SolidBrush fill{Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c))};
        g.FillRectangle(&fill, Gdiplus::RectF(static_cast<float>(r.left), static_cast<float>(r.top),
                                              static_cast<float>(kCellW), static_cast<float>(kCellH)));
        if (i == m_cell) {
            Gdiplus::Pen mark{Gdiplus::Color(kText), 1.0f};
            // The mark lies 1 to 2 pixels outside the cell, within half of the 4 pixel gap, so
            // neighbouring cells painted after it do not cover it.
            g.DrawRectangle(&mark, Gdiplus::RectF(r.left - 1.5f, r.top - 1.5f, kCellW + 3.0f, kCellH + 3.0f));
        }
    }
    if (m_focus == stopPalette)
        PaintFocusFrame(g, RECT{kCellLeft - 2, kCellTop - 2, kCellLeft + kColumns * kCellPitchX - 2,
                                kCellTop + kRows * kCellPitchY - 2});

    Gdiplus::SolidBrush swatch{Gdiplus::Color(255, m_rgb[0], m_rgb[1], m_rgb[2])};
    const Gdiplus::RectF swatchBox(kSwatchLeft, kSwatchTop, kSwatchW, kSwatchH);
    g.FillRectangle(&swatch, swatchBox);
    g.DrawRectangle(&frame, swatchBox);
    // Room for the hash sign, six digits and the terminating null, which the conversion to UTF-16
    // below leaves out.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", m_rgb[0], m_rgb[1], m_rgb[2]);
    Text(g, std::u16string(hex, hex + 7), kSwatchLeft - 4.0f, kSwatchTop + kSwatchH + 6.0f, kSwatchW + 8.0f);

    const char16_t* names[] = {u"R", u"G", u"B"};
    const Gdiplus::ARGB tints[] = {0xFFFF0000, 0xFF00A000, 0xFF0000FF};
    for (int channel = 0; channel < 3; ++channel) {
        const RECT r = SliderRect(channel);
        Text(g, names[channel], 8.0f, static_cast<float>(r.top), 16.0f);
        Gdiplus::Pen track{Gdiplus::Color(kTrack), 4.0f};
        const float mid = r.top + 7.0f;
        g.DrawLine(&track, static_cast<float>(kTrackLeft), mid, static_cast<float>(kTrackLeft + kTrackWidth), mid);
        // The value 51 puts the knob's centre at 30 + 51 * 200 / 255 = 70.
        const float at = kTrackLeft + m_rgb[channel] * kTrackWidth / 255.0f;
        Gdiplus::SolidBrush knob{Gdiplus::Color(tints[channel])};
        g.FillRectangle(&knob, Gdiplus::RectF(at - 3.0f, static_cast<float>(r.top), 6.0f, 14.0f));
        const std::string value = std::to_string(m_rgb[channel]);
        Text(g, std::u16string(value.begin(), value.end()), kTrackLeft + kTrackWidth + 6.0f, static_cast<float>(r.top),
             36.0f);
        if (m_focus == stopRed + channel)
            PaintFocusFrame(g, r);
    }
    for (Stop stop : {stopOk, stopCancel})
        PaintButton(g, ButtonRect(stop), stop == stopOk ? u"OK" : u"Cancel", m_focus == stop);
}

void CColorDialogWnd::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    if (m_finished)
        return;
    const bool slider = m_focus >= stopRed && m_focus <= stopBlue;
    // The slider stops follow one another in the order of m_rgb, so the difference is the
    // channel's index. It has no meaning for other stops and is used only after the slider check
    // below.
    const int channel = m_focus - stopRed;
    switch (key) {
    case VK_ESCAPE: Finish(false); return;
    // Return accepts from the palette and the sliders too; only with the focus on Cancel does it
    // cancel.
    case VK_RETURN: Finish(m_focus != stopCancel); return;
    case VK_SPACE:
        if (m_focus == stopOk || m_focus == stopCancel)
            Finish(m_focus == stopOk);
        return;
    case VK_TAB:
        // Adding stopCount keeps the sum from going negative: a step of -1 from the palette gives
        // (0 + 6 - 1) % 6 = 5, the Cancel button.
        m_focus = (m_focus + stopCount + TabDirection()) % stopCount;
        Invalidate(FALSE);
        return;
    default: break;
    }
    if (m_focus == stopPalette) {
        switch (key) {
        case VK_LEFT: MoveCell(-1, 0); return;
        case VK_RIGHT: MoveCell(1, 0); return;
        case VK_UP: MoveCell(0, -1); return;
        case VK_DOWN: MoveCell(0, 1); return;
        default: return;
        }
    }
    if (!slider)
        return;
    const int value = m_rgb[channel];
    switch (key) {
    case VK_LEFT:
    case VK_DOWN: SetChannel(channel, value - 1); return;
    case VK_RIGHT:
    case VK_UP: SetChannel(channel, value + 1); return;
    case VK_NEXT: SetChannel(channel, value - 16); return;
    case VK_PRIOR: SetChannel(channel, value + 16); return;
    case VK_HOME: SetChannel(channel, 0); return;
    case VK_END: SetChannel(channel, 255); return;
    default: return;
    }
}

void CColorDialogWnd::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    if (m_finished)
        return;
    for (int i = 0; i < kColumns * kRows; ++i)
        if (Inside(CellRect(i), point)) {
            m_focus = stopPalette;
            PickCell(i);
            return;
        }
    for (int channel = 0; channel < 3; ++channel)
        if (Inside(SliderRect(channel), point)) {
            m_focus = stopRed + channel;
            m_dragging = channel;
            // The capture keeps the moves coming when the pointer leaves the window during a drag.
            SetCapture();
            SlideTo(channel, point.x);
            return;
        }
    for (Stop stop : {stopOk, stopCancel})
        if (Inside(ButtonRect(stop), point)) {
            m_focus = stop;
            Invalidate(FALSE);
        }
}

void CColorDialogWnd::OnMouseMove(UINT /*flags*/, CPoint point)
{
    if (m_dragging >= 0 && !m_finished)
        SlideTo(m_dragging, point.x);
}

void CColorDialogWnd::OnLButtonUp(UINT /*flags*/, CPoint point)
{
    if (m_finished)
        return;
    if (m_dragging >= 0) {
        m_dragging = -1;
        // Released only while this window still holds it, so that a capture taken by another
        // window is left alone.
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        return;
    }
    // A button acts when the press and the release were both on it.
    for (Stop stop : {stopOk, stopCancel})
        if (m_focus == stop && Inside(ButtonRect(stop), point))
            Finish(stop == stopOk);
}

} // namespace

namespace qm {

bool ShowColorDialogAsync(COLORREF initial, HWND owner, std::function<void(bool ok, COLORREF colour)> done)
{
    if (OpenChooser()) {
        // The open (or closing) chooser's callback runs first, with its
        // answer, then this one opens.
        auto closing = std::move(OpenChooser());
        std::function<void(bool, COLORREF)> previous = closing->TakeDone();
        // A chooser that already finished with OK, but whose posted call has not run yet, still
        // reports OK and its colour here; one still open reports a cancel.
        const bool ok = closing->Answered();
        const COLORREF answer = closing->Answer();
        closing->DestroyWindow();
        closing.reset();
        if (previous)
            previous(ok, answer);
    }
    // The top byte is cleared, so that the answer to a cancel is a plain colour value as well.
    OpenChooser() = std::make_unique<CColorDialogWnd>(initial & 0xFFFFFF, std::move(done));
    if (!OpenChooser()->Open(owner)) {
        // On failure the callback is dropped with the chooser without being called; the caller
        // learns of it from the result alone.
        OpenChooser().reset();
        return false;
    }
    return true;
}

void EndColorDialog()
{
    if (OpenChooser())
        OpenChooser()->Finish(false);
}

// Null as soon as the chooser has finished, even though its window exists until the posted call
// runs.
HWND GetColorDialogWindow()
{
    return OpenChooser() && !OpenChooser()->IsFinished() ? OpenChooser()->GetSafeHwnd() : nullptr;
}

// The colour as it is being mixed, not the answer. The 0 given without a chooser is also the value
// of black.
COLORREF GetColorDialogColor()
{
    return OpenChooser() ? OpenChooser()->Colour() : 0;
}

} // namespace qm
