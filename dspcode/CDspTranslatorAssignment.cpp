// Assignments to a scalar: the target and its channel suffixes, the
// assignment operator, and the store of the value, after the old value and
// the value have been combined for a compound operator.

#include "dspcode/CDspTranslator.h"

#include "platform/TextException.h"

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
    // Nothing a statement computed in registers survives it.
    DspTranslatorState& s = State();
    s.freeRegisters.fill(true);
    s.stack.clear();
}

void CDspTranslator::AddAssignment(int element)
{
    const DspTranslatorState& s = State();
    const CString target = s.targetName;
    const DspValueType type = GetVariableType(target);
    const CDspStackItem variable = CDspStackItem::Variable(type, target);
    // Element e of an array starts at lane 4e.
    const int lane = 4 * element;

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

    if (s.target.HasSuffix())
        throw CTextException("Unsupported construct: broadcast or selective assignment");
    CString comment = "\r\n// Assignment to '" + target;
    if (element != 0)
        comment.AppendFormat("[%d]", element);
    AddCode(comment + "'\r\n");
    CDspStackItem value = PeekItem(0);
    if (!value.IsRegister()) {
        const CDspStackItem loaded = AllocateRegister(type);
        AddInstruction("movaps", loaded, value);
        value = loaded;
    }
    AddInstruction("movaps", variable, value, CString(), lane, 0);
}
