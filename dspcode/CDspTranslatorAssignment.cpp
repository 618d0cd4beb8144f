// Assignments: the target and its channel suffixes, the assignment
// operator, and the store of the value, after the old value and the value
// have been combined for a compound operator. A target without suffixes
// takes the value in one store; "(d)" broadcasts lane d of the value into
// every lane; "{d,...}" stores only the lanes listed, one by one.

#include "dspcode/CDspTranslator.h"

void CDspTranslator::TargetNameAction(const char* first, const char* last)
{
    DspTranslatorState& s = State();
    s.targetName = ActionText(first, last);
    s.target.Clear();
}

void CDspTranslator::TargetChannelAction(const char* first, const char*)
{
    State().target.SetChannel(*first);
}

void CDspTranslator::TargetChannelSetAction(const char* first, const char*)
{
    State().target.AddToSet(*first);
}

void CDspTranslator::AssignmentOperatorAction(const char* first, const char* last)
{
    State().assignmentOperator = ActionText(first, last);
}

void CDspTranslator::AssignmentAction(const char*, const char*)
{
    AddAssignment(0);
    EndStatement();
}

void CDspTranslator::EndStatement()
{
    // Nothing a statement computed in registers survives it. Its channels
    // go too: the count of a loop block is computed on every lane.
    DspTranslatorState& s = State();
    s.freeRegisters.fill(true);
    s.stack.clear();
    s.target.Clear();
}

void CDspTranslator::AddAssignment(int element)
{
    const DspTranslatorState& s = State();
    const CString target = s.targetName;
    const DspValueType type = GetVariableType(target);
    const CDspStackItem variable = CDspStackItem::Variable(type, target);
    const int lane = FirstLaneOf(element);

    if (!s.assignmentOperator.IsEmpty() && s.assignmentOperator[0] != '=') {
        // The old value is the left operand of the operator.
        if (lane == 0) {
            InsertItem(1, variable);
        } else {
            const CDspStackItem old = AllocateRegister(type);
            AddInstruction("movaps", old, variable, CString(), 0, lane);
            InsertItem(1, old);
        }
        AddSimpleOperation(s.assignmentOperator[0]);
    }
    MakeConstantVariable(0, type);
    AddCast(0, type, false);

    const DspChannelSelection& selection = s.target;
    CString name = target;
    if (element != 0)
        name.AppendFormat("[%d]", element);
    CDspStackItem value = PeekItem(0);

    if (!selection.HasSuffix()) {
        AddCode("\r\n// Assignment to '" + name + "'\r\n");
        if (!value.IsRegister()) {
            const CDspStackItem loaded = AllocateRegister(type);
            AddInstruction("movaps", loaded, value);
            value = loaded;
        }
        AddInstruction("movaps", variable, value, CString(), lane, 0);
        return;
    }

    if (type == VT_DOUBLE) {
        // Lane by lane, each one 64-bit value through the x87 stack.
        AddCode("\r\n// Broadcast/Selective assignment to double '" + name + "'\r\n");
        if (value.IsRegister()) {
            const CDspStackItem scratch = CDspStackItem::Variable(VT_DOUBLE, GetScratchVariable("tmp", VT_DOUBLE));
            AddInstruction("movaps", scratch, value);
            value = scratch;
        }
        for (int i = 0; i < 4; ++i) {
            if (!selection.isSet || selection.flags[static_cast<std::size_t>(i)])
                AddCode("dfld " + LaneText(value.GetName(0), selection.SourceLane(i)) + "; dfstp "
                        + LaneText(target, lane + i) + ";\r\n");
        }
        return;
    }

    if (selection.isSet) {
        AddCode("\r\n// Broadcast/Selective assignment to float/int '" + name + "'\r\n");
        if (value.IsRegister()) {
            const CDspStackItem scratch = CDspStackItem::Variable(type, GetScratchVariable("tmp", type));
            AddInstruction("movaps", scratch, value);
            value = scratch;
        }
        AddCode("push eax;\r\n");
        for (int i = 0; i < 4; ++i) {
            if (selection.flags[static_cast<std::size_t>(i)])
                AddCode("mov eax," + LaneText(value.GetName(0), selection.SourceLane(i)) + "; mov "
                        + LaneText(target, lane + i) + ",eax;\r\n");
        }
        AddCode("pop eax;\r\n");
        return;
    }

    // A broadcast to all four lanes is one shuffle.
    AddCode("\r\n// Broadcast assignment to float/int '" + name + "'\r\n");
    if (!value.IsRegister()) {
        const CDspStackItem loaded = AllocateRegister(type);
        AddInstruction("movaps", loaded, value);
        value = loaded;
    }
    CString shuffle;
    shuffle.Format("shufps %s,%s,%d; \r\n", value.GetName(0).GetString(), value.GetName(0).GetString(),
                   85 * selection.channel);
    AddCode(shuffle);
    AddCode("movaps " + variable.GetName(lane) + "," + value.GetName(0) + ";\r\n");
}
