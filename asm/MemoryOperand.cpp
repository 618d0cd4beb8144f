/*
 * Builds the text of a memory operand by joining whichever address parts are set, with register
 * names from GetRegisterName.
 */
#include "asm/MemoryOperand.h"

#include "asm/RegisterNames.h"

CString FormatMemoryOperand(const AsmMemoryOperand& operand)
{
    CString text = operand.variable;
    if (!operand.HasAddressPart())
        return text;
    CString parts;
    // The separator depends on parts, not on the base, so whichever part comes first gets no
    // leading plus.
    const auto add = [&](const CString& part) {
        if (!parts.IsEmpty())
            parts += '+';
        parts += part;
    };
    if (operand.base != AsmMemoryOperand::kNoRegister)
        add(GetRegisterName(operand.base, RegisterKind32));
    if (operand.index != AsmMemoryOperand::kNoRegister) {
        CString index = GetRegisterName(operand.index, RegisterKind32);
        if (operand.scale != '1')
            index.AppendFormat("*%c", operand.scale);
        add(index);
    }
    // A negative value keeps its sign after the plus: base 5 with -8 gives "[ebp+-8]".
    if (operand.displacement != 0) {
        CString displacement;
        displacement.Format("%d", static_cast<int>(operand.displacement));
        if (!operand.variable.IsEmpty())
            displacement += "byte";
        add(displacement);
    }
    if (!operand.symbol.IsEmpty())
        add(operand.symbol);
    return text + "[" + parts + "]";
}
