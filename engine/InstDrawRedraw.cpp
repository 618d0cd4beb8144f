/*
 * Sorts each redraw request into dropped, drawn at once or marked for the next tick.
 */
#include "engine/InstDrawRedraw.h"

#include "engine/Synth.h"
#include "model/RunMode.h"
#include "sound/ExternalInput.h"

void CInstDrawRedraw::RequestRedraw()
{
    CSynth* synth = SynthOf(GetEngine());
    if (!synth || synth->GetBusyCount() != 0) {
        m_redrawPending = false;
        return;
    }
    if (ExternalInputActive.load()) {
        m_redrawPending = true;
        return;
    }
    m_redrawPending = false;
    Redraw();
}

void CInstDrawRedraw::OnTick()
{
    if (!m_redrawPending)
        return;
    // Lowered before the checks: a kept request that meets a busy engine or a closed editor is
    // dropped, not tried again.
    m_redrawPending = false;
    CSynth* synth = SynthOf(GetEngine());
    if (!synth || synth->GetBusyCount() != 0)
        return;
    // In the plug-in modes nobody sees a redraw while the editor is closed.
    const int mode = GetRunMode();
    if (mode == 0 || mode == 1 || synth->IsEditorOpen())
        Redraw();
}
