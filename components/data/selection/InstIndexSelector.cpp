/*
 * Turns a comma-separated text into selectable rows and reports the chosen row as an index and as
 * text. RefreshItems is the centre: triggers and initialisation go through it, and it rebuilds the
 * rows, keeps the selection valid and applies the wanted text. Changes then flow to the two
 * outputs and, while the properties panel is shown, to the panel's inputs; edits in the panel come
 * back through OnPropertyChanged. The panel hangs on a link object owned here, and registration
 * with the parent has to follow that link's life.
 */
#include "components/data/selection/InstIndexSelector.h"

#include "drawing/SymbolPieces.h"
#include "engine/Synth.h"
#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/InstProperty.h"
#include "model/PropertyLink.h"
#include "model/RunTimeId.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cstring>

using namespace Gdiplus;

namespace {

constexpr ARGB kBadgeShadow = 0x80808080;
constexpr ARGB kBadgeGlyph = 0xFFE6E6E6;

} // namespace

CInstIndexSelector::CInstIndexSelector(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstOptionSelector(typeId, engine, parent, x, y)
{
    m_singleSelect = 1;
    m_selectionLine = 0;
    m_outlineColour = 0xFF80C080;
    m_selectedFill = 0xFF004000;
    m_textIndent = 0.5f;
    RefreshItems();
    QueueForInit();
}

CInstIndexSelector::~CInstIndexSelector()
{
    // A shown panel or a loaded link registered the component with its parent,
    // which must not keep it once it is gone.
    UnregisterFromParent();
}

// ---- The list ---------------------------------------------------------------------------

bool CInstIndexSelector::RefreshItems()
{
    // The selection on entry is kept so that the steps below can move it more than once and still
    // report just the net change.
    const int before = m_chosen;
    CConnectorIn* list = GetInput(0);
    const CString text = list ? list->GetString(NewTriggerId()) : CString();
    const bool changed = !(text == m_listText);
    if (changed) {
        m_options.clear();
        SplitString(text, m_options, ",", true, true);
        CConnectorIn* sort = GetInput(1);
        if (sort && sort->GetBoolean(NewTriggerId())) {
            // The order is by byte value, so capitals come before small letters: "Zoo" sorts ahead
            // of "apple".
            std::sort(m_options.begin(), m_options.end(),
                      [](const CString& a, const CString& b) { return std::strcmp(a.GetString(), b.GetString()) < 0; });
            m_listText = text;
        }
    }
    const int count = static_cast<int>(m_options.size());
    // An empty list has selection -1; otherwise a missing or out-of-range selection falls back to
    // the first row. If the list shrinks to 2 items while row 3 is chosen, row 0 becomes the
    // selection.
    if (count == 0)
        SetSelection(-1);
    else if (m_chosen >= count || m_chosen == -1)
        SetSelection(0);

    CConnectorIn* select = GetInput(2);
    if (select && select->HasLinks()) {
        const CString wanted = select->GetString(NewTriggerId());
        // Keeping a row that already has the wanted text matters with duplicates: in "a,b,a" with
        // row 2 chosen and "a" wanted, row 2 stays, where the search below would jump to row 0.
        const bool keep = m_chosen >= 0 && m_chosen < count && m_options[static_cast<size_t>(m_chosen)] == wanted;
        // An empty wanted text, or one that is not in the list, leaves the selection alone.
        if (!wanted.IsEmpty() && !keep) {
            const auto found = std::find(m_options.begin(), m_options.end(), wanted);
            if (found != m_options.end())
                SetSelection(static_cast<int>(found - m_options.begin()));
        }
    }
    m_changed = changed || m_chosen != before ? 1 : 0;
    return m_changed != 0;
}

void CInstIndexSelector::Initialise()
{
    RefreshItems();
}

void CInstIndexSelector::TriggerOutputs(int id)
{
    for (int output = 0; output < 2; ++output)
        if (CConnectorOut* connector = GetOutput(output))
            connector->Trigger(id);
}

void CInstIndexSelector::TriggerProperty(int id, int input)
{
    // A hidden panel gets no triggers, so the code that shows it has to bring it up to date.
    if (m_propertiesShown && m_link)
        m_link->Trigger(id, input);
}

void CInstIndexSelector::L2R_TriggerId(int id, short index)
{
    // A trigger that changes neither the list nor the selection ends here, and nothing downstream
    // runs.
    if (!RefreshItems())
        return;
    m_changed = 0;
    if (GetEngine()) {
        if ((index == 1 || index == 2) && IsInViewedModule())
            if (CSynth* synth = SynthOf(GetEngine()))
                synth->InvalidateView(this);
        // The once-per-wave check covers just the outputs; the panel triggers below run for each
        // change, even when the id repeats.
        if (UpdateIfChanged(id, m_lastTriggerId))
            TriggerOutputs(id);
    }
    TriggerProperty(id, 3);
    TriggerProperty(id, 1);
}

void CInstIndexSelector::SelectOption(int index, int byUser)
{
    CInstOptionSelector::SelectOption(index, byUser);
    const int id = NewTriggerId();
    // A selection made by code does not fire the outputs, but the panel is still told so that it
    // shows the same row.
    if (byUser)
        TriggerOutputs(id);
    TriggerProperty(id, 1);
}

int CInstIndexSelector::R2L_GetInt(int /*id*/, short index)
{
    // No selection and the first row both read 0 here; the text output tells them apart when the
    // first item is not empty, since no selection gives an empty text.
    return index == 0 && m_chosen != -1 ? m_chosen : 0;
}

CString CInstIndexSelector::R2L_GetString(int /*id*/, short index)
{
    if (index == 1)
        return m_chosen >= 0 && m_chosen < static_cast<int>(m_options.size()) ? m_options[static_cast<size_t>(m_chosen)]
                                                                              : CString();
    if (index == 2 && m_propertiesShown) {
        CString joined;
        JoinStrings(m_options, joined, ",", true);
        return joined;
    }
    return CString();
}

// ---- Saved data -------------------------------------------------------------------------

void CInstIndexSelector::LoadData(CArchive& ar, WORD version)
{
    CInstOptionSelector::LoadData(ar, version);
    BYTE hasLink = 0;
    ar >> m_propertiesShown >> hasLink;
    // The byte is brought to 0 or 1, whatever nonzero value was stored.
    m_propertiesShown = m_propertiesShown ? 1 : 0;
    if (hasLink) {
        // The link must exist before its record can be read into it, and the parent is told once
        // the link is filled.
        CreatePropertyLink();
        m_link->Load(ar, version);
        RegisterWithParent();
    }
}

void CInstIndexSelector::SaveData(CArchive& ar)
{
    CInstOptionSelector::SaveData(ar);
    // The has-link byte tells LoadData whether a link record follows; without it the fields after
    // this component would be read from the wrong place.
    ar << m_propertiesShown << static_cast<BYTE>(m_link ? 1 : 0);
    if (m_link)
        m_link->Save(ar);
}

// ---- The properties panel ---------------------------------------------------------------

CPropertyLink* CInstIndexSelector::CreatePropertyLink()
{
    // The link is made on first need and then reused, so repeated calls return the same object.
    if (!m_link)
        m_link = std::make_unique<CPropertyLink>(this);
    return m_link.get();
}

void CInstIndexSelector::CreatePropertyGui()
{
    // Without a link there is nothing to hold the module, and an existing module is kept rather
    // than loaded twice. Ownership of a new one passes to the link.
    if (!m_link || m_link->GetModule())
        return;
    auto module = std::make_unique<CInstCustom>(CInstCustom::kTypeId, GetEngine(), nullptr, 0, 0);
    module->LoadModuleResource(kPropertyModuleResource);
    m_link->SetModule(std::move(module));
}

void CInstIndexSelector::DestroyPropertyGui()
{
    if (m_link && !m_link->IsPinned())
        m_link->ReleaseModule(); // freed here
}

void CInstIndexSelector::ToggleProperties()
{
    // Hiding the panel just unregisters it; the link and its module stay and are reused the next
    // time it is shown. DestroyPropertyGui is what releases the module.
    if (m_propertiesShown) {
        UnregisterFromParent();
    } else {
        CreatePropertyLink();
        if (!m_link->GetModule())
            CreatePropertyGui();
        RegisterWithParent();
    }
    // The flag has to flip before the triggers below, because TriggerProperty does nothing while
    // it is 0.
    m_propertiesShown = m_propertiesShown ? 0 : 1;
    if (m_propertiesShown) {
        TriggerProperty(NewTriggerId(), 3);
        TriggerProperty(NewTriggerId(), 1);
    }
    RelinkPropertiesWireless();
}

void CInstIndexSelector::RelinkPropertiesWireless()
{
    if (m_link && m_link->GetModule() && m_parent)
        CInstProperty::RelinkPropertiesIn(m_parent);
}

void CInstIndexSelector::OnRemoved()
{
    if (GetEngine())
        RelinkPropertiesWireless();
}

void CInstIndexSelector::OnInserted()
{
    if (GetEngine())
        RelinkPropertiesWireless();
}

void CInstIndexSelector::DetachLinks()
{
    // The base class detaches first, then the wireless links are matched again, and the parent
    // registration goes last. AttachLinks runs the matching steps in the same order.
    CInstOptionSelector::DetachLinks();
    OnRemoved();
    if (m_link && m_link->GetModule())
        UnregisterFromParent();
}

void CInstIndexSelector::AttachLinks()
{
    CInstOptionSelector::AttachLinks();
    OnInserted();
    if (m_link && m_link->GetModule())
        RegisterWithParent();
}

void CInstIndexSelector::OnPropertyChanged(int id, int /*index*/)
{
    if (!m_link)
        return;
    // SetSelection is used instead of SelectOption, which would trigger the panel's input 1 again
    // in answer to the panel's own edit.
    SetSelection(m_link->GetInt(id, 0));
    TriggerOutputs(id);
    if (IsInViewedModule())
        RedrawOptions();
}

void CInstIndexSelector::RefreshProperty()
{
    if (!m_propertiesShown || !GetEngine())
        return;
    // Each input gets a new id, so a receiver that lets an id through once does not drop the
    // second and third triggers.
    for (int input : {0, 3, 1})
        TriggerProperty(NewTriggerId(), input);
}

void CInstIndexSelector::SetData(CStateData* data)
{
    if (!data)
        return;
    TriggerProperty(NewTriggerId(), 3);
    TriggerProperty(NewTriggerId(), 1);
}

// ---- Drawing ----------------------------------------------------------------------------

void CInstIndexSelector::DrawAt(Graphics& g, const PointF& position, float zoom, int value)
{
    CInstOptionSelector::DrawAt(g, position, zoom, value);
    if (m_propertiesShown)
        DrawPropertiesBadge(g, position, zoom);
}

void CInstIndexSelector::DrawPropertiesBadge(Graphics& g, const PointF& position, float zoom)
{
    // The badge ends at the component's right edge and is centred on its bottom edge: with 10
    // visible rows it spans 8.75 to 11.25 units below the top. Positions are in units and are
    // scaled by zoom at the end.
    const float x = (position.X + m_width - 2.8f) * zoom;
    const float y = (position.Y + static_cast<float>(GetVisibleRows()) - 1.25f) * zoom;
    const float w = 2.8f * zoom, h = 2.5f * zoom;
    SolidBrush shadow{Color(kBadgeShadow)};
    g.FillEllipse(&shadow, RectF(x + 0.4f * zoom, y + 0.4f * zoom, w, h));
    SolidBrush body{Color(kSymbolBodyColour)};
    g.FillEllipse(&body, RectF(x, y, w, h));
    g.FillRectangle(&body, RectF(x, y + 0.35f * h, w, 0.3f * h));
    // The P: a stem and a bowl.
    Pen glyph(Color(kBadgeGlyph), 0.18f * zoom);
    const float stem = x + 0.38f * w;
    g.DrawLine(&glyph, stem, y + 0.25f * h, stem, y + 0.75f * h);
    g.DrawLine(&glyph, stem, y + 0.25f * h, x + 0.52f * w, y + 0.25f * h);
    g.DrawLine(&glyph, stem, y + 0.52f * h, x + 0.52f * w, y + 0.52f * h);
    // The arc starts at the top and sweeps 180 degrees clockwise. Its box is centred at 0.52 w,
    // where the two bars end, and its height from 0.25 h to 0.52 h matches them, so the bowl
    // closes.
    g.DrawArc(&glyph, RectF(x + 0.38f * w, y + 0.25f * h, 0.28f * w, 0.27f * h), -90.0f, 180.0f);
}

REGISTER_COMPONENT_CLASS(CInstIndexSelector, CreateComponentOf<CInstIndexSelector>);
