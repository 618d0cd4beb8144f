/*
 * Draws the filter buttons, flows them into rows and turns clicks into the toolbox filter's kind
 * mask. A click switches a button's checked state, then ApplyToFilter rebuilds the mask from the
 * first group and has the toolbox list again, so the checked states are the source and the mask
 * follows from them. LayoutButtons sets the rectangles that painting and the click test rely on,
 * and the height that the frame reads, so it has to run before them.
 */
#include "editor/toolbox/ToolboxFilterBar.h"

#include "drawing/DrawText.h"
#include "drawing/DrawingScopes.h"
#include "drawing/UiFont.h"
#include "editor/toolbox/Toolbox.h"

#include <cmath>

using namespace Gdiplus;

namespace {

constexpr float kRow = 22;
constexpr float kFieldHeight = 18;
constexpr float kFieldMinWidth = 80;
constexpr float kFieldMaxWidth = 150;

struct FilterButtonRow {
    char letter;
    int value;
};
// The kinds: component types, modules without and with a front panel.
constexpr FilterButtonRow kKindButtons[] = {
    {'C', CToolboxFilter::kPrimitives},
    {'M', CToolboxFilter::kModulesWithoutPanel},
    {'P', CToolboxFilter::kModulesWithPanel},
};

} // namespace

CToolboxFilterButton::CToolboxFilterButton(char letter, int value)
    : CGOButton(RectF(0, 0, CToolboxFilterBar::kButtonSize, CToolboxFilterBar::kButtonSize), true), m_letter(letter),
      m_value(value)
{}

void CToolboxFilterButton::DrawContent(Graphics* graphics, float /*zoom*/, const PointF* offset)
{
    RectF r = GetRect();
    if (offset) {
        r.X += offset->X;
        r.Y += offset->Y;
    }
    const std::unique_ptr<Font> font(CreateUiFont(21, 10));
    DrawTextInRect(graphics, r, CString(m_letter), font.get(), Color(IsChecked() ? 0xFF000000 : 0xFF707070),
                   StringAlignmentCenter, StringAlignmentCenter, false);
}

CToolboxFilterBar::CToolboxFilterBar(CToolbox* toolbox) : m_toolbox(toolbox)
{
    for (const FilterButtonRow& row : kKindButtons)
        m_first.push_back(std::make_unique<CToolboxFilterButton>(row.letter, row.value));
}

bool CToolboxFilterBar::Create(HWND parent, int x, int y, int width, int height)
{
    return CreateEx(0, nullptr, "Toolbox filters", WS_CHILD, x, y, width, height, parent, 0) != FALSE;
}

void CToolboxFilterBar::ClearSelection(bool repaint)
{
    // Only the buttons change here; the filter keeps its mask until ApplyToFilter runs.
    for (auto* group : {&m_first, &m_second})
        for (const auto& button : *group)
            button->SetChecked(false);
    if (repaint)
        Redraw();
}

void CToolboxFilterBar::LayoutButtons(int width)
{
    // Without a window, or without a positive width further down, the rectangles and m_height stay
    // as they were.
    if (!m_hWnd)
        return;
    if (width < 0) {
        RECT client{};
        GetClientRect(&client);
        width = client.right - client.left;
    }
    if (width <= 0)
        return;
    // Half of the pixels left over beside whole buttons, plus 10. Width 200 gives 180 % 22 = 4 and
    // (4 + 20) / 2 = 12, so limit is 188 and a row holds 8 buttons, the last one ending at 12 +
    // 154 + 20 = 186.
    const float m = std::floor(static_cast<float>((width - 20) % 22 + 20) / 2);
    const float limit = static_cast<float>(width) - m;
    float x = 0, y = 0;
    CGOButton* lastOfFirst = nullptr;
    // x and y are captured by reference and carry over between the calls, so a wrap in the first
    // group pushes down everything placed later. Hidden buttons take no space.
    auto flow = [&](std::vector<std::unique_ptr<CGOButton>>& group) {
        for (const auto& button : group) {
            if (!button->IsVisible())
                continue;
            const RectF r = button->GetRect();
            if (limit < x + m + r.Width) {
                y += kRow;
                x = 0;
            }
            button->SetRect(RectF(x + m, y + 5, r.Width, r.Height));
            x += kRow;
        }
    };
    flow(m_first);
    for (const auto& button : m_first)
        if (button->IsVisible())
            lastOfFirst = button.get();
    // The second group starts on a row of its own, with 5 pixels more than the usual step of 22 as
    // a gap.
    y += 27;
    x = 0;
    flow(m_second);
    if (m_trailing) {
        const RectF r = m_trailing->GetRect();
        m_trailing->SetRect(RectF(x + m, y + 5, r.Width, r.Height));
    }
    y += kRow;
    if (m_field && m_field->IsVisible()) {
        const float lastRight = lastOfFirst ? lastOfFirst->GetRect().GetRight() : m;
        const float lastTop = lastOfFirst ? lastOfFirst->GetRect().Y : 5;
        // The field shares a row with the last visible button of the first group if 80 pixels
        // remain after a gap of 20. With just the three kind buttons, width 200 leaves 188 - (76 +
        // 20) = 92, which becomes the field's width; width 180 leaves 167 - (77 + 20) = 70, so the
        // field goes on a row of its own and the bar grows by 23.
        const float free = limit - (lastRight + 20);
        if (free < kFieldMinWidth) {
            m_field->SetRect(RectF(m + 5, y + 10, limit - m - 5, kFieldHeight));
            y += 23;
        } else {
            const float w = std::min(free, kFieldMaxWidth);
            m_field->SetRect(RectF(limit - w, lastTop + 2, w, kFieldHeight));
        }
    }
    m_height = static_cast<int>(y + 17);
}

void CToolboxFilterBar::Paint(Graphics* g)
{
    const SIZE size = ClientSize();
    SolidBrush background{Color(kBackground)};
    g->FillRectangle(&background, 0, 0, static_cast<INT>(size.cx), static_cast<INT>(size.cy));
    CGraphicsQualityScope quality(g, false);
    // The button rectangles are already in client coordinates, the same ones the click test uses,
    // so nothing is shifted.
    const PointF none(0, 0);
    for (const auto& button : m_first)
        button->Draw(g, 1, &none);
    for (const auto& button : m_second)
        if (button->IsVisible())
            button->Draw(g, 1, &none);
    if (m_trailing)
        m_trailing->Draw(g, 1, &none);
    if (m_field)
        m_field->Draw(g, 1, &none);
}

void CToolboxFilterBar::ApplyToFilter()
{
    if (!m_toolbox)
        return;
    CToolboxFilter& filter = m_toolbox->GetFilter();
    filter.m_kindMask = 0;
    // The first group is open to callers, so the cast passes over buttons that carry no kind bit.
    // C and P checked give 1 | 4 = 5; none checked leaves 0, which passes every kind.
    for (const auto& button : m_first)
        if (const auto* kind = dynamic_cast<const CToolboxFilterButton*>(button.get()); kind && kind->IsChecked())
            filter.m_kindMask |= kind->GetValue();
    m_toolbox->RefreshList(true);
}

void CToolboxFilterBar::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    const PointF p(static_cast<float>(point.x), static_cast<float>(point.y));
    for (const auto& button : m_first)
        if (button->IsVisible() && button->GetRect().Contains(p))
            button->SetChecked(!button->IsChecked());
    ApplyToFilter();
    Redraw();
}
