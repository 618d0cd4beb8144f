// The translator state: the operand stack, the SSE register table, the
// instruction writer and the variables the emitters declare.

#include "dspcode/CDspTranslator.h"

#include "asm/ConstantText.h"
#include "platform/TextException.h"

#include <bit>
#include <cmath>
#include <climits>
#include <string>

namespace {

// Depth counts down from the top: with three items, depth 0 gives index 2 and depth 2 gives index
// 0. A depth outside the stack throws before the unsigned subtraction could wrap.
std::size_t StackIndex(int depth)
{
    const auto& stack = CDspTranslator::State().stack;
    if (depth < 0 || static_cast<std::size_t>(depth) >= stack.size())
        throw CTextException("Operand stack has no item at that depth");
    return stack.size() - 1 - static_cast<std::size_t>(depth);
}

// Numbers from 8 up are ignored, as the allocator hands out registers 0 to 7 only.
void SetRegisterFree(WORD reg, bool free)
{
    if (reg < 8)
        CDspTranslator::State().freeRegisters[reg] = free;
}

// Variables and constants hold no register and change nothing; a double gives back or takes both
// of its registers.
void MarkRegisters(const CDspStackItem& item, bool free)
{
    if (!item.IsRegister())
        return;
    SetRegisterFree(item.FirstRegister(), free);
    if (item.GetType() == VT_DOUBLE)
        SetRegisterFree(item.SecondRegister(), free);
}

const CDspDeclaration* FindDeclaration(const CString& name)
{
    return CDspTranslator::State().declarations.Find(name);
}

// Does not look for an existing name, so callers search first. An empty initialiser declares the
// variable without a value.
void AppendDeclaration(const CString& name, DspValueType type, bool constant, const CString& initialiser)
{
    auto declaration = std::make_unique<CDspDeclaration>();
    declaration->name = name;
    declaration->typeText = CDspTranslator::TypeName(type);
    declaration->type = type;
    declaration->constant = constant;
    declaration->initialiser = initialiser;
    CDspTranslator::State().declarations.Add(std::move(declaration));
}

// "F", "D", "B" or "I"; lower-cased for temporaries and scratch variables.
char TypeLetter(DspValueType type, bool upper)
{
    // The upper-case step relies on TypeName giving lower-case words: 'f' - 'a' + 'A' is 'F'.
    const char letter = CDspTranslator::TypeName(type)[0];
    return upper ? static_cast<char>(letter - 'a' + 'A') : letter;
}

// The initialiser text of a constant value as the type reads it.
CString ConstantText(ULONGLONG bits, DspValueType type)
{
    // A constant is held as the bits of a double whatever type is asked for, so the conversion to
    // that type happens here.
    const double value = std::bit_cast<double>(bits);
    switch (type) {
    case VT_FLOAT: return FormatFloatConstant(std::bit_cast<DWORD>(static_cast<float>(value)));
    case VT_DOUBLE: return FormatDoubleConstant(bits);
    case VT_BOOL: return value == 0 ? "false" : "true";
    case VT_INT: {
        // All bits set is not a number when read as a double and would end as INT_MIN below; -1
        // keeps every bit set in the int lane.
        if (bits == ~0ULL)
            return FormatIntConstant(-1);
        const double whole = std::trunc(value);
        // The negated test also catches not a number, for which each comparison is false. 2.9
        // gives 2, -2.9 gives -2 and 3e9 gives INT_MIN, as the packed truncating conversions do.
        if (!(whole >= INT_MIN && whole <= INT_MAX))
            return FormatIntConstant(INT_MIN);
        return FormatIntConstant(static_cast<LONG>(whole));
    }
    }
    throw CTextException("Unsupported Value Type");
}

} // namespace

// Leaves prefix, errorText and stopOffset alone: Translate resets again after the parse and still
// has to hand these out.
void CDspTranslator::ResetState()
{
    DspTranslatorState& s = State();
    s.freeRegisters.fill(true);
    s.stack.clear();
    ClearDeclarations();
    s.current = std::make_unique<CDspDeclaration>();
    s.code.Clear();
    s.hopLabels.clear();
    s.loopLabels.clear();
}

// Does not mark registers: a register item must already be taken, as one from AllocateRegister is.
void CDspTranslator::PushItem(const CDspStackItem& item)
{
    State().stack.push_back(item);
}

// The reference points into the stack, so a push, insertion or removal can invalidate it; keep a
// copy when the stack changes afterwards.
const CDspStackItem& CDspTranslator::PeekItem(int depth)
{
    return State().stack[StackIndex(depth)];
}

// Frees the item's registers, then closes the gap: after RemoveItem(1) the top stays at depth 0
// and the former depth 2 becomes depth 1. The binary emitters rely on this when they put their
// result at depth 0 next.
void CDspTranslator::RemoveItem(int depth)
{
    auto& stack = State().stack;
    const std::size_t index = StackIndex(depth);
    MarkRegisters(stack[index], true);
    stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(index));
}

void CDspTranslator::ReplaceItem(int depth, const CDspStackItem& item)
{
    CDspStackItem& slot = State().stack[StackIndex(depth)];
    // Free the old before taking the new: if both items name the same register, the opposite order
    // would leave it marked free while in use.
    MarkRegisters(slot, true);
    slot = item;
    MarkRegisters(slot, false);
}

// The new item ends up at the given depth: 0 acts as a push, and a depth equal to the stack size
// puts it at the bottom. Registers are not marked.
void CDspTranslator::InsertItem(int depth, const CDspStackItem& item)
{
    auto& stack = State().stack;
    if (depth < 0 || static_cast<std::size_t>(depth) > stack.size())
        throw CTextException("Operand stack has no item at that depth");
    stack.insert(stack.end() - depth, item);
}

// For working registers that never reach the stack, such as the quotient in AddModulo. No code is
// written; the next allocation may take them.
void CDspTranslator::ReleaseRegisters(const CDspStackItem& item)
{
    MarkRegisters(item, true);
}

void CDspTranslator::AddCode(const CString& text)
{
    State().code.Append(text.Str());
}

// True only if the top count items are all constants. The note then continues the comment line the
// caller has opened; on false nothing is written and the caller has to end that line itself.
bool CDspTranslator::StartFold(int count)
{
    for (int depth = 0; depth < count; ++depth) {
        if (!PeekItem(depth).IsConstant())
            return false;
    }
    AddCode(" -> optimized out");
    return true;
}

bool CDspTranslator::FoldTop(double (*function)(double))
{
    if (!StartFold(1))
        return false;
    CDspStackItem item = PeekItem(0);
    item.SetValue(function(item.GetValue()));
    ReplaceItem(0, item);
    return true;
}

// Writes one instruction whatever the type; only AddInstruction adds the second one for doubles.
void CDspTranslator::AddLine(const char* mnemonic, const CString& destination, const CString& source,
                             const CString& extra)
{
    AppendLine(mnemonic, destination.Str(), source.Str(), extra.Str());
}

void CDspTranslator::AppendLine(std::string_view mnemonic, std::string_view destination, std::string_view source,
                                std::string_view extra)
{
    // Appended part by part: most of the code text is written here.
    DspCodeText& code = State().code;
    code.Append(mnemonic);
    code.Append(" ");
    code.Append(destination);
    code.Append(",");
    code.Append(source);
    if (!extra.empty()) {
        code.Append(",");
        code.Append(extra);
    }
    code.Append(";\r\n");
}

CString CDspTranslator::LaneText(const CString& name, int lane)
{
    return CString(name.Str() + "[" + std::to_string(lane) + "]");
}

void CDspTranslator::AddInstruction(const char* mnemonic, const CDspStackItem& destination, const CDspStackItem& source,
                                    const CString& extra, int destinationIndex, int sourceIndex)
{
    // The names are read where the items hold them; both are taken before
    // anything is appended, so a name that throws leaves the text as it was.
    std::string destinationScratch, sourceScratch;
    const std::string_view destinationName = destination.NameView(destinationIndex, destinationScratch);
    const std::string_view sourceName = source.NameView(sourceIndex, sourceScratch);
    AppendLine(mnemonic, destinationName, sourceName, extra.Str());
    // Four double lanes fill two 128-bit halves, so the same instruction is repeated two lanes
    // further on: indexes 0 and 0 are followed by 2 and 2. If either side is not a double, one
    // instruction is enough.
    if (destination.GetType() == VT_DOUBLE && source.GetType() == VT_DOUBLE)
        AddLine(mnemonic, destination.GetName(destinationIndex + 2), source.GetName(sourceIndex + 2), extra);
}

// Takes the lowest free register and marks it; the caller must put the item on the stack or
// release it. When none is free, a stack item changes from register to variable and the spill code
// is written at once.
CDspStackItem CDspTranslator::AllocateRegister(DspValueType type)
{
    if (type == VT_DOUBLE) {
        // The first register is on no stack item yet, so the second request cannot spill it. With
        // all eight taken and the deepest register item a double in 2 and 5, the first request
        // spills it and gets 2, and the second finds 5 free.
        const WORD first = AllocateRegister(VT_FLOAT).FirstRegister();
        const WORD second = AllocateRegister(VT_FLOAT).FirstRegister();
        return CDspStackItem::Register(VT_DOUBLE, first, second);
    }
    DspTranslatorState& s = State();
    for (WORD reg = 0; reg < 8; ++reg) {
        if (s.freeRegisters[reg]) {
            s.freeRegisters[reg] = false;
            return CDspStackItem::Register(type, reg, reg);
        }
    }
    // Spill the deepest register item: the value needed last is the one
    // moved to memory.
    for (CDspStackItem& item : s.stack) {
        if (!item.IsRegister())
            continue;
        // The copy keeps the register numbers, since the slot is overwritten with the variable
        // before the store is written.
        const CDspStackItem spilled = item;
        item = CDspStackItem::Variable(spilled.GetType(), GetStackTemporary(spilled.GetType()));
        AddInstruction("movaps", item, spilled);
        const WORD reg = spilled.FirstRegister();
        // A double gives up both registers; a single-register request takes
        // the first and the second is free again at once.
        if (spilled.GetType() == VT_DOUBLE)
            SetRegisterFree(spilled.SecondRegister(), true);
        // The register stays marked as taken throughout; it just passes from the spilled item to
        // the new one.
        return CDspStackItem::Register(type, reg, reg);
    }
    // Reached when every register is held by items that are not on the stack.
    throw CTextException("No SSE register left");
}

// Items that are not constants stay as they are, so callers need not test first. The value is
// converted to the type asked for: 2.7 as VT_INT becomes a variable initialised with 2.
void CDspTranslator::MakeConstantVariable(int depth, DspValueType type)
{
    const CDspStackItem item = PeekItem(depth);
    if (!item.IsConstant())
        return;
    const CString name = GetConstantName(ConstantText(item.GetBits(), type), type);
    ReplaceItem(depth, CDspStackItem::Variable(type, name));
}

CString CDspTranslator::GetConstantName(const CString& text, DspValueType type)
{
    const CString initialiser = "=" + text;
    // Equal type and initialiser share one declaration, however often the constant is used.
    if (const CDspDeclaration* declared = State().declarations.FindConstant(type, initialiser))
        return declared->name;
    CString suffix = text;
    suffix.Trim();
    suffix.MakeUpper();
    CString name;
    // Points and signs cannot stand in a name: the float text -1.5 becomes _F_M1P5.
    for (int i = 0; i < suffix.GetLength(); ++i) {
        const char c = suffix[i];
        if (c == '.')
            name += 'P';
        else if (c == '-')
            name += 'M';
        else if (c != '+')
            name += c;
    }
    name = CString("_") + TypeLetter(type, true) + "_" + name;
    AppendDeclaration(name, type, true, initialiser);
    return name;
}

// The name spells out the lanes and so fixes the value: true, false, true, false gives _m_1010
// with ={0xffffffff,0,0xffffffff,0}.
CString CDspTranslator::GetMaskName(bool lane0, bool lane1, bool lane2, bool lane3)
{
    const bool lanes[4] = {lane0, lane1, lane2, lane3};
    CString name = "_m_";
    CString initialiser = "={";
    for (int i = 0; i < 4; ++i) {
        name += lanes[i] ? '1' : '0';
        initialiser += i ? "," : "";
        initialiser += lanes[i] ? "0xffffffff" : "0";
    }
    initialiser += "}";
    // The assembler refuses a name declared twice: one mask serves every
    // read that asks for it.
    if (const CDspDeclaration* existing = FindDeclaration(name); existing && existing->constant)
        return name;
    AppendDeclaration(name, VT_FLOAT, true, initialiser);
    return name;
}

// Gives the lowest numbered name no stack item bears: with __i_st1 on the stack, __i_st2. The name
// is reserved only once an item with it is on the stack, so two calls in a row return the same
// one. Names no longer on the stack are used again without a new declaration.
CString CDspTranslator::GetStackTemporary(DspValueType type)
{
    const CString base = CString("__") + TypeLetter(type, false) + "_st";
    for (int n = 1;; ++n) {
        CString candidate;
        candidate.Format("%s%d", base.GetString(), n);
        bool named = false;
        for (const CDspStackItem& item : State().stack)
            named = named || (item.IsVariable() && item.GetName(0) == candidate);
        if (named)
            continue;
        if (!FindDeclaration(candidate))
            AppendDeclaration(candidate, type, false, CString());
        return candidate;
    }
}

// One variable per base and type, shared by all emitters that ask for it: "tmp" as VT_INT is
// _i_tmp. Its content lasts only until the next emitter writes it, so results must not stay there.
CString CDspTranslator::GetScratchVariable(const char* base, DspValueType type)
{
    const CString name = CString("_") + TypeLetter(type, false) + "_" + base;
    if (!FindDeclaration(name))
        AppendDeclaration(name, type, false, CString());
    return name;
}

void CDspTranslator::ClearDeclarations()
{
    State().declarations.Clear();
}

// An undeclared name gives 0, the same as a declaration without an array size.
int CDspTranslator::GetArraySize(const CString& name)
{
    const CDspDeclaration* declaration = FindDeclaration(name);
    return declaration ? declaration->arraySize : 0;
}

// An undeclared name counts as float.
DspValueType CDspTranslator::GetVariableType(const CString& name)
{
    const CDspDeclaration* declaration = FindDeclaration(name);
    return declaration ? declaration->type : VT_FLOAT;
}

// Goes into the declaration text, and its first letter into the generated names through
// TypeLetter, so a change here alters both.
CString CDspTranslator::TypeName(DspValueType type)
{
    switch (type) {
    case VT_DOUBLE: return "double";
    case VT_BOOL: return "bool";
    case VT_INT: return "int";
    case VT_FLOAT: break;
    }
    return "float";
}

// Searches for the type word anywhere in the keyword, in any case, and the first match in this
// order wins; a keyword with none of them is float.
DspValueType CDspTranslator::TypeFromKeyword(const CString& keyword)
{
    CString upper = keyword;
    upper.MakeUpper();
    if (upper.Find("DOUBLE") >= 0)
        return VT_DOUBLE;
    if (upper.Find("BOOL") >= 0)
        return VT_BOOL;
    if (upper.Find("INT") >= 0)
        return VT_INT;
    return VT_FLOAT;
}
