/*
 * Arranges tag buttons in columns, paints them and turns clicks into the toolbox's tag filter.
 * SetTags makes the buttons without places; LayoutButtons then gives them their rectangles, which
 * painting, hit testing and GetBounds all read, so it has to run after the buttons, the column
 * width or the edited button change. When the right edge moves, the toolbox can be told to lay out
 * its frame. A click switches a button, hands the new set of tags to the filter, refreshes the
 * list and repaints.
 */
#include "editor/toolbox/ToolboxTagBar.h"

#include "drawing/DrawText.h"
#include "drawing/DrawingScopes.h"
#include "drawing/UiFont.h"
#include "editor/toolbox/Toolbox.h"
#include "engine/Preferences.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {

constexpr int kTagFontId = 21;
constexpr float kTagFontSize = 9;
constexpr ARGB kTagText = 0xFF404040;
constexpr ARGB kSeparatorText = 0xFF808080;

RectF Union(const RectF& a, const RectF& b)
{
    const float left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
    return RectF(left, top, std::max(a.GetRight(), b.GetRight()) - left, std::max(a.GetBottom(), b.GetBottom()) - top);
}

} // namespace

// "--- Power" becomes a separator titled "Power", and "---" alone one with an empty title. The
// full text stays in m_text.
CToolboxTagButton::CToolboxTagButton(const CString& text)
    : CGOButton(RectF(), true), m_text(text), m_separator(text.Left(3) == "---")
{
    m_title = m_separator ? CString(text.Mid(3)).Trim() : text;
}

void CToolboxTagButton::DrawContent(Graphics* graphics, float /*zoom*/, const PointF* offset)
{
    RectF r = GetRect();
    if (offset) {
        r.X += offset->X;
        r.Y += offset->Y;
    }
    if (m_title.IsEmpty())
        return;
    const std::unique_ptr<Font> font(CreateUiFont(kTagFontId, kTagFontSize));
    r.X += 4;
    r.Width -= 8;
    DrawTextInRect(graphics, r, m_title, font.get(), Color(m_separator ? kSeparatorText : kTagText),
                   m_separator ? StringAlignmentCenter : StringAlignmentNear, StringAlignmentCenter, false);
}

CToolboxTagBar::CToolboxTagBar(CToolbox* toolbox) : m_toolbox(toolbox) {}

bool CToolboxTagBar::Create(HWND parent, int x, int y, int width, int height)
{
    return CreateEx(0, nullptr, "Toolbox tags", WS_CHILD, x, y, width, height, parent, 0) != FALSE;
}

void CToolboxTagBar::SetTags(const std::vector<CString>& texts)
{
    m_buttons.clear();
    // Both pointers refer to buttons that the line above has just destroyed. Pointers a caller
    // took from GetButtons end here as well.
    m_dragged = m_edited = nullptr;
    for (const CString& text : texts)
        m_buttons.push_back(std::make_unique<CToolboxTagButton>(text));
}

int CToolboxTagBar::GetButtonHeight() const
{
    const int h = ClientHeight();
    if (h <= 0)
        return 16;
    // Two places are added to the tag buttons, one of them for the add button. Ten buttons make 12
    // places: a height of 240 holds them in one column at 20 pixels each, while a height of 100
    // needs two columns of 6 at 16. There are at least two places, so neither divisor below can be
    // zero.
    const int slots = static_cast<int>(m_buttons.size()) + 2;
    const int columns = (slots * 16 + h - 1) / h;
    const int perColumn = (slots + columns - 1) / columns;
    return std::clamp(h / perColumn, 16, 24);
}

RectF CToolboxTagBar::GetBounds() const
{
    if (!CPreferences::Get().m_showTagBar)
        return RectF();
    // Starting from a real button keeps the origin out of the union, which an empty rectangle
    // would bring in.
    RectF bounds = m_addButton.GetRect();
    for (const auto& button : m_buttons)
        bounds = Union(bounds, button->GetRect());
    return bounds;
}

float CToolboxTagBar::GetRight() const
{
    return GetBounds().GetRight();
}

void CToolboxTagBar::LayoutButtons(bool notify, bool force)
{
    // A bar without height yet would put every button in a column of its own.
    if (!m_hWnd || ClientHeight() <= 0 || !CPreferences::Get().m_showTagBar || m_buttons.empty())
        return;
    // Read before any button moves, for the comparison at the end.
    const float oldRight = GetRight();
    const float bh = static_cast<float>(GetButtonHeight());
    const float available = static_cast<float>(ClientHeight()) - bh;
    float x = 0, y = 0;
    auto place = [&](CToolboxTagButton& button) {
        const bool thin = button.IsSeparator() && button.GetTitle().IsEmpty() && &button != m_edited;
        const float height = thin ? kSeparatorHeight : bh;
        button.SetRect(RectF(x + 2, y, m_columnWidth, height));
        y += height;
        // The column ends when another button of full height would not fit, even if a thin
        // separator comes next. At height 100 with 16 pixel buttons the limit is 84, so the sixth
        // button, ending at 96, is the last of its column.
        if (y > available) {
            y = 0;
            x += m_columnWidth + 2;
        }
    };
    for (const auto& button : m_buttons)
        place(*button);
    place(m_addButton);
    // If the toolbox resizes the bar in answer, OnSize comes back here, and an unchanged right
    // edge ends the exchange. Passing force skips that test, so OnSize must not use it.
    if (!notify || (!force && GetRight() == oldRight))
        return;
    if (m_toolbox)
        m_toolbox->LayoutFrame();
}

// Only the buttons change; the tags in the toolbox's filter stay as they are.
void CToolboxTagBar::ClearSelection()
{
    for (const auto& button : m_buttons) {
        button->SetChecked(false);
        button->SetSecondFlag(false);
    }
    Redraw();
}

void CToolboxTagBar::Paint(Graphics* g)
{
    const SIZE size = ClientSize();
    SolidBrush background{Color(kBackground)};
    g->FillRectangle(&background, 0, 0, static_cast<INT>(size.cx), static_cast<INT>(size.cy));
    CGraphicsQualityScope quality(g, true);
    const PointF none(0, 0);
    for (const auto& button : m_buttons)
        if (button.get() != m_dragged)
            button->Draw(g, 1, &none);
    // The dragged button covers the other tag buttons this way; only the add button is painted
    // over it.
    for (const auto& button : m_buttons)
        if (button.get() == m_dragged)
            button->Draw(g, 1, &none);
    m_addButton.Draw(g, 1, &none);
}

void CToolboxTagBar::OnSize(UINT /*type*/, int /*width*/, int /*height*/)
{
    LayoutButtons(true, false);
    Redraw();
}

void CToolboxTagBar::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    const PointF p(static_cast<float>(point.x), static_cast<float>(point.y));
    for (const auto& button : m_buttons) {
        if (button->IsSeparator() || !button->GetRect().Contains(p))
            continue;
        button->SetChecked(!button->IsChecked());
        if (m_toolbox) {
            // The list is collected anew from all buttons, so it cannot drift from what the bar
            // shows. It has to be in the filter before RefreshList runs.
            std::vector<CString> tags;
            for (const auto& b : m_buttons)
                if (b->IsChecked() && !b->IsSeparator())
                    tags.push_back(b->GetTitle());
            m_toolbox->GetFilter().m_tags = tags;
            m_toolbox->RefreshList(true);
        }
        Redraw();
        return;
    }
}
