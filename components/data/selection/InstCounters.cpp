/*
 * Counts triggers in two ways: a plain count that wraps to 0, and a count held between limits that
 * can run up, down or back and forth. A trigger arrives in L2R_TriggerId, changes the stored count
 * and is passed on through FireOutput; readers then fetch the count with R2L_GetInt. The limited
 * counter keeps its own copies of limits, mode and reset value, refreshed when a trigger arrives
 * on the matching input. Its limit outputs fire during the step, before output 0 reports the new
 * count.
 */
#include "components/data/selection/InstCounters.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "platform/Archive.h"

#include <algorithm>
#include <limits>

namespace {

void FireOutput(CInst& component, int output, int id)
{
    if (CConnectorOut* connector = component.GetOutput(output))
        connector->Trigger(id);
}

} // namespace

// ---- Counter -------------------------------------------------------------------

void CInstCounter::LoadData(CArchive& ar, WORD /*version*/)
{
    ar >> m_count;
}

void CInstCounter::SaveData(CArchive& ar)
{
    ar << m_count;
}

int CInstCounter::R2L_GetInt(int /*id*/, short /*index*/)
{
    return m_count;
}

void CInstCounter::L2R_TriggerId(int id, short index)
{
    AssignNewId(id);
    // Testing for the largest int first avoids a signed overflow, which is undefined in C++.
    if (index == 0)
        m_count = m_count == std::numeric_limits<int>::max() ? 0 : m_count + 1;
    else if (index == 1)
        m_count = 0;
    FireOutput(*this, 0, id);
}

// ---- Up/down counter -------------------------------------------------------------

CInstCounterUpDown::CInstCounterUpDown(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstCounterUpDown::LoadData(CArchive& ar, WORD version)
{
    BYTE up = 1;
    ar >> m_count >> up;
    m_directionUp = up != 0;
    if (version >= kFullRecordVersion)
        ar >> m_maximum >> m_minimum >> m_mode >> m_resetValue;
    // Older records lack the four settings, so Initialise must fetch them from the inputs.
    m_readInputsAtInit = version < kFullRecordVersion;
}

void CInstCounterUpDown::SaveData(CArchive& ar)
{
    ar << m_count << static_cast<BYTE>(m_directionUp ? 1 : 0) << m_maximum << m_minimum << m_mode << m_resetValue;
}

void CInstCounterUpDown::Initialise()
{
    if (!m_readInputsAtInit)
        return;
    // The limits must be read before the reset value, because InRange clamps against them.
    m_maximum = ReadInput(2, 0);
    m_minimum = ReadInput(3, 0);
    m_mode = ReadInput(4, 0);
    m_resetValue = InRange(ReadInput(5, 0));
}

void CInstCounterUpDown::OnInputLinksChanged(short index)
{
    // Link changes reuse the trigger path, so inputs 2 to 5 have one set of rules for both events.
    if (index >= 2)
        L2R_TriggerId(NewTriggerId(), index);
}

int CInstCounterUpDown::R2L_GetInt(int /*id*/, short /*index*/)
{
    return m_count;
}

int CInstCounterUpDown::ReadInput(int index, int unlinked)
{
    CConnectorIn* input = GetInput(index);
    return input && input->HasLinks() ? input->GetInt(NewTriggerId()) : unlinked;
}

// At least the minimum, then at most the maximum.
int CInstCounterUpDown::InRange(int value) const
{
    return std::min(std::max(value, m_minimum), m_maximum);
}

void CInstCounterUpDown::ReadResetValue()
{
    m_resetValue = InRange(ReadInput(5, m_minimum));
}

void CInstCounterUpDown::Fire(int output)
{
    FireOutput(*this, output, NewTriggerId());
}

void CInstCounterUpDown::StepUp(int old)
{
    // With maximum 3, a count of 2 becomes 3 and output 1 fires; in back-and-forth mode the
    // direction also turns, so the next trigger gives 2. A further step at 3 in up mode stays at 3
    // and fires nothing, because old was already the maximum.
    m_count = m_count >= m_maximum ? m_maximum : m_count + 1;
    // A count that starts at the limit (after a reset) turns as well.
    if (m_count == m_maximum && m_mode == modeBackAndForth)
        m_directionUp = false;
    if (m_count == m_maximum && old != m_maximum)
        Fire(1);
}

void CInstCounterUpDown::StepDown(int old)
{
    m_count = m_count <= m_minimum ? m_minimum : m_count - 1;
    if (m_count == m_minimum && m_mode == modeBackAndForth)
        m_directionUp = true;
    if (m_count == m_minimum && old != m_minimum)
        Fire(2);
}

void CInstCounterUpDown::L2R_TriggerId(int id, short index)
{
    AssignNewId(id);
    const int old = m_count;
    bool notify = true;
    switch (index) {
    case 0:
        if (m_mode == modeUp || (m_mode == modeBackAndForth && m_directionUp))
            StepUp(old);
        else if (m_mode == modeDown || m_mode == modeBackAndForth)
            StepDown(old);
        // This clamp nests the other way round from InRange: with minimum 5 and maximum 3 it gives
        // 5, where InRange gives 3.
        m_count = std::max(std::min(m_count, m_maximum), m_minimum); // the minimum wins when the limits cross
        break;
    case 1:
        m_count = m_resetValue;
        if (m_count != old) {
            // When both limits equal the reset value, the minimum is tested first and output 2
            // alone fires.
            if (m_count == m_minimum)
                Fire(2);
            else if (m_count == m_maximum)
                Fire(1);
        }
        if (m_mode == modeBackAndForth)
            m_directionUp = true;
        break;
    case 2:
    case 3:
        if (index == 2)
            m_maximum = ReadInput(2, kUnlinkedMaximum);
        else
            m_minimum = ReadInput(3, 0);
        // The reset value depends on the limits, so it is read and clamped again after either one
        // changes; unlinked, it follows the minimum. The count is then pulled into the new range.
        ReadResetValue();
        m_count = InRange(m_count);
        break;
    case 4:
        m_mode = ReadInput(4, 0);
        notify = false;
        break;
    case 5:
        ReadResetValue();
        notify = false;
        break;
    default: notify = false; break;
    }
    // Output 0 carries the incoming id, while the limit outputs got fresh ones from Fire.
    if (notify && m_count != old)
        FireOutput(*this, 0, id);
}

REGISTER_COMPONENT_CLASS(CInstCounter, CreateComponentOf<CInstCounter>);
REGISTER_COMPONENT_CLASS(CInstCounterUpDown, CreateComponentOf<CInstCounterUpDown>);
