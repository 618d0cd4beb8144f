/*
 * Keeps the text of an edit box, draws it, and lets the user change it in a child window laid over
 * the same spot. A left press opens that window; its changes come back through OnEditChanged,
 * which copies the text and calls ApplyText unless the busy flag is up. The same flag silences
 * FireOutput, so text set by the code itself doesn't start a trigger. The edit width is the one
 * stored size: drawing, hit testing, the output positions and the in-place window all derive from
 * it. Redraws go out at once or wait in the run state's deferred list until OnTimer.
 */
#include "components/data/ports/InstEditBase.h"

#include "components/data/ports/KvEdit.h"
#include "drawing/DrawText.h"
#include "drawing/DrawingScopes.h"
#include "drawing/DrawingSwitches.h"
#include "drawing/UiFont.h"
#include "engine/EditChangeNotification.h"
#include "engine/Preferences.h"
#include "engine/SchematicView.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/PropertyLink.h"
#include "model/ViewMouseEvent.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusPen.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Each of these is the last version without its field: the width is read from version 4 on, the
// open flag from 53 and the link flag from 54.
constexpr WORD kWidthAfter = 3;
constexpr WORD kOpenAfter = 52;
constexpr WORD kLinkAfter = 53;
constexpr float kFrame = 4.0f;     // the box around the edit area, in grid units
constexpr float kOutputGap = 2.0f; // from the edit area's right edge to the outputs
constexpr float kRowHeight = 4.0f;
constexpr const char* kEditAreaName = "editArea";
constexpr short kStringEditTypeId = 88; // its edit reaches the area's right edge
// The edit window inside the area's pixels: in from the left and top, and
// from the right and bottom.
constexpr float kEditInsetNear = 1.5f;
constexpr float kEditInsetFar = 0.5f;
constexpr Gdiplus::ARGB kShadowColour = 0x80808080;
constexpr float kShadowOffset = 0.4f;
constexpr Gdiplus::ARGB kFieldColour = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kTextColour = 0xFF000000;
constexpr int kNavigatorAllPanels = 0;

} // namespace

CInstEditBase::CInstEditBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstProperty(typeId, engine, parent, x, y)
{}

CInstEditBase::~CInstEditBase()
{
    // An open edit was given a pointer to this component, so it is told before the component goes.
    if (m_edit)
        m_edit->Abandon();
    // The deferred list holds a plain pointer to this component, which must not stay there after
    // destruction.
    if (m_redrawPending)
        if (CSynth* synth = SynthOf(GetEngine()))
            synth->GetRunState().RemoveDeferredItem(this);
}

// ---- Saved data ---------------------------------------------------------------------

void CInstEditBase::LoadData(CArchive& ar, WORD version)
{
    // Fields are read in the order SaveData writes them, width first. Resize takes the whole box,
    // so the frame is added here and taken off there; it also moves the outputs and raises a saved
    // width of 0.5 to 1.
    if (version > kWidthAfter) {
        float width = kDefaultEditWidth;
        ar >> width;
        m_editWidth = width;
        Resize(width + kFrame, kRowHeight);
    }
    BYTE open = 0, hasLink = 0;
    if (version > kOpenAfter)
        ar >> open;
    if (version > kLinkAfter)
        ar >> hasLink;
    // Older records with the panel open get an empty link.
    LoadPropertyState(ar, version, open != 0, hasLink != 0);
}

void CInstEditBase::SaveData(CArchive& ar)
{
    ar << m_editWidth;
    CInstProperty::SaveData(ar);
}

// ---- State --------------------------------------------------------------------------

void CInstEditBase::FireOutput()
{
    if (m_busy)
        return;
    // Stored before the trigger goes out, so code that runs during Trigger already sees the new
    // id.
    m_lastFiredId = NewTriggerId();
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(m_lastFiredId);
}

void CInstEditBase::SetData(CStateData* data)
{
    // State of another type, or null, leaves the text as it is, but the output still fires.
    if (auto* state = dynamic_cast<CEditBaseStateData*>(data))
        m_text = state->text;
    FireOutput();
}

CStateData* CInstEditBase::GetData()
{
    // The new object passes to the caller; no pointer to it is kept here.
    return new CEditBaseStateData(m_text);
}

void CInstEditBase::CreatePropertyGui()
{
    CreatePropertyModule(kPanelResource);
}

// ---- In-place editing -------------------------------------------------------------

const RectF* CInstEditBase::EditArea() const
{
    return m_symbol ? m_symbol->GetArea(kEditAreaName) : nullptr;
}

void CInstEditBase::OnItemClick(CViewMouseEvent& event)
{
    if (event.m_kind == CViewMouseEvent::leftPressed)
        LayoutEditArea();
}

// Uses the current edit width, not the symbol's own area width. The near edges count and the far
// ones don't: with the area at X 2 and a width of 10, 2 hits and 12 misses. The returned record is
// a member, so the caller must not delete it.
CHitRecord* CInstEditBase::HitTestItem(const PointF& point)
{
    const RectF* area = EditArea();
    if (!area || point.X < area->X || point.X >= area->X + m_editWidth || point.Y < area->Y
        || point.Y >= area->Y + area->Height)
        return nullptr;
    m_hit.m_item = 1;
    return &m_hit;
}

void CInstEditBase::LayoutEditArea()
{
    const RectF* area = EditArea();
    CSynth* synth = SynthOf(GetEngine());
    ISchematicView* view = synth ? synth->GetSchematicView() : nullptr;
    // The m_edit test keeps a second press from opening another window over the first.
    if (!area || m_edit || !view || !view->GetSafeHwnd())
        return;
    const float zoom = m_parent ? m_parent->GetZoom() : 1.0f;
    const PointF offset = m_parent ? m_parent->GetViewOffset() : PointF();
    // Grid units to view pixels: component at 10, area at 2, zoom 5 and view offset 20 give a left
    // edge of 40. A width of 10 puts the right edge at 90, and the window then spans 41 to 84, or
    // 41 to 89 for type 88.
    const float left = (static_cast<float>(m_x) + area->X) * zoom - offset.X;
    const float top = (static_cast<float>(m_y) + area->Y) * zoom - offset.Y;
    const float right = left + m_editWidth * zoom, bottom = top + area->Height * zoom;
    const float inset = GetTypeId() == kStringEditTypeId ? 0.0f : zoom;
    const RECT rect{static_cast<LONG>(left + kEditInsetNear), static_cast<LONG>(top + kEditInsetNear),
                    static_cast<LONG>(right - kEditInsetFar - inset), static_cast<LONG>(bottom - kEditInsetFar)};

    auto edit = std::make_unique<CKvEdit>(this);
    if (!edit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, rect, view->GetSafeHwnd(), kEditControlId))
        return;
    // Ownership ends here: m_edit is a plain pointer from now on, cleared through
    // ForgetInPlaceEdit. If Create failed, the unique_ptr has already deleted the object.
    m_edit = edit.release();
    // Setting the text can call OnEditChanged, which must not apply it as if the user had typed
    // it.
    m_busy = true;
    m_edit->SetWindowText(m_text);
    m_edit->SetFocus();
    m_edit->SetSel(0, -1);
    m_busy = false;
}

void CInstEditBase::OnEditChanged()
{
    if (!m_edit)
        return;
    m_text = m_edit->GetWindowText();
    // The box giving the edit its own text changes nothing.
    if (!m_busy)
        ApplyText();
    if (CPreferences::Get().m_navigatorUpdates == kNavigatorAllPanels)
        if (CSynth* synth = SynthOf(GetEngine()))
            if (ISchematicView* view = synth->GetSchematicView())
                view->RefreshPanelHost(false);
}

// Doesn't touch m_text itself; it sends the old and new text as a change record. Busy stays up
// during the send, so FireOutput does nothing until it returns.
void CInstEditBase::ApplyEditText(const CString& oldText, const CString& newText, bool byTab, bool byClick)
{
    if (!m_edit)
        return;
    m_busy = true;
    CEditChangeRecord change;
    change.from = m_edit->GetSafeHwnd();
    change.controlId = kEditControlId;
    change.component = this;
    change.before = oldText;
    change.after = newText;
    change.endedByTab = byTab;
    change.endedByClick = byClick;
    SendEditChange(SynthOf(GetEngine()), change);
    m_busy = false;
}

void CInstEditBase::ForgetInPlaceEdit(CKvEdit* edit)
{
    // A late call from an earlier edit leaves a newer one in place.
    if (m_edit == edit)
        m_edit = nullptr;
}

// ---- Drawing ------------------------------------------------------------------------

void CInstEditBase::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value)
{
    const RectF* area = EditArea();
    if (!area || zoom == 0.0f) {
        CInstProperty::DrawAt(g, position, zoom, value);
        return;
    }
    const float z = zoom;
    // The boxes stay in grid units, and scaled turns them into pixels at each fill.
    const RectF field(position.X + area->X, position.Y + area->Y, m_editWidth, area->Height);
    const RectF body(field.X - 1.0f, field.Y - 0.4f, m_editWidth + 2.0f, area->Height + 0.8f);
    const RectF badge = BadgeBox(body.X + body.Width - 2.8f, body.Y + body.Height - 1.25f);
    const auto scaled = [z](const RectF& r) { return RectF(r.X * z, r.Y * z, r.Width * z, r.Height * z); };
    const auto icons = [&](bool shadowPass) {
        if (CConnectorIn* input = GetInput(0))
            input->DrawTypeIcon(g, z, position.X, position.Y, shadowPass);
        if (CConnectorOut* output = GetOutput(0))
            output->DrawTypeIcon(g, z, position.X, position.Y, shadowPass);
    };
    // All shadows go down first, so none falls on the body or icons. The later order matters too:
    // the field covers part of the badge, and the letter is drawn after it to stay readable.
    if (GetDrawShadowsFlag()) {
        Gdiplus::SolidBrush shadow{Gdiplus::Color(kShadowColour)};
        g.FillRectangle(&shadow,
                        scaled(RectF(body.X + kShadowOffset, body.Y + kShadowOffset, body.Width, body.Height)));
        if (IsPropertyOpen())
            DrawBadge(g, badge, z, true);
        icons(true);
    }
    Gdiplus::SolidBrush bodyBrush{Gdiplus::Color(kBodyColour)};
    g.FillRectangle(&bodyBrush, scaled(body));
    if (IsPropertyOpen())
        DrawBadge(g, badge, z, false);
    icons(false);
    Gdiplus::SolidBrush fieldBrush{Gdiplus::Color(kFieldColour)};
    g.FillRectangle(&fieldBrush, scaled(field));
    if (IsPropertyOpen())
        DrawBadgeLetter(g, badge, z);
    {
        CGraphicsQualityScope quality(&g, false);
        // Whole pixels only: an area height of 2.5 at zoom 5 gives 10.5, so size 10.
        const std::unique_ptr<Gdiplus::Font> font(CreateUiFont(kEditFontId, std::trunc((area->Height - 0.4f) * z)));
        if (font)
            DrawTextInRect(&g, scaled(RectF(field.X, field.Y + 0.125f, field.Width, field.Height - 0.125f)), m_text,
                           font.get(), Gdiplus::Color(kTextColour), 0, 0, false);
    }
    DrawLabel(g, position, z);
}

// ---- Geometry -----------------------------------------------------------------------

void CInstEditBase::Resize(float width, float /*height*/)
{
    // A width of 24 leaves 20 for the edit and puts the outputs at 22; a width of 3 is held at 1.
    // The cast below drops fractions, so an edit width of 20.6 also gives 22.
    m_editWidth = std::max(1.0f, width - kFrame);
    for (int j = 0; j < GetOutputCount(); ++j) {
        CConnectorOut* output = GetOutput(j);
        output->SetIndex(j);
        output->SetOffset(static_cast<short>(m_editWidth + kOutputGap), output->GetYOffset());
    }
}

RectF CInstEditBase::GetRect(float zoom)
{
    if (!m_symbol)
        return CInst::GetRect(zoom);
    return RectF((m_x + m_symbol->GetX()) * zoom, (m_y + m_symbol->GetY()) * zoom, (m_editWidth + kFrame) * zoom,
                 m_symbol->GetHeight() * zoom);
}

RectF CInstEditBase::GetLabelRect(const PointF& position)
{
    return RectF(position.X, position.Y - 1.5f, static_cast<float>(static_cast<int>(m_editWidth + kFrame)), 2.0f);
}

// ---- Redraws ------------------------------------------------------------------------

void CInstEditBase::RequestRedraw()
{
    CSynth* synth = SynthOf(GetEngine());
    if (!synth)
        return;
    if (DeferRedrawsFlag.load()) {
        // The flag mirrors membership of the deferred list, so repeated requests queue the
        // component once.
        if (!m_redrawPending) {
            m_redrawPending = true;
            synth->GetRunState().AddDeferredItem(this);
        }
        return;
    }
    synth->AddDirtyRect(this, RectF(), true);
}

bool CInstEditBase::OnTimer()
{
    CSynth* synth = SynthOf(GetEngine());
    if (synth && m_parent && synth->GetViewedModule() == m_parent)
        synth->InvalidateView(this, false, RECT{}, true);
    // Cleared even when another module is in view, so that the next request can queue again.
    m_redrawPending = false;
    return true;
}

void CInstEditBase::OnRemoved()
{
    CInstProperty::OnRemoved();
    if (m_redrawPending) {
        if (CSynth* synth = SynthOf(GetEngine()))
            synth->GetRunState().RemoveDeferredItem(this);
        // With the flag down, the destructor doesn't take the component off the list a second
        // time.
        m_redrawPending = false;
    }
}
