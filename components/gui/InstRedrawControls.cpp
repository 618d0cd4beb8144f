#include "components/gui/InstRedrawControls.h"

#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/RunMode.h"
#include "sound/ExternalInput.h"

REGISTER_COMPONENT_CLASS(CInstDrawInvalidate, CreateComponentOf<CInstDrawInvalidate>);
REGISTER_COMPONENT_CLASS(CInstDrawInvalidateArea, CreateComponentOf<CInstDrawInvalidateArea>);
REGISTER_COMPONENT_CLASS(CInstRedrawLimiter, CreateComponentOf<CInstRedrawLimiter>);
REGISTER_COMPONENT_CLASS(CInstRedrawsSuspended, CreateComponentOf<CInstRedrawsSuspended>);

namespace {

bool EngineBusy(CSynth* synth)
{
    return synth->GetBusyCount() > 0;
}

} // namespace

// ---- CInstDrawRedraw ------------------------------------------------------------------------

CInstDrawRedraw::CInstDrawRedraw(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstViewBase(typeId, engine, parent, x, y)
{
    StartTicking();
}

CInstDrawRedraw::~CInstDrawRedraw()
{
    StopTicking();
}

void CInstDrawRedraw::StartTicking()
{
    CSynth* synth = SynthOf(GetEngine());
    if (!synth || m_ticking)
        return;
    m_tick.m_engine = synth;
    IWindowsTicker<10>::Central().Register(&m_tick);
    m_ticking = true;
}

void CInstDrawRedraw::StopTicking()
{
    if (!m_ticking)
        return;
    IWindowsTicker<10>::Central().Unregister(&m_tick);
    m_ticking = false;
}

void CInstDrawRedraw::OnRemoved()
{
    CInstViewBase::OnRemoved();
    StopTicking();
}

void CInstDrawRedraw::OnInserted()
{
    CInstViewBase::OnInserted();
    StartTicking();
}

void CInstDrawRedraw::Initialise()
{
    CInstViewBase::Initialise();
    m_immediate = GetInput(ImmediateInput())->GetBoolean(NewTriggerId());
}

void CInstDrawRedraw::OnInputLinksChanged(short index)
{
    if (index == ImmediateInput())
        m_immediate = GetInput(index)->GetBoolean(NewTriggerId());
}

void CInstDrawRedraw::RequestRedraw()
{
    CSynth* synth = SynthOf(GetEngine());
    if (!synth || EngineBusy(synth)) {
        m_pending = false;
        return;
    }
    if (ExternalInputActive) {
        m_pending = true;
        return;
    }
    m_pending = false;
    RedrawNow();
}

void CInstDrawRedraw::Tick()
{
    if (!m_pending)
        return;
    CSynth* synth = SynthOf(GetEngine());
    if (synth && !EngineBusy(synth) && (!IsPluginRunMode() || synth->IsEditorOpen()))
        RedrawNow();
    m_pending = false;
}

// ---- CInstDrawInvalidate --------------------------------------------------------------------

void CInstDrawInvalidate::L2R_TriggerId(int id, short index)
{
    if (index == 1) {
        if (m_immediate)
            RedrawNow();
        else
            RequestRedraw();
    } else if (index == ImmediateInput()) {
        m_immediate = GetInput(index)->GetBoolean(id);
    }
}

void CInstDrawInvalidate::RedrawNow()
{
    CViewLock lock(GetEngine());
    GetInput(0)->Redraw(NewTriggerId());
}

// ---- CInstDrawInvalidateArea ----------------------------------------------------------------

void CInstDrawInvalidateArea::L2R_TriggerId(int id, short index)
{
    if (index == 2) {
        if (m_immediate) {
            RedrawNow();
            return;
        }
        if (m_pending)
            return;
        if (ExternalInputActive)
            if (const RectF* area = GetInput(1)->GetArea(id)) {
                m_stored = *area;
                m_waiting = true;
            }
        RequestRedraw();
    } else if (index == ImmediateInput()) {
        m_immediate = GetInput(index)->GetBoolean(id);
    }
}

void CInstDrawInvalidateArea::RedrawNow()
{
    CViewLock lock(GetEngine());
    const int id = NewTriggerId();
    if (const RectF* area = GetInput(1)->GetArea(id)) {
        if (m_waiting)
            RectF::Union(m_stored, m_stored, *area);
        else
            m_stored = *area;
    }
    m_waiting = false;
    GetInput(0)->RedrawArea(id, m_stored);
}

// ---- CInstRedrawLimiter ---------------------------------------------------------------------

void CInstRedrawLimiter::Fire()
{
    CViewLock lock(GetEngine());
    GetOutput(0)->Trigger(NewTriggerId());
}

void CInstRedrawLimiter::L2R_TriggerId(int /*id*/, short /*index*/)
{
    CSynth* synth = SynthOf(GetEngine());
    if (synth && synth->GetRunState().IsProgramChanging()) {
        Fire();
        return;
    }
    // The engine does not run hosted in the editing application here, so
    // only the editor-open state lets triggers of a plug-in through.
    if (IsPluginRunMode() && !(synth && synth->IsEditorOpen()))
        return;
    if (ExternalInputActive)
        m_throttled = true;
    if (!synth) {
        m_throttled = false;
        return;
    }
    if (m_throttled) {
        m_pending = true;
    } else {
        Fire();
        m_pending = false;
    }
    m_throttled = !EngineBusy(synth);
}

void CInstRedrawLimiter::OnTick()
{
    if (!m_throttled)
        return;
    CSynth* synth = SynthOf(GetEngine());
    if (synth && m_pending && !EngineBusy(synth)) {
        Fire();
        m_pending = false;
    }
    m_throttled = false;
}

// ---- CInstRedrawsSuspended ------------------------------------------------------------------

bool CInstRedrawsSuspended::R2L_GetBoolean(int /*id*/, short /*index*/)
{
    CSynth* synth = SynthOf(GetEngine());
    return synth && EngineBusy(synth);
}
