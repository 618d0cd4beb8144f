/*
 * Opens, closes, saves and marks the property panel of a component. The open flag and the link are
 * the shared state: the link holds the property module and outlives closing, so reopening uses the
 * same module unless it was released in between. Opening needs the link first, then the module,
 * then a trigger and the registration with the parent. A toggle, and an insertion or removal
 * within an engine, makes the parent's transmitters search again.
 */
#include "model/InstProperty.h"

#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/InstWirelessOut.h"
#include "model/PropertyLink.h"
#include "drawing/DrawingSwitches.h"
#include "platform/Archive.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusPen.h"

namespace {

constexpr float kBadgeWidth = 2.8f;
constexpr float kBadgeHeight = 2.5f;
constexpr float kShadowOffset = 0.4f;
constexpr Gdiplus::ARGB kShadowColour = 0x80808080;
constexpr Gdiplus::ARGB kBadgeColour = 0xFF606060; // the standard primitive body
constexpr Gdiplus::ARGB kLetterColour = 0xFFE6E6E6;
constexpr float kLetterPen = 0.18f;

} // namespace

CInstProperty::CInstProperty(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

CInstProperty::~CInstProperty()
{
    // An open panel registered the component with its parent, which must not
    // keep it once it is gone.
    UnregisterFromParent();
}

// The link is private and set only here, so an override has to call this one: ToggleProperties and
// LoadPropertyState use it right afterwards without a test. A link already present is kept.
void CInstProperty::CreatePropertyLink()
{
    if (!m_link)
        m_link = std::make_unique<CPropertyLink>(this);
}

void CInstProperty::CreatePropertyModule(int resourceId)
{
    if (m_link)
        m_link->CreateModule(resourceId);
}

// ---- Saved data -------------------------------------------------------------------------

void CInstProperty::LoadData(CArchive& ar, WORD version)
{
    BYTE open = 0, hasLink = 0;
    ar >> open >> hasLink;
    LoadPropertyState(ar, version, open != 0, hasLink != 0);
}

void CInstProperty::LoadPropertyState(CArchive& ar, WORD version, bool open, bool hasLink)
{
    m_open = open;
    if (hasLink) {
        CreatePropertyLink();
        m_link->Load(ar, version);
    } else if (open) {
        // A panel saved open without a link record still gets an empty link.
        CreatePropertyLink();
    }
    if (m_open)
        RegisterWithParent();
}

void CInstProperty::SaveData(CArchive& ar)
{
    // The second byte tells the loader whether a link record follows; a closed panel that still
    // has its link writes 0, 1 and the record.
    ar << static_cast<BYTE>(m_open ? 1 : 0) << static_cast<BYTE>(m_link ? 1 : 0);
    if (m_link)
        m_link->Save(ar);
}

// ---- The panel ------------------------------------------------------------------------------

void CInstProperty::ToggleProperties()
{
    if (m_open) {
        UnregisterFromParent();
    } else {
        CreatePropertyLink();
        if (!m_link->GetModule())
            CreatePropertyGui();
        m_link->Trigger(NewTriggerId(), 1);
        RegisterWithParent();
    }
    m_open = !m_open;
    RelinkProperties();
}

void CInstProperty::RefreshProperty()
{
    if (!m_link)
        return;
    // Index 0 goes first and then index 1, each under a fresh id; opening sends index 1 alone.
    m_link->Trigger(NewTriggerId(), 0);
    m_link->Trigger(NewTriggerId(), 1);
}

void CInstProperty::DestroyPropertyGui()
{
    // A pinned link keeps its module. Otherwise the link stays without one, and the next opening
    // builds it anew.
    if (m_link && !m_link->IsPinned())
        m_link->ReleaseModule(); // freed here
}

void CInstProperty::RelinkProperties()
{
    if (m_link && m_link->GetModule() && m_parent)
        RelinkPropertiesIn(m_parent);
}

void CInstProperty::RelinkPropertiesIn(CInstCustom* module)
{
    InstList transmitters;
    module->FindWirelessOuts(nullptr, transmitters, ctView, kPropertiesLabel);
    for (CInst* transmitter : transmitters)
        static_cast<CInstWirelessOut*>(transmitter)->FindReceivers();
}

void CInstProperty::OnRemoved()
{
    CInst::OnRemoved();
    if (GetEngine())
        RelinkProperties();
}

void CInstProperty::OnInserted()
{
    CInst::OnInserted();
    if (GetEngine())
        RelinkProperties();
}

void CInstProperty::DetachLinks()
{
    CInst::DetachLinks();
    OnRemoved();
    if (m_link && m_link->GetModule())
        UnregisterFromParent();
}

void CInstProperty::AttachLinks()
{
    CInst::AttachLinks();
    OnInserted();
    if (m_link && m_link->GetModule())
        RegisterWithParent();
}

// ---- Drawing ------------------------------------------------------------------------

RectF CInstProperty::BadgeBox(float left, float top)
{
    return RectF(left, top, kBadgeWidth, kBadgeHeight);
}

void CInstProperty::DrawBadge(Gdiplus::Graphics& g, const RectF& box, float zoom, bool shadow)
{
    const float offset = shadow ? kShadowOffset : 0.0f;
    const RectF ellipse((box.X + offset) * zoom, (box.Y + offset) * zoom, box.Width * zoom, box.Height * zoom);
    Gdiplus::SolidBrush brush(Gdiplus::Color(shadow ? kShadowColour : kBadgeColour));
    g.FillEllipse(&brush, ellipse);
    // The band fills the second quarter of the height: at zoom 10 the ellipse is 28 by 25, and the
    // band starts 6.25 down and is 6.25 high.
    if (!shadow)
        g.FillRectangle(&brush,
                        RectF(ellipse.X, ellipse.Y + ellipse.Height * 0.25f, ellipse.Width, ellipse.Height * 0.25f));
}

void CInstProperty::DrawBadgeLetter(Gdiplus::Graphics& g, const RectF& box, float zoom)
{
    const float x = box.X * zoom, y = box.Y * zoom, w = box.Width * zoom, h = box.Height * zoom;
    Gdiplus::Pen pen(Gdiplus::Color(kLetterColour), kLetterPen * zoom);
    // At zoom 10 with the box at 0, 0 the stem stands at 12.6 and runs from 13.75 to 21.25. The
    // bars end at 15.75, the centre of the arc's box (14.7 plus half of 2.1), so they join the
    // bowl without a gap.
    const float stroke = x + 0.45f * w, top = y + 0.55f * h, middle = y + 0.70f * h;
    const float bowl = stroke + 0.1125f * w; // where the bars meet the bowl
    g.DrawLine(&pen, stroke, top, stroke, y + 0.85f * h);
    g.DrawLine(&pen, stroke, top, bowl, top);
    g.DrawArc(&pen, RectF(stroke + 0.075f * w, top, 0.075f * w, 0.15f * h), -90.0f, 180.0f);
    g.DrawLine(&pen, bowl, middle, stroke, middle);
}

void CInstProperty::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value)
{
    CInst::DrawAt(g, position, zoom, value);
    if (!m_open || zoom == 0.0f)
        return;
    // The component's rectangle at the drawing position, in grid units.
    RectF rect = GetRect(1.0f);
    // A component at (10, 5) drawn at (0, 0) has its rectangle moved by -10 and -5.
    rect.X += position.X - static_cast<float>(GetX());
    rect.Y += position.Y - static_cast<float>(GetY());
    // The badge ends 2 units left of the right edge (4.8 - 2.8) and straddles the bottom edge,
    // half of its 2.5 height below.
    const RectF box = BadgeBox(rect.X + rect.Width - 4.8f, rect.Y + rect.Height - 1.25f);
    if (GetDrawShadowsFlag())
        DrawBadge(g, box, zoom, true);
    DrawBadge(g, box, zoom, false);
    DrawBadgeLetter(g, box, zoom);
}
