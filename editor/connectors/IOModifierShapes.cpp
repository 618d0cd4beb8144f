/*
 * Draws the icons and buttons for choosing, adding, removing, renaming and moving connectors. A
 * button fits its icon into itself in SetRect, and on each draw sets the icon's colours or opacity
 * from its state just before painting it. The icons keep an unscaled rectangle and place it by
 * zoom and offset when drawn. All are drawn as vector lines except the connector type icon, which
 * keeps a bitmap between draws.
 */
#include "editor/connectors/IOModifierShapes.h"

#include "drawing/DrawImages.h"
#include "drawing/DrawingGeometry.h"
#include "model/ConnectorType.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

using namespace Gdiplus;

namespace {

// A bevel join cuts the corners off; a mitred one would run to a long spike at the sharp angles of
// the triangle and the rename stroke.
Pen BevelPen(const Color& colour, float width)
{
    Pen pen(colour, width);
    pen.SetLineJoin(LineJoinBevel);
    return pen;
}

// How a command button sizes its icon: square icons take a share of the
// button's shorter side inside a frame; the others are narrower than high
// by the aspect (width / height) and take a share of the side that allows.
struct IconFit {
    float framedShare;
    float aspect; // 1 for a square icon
};

// The codes are those of the template instantiations at the end of the file; 55 and 56 reach the
// default. Being constexpr, it lets SetRect choose the fit at compile time.
constexpr IconFit FitOf(int typeCode)
{
    switch (typeCode) {
    case 52: return {0.6f, 1.0f};  // add
    case 53: return {0.5f, 1.0f};  // remove
    case 54: return {0.6f, 0.75f}; // rename
    default: return {0.6f, 0.9f};  // move up and down
    }
}

} // namespace

// ---- Icons ----------------------------------------------------------------------------------

CGOConnectorIcon::CGOConnectorIcon(int connectorType) : CGraphicsObj(RectF()), m_connectorType(connectorType) {}

CGOConnectorIcon::~CGOConnectorIcon() = default;

void CGOConnectorIcon::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    if (!graphics)
        return;
    const RectF r = PlaceRect(m_rect, zoom, offset);
    // Negative types are sorted out before the cast, which would turn -1 into a huge unsigned
    // index.
    const CConnectorType* record =
        m_connectorType >= 0 ? ::GetConnectorType(static_cast<unsigned>(m_connectorType)) : nullptr;
    const int width = static_cast<int>(std::lround(r.Width)), height = static_cast<int>(std::lround(r.Height));
    // Nothing can be drawn without a record or at a size that rounds to zero, so the kept bitmap
    // is released too.
    if (!record || width <= 0 || height <= 0) {
        m_picture.reset();
        return;
    }
    // The bitmap is drawn again only when its size in whole pixels changes, for instance by
    // zooming. Opacity and grey are applied when it is copied to the screen, so hovering does not
    // cost a new one.
    if (!m_picture || static_cast<int>(m_picture->GetWidth()) != width
        || static_cast<int>(m_picture->GetHeight()) != height) {
        m_picture = std::make_unique<Bitmap>(width, height, PixelFormat32bppPARGB);
        Graphics inside(m_picture.get());
        inside.SetSmoothingMode(SmoothingModeAntiAlias);
        // The icon fills 80 % of the picture, centred.
        record->DrawInRect(inside, RectF(width * 0.1f, height * 0.1f, width * 0.8f, height * 0.8f), false);
    }
    DrawImageFaded(graphics, m_picture.get(), r.X, r.Y, m_opacity, m_grey);
}

CGOMoveConnectorIcon::CGOMoveConnectorIcon(Direction direction) : CGraphicsObj(RectF()), m_direction(direction) {}

void CGOMoveConnectorIcon::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    if (!graphics)
        return;
    const RectF r = PlaceRect(m_rect, zoom, offset);
    const float middle = r.X + r.Width / 2;
    // Y grows downwards, so the tip of the up arrow is at r.Y and its base at r.Y + r.Height.
    const float apex = m_direction == kUp ? r.Y : r.Y + r.Height;
    const float base = m_direction == kUp ? r.Y + r.Height : r.Y;
    const PointF corners[3] = {{middle, apex}, {r.X + r.Width, base}, {r.X, base}};
    GraphicsPath triangle;
    triangle.AddLines(corners, 3);
    // Three points give only two sides; closing the figure adds the third and joins the last
    // corner instead of leaving two line ends.
    triangle.CloseFigure();
    // A fully transparent fill would leave no mark, so only the outline is drawn.
    if (m_fill.GetA() != 0) {
        const SolidBrush brush(m_fill);
        graphics->FillPath(&brush, &triangle);
    }
    // The line grows with the icon but never falls below 1: a height of 32 gives 2, and 16 or less
    // gives 1.
    const Pen pen = BevelPen(m_colour, std::max(1.0f, r.Height / 16));
    graphics->DrawPath(&pen, &triangle);
}

void CGORenameConnectorIcon::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    if (!graphics)
        return;
    const RectF r = PlaceRect(m_rect, zoom, offset);
    // An N in one stroke: up the left side, down the diagonal, up the right side. In a 10 by 20
    // rectangle at the origin the points are (0, 20), (0, 0.5), (10, 19.5) and (10, 0); the half
    // units hold the two inner corners off the edge.
    const PointF stroke[4] = {
        {r.X, r.Y + r.Height}, {r.X, r.Y + 0.5f}, {r.X + r.Width, r.Y + r.Height - 0.5f}, {r.X + r.Width, r.Y}};
    GraphicsPath line;
    line.AddLines(stroke, 4);
    const Pen pen = BevelPen(m_colour, std::max(1.0f, r.Height / 16));
    graphics->DrawPath(&pen, &line);
}

void CGOAddConnectorIcon::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    if (!graphics)
        return;
    const RectF r = PlaceRect(m_rect, zoom, offset);
    // Thicker for its size than the other icons: a height of 24 already gives a width of 2.
    const Pen pen(m_colour, std::max(1.0f, r.Height / 12));
    const float cx = r.X + r.Width / 2, cy = r.Y + r.Height / 2;
    graphics->DrawLine(&pen, r.X, cy, r.X + r.Width, cy);
    graphics->DrawLine(&pen, cx, r.Y, cx, r.Y + r.Height);
}

void CGORemoveConnectorIcon::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    if (!graphics)
        return;
    const RectF r = PlaceRect(m_rect, zoom, offset);
    const Pen pen(m_colour, std::max(1.0f, r.Height / 16));
    graphics->DrawLine(&pen, r.X, r.Y, r.X + r.Width, r.Y + r.Height);
    graphics->DrawLine(&pen, r.X + r.Width, r.Y, r.X, r.Y + r.Height);
}

// ---- Buttons --------------------------------------------------------------------------------

CGOIOModifierConnectorBtn::CGOIOModifierConnectorBtn(const RectF& rect, bool visible, int connectorType)
    : CGOButton(rect, visible), m_icon(connectorType)
{
    // The base constructor runs before m_icon exists, so the icon gets its place only by this
    // call.
    SetRect(rect);
}

void CGOIOModifierConnectorBtn::SetRect(const RectF& rect)
{
    CGOButton::SetRect(rect);
    // The inset comes off both sides: with an inset of 2, a 24 by 24 button has a 20 by 20 icon
    // starting 2 units in.
    const float f = static_cast<float>(m_inset);
    m_icon.SetRect(RectF(rect.X + f, rect.Y + f, rect.Width - 2 * f, rect.Height - 2 * f));
}

void CGOIOModifierConnectorBtn::DrawContent(Graphics* graphics, float zoom, const PointF* offset)
{
    const bool active = IsHot() || IsPressed();
    float opacity = active ? 0.9f : 0.7f;
    float grey = active ? 0.0f : 0.33f;
    // Disabled is tested before checked, so a disabled button looks faded whether or not it is
    // checked or hovered. A checked one loses the grey even when idle.
    if (IsDisabled()) {
        opacity = 0.3f;
        grey = 0.33f;
    } else if (IsChecked()) {
        opacity = active ? 1.0f : 0.75f;
        grey = 0.0f;
    }
    m_icon.SetOpacity(opacity);
    m_icon.SetGrey(grey);
    m_icon.Paint(graphics, zoom, offset);
}

template <class Icon, int TypeCode>
CGOIOModifierCommandBtn<Icon, TypeCode>::CGOIOModifierCommandBtn(const RectF& rect, bool visible)
    : CGOIOModifierCommandBtn(rect, visible, Icon())
{}

// The move buttons come in through this constructor, because their icon carries a direction.
template <class Icon, int TypeCode>
CGOIOModifierCommandBtn<Icon, TypeCode>::CGOIOModifierCommandBtn(const RectF& rect, bool visible, Icon icon)
    : CGOButton(rect, visible), m_icon(std::move(icon))
{
    SetRect(rect);
}

template <class Icon, int TypeCode>
void CGOIOModifierCommandBtn<Icon, TypeCode>::SetRect(const RectF& rect)
{
    CGOButton::SetRect(rect);
    constexpr IconFit fit = FitOf(TypeCode);
    const float f = static_cast<float>(m_inset);
    // s is the icon's width, bounded so that the height s / aspect still fits the button. For a
    // framed rename button of 60 by 40 with an inset of 2: min(60, 30) = 30, then 30 * 0.6 - 4 =
    // 14 wide and 14 / 0.75 = 18.67 high. Centred and rounded, the icon is 14 by 19 at (23, 11)
    // within the button.
    float s = std::min(rect.Width, fit.aspect * rect.Height);
    if (m_framed)
        s = s * fit.framedShare - 2 * f;
    const float h = s / fit.aspect;
    m_icon.SetRect(RectF(std::round((rect.Width - s) / 2 + rect.X), std::round((rect.Height - h) / 2 + rect.Y),
                         std::round(s), std::round(h)));
}

template <class Icon, int TypeCode>
void CGOIOModifierCommandBtn<Icon, TypeCode>::DrawContent(Graphics* graphics, float zoom, const PointF* offset)
{
    // Disabled shows in the alpha and hovering or pressing in a darker grey, so the two are chosen
    // independently.
    const BYTE alpha = IsDisabled() ? 150 : 255;
    const BYTE level = IsHot() || IsPressed() ? 110 : 150;
    m_icon.SetColor(Color(alpha, level, level, level));
    // Decided at compile time, so the other icon types need no SetFillColor.
    if constexpr (std::is_same_v<Icon, CGOMoveConnectorIcon>)
        m_icon.SetFillColor(Color(alpha, 225, 225, 225));
    m_icon.Paint(graphics, zoom, offset);
}

// The template's members are defined in this source file, so other files can link only to the
// combinations instantiated here; a new command button needs its own line, and a case in FitOf
// unless the default fit suits it.
template class CGOIOModifierCommandBtn<CGOAddConnectorIcon, 52>;
template class CGOIOModifierCommandBtn<CGORemoveConnectorIcon, 53>;
template class CGOIOModifierCommandBtn<CGORenameConnectorIcon, 54>;
template class CGOIOModifierCommandBtn<CGOMoveConnectorIcon, 55>;
template class CGOIOModifierCommandBtn<CGOMoveConnectorIcon, 56>;

CGOIOModifierMoveUpBtn::CGOIOModifierMoveUpBtn(const RectF& rect, bool visible)
    : CGOIOModifierCommandBtn(rect, visible, CGOMoveConnectorIcon(CGOMoveConnectorIcon::kUp))
{}

CGOIOModifierMoveDownBtn::CGOIOModifierMoveDownBtn(const RectF& rect, bool visible)
    : CGOIOModifierCommandBtn(rect, visible, CGOMoveConnectorIcon(CGOMoveConnectorIcon::kDown))
{}
