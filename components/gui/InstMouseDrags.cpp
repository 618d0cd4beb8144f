/*
 * Three components that turn a held mouse button into a stream of events or values. The capture
 * passes events on and changes their kind while it is active; the two drags store the point and
 * trigger their outputs, and receivers then pull the values through the R2L getters. Fields
 * therefore have to be set before the triggers that announce them. The capturing drags register
 * with CSynth and must be taken off its list again, which their destructors do if a capture is
 * still active.
 */
#include "components/gui/InstMouseDrags.h"

#include "components/gui/MouseOutputs.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/RunTimeId.h"
#include "model/ViewMouseEvent.h"
#include "platform/Cursor.h"
#include "platform/Window.h"

REGISTER_COMPONENT_CLASS(CInstMouseCapture, CreateComponentOf<CInstMouseCapture>);
REGISTER_COMPONENT_CLASS(CInstMouseDrag, CreateComponentOf<CInstMouseDrag>);
REGISTER_COMPONENT_CLASS(CInstMouseDragAbs, CreateComponentOf<CInstMouseDragAbs>);

using gui::TowardZero;
using gui::TriggerOutputs;

// ---- Capture ----------------------------------------------------------------------------------

CInstMouseCapture::CInstMouseCapture(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

// The engine's list holds a pointer to this component, which would dangle if it stayed there.
CInstMouseCapture::~CInstMouseCapture()
{
    if (CSynth* synth = m_captured ? SynthOf(GetEngine()) : nullptr)
        synth->RemoveMouseCapture(this);
}

void CInstMouseCapture::L2R_MouseEvent(int id, CViewMouseEvent& event, short /*index*/)
{
    // The kind is changed in the caller's event itself, not in a copy, so the caller sees the new
    // kind too.
    if (m_captured) {
        if (event.m_kind == CViewMouseEvent::moved)
            event.m_kind = CViewMouseEvent::mouseMoved;
        else if (event.m_kind == CViewMouseEvent::pressEnded)
            event.m_kind = CViewMouseEvent::leftReleased;
    }
    if (CConnectorOut* out = GetOutput(0))
        out->MouseEvent(id, event);
}

void CInstMouseCapture::L2R_TriggerId(int id, short index)
{
    // All inputs share one last id, so a single trigger wave that reaches both inputs acts only on
    // the one it reaches first.
    if (!UpdateIfChanged(id, m_lastTriggerId))
        return;
    CSynth* synth = SynthOf(GetEngine());
    if (index == 1) {
        m_captured = true;
        if (synth) {
            synth->CaptureMouse();
            synth->AddMouseCapture(this);
        }
        GetInput(0)->SetCapture(NewTriggerId());
    } else if (index == 2) {
        ReleaseCapture();
        if (synth)
            synth->RemoveMouseCapture(this);
        GetInput(0)->ReleaseCapture(NewTriggerId());
        // Cleared last, so a pressEnded that arrives during the release calls is still passed on
        // as leftReleased.
        m_captured = false;
    }
}

// ---- Drag -------------------------------------------------------------------------------------

CInstMouseDrag::CInstMouseDrag(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

// Does not go through End, so no output is triggered while the component is being destroyed.
CInstMouseDrag::~CInstMouseDrag()
{
    if (!m_dragging)
        return;
    if (CSynth* synth = SynthOf(GetEngine()))
        synth->RemoveMouseCapture(this);
    if (m_cursorMode != 0)
        ShowCursor(TRUE);
}

void CInstMouseDrag::L2R_MouseEvent(int /*id*/, CViewMouseEvent& event, short /*index*/)
{
    if (event.m_kind == CViewMouseEvent::leftPressed && !m_dragging) {
        event.m_handled = true;
        m_x = event.m_point.X;
        m_y = event.m_point.Y;
        if (CSynth* synth = SynthOf(GetEngine()))
            synth->AddMouseCapture(this);
        GetInput(0)->SetCapture(NewTriggerId());
        // Set before the outputs fire, so a receiver that reads output 2 during the trigger
        // already gets true.
        m_dragging = true;
        TriggerOutputs(*this, {0, 1, 2, 3});
        // The position is taken before the cursor is hidden; mode 1 returns to it in End.
        GetCursorPos(&m_pressScreen);
        m_cursorMode = GetInput(1)->GetInt(NewTriggerId());
        if (m_cursorMode != 0)
            ShowCursor(FALSE);
    } else if (event.m_kind == CViewMouseEvent::moved && m_dragging) {
        event.m_handled = true;
        m_x = event.m_point.X;
        m_y = event.m_point.Y;
        TriggerOutputs(*this, {0, 1, 3});
    } else if (event.m_kind == CViewMouseEvent::pressEnded) {
        End();
    }
}

void CInstMouseDrag::End()
{
    if (CSynth* synth = SynthOf(GetEngine()))
        synth->RemoveMouseCapture(this);
    GetInput(0)->ReleaseCapture(NewTriggerId());
    // Remembered because the flag has to be false before output 2 fires, while the cursor code
    // below still needs the old state.
    const bool wasDragging = m_dragging;
    m_dragging = false;
    TriggerOutputs(*this, {2, 3});
    // Only a drag that hid the cursor shows it again, so the display count
    // stays balanced.
    if (wasDragging && m_cursorMode != 0) {
        // ShowCursor counts its calls, so each hide needs exactly one show.
        ShowCursor(TRUE);
        if (m_cursorMode == 1)
            SetCursorPos(m_pressScreen.x, m_pressScreen.y);
    }
    m_cursorMode = 0;
}

float CInstMouseDrag::R2L_GetFloat(int /*id*/, short index)
{
    return index == 0 ? m_x : index == 1 ? m_y : 0.0f;
}

int CInstMouseDrag::R2L_GetInt(int id, short index)
{
    // Drops the fraction, so 2.7 reads as 2 and -2.7 as -2.
    return TowardZero(R2L_GetFloat(id, index));
}

bool CInstMouseDrag::R2L_GetBoolean(int /*id*/, short index)
{
    return index == 2 && m_dragging;
}

// ---- Absolute drag ----------------------------------------------------------------------------

CInstMouseDragAbs::CInstMouseDragAbs(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

// Takes no capture and leaves the event unhandled, so the component that does capture still gets
// the same press. If the mouse was already claimed at the press, this stays unarmed and ignores
// the moves that follow.
void CInstMouseDragAbs::L2R_MouseEvent(int /*id*/, CViewMouseEvent& event, short /*index*/)
{
    if (event.m_kind == CViewMouseEvent::leftPressed && !m_armed) {
        CSynth* synth = SynthOf(GetEngine());
        if (!synth || !synth->GetCapturingComponent())
            m_armed = true;
    } else if (event.m_kind == CViewMouseEvent::moved && m_armed) {
        m_x = event.m_point.X;
        m_y = event.m_point.Y;
        TriggerOutputs(*this, {0, 1});
        GetInput(0)->Redraw(NewTriggerId());
    } else if (event.m_kind == CViewMouseEvent::pressEnded) {
        m_armed = false;
    }
}

float CInstMouseDragAbs::R2L_GetFloat(int /*id*/, short index)
{
    return index == 0 ? m_x : index == 1 ? m_y : 0.0f;
}

int CInstMouseDragAbs::R2L_GetInt(int id, short index)
{
    return TowardZero(R2L_GetFloat(id, index));
}
