/*
 * Controls when redraws and redraw triggers travel through the schematic. The invalidate
 * components send a redraw back over input 0, either at once or later through RequestRedraw, while
 * the limiter thins out a stream of triggers with the help of OnTick. A CViewLock is held whenever
 * a redraw or a limiter trigger is passed on. The engine's busy count steers the limiter and is
 * offered as a boolean by the last component.
 */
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

// ---- CInstInvalidateBase ---------------------------------------------------------------------

void CInstInvalidateBase::Initialise()
{
    CInstDrawRedraw::Initialise();
    // The flag is cached so that a trigger needs no extra pull; it is read again when the input's
    // links change or it is triggered.
    m_immediate = GetInput(ImmediateInput())->GetBoolean(NewTriggerId());
}

void CInstInvalidateBase::OnInputLinksChanged(short index)
{
    CInstDrawRedraw::OnInputLinksChanged(index);
    if (index == ImmediateInput())
        m_immediate = GetInput(index)->GetBoolean(NewTriggerId());
}

// ---- CInstDrawInvalidate --------------------------------------------------------------------

void CInstDrawInvalidate::L2R_TriggerId(int id, short index)
{
    if (index == 1) {
        if (m_immediate)
            Redraw();
        else
            RequestRedraw();
    } else if (index == ImmediateInput()) {
        m_immediate = GetInput(index)->GetBoolean(id);
    }
}

void CInstDrawInvalidate::Redraw()
{
    CViewLock lock(GetEngine());
    GetInput(0)->Redraw(NewTriggerId());
}

// ---- CInstDrawInvalidateArea ----------------------------------------------------------------

void CInstDrawInvalidateArea::L2R_TriggerId(int id, short index)
{
    if (index == 2) {
        if (m_immediate) {
            Redraw();
            return;
        }
        // One pending request serves all triggers that arrive before it is carried out.
        if (IsRedrawPending())
            return;
        if (ExternalInputActive)
            if (const RectF* area = GetInput(1)->GetArea(id)) {
                // Remembers the area as it is now, since it may have moved by the time Redraw
                // runs.
                m_stored = *area;
                m_waiting = true;
            }
        RequestRedraw();
    } else if (index == ImmediateInput()) {
        m_immediate = GetInput(index)->GetBoolean(id);
    }
}

void CInstDrawInvalidateArea::Redraw()
{
    CViewLock lock(GetEngine());
    const int id = NewTriggerId();
    if (const RectF* area = GetInput(1)->GetArea(id)) {
        // Covers the old and the new place: a stored area at X = 0, width 10, and a current one at
        // X = 5, width 10, give X = 0, width 15. If no area is available now, m_stored is used as
        // it stands.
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
    // A program change bypasses the throttle and leaves its flags untouched.
    if (synth && synth->GetRunState().IsProgramChanging()) {
        Fire();
        return;
    }
    // The engine does not run hosted in the editing application here, so
    // only the editor-open state lets triggers of a plug-in through.
    if (IsPluginRunMode() && !(synth && synth->IsEditorOpen()))
        return;
    // Forces the trigger below to wait as pending instead of firing at once.
    if (ExternalInputActive)
        m_throttled = true;
    if (!synth) {
        m_throttled = false;
        return;
    }
    // With an idle engine and no external input, three triggers between two ticks fire twice: the
    // first at once, the other two together on the next tick.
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
    // Reopens the gate even if nothing was pending, so the next trigger can fire directly.
    m_throttled = false;
}

// ---- CInstRedrawsSuspended ------------------------------------------------------------------

bool CInstRedrawsSuspended::R2L_GetBoolean(int /*id*/, short /*index*/)
{
    CSynth* synth = SynthOf(GetEngine());
    // Without a synth the answer is false.
    return synth && EngineBusy(synth);
}
