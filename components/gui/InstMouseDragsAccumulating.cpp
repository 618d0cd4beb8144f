/*
 * Turns drags into one or two running values. Press records the value, the pointer coordinate and
 * the sensitivity; Step computes the value afresh as base + (coordinate - anchor) * sensitivity
 * and clamps it; End releases the mouse and reports once more. With base 0.5, anchor 10 and
 * sensitivity 0.1, a pointer at 13 gives 0.8. The value input writes the same current value
 * outside this path. Loops over the axes run to AxisCount, so a one-axis component leaves the
 * second Axis unused.
 */
#include "components/gui/InstMouseDragsAccumulating.h"

#include "components/data/floats/FloatPulls.h"
#include "components/gui/MouseOutputs.h"
#include "components/media/UtilityRoutines.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/RunTimeId.h"
#include "model/ViewMouseEvent.h"
#include "platform/Archive.h"
#include "platform/Cursor.h"

REGISTER_COMPONENT_CLASS(CInstMouseDragAcuX, CreateComponentOf<CInstMouseDragAcuX>);
REGISTER_COMPONENT_CLASS(CInstMouseDragAcuY, CreateComponentOf<CInstMouseDragAcuY>);
REGISTER_COMPONENT_CLASS(CInstMouseDragAcuXY, CreateComponentOf<CInstMouseDragAcuXY>);

using gui::TowardZero;
using gui::TriggerOutputs;

CInstMouseDragAcu::CInstMouseDragAcu(Axes axes, short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), m_axisCount(axes == Axes::XY ? 2 : 1)
{
    // Axis 0 follows x except in the purely vertical component; axis 1 is used only by the XY form
    // and follows y.
    m_axes[0].vertical = axes == Axes::Y;
    m_axes[1].vertical = true;
}

// Undoes only what would outlast the component, the capture entry and the hidden cursor, and
// triggers nothing.
CInstMouseDragAcu::~CInstMouseDragAcu()
{
    if (!m_dragging)
        return;
    if (CSynth* synth = SynthOf(GetEngine()))
        synth->RemoveMouseCapture(this);
    if (m_cursorMode != 0)
        ShowCursor(TRUE);
}

void CInstMouseDragAcu::L2R_MouseEvent(int id, CViewMouseEvent& event, short /*index*/)
{
    if (event.m_kind == CViewMouseEvent::leftPressed && !m_dragging)
        Press(id, event);
    else if (event.m_kind == CViewMouseEvent::moved && m_dragging)
        Step(event);
    else if (event.m_kind == CViewMouseEvent::pressEnded && m_dragging)
        End(id, event);
}

void CInstMouseDragAcu::Press(int id, CViewMouseEvent& event)
{
    CSynth* synth = SynthOf(GetEngine());
    // Read at each press, because the window may have moved to another monitor since the last
    // drag.
    m_workArea = GetNearestMonitorWorkArea(synth ? synth->GetViewWindow() : nullptr);
    if (synth) {
        synth->CaptureMouse();
        synth->AddMouseCapture(this);
    }
    // One id serves the sensitivity reads of both axes, so they belong to the same pull.
    const int pull = NewTriggerId();
    for (int a = 0; a < AxisCount(); ++a) {
        Axis& axis = m_axes[a];
        // A new drag continues from the value reached, whether it came from a drag, the value
        // input or a loaded schematic.
        axis.base = axis.current;
        axis.anchor = axis.vertical ? event.m_point.Y : event.m_point.X;
        axis.sensitivity = PullFloat(*this, SensitivityInput(a), pull);
    }
    event.m_handled = true;
    GetInput(0)->SetCapture(NewTriggerId());
    m_dragging = true;
    if (CConnectorOut* out = GetOutput(DraggingOutput()))
        out->Trigger(id);
    GetCursorPos(&m_pressScreen);
    // A missing connector counts as mode 0, which leaves the cursor alone.
    CConnectorIn* mode = GetInput(CursorModeInput());
    m_cursorMode = mode ? mode->GetInt(NewTriggerId()) : 0;
    if (m_cursorMode != 0)
        ShowCursor(FALSE);
}

float CInstMouseDragAcu::Clamped(int axis, float value, int id)
{
    const float minimum = PullFloat(*this, MinimumInput(axis), id);
    const float maximum = PullFloat(*this, MaximumInput(axis), id);
    // Maximum first, so that the minimum wins an inverted range.
    if (value > maximum)
        value = maximum;
    // With minimum 5 and maximum 2, a value of 3 becomes 2 above and 5 here. A NaN limit fails its
    // comparison and so does not clamp.
    if (minimum > value)
        value = minimum;
    return value;
}

void CInstMouseDragAcu::Step(CViewMouseEvent& event)
{
    const int pull = NewTriggerId();
    for (int a = 0; a < AxisCount(); ++a) {
        Axis& axis = m_axes[a];
        const float s = PullFloat(*this, SensitivityInput(a), pull);
        // A changed sensitivity applies from the value reached (NaN never
        // equals itself, so it counts as a change).
        if (!(s == axis.sensitivity)) {
            axis.base = axis.current;
            axis.sensitivity = s;
        }
    }
    // Fires before the new values are computed, so a receiver that reads a value output now gets
    // that of the preceding step. The limits are pulled only afterwards.
    TriggerOutputs(*this, {StepOutput()});
    for (int a = 0; a < AxisCount(); ++a) {
        Axis& axis = m_axes[a];
        const float coordinate = axis.vertical ? event.m_point.Y : event.m_point.X;
        // The unclamped distance counts from the anchor, so an overshoot has to be dragged back
        // first. With base 0.5, anchor 10, sensitivity 0.1 and maximum 0.7, the value stays at 0.7
        // until the pointer is back below 12.
        axis.current = Clamped(a, (coordinate - axis.anchor) * axis.sensitivity + axis.base, pull);
    }
    if (m_cursorMode == 1) {
        POINT cursor{};
        GetCursorPos(&cursor);
        if (NearWorkAreaEdge(cursor)) {
            // The next step starts again from the anchor with the value reached.
            for (int a = 0; a < AxisCount(); ++a)
                m_axes[a].base = m_axes[a].current;
            // The press point is where the coordinate equals the anchor, so the distance restarts
            // at zero. Without the new base above, the value would fall back to the one at the
            // press.
            SetCursorPos(m_pressScreen.x, m_pressScreen.y);
        }
    }
    FireValuesAndChanged();
    event.m_handled = true;
}

bool CInstMouseDragAcu::NearWorkAreaEdge(const POINT& cursor) const
{
    for (int a = 0; a < AxisCount(); ++a) {
        // For a work area from 0 to 1920, x counts as near at 0 or less and from 1916 on.
        const bool near = m_axes[a].vertical ? cursor.y <= m_workArea.top || cursor.y > m_workArea.bottom - 5
                                             : cursor.x <= m_workArea.left || cursor.x > m_workArea.right - 5;
        if (near)
            return true;
    }
    return false;
}

void CInstMouseDragAcu::FireValuesAndChanged()
{
    // Both axes are already computed here, so a receiver of the first trigger reads a matching
    // pair.
    for (int a = 0; a < AxisCount(); ++a)
        TriggerOutputs(*this, {a});
    TriggerOutputs(*this, {ChangedOutput()});
}

void CInstMouseDragAcu::End(int id, CViewMouseEvent& event)
{
    if (CSynth* synth = SynthOf(GetEngine()))
        synth->RemoveMouseCapture(this);
    GetInput(0)->ReleaseCapture(NewTriggerId());
    TriggerOutputs(*this, {StepOutput()});
    FireValuesAndChanged();
    TriggerOutputs(*this, {EndOutput()});
    event.m_handled = true;
    // Cleared only after the end output, so receivers of the step, value and end triggers still
    // read dragging as true; the trigger below reports false.
    m_dragging = false;
    if (CConnectorOut* out = GetOutput(DraggingOutput()))
        out->Trigger(id);
    if (m_cursorMode != 0) {
        ShowCursor(TRUE);
        if (m_cursorMode == 1)
            SetCursorPos(m_pressScreen.x, m_pressScreen.y);
    }
    m_cursorMode = 0;
}

// Only a value input sets a value: input 4, and with two axes also input 8. A trigger on a limit
// does not clamp the current value again; the new limit applies at the next step or set value.
void CInstMouseDragAcu::L2R_TriggerId(int id, short index)
{
    if (AxisCount() == 1) {
        // Every input records the id, only the value input acts on it.
        if (!UpdateIfChanged(id, m_axes[0].lastId) || index != ValueInput(0))
            return;
        m_axes[0].current = Clamped(0, PullFloat(*this, ValueInput(0), id), id);
        if (CConnectorOut* out = GetOutput(0))
            out->Trigger(id);
        return;
    }
    for (int a = 0; a < AxisCount(); ++a) {
        // Each axis keeps its own last id, so one wave that reaches both value inputs sets both
        // axes.
        if (index != ValueInput(a) || !UpdateIfChanged(id, m_axes[a].lastId))
            continue;
        // The base stays: during a drag the next step computes from it again.
        m_axes[a].current = Clamped(a, PullFloat(*this, ValueInput(a), id), id);
        if (CConnectorOut* out = GetOutput(a))
            out->Trigger(id);
        if (CConnectorOut* changed = GetOutput(ChangedOutput()))
            changed->Trigger(id);
    }
}

float CInstMouseDragAcu::R2L_GetFloat(int /*id*/, short index)
{
    // Value outputs come first, so their index is the axis number; other outputs read as 0.
    return index >= 0 && index < AxisCount() ? m_axes[index].current : 0.0f;
}

int CInstMouseDragAcu::R2L_GetInt(int id, short index)
{
    return TowardZero(R2L_GetFloat(id, index));
}

bool CInstMouseDragAcu::R2L_GetBoolean(int /*id*/, short index)
{
    return index == DraggingOutput() && m_dragging;
}

void CInstMouseDragAcu::LoadData(CArchive& ar, WORD /*version*/)
{
    // Reads one float per axis in the order SaveData writes them. The base is not stored, since
    // each press sets it from the current value.
    for (int a = 0; a < AxisCount(); ++a)
        ar >> m_axes[a].current;
}

void CInstMouseDragAcu::SaveData(CArchive& ar)
{
    for (int a = 0; a < AxisCount(); ++a)
        ar << m_axes[a].current;
}
