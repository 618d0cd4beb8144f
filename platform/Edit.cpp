#include "platform/Edit.h"

#include "platform/Cursor.h"
#include "platform/GdiplusFont.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusImage.h"
#include "platform/GdiplusPen.h"
#include "platform/Utf16.h"
#include "platform/WindowInput.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {

// Space between the client's left edge and the text.
constexpr int kMargin = 1;
// How far the text scrolls past the caret when it must scroll, in pixels.
constexpr int kScrollStep = 8;
constexpr float kLineBoxPerEm = 1.15f;
constexpr ARGB kSelectionBack = 0xFF0078D7;
constexpr ARGB kSelectionText = 0xFFFFFFFF;

Color FromColorRef(COLORREF c)
{
    return Color(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A surface to measure text on.
Graphics& MeasuringGraphics()
{
    static thread_local Bitmap bitmap(1, 1, PixelFormat32bppARGB);
    static thread_local Graphics graphics(&bitmap);
    return graphics;
}

float Advance(const CString& text, const Font* font)
{
    // A character after the text keeps trailing spaces in the measure and
    // takes the text's padding off again.
    const std::u16string with = Cp1252ToUtf16(text + "x"), alone = Cp1252ToUtf16(CString("x"));
    RectF a, b;
    Graphics& g = MeasuringGraphics();
    g.MeasureString(reinterpret_cast<const WCHAR*>(with.c_str()), static_cast<INT>(with.size()), font, RectF(), nullptr,
                    &a);
    g.MeasureString(reinterpret_cast<const WCHAR*>(alone.c_str()), static_cast<INT>(alone.size()), font, RectF(),
                    nullptr, &b);
    return a.Width - b.Width;
}

} // namespace

CEdit::CEdit() = default;

CEdit::~CEdit() = default;

BOOL CEdit::Create(DWORD style, const RECT& rect, HWND parent, UINT id)
{
    return CreateEx(0, "EDIT", "", style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                    id);
}

// ---- Text and selection -----------------------------------------------------------------

void CEdit::SetWindowText(const CString& text)
{
    m_text = text;
    m_anchor = m_caret = m_text.GetLength();
    m_scroll = 0;
    ScrollToCaret();
    Changed();
}

void CEdit::SetSel(int start, int end)
{
    const int length = m_text.GetLength();
    m_anchor = std::clamp(start, 0, length);
    m_caret = end < 0 ? length : std::clamp(end, 0, length);
    ScrollToCaret();
    Invalidate(FALSE);
}

void CEdit::GetSel(int& start, int& end) const
{
    start = std::min(m_anchor, m_caret);
    end = std::max(m_anchor, m_caret);
}

void CEdit::ReplaceSel(const CString& text)
{
    int start = 0, end = 0;
    GetSel(start, end);
    m_text = m_text.Left(start) + text + m_text.Mid(end);
    m_anchor = m_caret = start + text.GetLength();
    ScrollToCaret();
    Changed();
}

void CEdit::Changed()
{
    Invalidate(FALSE);
    OnChange();
}

void CEdit::SetTextFont(const CString& face, bool bold, bool italic, float pixelHeight)
{
    m_face = face;
    m_bold = bold;
    m_italic = italic;
    m_pixelHeight = pixelHeight;
    m_font.reset();
    m_fontHeight = -1.0f;
    Invalidate(FALSE);
}

void CEdit::SetColors(COLORREF text, COLORREF back)
{
    m_textColor = text;
    m_backColor = back;
    Invalidate(FALSE);
}

// ---- Geometry of the text -----------------------------------------------------------------

const Font* CEdit::CurrentFont() const
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const float height = m_pixelHeight > 0.0f ? m_pixelHeight : static_cast<float>(client.bottom - client.top);
    if (!m_font || m_fontHeight != height) {
        const std::u16string face = Cp1252ToUtf16(m_face);
        const INT style = (m_bold ? FontStyleBold : 0) | (m_italic ? FontStyleItalic : 0);
        // The height is the font's line box (ascent and descent), about
        // 1.15 em for the faces the system uses.
        m_font = std::make_unique<Font>(reinterpret_cast<const WCHAR*>(face.c_str()),
                                        std::max(1.0f, height / kLineBoxPerEm), style, UnitPixel);
        m_fontHeight = height;
    }
    return m_font.get();
}

CString CEdit::Shown() const
{
    if (m_hWnd && (m_hWnd->style & ES_PASSWORD))
        return m_text.IsEmpty() ? CString() : CString('*', m_text.GetLength());
    return m_text;
}

int CEdit::TextWidth(int count) const
{
    if (count <= 0)
        return 0;
    return static_cast<int>(std::lround(Advance(Shown().Left(count), CurrentFont())));
}

int CEdit::BoundaryAt(int x) const
{
    const int target = x - kMargin + m_scroll;
    int previous = 0;
    for (int i = 1; i <= m_text.GetLength(); ++i) {
        const int width = TextWidth(i);
        if (target < (previous + width + 1) / 2)
            return i - 1;
        previous = width;
    }
    return m_text.GetLength();
}

void CEdit::ScrollToCaret()
{
    if (!m_hWnd || !(::IsWindow(m_hWnd)))
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int visible = client.right - client.left - 2 * kMargin;
    const int caret = TextWidth(m_caret);
    if (caret < m_scroll)
        m_scroll = std::max(0, caret - kScrollStep);
    else if (caret > m_scroll + visible)
        m_scroll = caret - visible + kScrollStep;
    m_scroll = std::max(0, m_scroll);
}

void CEdit::MoveCaret(int position, bool extend)
{
    m_caret = std::clamp(position, 0, m_text.GetLength());
    if (!extend)
        m_anchor = m_caret;
    ScrollToCaret();
    Invalidate(FALSE);
}

// ---- Messages ---------------------------------------------------------------------------

void CEdit::OnChar(UINT character, UINT /*repeat*/, UINT /*flags*/)
{
    if (character == VK_BACK) {
        int start = 0, end = 0;
        GetSel(start, end);
        if (start == end && start > 0)
            m_anchor = start - 1;
        if (m_anchor != m_caret)
            ReplaceSel(CString());
        return;
    }
    if (character < 0x20 || character == 0x7F)
        return;
    ReplaceSel(CString(static_cast<char>(character)));
}

void CEdit::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    int start = 0, end = 0;
    GetSel(start, end);
    switch (key) {
    case VK_LEFT: MoveCaret(!shift && start != end ? start : m_caret - 1, shift); break;
    case VK_RIGHT: MoveCaret(!shift && start != end ? end : m_caret + 1, shift); break;
    case VK_HOME: MoveCaret(0, shift); break;
    case VK_END: MoveCaret(m_text.GetLength(), shift); break;
    case VK_DELETE:
        if (start == end && end < m_text.GetLength())
            m_caret = end + 1;
        if (m_anchor != m_caret)
            ReplaceSel(CString());
        break;
    default: break;
    }
}

void CEdit::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    if (!HasFocus())
        SetFocus();
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    MoveCaret(BoundaryAt(point.x), shift);
    m_dragging = true;
}

void CEdit::OnLButtonUp(UINT /*flags*/, CPoint /*point*/)
{
    m_dragging = false;
}

void CEdit::OnMouseMove(UINT /*flags*/, CPoint point)
{
    if (m_dragging)
        MoveCaret(BoundaryAt(point.x), true);
}

BOOL CEdit::OnSetCursor(HWND /*window*/, UINT /*hitTest*/, UINT /*message*/)
{
    ::SetCursor(LoadCursor(nullptr, IDC_IBEAM));
    return TRUE;
}

void CEdit::OnSetFocus(HWND /*previous*/)
{
    Invalidate(FALSE);
}

void CEdit::OnKillFocus(HWND /*next*/)
{
    m_dragging = false;
    Invalidate(FALSE);
}

void CEdit::OnPaint()
{
    CPaintDC dc(this);
    Graphics g(dc.GetSafeHdc());
    RECT client{};
    GetClientRect(&client);
    const float width = static_cast<float>(client.right), height = static_cast<float>(client.bottom);
    SolidBrush back(FromColorRef(m_backColor));
    g.FillRectangle(&back, 0.0f, 0.0f, width, height);

    const Font* font = CurrentFont();
    const float left = static_cast<float>(kMargin - m_scroll);
    int start = 0, end = 0;
    GetSel(start, end);
    if (start != end && HasFocus()) {
        SolidBrush selection{Color(kSelectionBack)};
        const float a = left + static_cast<float>(TextWidth(start)), b = left + static_cast<float>(TextWidth(end));
        g.FillRectangle(&selection, a, 0.0f, b - a, height);
    }
    // The text, then its selected part again over the highlight. DrawString
    // pads the text at its start; the padding is taken off the position.
    const float pad = Advance(CString(), font);
    const auto draw = [&](int from, int to, const Color& color) {
        if (from >= to)
            return;
        const std::u16string text = Cp1252ToUtf16(Shown().Mid(from, to - from));
        SolidBrush brush(color);
        const float x = left + static_cast<float>(TextWidth(from)) + pad;
        g.DrawString(reinterpret_cast<const WCHAR*>(text.c_str()), static_cast<INT>(text.size()), font,
                     RectF(x, 0.0f, 1e6f, height), nullptr, &brush);
    };
    const bool shownSelection = start != end && HasFocus();
    draw(0, shownSelection ? start : m_text.GetLength(), FromColorRef(m_textColor));
    if (shownSelection) {
        draw(start, end, Color(kSelectionText));
        draw(end, m_text.GetLength(), FromColorRef(m_textColor));
    }
    if (HasFocus() && start == end) {
        Pen caret(FromColorRef(m_textColor), 1.0f);
        const float x = left + static_cast<float>(TextWidth(m_caret)) + 0.5f;
        g.DrawLine(&caret, x, 1.0f, x, height - 1.0f);
    }
}
