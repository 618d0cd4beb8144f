/*
 * Computes integer operators on demand and runs two components that act on triggers. The operators
 * store no result: a pull reads the inputs under its own id, and a trigger is only handed on, once
 * per id. The loop and the transition detector do keep state between calls and read their integer
 * inputs under new ids, so that sources which cache by id see a new wave.
 */
#include "components/data/integer/InstIntOperators.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/RunTimeId.h"

#include <cstdint>

namespace {

int PullInput(CInst& component, int input, int id)
{
    CConnectorIn* connector = component.GetInput(input);
    return connector ? connector->GetInt(id) : 0;
}

void Fire(CInst& component, int output, int id)
{
    if (CConnectorOut* connector = component.GetOutput(output))
        connector->Trigger(id);
}

// The arithmetic of 32-bit registers: wrapping, without undefined overflow.
int Wrap(std::uint32_t bits)
{
    return static_cast<int>(bits);
}

} // namespace

void CInstIntOperator::L2R_TriggerId(int id, short)
{
    if (UpdateIfChanged(id, m_lastTriggerId))
        Fire(*this, 0, id);
}

int CInstIntOperator::Pull(int input, int id)
{
    return PullInput(*this, input, id);
}

int CInstIntAnd::R2L_GetInt(int id, short)
{
    // Input 1 is pulled in a statement of its own, because C++ leaves open which operand of & is
    // evaluated first, and a pull can run other components.
    const int second = Pull(1, id);
    return Pull(0, id) & second;
}

int CInstIntOr::R2L_GetInt(int id, short)
{
    const int second = Pull(1, id);
    return Pull(0, id) | second;
}

int CInstIntXOr::R2L_GetInt(int id, short)
{
    const int second = Pull(1, id);
    return Pull(0, id) ^ second;
}

int CInstIntNot::R2L_GetInt(int id, short)
{
    return ~Pull(0, id);
}

int CInstIntInv::R2L_GetInt(int id, short)
{
    // Subtracting as unsigned avoids the undefined signed overflow of negating the smallest
    // integer.
    return Wrap(0u - static_cast<std::uint32_t>(Pull(0, id)));
}

int CInstIntShiftLeft::R2L_GetInt(int id, short)
{
    // C++ does not define shifts by 32 or more, so only the low five bits count: 33 shifts by 1,
    // -1 by 31.
    const int shift = Pull(1, id) & 31;
    return Wrap(static_cast<std::uint32_t>(Pull(0, id)) << shift);
}

int CInstIntShiftRight::R2L_GetInt(int id, short)
{
    const int shift = Pull(1, id) & 31;
    // -8 shifted by 1 gives -4, and -1 stays -1 for any count.
    return Pull(0, id) >> shift; // arithmetic in C++20
}

CString CInstIntToHex::R2L_GetString(int id, short)
{
    CString text;
    // Negative values print as their 32-bit pattern, -1 as FFFFFFFF. Odd lengths get a leading
    // zero: 10 gives 0A, 256 gives 0100.
    text.Format("%X", static_cast<unsigned>(Pull(0, id)));
    if (text.GetLength() % 2 != 0)
        text = "0" + text;
    return text;
}

int CInstIntLoop::R2L_GetInt(int, short)
{
    return m_value;
}

void CInstIntLoop::L2R_TriggerId(int id, short index)
{
    if (index != 2 || m_running)
        return;
    // Set before the first pull or trigger, as either may lead back here.
    m_running = true;
    CConnectorIn* unlimited = GetInput(3);
    m_unlimited = unlimited && unlimited->GetBoolean(id);
    // Count and start are read once, so changes during the run have no effect on it. Start 5 and
    // count 3 give end 8 and the values 5, 6, 7; a count of 0 goes straight to output 2.
    const int count = PullInput(*this, 0, NewTriggerId());
    const int start = PullInput(*this, 1, NewTriggerId());
    // start + i < start + count in 32-bit arithmetic, as a register compares.
    const int end = Wrap(static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(count));
    for (int i = 0;; ++i) {
        const int value = Wrap(static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(i));
        if (value >= end)
            break;
        // Stored before firing, so a pull during the step reads the current value. It also keeps
        // the last value after the run.
        m_value = value;
        Fire(*this, 0, NewTriggerId());
        Fire(*this, 1, NewTriggerId());
        // Tested after the step has fired, so exactly 1,000 steps go out, and output 2 still
        // fires.
        if (i == kStepLimit - 1 && !m_unlimited)
            break;
    }
    Fire(*this, 2, NewTriggerId());
    // Cleared only after output 2 has fired, so a run trigger caused by the finish is refused too.
    m_running = false;
}

CInstIntTransition::CInstIntTransition(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstIntTransition::Initialise()
{
    // Takes the present value as the starting point, so the first trigger is compared with it and
    // not with -1.
    m_previous = PullInput(*this, 0, NewTriggerId());
}

void CInstIntTransition::L2R_TriggerId(int id, short index)
{
    if (index != 0)
        return;
    const int from = PullInput(*this, 1, NewTriggerId());
    const int to = PullInput(*this, 2, NewTriggerId());
    const int current = PullInput(*this, 0, NewTriggerId());
    if (m_previous == from && current == to)
        Fire(*this, 0, id);
    // Stored on every value trigger, matching or not: with from 0 and to 1, the sequence 0, 5, 1
    // does not fire.
    m_previous = current;
}

REGISTER_COMPONENT_CLASS(CInstIntAnd, CreateComponentOf<CInstIntAnd>);
REGISTER_COMPONENT_CLASS(CInstIntOr, CreateComponentOf<CInstIntOr>);
REGISTER_COMPONENT_CLASS(CInstIntXOr, CreateComponentOf<CInstIntXOr>);
REGISTER_COMPONENT_CLASS(CInstIntNot, CreateComponentOf<CInstIntNot>);
REGISTER_COMPONENT_CLASS(CInstIntInv, CreateComponentOf<CInstIntInv>);
REGISTER_COMPONENT_CLASS(CInstIntShiftLeft, CreateComponentOf<CInstIntShiftLeft>);
REGISTER_COMPONENT_CLASS(CInstIntShiftRight, CreateComponentOf<CInstIntShiftRight>);
REGISTER_COMPONENT_CLASS(CInstIntToHex, CreateComponentOf<CInstIntToHex>);
REGISTER_COMPONENT_CLASS(CInstIntLoop, CreateComponentOf<CInstIntLoop>);
REGISTER_COMPONENT_CLASS(CInstIntTransition, CreateComponentOf<CInstIntTransition>);
