/*
 * Draws the pieces of a toolbox row and measures those whose size depends on their text. Most
 * parts keep little state: while measuring or drawing they ask the entry they point back to for
 * its name, tags, type id or insert count, so a change there shows at the next drawing. The label
 * is the exception. It keeps the cut that its last Measure found, so Measure has to run before
 * Draw for a long name to be shortened. Rectangles are in list pixels, and the offset given to
 * Draw moves them to where the list is scrolled.
 */
#include "editor/toolbox/ToolboxItemParts.h"

#include "drawing/DrawPaths.h"
#include "drawing/DrawText.h"
#include "drawing/DrawingGeometry.h"
#include "drawing/DrawingScopes.h"
#include "drawing/DrawingSwitches.h"
#include "drawing/UiFont.h"
#include "editor/library/Module.h"
#include "editor/library/ModuleTags.h"
#include "editor/toolbox/ToolboxItem.h"
#include "model/ComponentFactory.h"
#include "model/Inst.h"
#include "model/InstCustom.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {

// Handed to MeasureText as the available width. It is far more than a chip, label or badge gets,
// so the width that comes back is the text's own and can be compared with the room there is.
constexpr float kMeasureWidth = 1000;

// Shifts without scaling, and a null offset means no shift. The icons go through PlaceRect with
// the zoom instead; the parts that use this helper keep their pixel size.
RectF Moved(const RectF& rect, const PointF* offset)
{
    const PointF at = offset ? *offset : PointF();
    return RectF(rect.X + at.X, rect.Y + at.Y, rect.Width, rect.Height);
}

// The round join matters at the sharp tips of the star, where a mitred join would run out well
// past the corner.
Pen RoundPen(const Color& colour, float width)
{
    Pen pen(colour, width);
    pen.SetLineJoin(LineJoinRound);
    return pen;
}

// The point where the lines a-b and c-d cross.
PointF Crossing(const PointF& a, const PointF& b, const PointF& c, const PointF& d)
{
    const float d1x = b.X - a.X, d1y = b.Y - a.Y, d2x = d.X - c.X, d2y = d.Y - c.Y;
    const float denominator = d1x * d2y - d1y * d2x;
    // Parallel lines have no single crossing; a is returned so that the division below never sees
    // zero.
    if (denominator == 0)
        return a;
    const float t = ((c.X - a.X) * d2y - (c.Y - a.Y) * d2x) / denominator;
    return PointF(a.X + t * d1x, a.Y + t * d1y);
}

} // namespace

void CGOFavouriteIcon::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    if (!graphics)
        return;
    const RectF r = PlaceRect(m_rect, zoom, offset);
    const float cx = r.X + r.Width / 2, cy = r.Y + r.Height / 2;
    // The tips go clockwise from the top. Tips 1 and 4 share one height, an eighth of the icon's
    // height above the middle.
    const PointF tips[5] = {{cx, r.Y},
                            {r.X + r.Width, cy - r.Height / 8},
                            {cx + 0.325f * r.Width, r.Y + r.Height},
                            {cx - 0.325f * r.Width, r.Y + r.Height},
                            {r.X, cy - r.Height / 8}};
    // Between tips i and i + 1 lies the crossing of the lines that join
    // every second tip: i to i + 2 and i + 1 to i + 4.
    PointF star[10];
    for (int i = 0; i < 5; ++i) {
        star[2 * i] = tips[i];
        star[2 * i + 1] = Crossing(tips[i], tips[(i + 2) % 5], tips[(i + 1) % 5], tips[(i + 4) % 5]);
    }
    GraphicsPath path;
    // The ten points trace the outer edge only. Joining the five tips directly would make a path
    // that crosses itself, and the default alternate fill would leave its middle empty.
    path.AddPolygon(star, 10);
    if (m_fill.GetA() != 0) {
        const SolidBrush brush(m_fill);
        graphics->FillPath(&brush, &path);
    }
    if (m_colour.GetA() != 0) {
        const Pen pen = RoundPen(m_colour, std::max(1.0f, r.Height / 12));
        graphics->DrawPath(&pen, &path);
    }
}

// The fill is clipped to the tag without its hole, so whatever lies behind the icon shows through
// the hole.
void CGOTagIcon::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    if (!graphics)
        return;
    const RectF r = PlaceRect(m_rect, zoom, offset);
    const float x = r.X, y = r.Y, w = r.Width, h = r.Height;
    const PointF outline[5] = {
        {x + 0.55f * w, y}, {x + w, y + 0.45f * h}, {x + 0.45f * w, y + h}, {x, y + h}, {x, y + 0.55f * h}};
    GraphicsPath tag;
    tag.AddPolygon(outline, 5);
    GraphicsPath hole;
    hole.AddEllipse(RectF(x + 0.18f * w, y + 0.64f * h, 0.18f * w, 0.18f * h));
    if (m_fill.GetA() > 0) {
        Region kept;
        graphics->GetClip(&kept);
        graphics->SetClip(&tag, CombineModeIntersect);
        graphics->SetClip(&hole, CombineModeExclude);
        const SolidBrush brush(m_fill);
        graphics->FillPath(&brush, &tag);
        // The caller's clip has to be back before the outline is drawn: under the tag's clip the
        // outer half of the pen's width would be cut off.
        graphics->SetClip(&kept);
    }
    const Pen pen = RoundPen(m_colour, std::max(1.0f, h / 12));
    graphics->DrawPath(&pen, &tag);
    graphics->DrawPath(&pen, &hole);
}

template <class Icon, int TypeCode>
void CGOIconButton<Icon, TypeCode>::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    // The four cases are 255 (on and hot), 205 (on only, or hot only) and 155 (neither). The
    // lowest stays within a BYTE, so the cast below loses nothing.
    const int alpha = (IsChecked() ? 255 : 205) - (IsHot() ? 0 : 50);
    const auto a = static_cast<BYTE>(alpha);
    if (IsPressed()) {
        m_icon.SetFillColor(Color(255, 250, 245, 0));
        m_icon.SetColor(Color(a, 180, 160, 0));
    } else {
        m_icon.SetFillColor(Color(255, 255, 255, 255));
        m_icon.SetColor(Color(a, 160, 160, 160));
    }
    m_icon.Paint(graphics, zoom, offset);
}

// Draw is defined in this source file, so other files can link only against the instantiations
// made here. A button with another icon or type code needs its own line.
template class CGOIconButton<CGOFavouriteIcon, 66>;
template class CGOIconButton<CGOTagIcon, 68>;

// Keeps the 10 by 10 button at the right end, centred in height. LayOutChips takes the chips'
// right limit from this button, so the area must be placed before chips are laid out.
void CGOToolboxItemTags::SetRect(const RectF& rect)
{
    CGraphicsObj::SetRect(rect);
    m_addTagBtn.SetRect(RectF(rect.X + rect.Width - 10, rect.Y + (rect.Height - 10) / 2, 10, 10));
}

// Fills the area from the button leftwards, where room is the width still free, counted from the
// area's left edge. With X = 100 and width 80 the button starts at 170 and room is 67. A 30 wide
// chip goes to X = 137 and leaves 35, so a 40 wide one ends the loop. The result is empty without
// graphics, font or entry.
std::vector<CGOToolboxItemTags::Chip> CGOToolboxItemTags::LayOutChips(Graphics* graphics) const
{
    std::vector<Chip> chips;
    const std::unique_ptr<Font> font(CreateUiFont(15, 9));
    if (!graphics || !font || !m_item)
        return chips;
    std::vector<CString> tags;
    m_item->GetTags(tags);
    float room = m_addTagBtn.GetRect().X - 3 - m_rect.X;
    for (const CString& tag : tags) {
        const RectF text = MeasureText(graphics, tag, font.get(), kMeasureWidth);
        const float width = text.Width + 2, height = text.Height - 2;
        if (room < width)
            break; // a later, shorter tag is not tried
        // The top is rounded to a whole pixel, because the centring can give a half.
        chips.push_back(
            {tag, RectF(m_rect.X + room - width, std::round((m_rect.Height - height) / 2 + m_rect.Y), width, height)});
        room -= width + 2;
    }
    return chips;
}

// The chips are laid out anew at each drawing, so changed tags need no new layout of the entry.
// The font must be the same as in LayOutChips, or the text would not match the chip measured for
// it.
void CGOToolboxItemTags::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    if (!graphics)
        return;
    const std::unique_ptr<Font> font(CreateUiFont(15, 9));
    const SolidBrush fill(Color(100, 255, 255, 255));
    const Pen frame(Color(200, 220, 220, 220), zoom);
    const Pen strike(Color(200, 220, 120, 120), zoom);
    const std::set<CString>& marked = MarkedTags().m_set;
    for (const Chip& chip : LayOutChips(graphics)) {
        const RectF r = Moved(chip.rect, offset);
        FillRoundRect(graphics, &fill, r, 5);
        DrawRoundRect(graphics, &frame, r, 5);
        DrawTextInRect(graphics, r, chip.tag, font.get(), Color(255, 160, 160, 160), StringAlignmentCenter,
                       StringAlignmentCenter, false);
        // Tags in the marked set stay in the list and are only struck through.
        if (marked.count(chip.tag)) {
            const float middle = r.Y + r.Height / 2;
            graphics->DrawLine(&strike, r.X, middle, r.X + r.Width, middle);
        }
    }
    m_addTagBtn.Paint(graphics, zoom, offset);
}

// The button lies inside the area, so it is asked first; otherwise the area would take its hits.
CGraphicsObj* CGOToolboxItemTags::HitTest(const PointF* point)
{
    if (CGraphicsObj* hit = m_addTagBtn.HitTest(point))
        return hit;
    return CGraphicsObj::HitTest(point);
}

CGOToolboxItemLabel::CGOToolboxItemLabel(CGOToolboxItem* item) : CGraphicsObj(RectF()), m_item(item) {}

CGOToolboxItemLabel::~CGOToolboxItemLabel() = default;

// A negative length, or one that reaches the name's end, gives the whole name. For "Adder", 3
// gives "Add..." and 0 gives "...".
CString CGOToolboxItemLabel::TextOf(const CString& name, int length) const
{
    return length < 0 || length >= name.GetLength() ? name : name.Left(length) + "...";
}

// Applies the cut of the last Measure to the name as it is now, so a changed name needs a new
// Measure.
CString CGOToolboxItemLabel::GetShownText() const
{
    return TextOf(m_item ? m_item->GetName() : CString(), m_shown);
}

// Tries the whole name first and then ever shorter beginnings, so the first text within both
// limits is the longest one. A null limit does not restrict. When not even "..." fits, the cut and
// the size of the previous call stay in force.
SizeF CGOToolboxItemLabel::Measure(Graphics* graphics, const SizeF* minSize, const SizeF* maxSize)
{
    if (!m_font)
        m_font.reset(CreateUiFont(17, 10));
    if (!graphics || !m_font || !m_item)
        return m_size;
    const CString name = m_item->GetName();
    const auto within = [minSize, maxSize](const RectF& r) {
        return (!minSize || (r.Width >= minSize->Width && r.Height >= minSize->Height))
               && (!maxSize || (r.Width <= maxSize->Width && r.Height <= maxSize->Height));
    };
    for (int n = name.GetLength(); n >= 0; --n) {
        const RectF r = MeasureText(graphics, TextOf(name, n), m_font.get(), kMeasureWidth);
        if (within(r)) {
            m_shown = n;
            m_size = SizeF(r.Width, r.Height);
            break;
        }
    }
    return m_size;
}

void CGOToolboxItemLabel::Draw(Graphics* graphics, float /*zoom*/, const PointF* offset)
{
    if (!m_font)
        m_font.reset(CreateUiFont(17, 10));
    if (!graphics || !m_font)
        return;
    DrawTextInRect(graphics, Moved(m_rect, offset), GetShownText(), m_font.get(), Color(255, 32, 32, 32),
                   StringAlignmentNear, StringAlignmentCenter, false);
}

CGOToolboxItemShortcut::CGOToolboxItemShortcut(CGOToolboxItem* item) : CGraphicsObj(RectF()), m_item(item) {}

CGOToolboxItemShortcut::~CGOToolboxItemShortcut() = default;

// Empty without an entry or when the type has no letter; IsVisible and Measure both build on this.
CString CGOToolboxItemShortcut::Letter() const
{
    const char letter = m_item ? GetShortcutLetter(m_item->GetTypeId()) : 0;
    return letter ? CString(letter) : CString();
}

// Making the part visible is not enough: without a letter the badge stays hidden.
bool CGOToolboxItemShortcut::IsVisible() const
{
    return m_visible && !Letter().IsEmpty();
}

// Ignores both limits. The width is never less than the height, so a narrow letter still gets a
// round badge: a text of 8 by 19 gives a height of 16 and a width of max(12, 16) = 16.
SizeF CGOToolboxItemShortcut::Measure(Graphics* graphics, const SizeF* /*minSize*/, const SizeF* /*maxSize*/)
{
    if (!m_font)
        m_font.reset(CreateUiFont(18, 9));
    if (!graphics || !m_font)
        return m_size;
    const RectF r = MeasureText(graphics, Letter(), m_font.get(), kMeasureWidth);
    const float height = r.Height - 3;
    m_size = SizeF(std::max(r.Width + 4, height), height);
    return m_size;
}

void CGOToolboxItemShortcut::Draw(Graphics* graphics, float zoom, const PointF* offset)
{
    if (!m_font)
        m_font.reset(CreateUiFont(18, 9));
    if (!graphics || !m_font)
        return;
    const RectF r = Moved(m_rect, offset);
    const SolidBrush fill(Color(40, 0, 0, 0));
    const Pen frame(Color(30, 0, 0, 0), zoom);
    FillRoundRect(graphics, &fill, r, r.Height);
    DrawRoundRect(graphics, &frame, r, r.Height);
    DrawTextInRect(graphics, r, Letter(), m_font.get(), Color(255, 255, 255, 255), StringAlignmentCenter,
                   StringAlignmentCenter, false);
}

// Empty for counts 0 and 1; a count of 3 gives "+3".
CString CGOToolboxItemInsertCounter::GetText() const
{
    const int count = m_item ? m_item->GetInsertCount() : 0;
    return count >= 2 ? CString("+") + CString(std::to_string(count)) : CString();
}

// The oval is drawn whatever the count is; below two copies only the text is empty.
void CGOToolboxItemInsertCounter::Draw(Graphics* graphics, float /*zoom*/, const PointF* offset)
{
    if (!graphics)
        return;
    const RectF r = Moved(m_rect, offset);
    {
        Region kept;
        graphics->GetClip(&kept);
        // Leaves the bottom pixel row of the entry untouched.
        graphics->SetClip(RectF(r.X, r.Y, r.Width, r.Height - 1), CombineModeIntersect);
        const SolidBrush shadow(Color(50, 0, 0, 0)), white(Color(255, 255, 255, 255));
        graphics->FillEllipse(&shadow, RectF(r.X - 24, r.Y - 16, 50, 36));
        // The white oval is centred on the entry's top-left corner, so the clip leaves a quarter
        // of it. The shadow, drawn first, sits 1 pixel further right and 2 lower and shows as a
        // thin rim.
        graphics->FillEllipse(&white, RectF(r.X - 25, r.Y - 18, 50, 36));
        graphics->SetClip(&kept);
    }
    const std::unique_ptr<Font> font(CreateUiFont(19, 10));
    if (font)
        DrawTextAt(graphics, PointF(r.X + 2, r.Y), GetText(), font.get(), Color(255, 120, 120, 120),
                   StringAlignmentNear, StringAlignmentNear);
}

void CGOToolboxItemFlag::Draw(Graphics* graphics, float /*zoom*/, const PointF* offset)
{
    if (!graphics)
        return;
    const bool amber = m_variant == 0;
    const HatchBrush stripes(HatchStyleWideUpwardDiagonal, amber ? Color(255, 240, 160, 0) : Color(255, 150, 150, 150),
                             amber ? Color(255, 255, 225, 120) : Color(255, 210, 210, 210));
    graphics->FillRectangle(&stripes, Moved(m_rect, offset));
}

// Takes the smaller of the two ratios, so the symbol fits in both directions and any spare room is
// in one of them. The negated tests also turn away NaN sizes.
float CGOToolboxItemImage::FitSymbol(const RectF& natural, const RectF& rect, PointF& position)
{
    position = PointF();
    if (!(natural.Width > 0) || !(natural.Height > 0) || !(rect.Width > 0) || !(rect.Height > 0))
        return 0;
    const float zoom = std::min(rect.Width / natural.Width, rect.Height / natural.Height);
    // The symbol's rectangle starts at natural's corner: the position moves
    // it onto the rectangle's, and centres what the fit leaves over.
    const float left = rect.X + (rect.Width - natural.Width * zoom) / 2;
    const float top = rect.Y + (rect.Height - natural.Height * zoom) / 2;
    // Divided by the zoom because the position is in grid units. A symbol (-5, 0, 20, 10) in the
    // rectangle (10, 0, 100, 80) gets zoom min(5, 8) = 5, left 10 and top 15, so the position is
    // (10 / 5 + 5, 15 / 5) = (7, 3).
    position = PointF(left / zoom - natural.X, top / zoom - natural.Y);
    return zoom;
}

void CGOToolboxItemImage::Draw(Graphics* graphics, float /*zoom*/, const PointF* offset)
{
    if (!graphics)
        return;
    CInst* symbol = m_item->GetPrototype();
    if (CModule* module = m_item->GetModuleEntry()) {
        // The list unloads modules that are far out of view, so the module has to be loaded before
        // it is asked for its symbol.
        module->Load();
        symbol = module->GetModule();
    }
    if (!symbol)
        return;
    RectF natural = symbol->GetRect(1);
    // Makes the rectangle relative to the symbol's own place, so where the symbol sits in its
    // module does not shift the preview.
    natural.X -= static_cast<float>(symbol->GetX());
    natural.Y -= static_cast<float>(symbol->GetY());
    PointF position;
    const float fit = FitSymbol(natural, Moved(m_rect, offset), position);
    if (fit <= 0)
        return;
    // These switches are global and affect other drawing too. They are saved here and put back
    // below, so no return may be added in between.
    const bool labels = GetDrawLabelsFlag(), shadows = GetDrawShadowsFlag();
    SetDrawLabelsFlag(false);
    SetDrawShadowsFlag(false);
    {
        CGraphicsQualityScope quality(graphics, false);
        symbol->DrawAt(*graphics, position, fit, 0);
    }
    SetDrawLabelsFlag(labels);
    SetDrawShadowsFlag(shadows);
}
