// Array reads and array-element assignments. Element e of an array holds
// four lanes, from lane 4e on. Every index is kept inside the array: a
// constant one is clamped while translating and addresses its element
// directly; a computed one is clamped with maxps and minps, truncated, made
// a byte offset per lane, and the elements are gathered or scattered lane
// by lane through eax.

#include "dspcode/CDspTranslator.h"

#include "platform/TextException.h"

#include <climits>
#include <cmath>

namespace {

// The byte offset of element e is e shifted by this many bits: four lanes
// of 4 bytes, or of 8 for a double array.
const char* ElementShift(DspValueType type)
{
    return type == VT_DOUBLE ? "5" : "4";
}

// The element a clamped constant index names.
int ElementOf(const CDspStackItem& index)
{
    return static_cast<int>(std::trunc(index.GetValue()));
}

} // namespace

int CDspTranslator::FirstLaneOf(int element)
{
    // Lane numbers are 32-bit in the assembly text.
    if (element > (INT_MAX - 3) / 4)
        throw CTextException("Array too large to address its elements");
    return 4 * element;
}

namespace {

// Lane k of the element whose byte offset eax holds.
CString AtEax(int lane)
{
    CString text;
    if (lane == 0)
        text = "[eax]";
    else
        text.Format("[eax+%d]", lane);
    return text;
}

// Turns the clamped index at that depth into byte offsets in the int
// scratch variable of that base, which the lane code then reads.
CString MoveIndexToVariable(int depth, const char* base, DspValueType arrayType)
{
    using T = CDspTranslator;
    const CDspStackItem index = T::PeekItem(depth);
    if (!index.IsRegister())
        throw CTextException("AddArrayIndexLimiting pushed wrong type to stack");
    T::AddCode("\r\n// Move array index to var\r\n");
    const CString offsets = T::GetScratchVariable(base, VT_INT);
    T::AddLine("pslld", index.GetName(0), ElementShift(arrayType));
    T::AddLine("movaps", offsets, index.GetName(0));
    return offsets;
}

} // namespace

void CDspTranslator::AddArrayIndexLimiting(int depth, const CString& array)
{
    const int last = GetArraySize(array) - 1;
    AddCode("\r\n// Array index range check");
    CDspStackItem index = PeekItem(depth);
    if (index.IsConstant()) {
        AddCode("->optimized out\r\n");
        // A fraction stays until the element is addressed; a NaN index is
        // element 0 like any other below the array.
        double value = index.GetValue();
        if (!(value >= 0))
            value = 0;
        if (value > last)
            value = last;
        index.SetValue(value);
        index.SetType(VT_INT);
        ReplaceItem(depth, index);
        return;
    }
    AddCode("\r\n");
    // The bounds and the truncation work on float lanes: an int, bool or
    // double index is converted first.
    AddCast(depth, VT_FLOAT, false);
    index = PeekItem(depth);
    CDspStackItem r = index;
    if (!index.IsRegister()) {
        r = AllocateRegister(VT_FLOAT);
        AddLine("movaps", r.GetName(0), PeekItem(depth).GetName(0));
    }
    // maxps gives its second operand for a NaN lane: element 0.
    CString lastText;
    lastText.Format("%d", last);
    AddLine("maxps", r.GetName(0), GetConstantName("0", VT_FLOAT));
    AddLine("minps", r.GetName(0), GetConstantName(lastText, VT_FLOAT));
    AddLine("cvttps2dq", r.GetName(0), r.GetName(0));
    r.SetType(VT_INT);
    ReplaceItem(depth, r);
}

void CDspTranslator::ArrayNameAction(const char* first, const char* last)
{
    DspTranslatorState& s = State();
    const CString name = ActionText(first, last);
    PushItem(CDspStackItem::Variable(GetVariableType(name), name));
    s.operand.Clear();
}

void CDspTranslator::ArrayReadAction(const char*, const char*)
{
    const CDspStackItem array = PeekItem(1);
    const CString name = array.GetName(0);
    const DspValueType type = array.GetType();
    AddArrayIndexLimiting(0, name);
    if (AddConstantIndexRead())
        return;
    const CString offsets = MoveIndexToVariable(0, "tmp", type);

    AddCode("\r\n// Read from Array '" + name + "'\r\npush eax;\r\n");
    const CString gathered = GetStackTemporary(type);
    const DspChannelSelection& read = State().operand;
    for (int i = 0; i < 4; ++i) {
        if (!State().target.Admits(i))
            continue;
        // Lane i reads lane k of its own element; lanes outside the read's
        // set become zero.
        const bool zero = read.isSet && !read.flags[static_cast<std::size_t>(i)];
        const CString lane = LaneText(gathered, i);
        const CString element = name + AtEax(read.SourceLane(i));
        if (type == VT_DOUBLE)
            AddCode((zero ? CString("fldz; ") : "mov eax," + LaneText(offsets, i) + "; dfld " + element + "; ")
                    + "dfstp " + lane + ";\r\n");
        else if (zero)
            AddCode("mov " + lane + ",0;\r\n");
        else
            AddCode("mov eax," + LaneText(offsets, i) + "; mov eax," + element + "; mov " + lane + ",eax;\r\n");
    }
    AddCode("pop eax;\r\n");
    RemoveItem(0);
    ReplaceItem(0, CDspStackItem::Variable(type, gathered));
}

bool CDspTranslator::AddConstantIndexRead()
{
    const CDspStackItem index = PeekItem(0);
    if (!index.IsConstant())
        return false;
    const CString name = PeekItem(1).GetName(0);
    const DspValueType type = GetVariableType(name);
    const int element = ElementOf(index);
    const int lane = FirstLaneOf(element);
    const DspChannelSelection selection = State().operand;
    CString comment;
    comment.Format("\r\n// Read from '%s[%d]", name.GetString(), element);

    CDspStackItem r = CDspStackItem::Variable(type, name);
    if (selection.HasSuffix()) {
        AddCode(comment
                + (type == VT_DOUBLE ? "' and deal with channel selection/broadcast of double \r\n"
                                     : "' and deal with channel selection/broadcast of float/int\r\n"));
        r = AddSelectedRead(type, name, lane, selection);
    } else {
        AddCode(comment + "'\r\n");
        r = AllocateRegister(type);
        AddInstruction("movaps", r, CDspStackItem::Variable(type, name), CString(), 0, lane);
    }
    RemoveItem(0);
    ReplaceItem(0, r);
    return true;
}

void CDspTranslator::ArrayAssignmentAction(const char*, const char*)
{
    const DspTranslatorState& s = State();
    const CString target = s.targetName;
    const DspValueType type = GetVariableType(target);
    AddArrayIndexLimiting(1, target);
    const CDspStackItem index = PeekItem(1);
    if (index.IsConstant()) {
        AddAssignment(ElementOf(index));
        EndStatement();
        return;
    }
    const CString offsets = MoveIndexToVariable(1, "idx", type);
    AddCode("push eax;\r\n");

    if (!s.assignmentOperator.IsEmpty() && s.assignmentOperator[0] != '=') {
        // The old elements, gathered into a scratch variable named after
        // the array, are the operator's left operand.
        const CString old = GetScratchVariable(target.GetString(), type);
        for (int i = 0; i < 4; ++i) {
            const CString from = target + AtEax(i);
            CString line = "mov eax," + LaneText(offsets, i) + "; ";
            if (type == VT_DOUBLE)
                line += "dfld " + from + "; dfstp " + LaneText(old, i) + ";\r\n";
            else
                line += "mov eax," + from + "; mov " + LaneText(old, i) + ",eax;\r\n";
            AddCode(line);
        }
        InsertItem(1, CDspStackItem::Variable(type, old));
        AddSimpleOperation(s.assignmentOperator[0]);
    }
    MakeConstantVariable(0, type);
    AddCast(0, type, false);
    CDspStackItem value = PeekItem(0);

    AddCode("\r\n// Assign to Array '" + target + "'\r\n");
    if (value.IsRegister()) {
        const CDspStackItem scratch = CDspStackItem::Variable(type, GetScratchVariable("tmp", type));
        AddInstruction("movaps", scratch, value);
        value = scratch;
    }
    const bool isDouble = type == VT_DOUBLE;
    if (!isDouble)
        AddCode("push ecx;\r\n");
    const DspChannelSelection& selection = s.target;
    for (int i = 0; i < 4; ++i) {
        if (selection.isSet && !selection.flags[static_cast<std::size_t>(i)])
            continue;
        const CString from = LaneText(value.GetName(0), selection.SourceLane(i));
        const CString to = target + AtEax(i);
        if (isDouble)
            AddCode("mov eax," + LaneText(offsets, i) + "; dfld " + from + "; dfstp " + to + ";\r\n");
        else
            AddCode("mov eax," + LaneText(offsets, i) + "; mov ecx," + from + "; mov " + to + ",ecx;\r\n");
    }
    AddCode(isDouble ? "pop eax;\r\n" : "pop ecx;\r\npop eax;\r\n");
    EndStatement();
}
