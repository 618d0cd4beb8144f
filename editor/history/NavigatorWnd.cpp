/*
 * Draws a bar with a percentage readout and a logarithmic slider, and links it in both directions
 * to at most one schematic modifier. Layout computes the rectangles and Paint only reads them, so
 * a change of visibility or readout text is placed correctly only after Layout has run. The
 * setters for zoom and header values store their input and draw at once through RepaintNow instead
 * of waiting for a paint message.
 */
#include "editor/history/NavigatorWnd.h"

#include "drawing/DrawText.h"
#include "drawing/UiFont.h"
#include "editor/SchematicModifier.h"
#include "editor/HelpTextNotification.h"
#include "platform/MainWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace Gdiplus;

namespace {

constexpr ARGB kBackground = 0xFFF0F0F0;
constexpr ARGB kReadoutText = 0xFF404040;
constexpr ARGB kSliderTrack = 0xFFC8C8C8;
constexpr ARGB kSliderKnob = 0xFF6496DC;
constexpr int kReadoutFontId = 21;
constexpr float kReadoutFontSize = 10;

} // namespace

// ---- CNavigatorReadout -------------------------------------------------------------------------

void CNavigatorReadout::SetValue(float value)
{
    if (value == m_value)
        return;
    m_value = value;
    CString text;
    if (value < 0) {
        text = "---";
        m_fraction = 0;
        m_shown = false;
    } else {
        // Text and fraction are limited to 0 to 1 while m_value keeps the value as given: 0.256
        // shows as 25.6%, and 1.5 shows as 100.0% although GetValue still returns 1.5.
        const float c = std::clamp(value, 0.0f, 1.0f);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f%%", static_cast<double>(c * 100));
        text = buffer;
        m_fraction = c;
        m_shown = true;
    }
    if (text != m_text)
        m_text = text;
}

SizeF CNavigatorReadout::Measure(Graphics* graphics, const SizeF* /*minSize*/, const SizeF* /*maxSize*/)
{
    const std::unique_ptr<Font> font(CreateUiFont(kReadoutFontId, kReadoutFontSize));
    const RectF r = MeasureText(graphics, m_text.IsEmpty() ? CString("---") : m_text, font.get(), 1000);
    return SizeF(std::ceil(r.Width), std::ceil(r.Height));
}

void CNavigatorReadout::Draw(Graphics* graphics, float /*zoom*/, const PointF* offset)
{
    RectF r = GetRect();
    if (offset) {
        r.X += offset->X;
        r.Y += offset->Y;
    }
    const std::unique_ptr<Font> font(CreateUiFont(kReadoutFontId, kReadoutFontSize));
    DrawTextInRect(graphics, r, m_text, font.get(), Color(kReadoutText), StringAlignmentFar, StringAlignmentCenter,
                   false);
}

// ---- CNavigatorWnd ---------------------------------------------------------------------------------

CNavigatorWnd::CNavigatorWnd()
{
    m_header.SetVisible(false);
    m_first.SetVisible(false);
    m_third.SetVisible(false);
    for (CGOButton& button : m_buttons)
        button.SetDisabled(true);
}

CNavigatorWnd::~CNavigatorWnd()
{
    // Unlinks while the window object still exists, so that the modifier is told to let go of a
    // pointer about to dangle.
    SetModifier(nullptr);
}

void CNavigatorWnd::NotifyFrame(const CString& detail, const CString& help)
{
    SendHelpTextTo(AfxGetMainWnd(), GetSafeHwnd(), detail, help);
}

bool CNavigatorWnd::Create(HWND parent, int x, int y, int width, int height)
{
    return CreateEx(0, nullptr, "Navigator", WS_CHILD | WS_VISIBLE, x, y, width, height, parent, 0) != FALSE;
}

void CNavigatorWnd::SetModifier(CSchematicModifier* modifier)
{
    if (modifier == m_modifier)
        return;
    // m_modifier is cleared before the old modifier is told, so if that call comes back here with
    // null, the test above ends it instead of starting a second detach.
    CSchematicModifier* old = m_modifier;
    m_modifier = nullptr;
    if (old)
        old->SetNavigator(nullptr);
    m_modifier = modifier;
    if (modifier) {
        modifier->SetNavigator(this);
        for (CGOButton& button : m_buttons)
            button.SetDisabled(false);
        if (m_detached) {
            m_detached = false;
            RepaintNow();
        }
        return;
    }
    // The frame's status line no longer shows what the navigator told it.
    NotifyFrame(CString(), CString());
    m_further.SetVisible(false);
    m_readout.SetValue(-1);
    for (CGOButton& button : m_buttons)
        button.SetDisabled(true);
    m_detached = true;
    // The readout has just gone back to "---", whose width differs from a percentage's, so the
    // view beside it needs a new rectangle.
    Layout();
    RepaintNow();
}

void CNavigatorWnd::SetHeaderValues(int a, int b)
{
    m_headerValues[0] = a;
    m_headerValues[1] = b;
    Layout();
    RepaintNow();
}

void CNavigatorWnd::SetZoom(float zoom)
{
    // Zoom 50, for example, gives ln(25.38) / ln(100), about 0.70; a zoom above 200 gives more
    // than 1 and is cut to 1 below.
    const float position = std::log(1 + 99 * (zoom - 1) / 199) / std::log(100.0f);
    // Below zoom 1 the logarithm has no value (NaN) or is negative: 0.
    m_sliderPosition = position > 0 ? std::min(position, 1.0f) : 0.0f;
    RepaintNow();
}

void CNavigatorWnd::Layout()
{
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    RectF rest(static_cast<float>(client.left), static_cast<float>(client.top),
               static_cast<float>(client.right - client.left), static_cast<float>(client.bottom - client.top));
    if (m_header.IsVisible()) {
        m_header.SetRect(RectF(rest.X, rest.Y, rest.Width, kHeaderHeight));
        rest.Y += kHeaderHeight;
        rest.Height -= kHeaderHeight + 1;
    } else {
        rest.Y += 1;
        rest.Height -= 2;
    }
    rest.X += kInset;
    rest.Width -= 2 * kInset;
    // Measuring needs a Graphics, and there may be no window to take one from; one pixel is
    // enough, as nothing is drawn.
    Bitmap measureBitmap(1, 1, PixelFormat32bppPARGB);
    Graphics measure(&measureBitmap);
    CGraphicsObj* fromRight[] = {&m_first, &m_readout, &m_third};
    for (CGraphicsObj* element : fromRight) {
        if (!element->IsVisible())
            continue;
        // In a client area 400 wide with only a readout 50 wide showing, rest runs from 10 to 390,
        // the readout gets x = 340, and 60 comes off the width, so the view spans 10 to 330 with a
        // gap of 10 between them.
        const SizeF size = element->Measure(&measure, nullptr, nullptr);
        const float x = rest.GetRight() - size.Width;
        if (element == &m_readout)
            element->SetRect(RectF(x, rest.Y, size.Width, rest.Height - 2));
        else
            element->SetRect(RectF(x, rest.Y + (rest.Height - size.Height) / 2, size.Width, size.Height));
        rest.Width -= size.Width + 10;
    }
    m_view.SetRect(rest);
}

void CNavigatorWnd::Paint(Graphics* g)
{
    RECT client{};
    GetClientRect(&client);
    // The whole client area is filled on each paint because OnEraseBkgnd reports the background as
    // erased without drawing it.
    SolidBrush background{Color(kBackground)};
    g->FillRectangle(&background, 0, 0, static_cast<INT>(client.right), static_cast<INT>(client.bottom));
    const PointF none(0, 0);
    if (m_readout.IsVisible())
        m_readout.Draw(g, 1, &none);
    // The slider across the view's middle, its knob at the zoom's position.
    const RectF v = m_view.GetRect();
    if (v.Width > 0 && v.Height > 0) {
        SolidBrush track{Color(kSliderTrack)};
        g->FillRectangle(&track, RectF(v.X, v.Y + v.Height / 2 - 1, v.Width, 2));
        SolidBrush knob{Color(kSliderKnob)};
        // The knob's travel is the width less its own 6, which keeps it on the track: with a view
        // 320 wide from x = 10, position 0.5 puts it at 167 and position 1 at 324, ending at 330.
        g->FillRectangle(&knob, RectF(v.X + (v.Width - 6) * m_sliderPosition, v.Y + v.Height / 2 - 6, 6, 12));
    }
}

void CNavigatorWnd::RepaintNow()
{
    if (!m_hWnd || !IsWindowVisible())
        return;
    CClientDC dc(this);
    // Declared after dc so that it is destroyed first, while the device context it draws on still
    // exists; OnPaint keeps the same order.
    Graphics g(dc.GetSafeHdc());
    Paint(&g);
}

void CNavigatorWnd::OnSize(UINT /*type*/, int /*width*/, int /*height*/)
{
    Layout();
}

void CNavigatorWnd::OnPaint()
{
    CPaintDC dc(this);
    Graphics g(dc.GetSafeHdc());
    Paint(&g);
}
