/*
 * Holds the typed search text, paints it with a hint or a clear button, and turns keys and clicks
 * into text changes or toolbox commands. Typing, Backspace, Escape and the clear button go through
 * SetText, which repaints and then starts the toolbox's search, while Clear changes the text
 * without searching. Paint draws straight to the device context it is given, either for a paint
 * message or at once from Repaint.
 */
#include "editor/toolbox/ToolboxSearchBox.h"

#include "drawing/DrawText.h"
#include "drawing/DrawingScopes.h"
#include "drawing/UiFont.h"
#include "editor/toolbox/Toolbox.h"
#include "platform/WindowMessages.h"

#include <memory>

using namespace Gdiplus;

namespace {

constexpr ARGB kBackground = 0xFFE2E2E2;
constexpr ARGB kField = 0xFFFFFFFF;
constexpr ARGB kFieldLine = 0xFFB4B4B4;
constexpr ARGB kText = 0xFF202020;
constexpr ARGB kHint = 0x64000000;
constexpr int kTextFontId = 21;
constexpr float kTextFontSize = 11;

} // namespace

bool CToolboxSearchBox::Create(HWND parent, int x, int y, int width, int height)
{
    return CreateEx(0, nullptr, "Toolbox search", WS_CHILD | WS_VISIBLE, x, y, width, height, parent, 0) != FALSE;
}

void CToolboxSearchBox::Clear()
{
    m_text.Empty();
    m_clearShown = false;
    m_changed = true;
    Repaint();
}

void CToolboxSearchBox::SetText(const CString& text)
{
    m_text = text;
    m_clearShown = !m_text.IsEmpty();
    m_changed = true;
    // Painted before the search runs, so the new text shows without waiting for the list.
    Repaint();
    if (m_toolbox)
        m_toolbox->SetSearchText(m_text);
}

void CToolboxSearchBox::Repaint()
{
    // A hidden box can skip this, because the next paint message draws the current text anyway.
    if (!m_hWnd || !IsWindowVisible())
        return;
    CClientDC dc(this);
    Graphics g(dc.GetSafeHdc());
    Paint(&g);
}

RectF CToolboxSearchBox::ClearButtonRect() const
{
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    // In a box 200 pixels wide the button spans 170 to 186. The text rectangle in Paint ends at
    // 164, so a change to either offset has to keep that gap.
    return RectF(static_cast<float>(client.right) - 30, 11, 16, 16);
}

void CToolboxSearchBox::Paint(Graphics* g)
{
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    const float width = static_cast<float>(client.right), height = static_cast<float>(client.bottom);
    SolidBrush background{Color(kBackground)};
    g->FillRectangle(&background, 0.0f, 0.0f, width, height);
    const RectF field(6, 7, width - 12, height - 14);
    SolidBrush fieldBrush{Color(kField)};
    g->FillRectangle(&fieldBrush, field);
    Pen line(Color(kFieldLine), 1);
    g->DrawRectangle(&line, field);
    CGraphicsQualityScope quality(g, true);
    const std::unique_ptr<Font> font(CreateUiFont(kTextFontId, kTextFontSize));
    const RectF textRect(field.X + 6, field.Y, field.Width - 36, field.Height);
    if (m_text.IsEmpty())
        DrawTextInRect(g, textRect, "Search", font.get(), Color(kHint), StringAlignmentNear, StringAlignmentCenter,
                       false);
    else
        DrawTextInRect(g, textRect, m_text, font.get(), Color(kText), StringAlignmentNear, StringAlignmentCenter,
                       false);
    if (m_clearShown) {
        const RectF x = ClearButtonRect();
        Pen cross(Color(kHint), 1.5f);
        g->DrawLine(&cross, x.X + 4, x.Y + 4, x.GetRight() - 4, x.GetBottom() - 4);
        g->DrawLine(&cross, x.GetRight() - 4, x.Y + 4, x.X + 4, x.GetBottom() - 4);
    }
}

void CToolboxSearchBox::OnPaint()
{
    CPaintDC dc(this);
    Graphics g(dc.GetSafeHdc());
    Paint(&g);
}

void CToolboxSearchBox::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    SetFocus();
    // The button's place is tested only while the button shows; otherwise a click there in an
    // empty box would start a needless search.
    if (m_clearShown && ClearButtonRect().Contains(PointF(static_cast<float>(point.x), static_cast<float>(point.y))))
        SetText(CString());
}

void CToolboxSearchBox::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Without a toolbox no key acts here, Escape included, though OnChar still edits the text. Up
    // and Down are passed on as messages, so the list moves its entry while the focus stays in the
    // box.
    if (!m_toolbox)
        return;
    if (key == VK_RETURN)
        m_toolbox->InsertCurrent();
    else if (key == VK_ESCAPE)
        SetText(CString());
    else if (key == VK_UP || key == VK_DOWN)
        m_toolbox->GetListPanel().SendMessage(WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
}

void CToolboxSearchBox::OnChar(UINT character, UINT /*repeat*/, UINT /*flags*/)
{
    // Backspace is a control character too, so it is handled before the range test. That test
    // keeps out the characters Windows also sends for Enter (13) and Escape (27), and codes that
    // do not fit in one byte.
    if (character == '\b') {
        if (!m_text.IsEmpty())
            SetText(m_text.Left(m_text.GetLength() - 1));
    } else if (character >= ' ' && character != 0x7F && character < 0x100) {
        SetText(m_text + CString(static_cast<char>(character)));
    }
}
