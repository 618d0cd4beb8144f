/*
 * Presents a library module or a component prototype as one button in the toolbox list, with a
 * common set of queries for name, texts, tags and size. Where both could answer, the module is
 * asked first. Pressed and disabled are not stored but worked out from the owner's current item
 * and its CanInsert. Layout measures the parts and picks the row height, SetRect places the parts
 * from those measurements, and the drawing methods then use the resulting rectangles, so a row has
 * to be laid out before it is drawn or hit-tested.
 */
#include "editor/toolbox/ToolboxItem.h"

#include "drawing/Colour.h"
#include "drawing/DrawingScopes.h"
#include "components/data/strings/InstStringComponents.h"
#include "editor/library/Module.h"
#include "editor/toolbox/ToolboxItemOwner.h"
#include "model/Inst.h"
#include "model/symbols/MathsGlyphNames.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

CGOToolboxItem::CGOToolboxItem(IToolboxItemOwner* owner, std::unique_ptr<CInst> prototype)
    : CGOButton(RectF(), true), m_toolbox(owner), m_prototype(std::move(prototype))
{}

CGOToolboxItem::CGOToolboxItem(IToolboxItemOwner* owner, std::unique_ptr<CModule> module)
    : CGOButton(RectF(), true), m_toolbox(owner), m_moduleEntry(std::move(module))
{}

// A Ruby prototype hands itself to the Ruby thread when deleted.
CGOToolboxItem::~CGOToolboxItem() = default;

// Ignores the request, because the pressed look follows from the insert count; false is returned
// whatever is asked for.
bool CGOToolboxItem::SetPressed(bool /*pressed*/)
{
    return false;
}

bool CGOToolboxItem::IsPressed() const
{
    return GetInsertCount() > 0;
}

bool CGOToolboxItem::SetDisabled(bool /*disabled*/)
{
    return false;
}

bool CGOToolboxItem::IsDisabled() const
{
    // An entry without an owner counts as enabled.
    return m_toolbox && !m_toolbox->CanInsert(*this);
}

CString CGOToolboxItem::GetName() const
{
    if (m_moduleEntry)
        return m_moduleEntry->GetName();
    if (!m_prototype)
        return CString();
    // A type whose class gives no name goes by its symbol's title; a maths
    // glyph, whose symbol is a sign without a title, by its operation.
    const CString name = m_prototype->GetName();
    if (!name.IsEmpty())
        return name;
    const CPrimitiveSymbol* symbol = m_prototype->GetSymbol();
    if (symbol && !symbol->GetTitle().IsEmpty())
        return symbol->GetTitle();
    // The last resort; a type without a glyph name either ends up with an empty name.
    const MathsGlyphName* glyph = FindMathsGlyphName(GetTypeId());
    return glyph ? CString(glyph->title) : CString();
}

CString CGOToolboxItem::GetSearchTitle() const
{
    if (m_moduleEntry)
        return m_moduleEntry->GetName();
    if (!m_prototype)
        return CString();
    // The order is the reverse of GetName: the symbol's title wins even when it is empty, and the
    // class's name serves only a prototype without a symbol.
    const CPrimitiveSymbol* symbol = m_prototype->GetSymbol();
    return symbol ? symbol->GetTitle() : m_prototype->GetName();
}

CString CGOToolboxItem::GetHelpText() const
{
    return m_moduleEntry ? m_moduleEntry->GetHelpText() : CString();
}

CString CGOToolboxItem::GetDescription() const
{
    // A module's text comes from GetHelpText instead, so one of the two is empty for any entry.
    if (!m_prototype || m_moduleEntry)
        return CString();
    // A maths glyph's class describes nothing: its operation in words does.
    const CString description = m_prototype->GetDescription();
    const MathsGlyphName* glyph = description.IsEmpty() ? FindMathsGlyphName(GetTypeId()) : nullptr;
    return glyph ? CString(glyph->help) : description;
}

int CGOToolboxItem::GetTypeId() const
{
    return m_prototype ? m_prototype->GetTypeId() : 0;
}

bool CGOToolboxItem::HasFrontPanel() const
{
    return m_moduleEntry && m_moduleEntry->HasFrontPanel();
}

bool CGOToolboxItem::IsExperimental() const
{
    // The flag sits on the prototype's symbol, so an entry made from a module is never
    // experimental.
    const CPrimitiveSymbol* symbol = m_prototype ? m_prototype->GetSymbol() : nullptr;
    return symbol && (symbol->GetFlags() & CPrimitiveSymbol::tfExperimental);
}

bool CGOToolboxItem::IsSystemModule() const
{
    return m_moduleEntry && m_moduleEntry->IsSystemModule();
}

const CGOToolboxItem::LowerTexts& CGOToolboxItem::Lower() const
{
    // The lower-case texts are made together on the first request and then kept, so that a search
    // need not convert them for each comparison. Once made is set, a later change of the name or
    // help text does not reach them through this method. The getters below return references into
    // this cache, which last no longer than the item.
    if (!m_lower.made) {
        m_lower.name = LowerCp1252(GetName());
        m_lower.title = LowerCp1252(GetSearchTitle());
        m_lower.help = LowerCp1252(m_moduleEntry ? GetHelpText() : GetDescription());
        m_lower.made = true;
    }
    return m_lower;
}

const CString& CGOToolboxItem::GetLowerName() const
{
    return Lower().name;
}

const CString& CGOToolboxItem::GetLowerSearchTitle() const
{
    return Lower().title;
}

const CString& CGOToolboxItem::GetLowerHelpText() const
{
    return Lower().help;
}

void CGOToolboxItem::GetTags(std::vector<CString>& tags) const
{
    // Cleared first, so that an entry with neither module nor symbol yields an empty list and not
    // the caller's old contents.
    tags.clear();
    if (m_moduleEntry)
        tags = m_moduleEntry->GetTags();
    else if (const CPrimitiveSymbol* symbol = m_prototype ? m_prototype->GetSymbol() : nullptr)
        tags = symbol->GetTags();
}

bool CGOToolboxItem::HasTag(const CString& tag) const
{
    std::vector<CString> tags;
    GetTags(tags);
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

void CGOToolboxItem::SetTags(const std::vector<CString>& tags)
{
    // Writes to the same place GetTags reads from; without a module or a symbol the tags are
    // dropped.
    if (m_moduleEntry)
        m_moduleEntry->SetTags(tags);
    else if (CPrimitiveSymbol* symbol = m_prototype ? m_prototype->GetSymbol() : nullptr)
        symbol->SetTags(tags);
}

int CGOToolboxItem::GetInsertCount() const
{
    // Only the owner's current item has a count; the others report 0 and so are not pressed.
    return m_toolbox && m_toolbox->GetCurrentItem() == this ? m_toolbox->GetCurrentInsertCount() : 0;
}

SizeF CGOToolboxItem::GetNaturalSize()
{
    // -999 marks a size not measured yet. Both values become 0 before the sources are tried, so an
    // entry without either is also settled after one call and is later laid out without an image.
    if (m_naturalWidth == -999) {
        m_naturalWidth = m_naturalHeight = 0;
        if (m_moduleEntry) {
            m_naturalWidth = m_moduleEntry->GetWidth(1);
            m_naturalHeight = m_moduleEntry->GetHeight(1);
        } else if (m_prototype) {
            const RectF rect = m_prototype->GetRect(1);
            m_naturalWidth = rect.Width;
            m_naturalHeight = rect.Height;
        }
    }
    return SizeF(m_naturalWidth, m_naturalHeight);
}

void CGOToolboxItem::Layout(Graphics* graphics, const PointF& position, float width, float imageScale)
{
    // Measuring the name to fit is the costly part; the same row only moves.
    if (width == m_layoutWidth && imageScale == m_layoutScale && m_favouriteBtn.IsVisible() == m_layoutFavourite) {
        SetRect(RectF(position.X, position.Y, width, m_layoutHeight));
        return;
    }
    float height = 21, reserve = 0;
    m_compact = true;
    const SizeF natural = GetNaturalSize();
    if (imageScale > 0 && natural.Width > 0 && natural.Height > 0) {
        // The image keeps 12 pixels free on each side and shrinks if it would be wider. At width
        // 200 a 352 x 100 image with imageScale 1 gets scale 176 / 352 = 0.5, so it is 50 high and
        // the row 50 + 7 + 23 = 80.
        const float available = width - 24;
        const float scale = natural.Width * imageScale > available ? available / natural.Width : imageScale;
        const float imageHeight = natural.Height * scale;
        // An image that would be less than a pixel high is left out, and the row stays compact at
        // 21 pixels.
        if (imageHeight >= 1) {
            m_compact = false;
            height = std::round(imageHeight) + 7 + 23;
        }
    }
    if (m_favouriteBtn.IsVisible())
        reserve = 13;
    if (m_shortcutPart.IsVisible())
        reserve += m_shortcutPart.Measure(graphics, nullptr, nullptr).Width + 5;
    // The fixed margins take 34 pixels. At width 200 with the star shown and no shortcut, the
    // label gets 200 - 34 - 13 = 153.
    const SizeF labelRoom(width - 15 - 7 - 12 - reserve, height), whole(width, height);
    // SetRect reads the measured sizes back, so the parts are measured before it is called at the
    // end.
    m_labelPart.Measure(graphics, nullptr, &labelRoom);
    m_counterPart.Measure(graphics, nullptr, &whole);
    m_layoutWidth = width;
    m_layoutScale = imageScale;
    m_layoutFavourite = m_favouriteBtn.IsVisible();
    m_layoutHeight = height;
    SetRect(RectF(position.X, position.Y, width, height));
}

void CGOToolboxItem::SetRect(const RectF& rect)
{
    CGOButton::SetRect(rect);
    // t is the strip still free for the text line. Each part placed below takes its width and gap
    // off the left side, so the order of the blocks is the order on screen.
    RectF t = rect;
    if (!m_compact) {
        const SizeF natural = GetNaturalSize();
        // Undoes the sum made in Layout: a row of 80 gives back an image height of 50, and with a
        // natural size of 352 x 100 a width of 352 * 50 / 100 = 176. The text strip then starts 60
        // below the row's top and is 20 high.
        const float imageHeight = rect.Height - 30;
        const float imageWidth = natural.Height > 0 ? natural.Width * imageHeight / natural.Height : 0;
        m_imagePart.SetRect(RectF(rect.X + 12, rect.Y + 7, imageWidth, imageHeight));
        t.Y += imageHeight + 10;
        t.Height -= imageHeight + 10;
    }
    m_imagePart.SetVisible(!m_compact);
    if (IsExperimental()) {
        // The flag is created on first need, so ordinary entries carry none; DrawContent takes its
        // presence as the sign to paint it.
        if (!m_flagPart)
            m_flagPart = std::make_unique<CGOToolboxItemFlag>(0);
        m_flagPart->SetRect(RectF(t.X, t.Y, 3.5f, t.Height));
    }
    t.X += 7;
    // 19 is the 7 pixels taken on the left plus a margin of 12 on the right.
    t.Width -= 19;
    if (m_favouriteBtn.IsVisible()) {
        m_favouriteBtn.SetRect(RectF(t.X, std::round((t.Height - 12) / 2) + t.Y - 1, 12, 12));
        t.X += 13;
        t.Width -= 13;
    }
    const SizeF label = m_labelPart.GetMeasuredSize();
    m_labelPart.SetRect(RectF(t.X, std::round((t.Height - label.Height) / 2) + t.Y, label.Width, label.Height));
    t.X += label.Width + 5;
    t.Width -= label.Width + 5;
    if (m_shortcutPart.IsVisible()) {
        const SizeF badge = m_shortcutPart.GetMeasuredSize();
        m_shortcutPart.SetRect(
            RectF(t.X - 4, std::round((t.Height - badge.Height) / 2) + t.Y + 1, badge.Width, badge.Height));
        t.X += badge.Width + 5;
        t.Width -= badge.Width + 5;
    }
    // The tags get whatever width is left, while the counter is given the whole row.
    m_tagsPart.SetRect(t);
    m_counterPart.SetRect(rect);
}

CGraphicsObj* CGOToolboxItem::HitTest(const PointF* point)
{
    // The star and the tags are placed inside the item's own rectangle, so they are asked first;
    // otherwise a click on them would be taken for one on the item.
    if (CGraphicsObj* hit = m_favouriteBtn.HitTest(point))
        return hit;
    if (CGraphicsObj* hit = m_tagsPart.HitTest(point))
        return hit;
    return CGraphicsObj::HitTest(point);
}

void CGOToolboxItem::DrawBackground(Graphics* graphics, float /*zoom*/, const PointF* offset)
{
    if (!graphics)
        return;
    const PointF at = offset ? *offset : PointF();
    const RectF r(m_rect.X + at.X, m_rect.Y + at.Y, m_rect.Width, m_rect.Height);
    // The item being inserted gets a blue base for its gradient in place of black.
    const bool current = IsPressed();
    const Color base = current ? Color(255, 0, 100, 250) : Color(255, 0, 0, 0);
    const Color white(255, 255, 255, 255);
    const Color top = BlendColor(base, white, current ? 0.93f : 0.98f);
    const Color bottom = BlendColor(base, white, current ? 0.95f : 0.992f);
    // Pixel edges lie on whole coordinates here, so the gradient's rows
    // fall on pixel rows without a half-pixel offset.
    const LinearGradientBrush gradient(r, top, bottom, 90.0f);
    graphics->FillRectangle(&gradient, r);
    // The middle of the bottom row of pixels, which a 1-pixel pen fills exactly.
    const Pen line(Color(255, 230, 230, 230), 1);
    const float bottomRow = r.Y + r.Height - 0.5f;
    graphics->DrawLine(&line, r.X, bottomRow, r.X + r.Width, bottomRow);
}

void CGOToolboxItem::DrawContent(Graphics* graphics, float zoom, const PointF* offset)
{
    if (!graphics)
        return;
    if (!m_compact) {
        CGraphicsQualityScope quality(graphics, false);
        m_imagePart.Paint(graphics, zoom, offset);
    }
    // The hatch is drawn after the image and before the other parts. Its colours are translucent,
    // so the image of an entry that cannot be inserted shows through, while the name, star and
    // tags stay clear of the pattern.
    if (IsDisabled()) {
        const PointF at = offset ? *offset : PointF();
        const HatchBrush hatch(HatchStyleWideDownwardDiagonal, Color(120, 220, 220, 220), Color(150, 220, 220, 220));
        graphics->FillRectangle(&hatch, RectF(m_rect.X + at.X, m_rect.Y + at.Y, m_rect.Width, m_rect.Height));
    }
    CGraphicsQualityScope quality(graphics, true);
    if (m_flagPart)
        m_flagPart->Paint(graphics, zoom, offset);
    m_favouriteBtn.Paint(graphics, zoom, offset);
    m_labelPart.Paint(graphics, zoom, offset);
    m_shortcutPart.Paint(graphics, zoom, offset);
    m_tagsPart.Paint(graphics, zoom, offset);
    // A single insertion shows only in the background; the number appears from 2 on.
    if (GetInsertCount() > 1)
        m_counterPart.Paint(graphics, zoom, offset);
}
