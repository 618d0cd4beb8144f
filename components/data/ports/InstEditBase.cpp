#include "components/data/ports/InstEditBase.h"

#include "engine/Synth.h"
#include "engine/SynthListeners.h"
#include "engine/SynthRunState.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/PrimitiveSymbol.h"
#include "model/PropertyLink.h"
#include "platform/Archive.h"

#include <algorithm>

namespace {

constexpr WORD kWidthAfter = 3;
constexpr WORD kOpenAfter = 52;
constexpr WORD kLinkAfter = 53;
constexpr float kFrame = 4.0f;     // the box around the edit area, in grid units
constexpr float kOutputGap = 2.0f; // from the edit area's right edge to the outputs
constexpr float kRowHeight = 4.0f;

} // namespace

CInstEditBase::CInstEditBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstProperty(typeId, engine, parent, x, y)
{}

CInstEditBase::~CInstEditBase()
{
    if (m_redrawPending)
        if (CSynth* synth = SynthOf(GetEngine()))
            synth->GetRunState().RemoveDeferredItem(this);
}

// ---- Saved data ---------------------------------------------------------------------

void CInstEditBase::LoadData(CArchive& ar, WORD version)
{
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
    m_lastFiredId = NewTriggerId();
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(m_lastFiredId);
}

void CInstEditBase::SetData(CStateData* data)
{
    if (auto* state = dynamic_cast<CEditBaseStateData*>(data))
        m_text = state->text;
    FireOutput();
}

CStateData* CInstEditBase::GetData()
{
    return new CEditBaseStateData(m_text);
}

void CInstEditBase::CreatePropertyGui()
{
    CreatePropertyModule(kPanelResource);
}

// ---- Geometry -----------------------------------------------------------------------

void CInstEditBase::Resize(float width, float /*height*/)
{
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
    m_redrawPending = false;
    return true;
}

void CInstEditBase::OnRemoved()
{
    CInstProperty::OnRemoved();
    if (m_redrawPending) {
        if (CSynth* synth = SynthOf(GetEngine()))
            synth->GetRunState().RemoveDeferredItem(this);
        m_redrawPending = false;
    }
}
