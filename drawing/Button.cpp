/*
 * Keeps a button's state flags and draws a translucent background from them beneath the content.
 * The setters answer true only when the value changed, so a caller can tell whether anything needs
 * redrawing. Only a framed button gets the background, and DrawContent paints nothing here.
 */
#include "drawing/Button.h"

#include <algorithm>

using namespace Gdiplus;

namespace {

bool Change(bool& flag, bool value)
{
    if (flag == value)
        return false;
    flag = value;
    return true;
}

// The background's alphas by state: fill (white) and outline (black).
struct BackgroundAlphas {
    int fill;
    int outline;
};

BackgroundAlphas AlphasOf(bool hot, bool pressed, bool checked)
{
    BackgroundAlphas alphas{0, 0};
    // The pair of hot and pressed is tested first, as either single test would also match it.
    // Checked adds on top: hot and checked gives 60 and 30, and all three give 160 and 70, so the
    // sums fit a byte.
    if (hot && pressed)
        alphas = {120, 50};
    else if (hot)
        alphas = {20, 10};
    else if (pressed)
        alphas = {100, 40};
    if (checked) {
        alphas.fill += 40;
        alphas.outline += 20;
    }
    return alphas;
}

} // namespace

CGOButton::CGOButton(const RectF& rect, bool visible) : CGraphicsObj(rect)
{
    m_visible = visible;
}

void CGOButton::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    if (m_framed)
        DrawBackground(graphics, zoom, offset);
    DrawContent(graphics, zoom, offset);
}

bool CGOButton::SetChecked(bool checked)
{
    return Change(m_checked, checked);
}

bool CGOButton::SetPressed(bool pressed)
{
    return Change(m_pressed, pressed);
}

bool CGOButton::SetHot(bool hot)
{
    return Change(m_hot, hot);
}

bool CGOButton::SetDisabled(bool disabled)
{
    return Change(m_disabled, disabled);
}

bool CGOButton::SetFramed(bool framed)
{
    if (!Change(m_framed, framed))
        return false;
    SetRect(GetRect());
    return true;
}

void CGOButton::DrawBackground(Graphics* graphics, float zoom, const PointF* offset)
{
    // The disabled flag plays no part in the background.
    if (!graphics || !(m_pressed || m_hot || m_checked))
        return;
    const RectF rect = PixelRect(zoom, offset);
    const BackgroundAlphas alphas = AlphasOf(m_hot, m_pressed, m_checked);
    const SolidBrush fill(Color(static_cast<BYTE>(alphas.fill), 255, 255, 255));
    graphics->FillRectangle(&fill, rect);
    // The outline is a twentieth of the drawn height but at least 1: a height of 50 gives 2.5, a
    // height of 10 gives 1.
    const Pen outline(Color(static_cast<BYTE>(alphas.outline), 0, 0, 0), std::max(1.0f, rect.Height / 20));
    graphics->DrawRectangle(&outline, rect);
}

void CGOButton::DrawContent(Graphics* /*graphics*/, float /*zoom*/, const PointF* /*offset*/) {}
