#pragma once

// Instances of the instruction table's rows for tests: fixed operands in
// each operand form (ecx or rcx and esi or rsi, xmm1 and xmm6, st(3),
// [ebx+edi*4+256], 0x12345678), as operand actions, as a statement of our
// assembly language and as GNU Intel syntax.

#include <span>
#include <string>
#include <vector>

#include "tests/asm/AsmEncoderTestUtil.h"

namespace asm_rows {

using enum AsmForm;
using A = AsmAction;

enum class Slot { R, RM, Mem, X, XM, Cl, Imm32, Imm8, Imm3, Imm64, Label, St, St0 };
enum class Width { W32, W64, W3264 }; // W3264: our side names rcx, GNU ecx

struct FormShape {
    std::vector<Slot> slots;
    Width width = Width::W32;
};

inline FormShape ShapeOf(AsmForm form)
{
    using enum Slot;
    switch (form) {
    case NoOperands: return {{}};
    case RM32: return {{RM}};
    case M: return {{Mem}};
    case AsmForm::Imm32: return {{Slot::Imm32}};
    case AsmForm::Label: return {{Slot::Label}};
    case AsmForm::St: return {{Slot::St}};
    case R32_RM32: return {{R, RM}};
    case RM32_R32: return {{RM, R}};
    case RM32_CL: return {{RM, Cl}};
    case CL_RM32: return {{Cl, RM}};
    case R32_Imm32: return {{R, Slot::Imm32}};
    case RM32_Imm8: return {{RM, Imm8}};
    case RM32_Imm32: return {{RM, Slot::Imm32}};
    case R32_RM32_Imm32: return {{R, RM, Slot::Imm32}};
    case Xmm_Xmm: return {{X, X}};
    case Xmm_M: return {{X, Mem}};
    case Xmm_XmmM: return {{X, XM}};
    case M_Xmm: return {{Mem, X}};
    case XmmM_Xmm: return {{XM, X}};
    case Xmm_RM32: return {{X, RM}};
    case RM32_Xmm: return {{RM, X}};
    case R32_XmmM: return {{R, XM}};
    case Xmm_Imm8: return {{X, Imm8}};
    case Xmm_XmmM_Imm3: return {{X, XM, Imm3}};
    case Xmm_XmmM_Imm8: return {{X, XM, Imm8}};
    case St0_St: return {{St0, Slot::St}};
    case St_St0: return {{Slot::St, St0}};
    case RM3264: return {{RM}, Width::W3264};
    case R64_RM64: return {{R, RM}, Width::W64};
    case RM64_R64: return {{RM, R}, Width::W64};
    case R64_Imm64: return {{R, Imm64}, Width::W64};
    case RM64_Imm32: return {{RM, Slot::Imm32}, Width::W64};
    case R64_RM32: return {{R, RM}, Width::W64}; // the r/m is 32-bit
    case RM3264_Imm32: return {{RM, Slot::Imm32}, Width::W3264};
    case R3264_RM3264: return {{R, RM}, Width::W3264};
    case RM3264_R3264: return {{RM, R}, Width::W3264};
    }
    return {{}};
}

struct Instance {
    const AsmEncoding* row;
    std::vector<AsmAction> actions;
    std::string gnu;  // GNU operands, after the mnemonic
    bool x64 = false; // assembled by GNU as for x86-64
    bool memory = false;
    std::string label;  // jump target: the next instance's label
    std::string line;   // the whole GNU line, when given
    std::string source; // the statement in our assembly language
};

inline const char* const kGp32[] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"};
inline const char* const kGp64[] = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi"};
inline const char* const kGp8[] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};

inline bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

inline std::string GnuMnemonic(const AsmEncoding& row)
{
    std::string m(row.mnemonic);
    if (m == "comis" || m == "ucomis")
        return m + "s";
    if (m == "comid" || m == "ucomid")
        return m.substr(0, m.size() - 1) + "sd";
    if (row.imm == AsmImm::Predicate)
        return row.prefix == 0x66 ? "cmppd" : "cmpps";
    if (StartsWith(m, "df"))
        m.erase(0, 1);
    // The x87 arithmetic without operands is the popping form on st(1).
    if (row.form == NoOperands && row.opcode >> 8 == 0xDE && m.back() != 'p')
        m += "p";
    return m;
}

inline std::string MemorySize(const AsmEncoding& row, Width width)
{
    std::string_view m = row.mnemonic;
    if (m == "mov" && (row.form == CL_RM32 || row.form == RM32_CL))
        return "BYTE PTR ";
    if (row.opcode >= 0xD8 && row.opcode <= 0xDF)
        return StartsWith(m, "df") ? "QWORD PTR " : "DWORD PTR ";
    if (row.opcode > 0xFF && row.opcode != 0x0F2A && row.opcode != 0x0F6E && row.opcode != 0x0F7E
        && row.opcode != 0x0FAF && (row.opcode & 0xFFF0) != 0x0F40)
        return ""; // SSE: the size follows from the instruction
    return width == Width::W64 && row.form != R64_RM32 ? "QWORD PTR " : "DWORD PTR ";
}

// The St operand: "st(3)" alone for loads, stores and exchanges, else
// "st, st(3)" as GNU writes the st(0) destination.
inline std::string GnuSt(const AsmEncoding& row)
{
    std::string_view m = row.mnemonic;
    bool alone = m == "fld" || m == "dfld" || m == "fst" || m == "dfst" || m == "fstp" || m == "dfstp" || m == "fxch";
    return alone ? "st(3)" : "st, st(3)";
}

inline Instance MakeInstance(const AsmEncoding& row, bool memory)
{
    const FormShape shape = ShapeOf(row.form);
    const bool mov8 = row.mnemonic == "mov" && (row.form == CL_RM32 || row.form == RM32_CL);
    Instance inst{&row, {}, "", shape.width == Width::W64, memory, "", "", ""};
    std::vector<std::string> gnu, ours;
    int registerSlot = 0; // 0: the next register is the first one
    for (size_t i = 0; i < shape.slots.size(); ++i) {
        const Slot slot = shape.slots[i];
        const A::Kind regAction = registerSlot == 0 ? A::Reg1 : A::Reg2;
        const int number = registerSlot == 0 ? 1 : 6;
        const bool isR64 = shape.width == Width::W64 && !(row.form == R64_RM32 && i == 1);
        switch (slot) {
        case Slot::R:
        case Slot::RM:
            if (slot == Slot::RM && memory) {
                inst.actions.insert(inst.actions.end(), {{A::Begin, ""},
                                                         {A::Base, inst.x64 ? "rbx" : "ebx"},
                                                         {A::Index, inst.x64 ? "rdi" : "edi"},
                                                         {A::Scale, "4"},
                                                         {A::Disp, "+256"}});
                gnu.push_back(MemorySize(row, shape.width) + (inst.x64 ? "[rbx+rdi*4+0x100]" : "[ebx+edi*4+0x100]"));
                ours.push_back(inst.x64 ? "[rbx+rdi*4+256]" : "[ebx+edi*4+256]");
            } else {
                bool ours64 = isR64 || shape.width == Width::W3264;
                inst.actions.push_back({regAction, ours64 ? kGp64[number] : kGp32[number]});
                ours.push_back(inst.actions.back().text);
                gnu.push_back(mov8 ? kGp8[number] : isR64 ? kGp64[number] : kGp32[number]);
            }
            ++registerSlot;
            break;
        case Slot::Mem:
            inst.memory = true;
            inst.actions.insert(
                inst.actions.end(),
                {{A::Begin, ""}, {A::Base, "ebx"}, {A::Index, "edi"}, {A::Scale, "4"}, {A::Disp, "+256"}});
            gnu.push_back(MemorySize(row, shape.width) + "[ebx+edi*4+0x100]");
            ours.push_back("[ebx+edi*4+256]");
            ++registerSlot;
            break;
        case Slot::X:
        case Slot::XM:
            if (slot == Slot::XM && memory) {
                inst.actions.insert(
                    inst.actions.end(),
                    {{A::Begin, ""}, {A::Base, "ebx"}, {A::Index, "edi"}, {A::Scale, "4"}, {A::Disp, "+256"}});
                gnu.push_back("[ebx+edi*4+0x100]");
                ours.push_back("[ebx+edi*4+256]");
            } else {
                std::string name = "xmm" + std::to_string(number);
                inst.actions.push_back({regAction, name});
                gnu.push_back(name);
                ours.push_back(name);
            }
            ++registerSlot;
            break;
        case Slot::Cl:
            inst.actions.push_back({regAction, "cl"});
            gnu.push_back("cl");
            ours.push_back("cl");
            ++registerSlot;
            break;
        case Slot::Imm32:
            inst.actions.push_back({A::Imm, "0x12345678"});
            gnu.push_back("0x12345678");
            ours.push_back("0x12345678");
            break;
        case Slot::Imm8:
            inst.actions.push_back({A::Imm, "0x25"});
            gnu.push_back("0x25");
            ours.push_back("0x25");
            break;
        case Slot::Imm3:
            inst.actions.push_back({A::Imm, "5"});
            gnu.push_back("5");
            ours.push_back("5");
            break;
        case Slot::Imm64:
            inst.actions.push_back({A::Imm, "0x123456789ABCDEF0"});
            gnu.push_back("0x123456789ABCDEF0");
            ours.push_back("0x123456789ABCDEF0");
            break;
        case Slot::Label:
            inst.actions.push_back({A::Jump, "next"});
            ours.push_back("next");
            break;
        case Slot::St:
            inst.actions.push_back({A::St, "3"});
            gnu.push_back(row.form == St ? GnuSt(row) : "st(3)");
            ours.push_back("st(3)");
            break;
        case Slot::St0:
            gnu.push_back("st");
            ours.push_back("st(0)");
            break;
        }
    }
    if (row.imm == AsmImm::Predicate)
        gnu.push_back(std::to_string(row.predicate));
    for (size_t i = 0; i < gnu.size(); ++i)
        inst.gnu += (i ? ", " : "") + gnu[i];
    inst.source = std::string(row.mnemonic);
    for (size_t i = 0; i < ours.size(); ++i)
        inst.source += (i ? ", " : " ") + ours[i];
    inst.source += ";";
    return inst;
}

inline bool HasRegisterOrMemorySlot(AsmForm form)
{
    for (Slot s : ShapeOf(form).slots) {
        if (s == Slot::RM || s == Slot::XM)
            return true;
    }
    return false;
}

// GNU picks shorter encodings that no pseudo-prefix can turn off for these;
// their decoding must still agree.
inline bool DecodeOnly(const Instance& inst)
{
    std::string_view m = inst.row->mnemonic;
    if (inst.memory)
        return false;
    return m == "inc" || m == "dec" || (m == "mov" && inst.row->imm == AsmImm::Id);
}

// The instance's line in GNU's Intel syntax, forced to our encoding where a
// pseudo-prefix can do it. A jump or call to an immediate is written
// relative to the instance's start, so GNU needs our length.
inline std::string GnuLine(const Instance& inst, size_t ourLength)
{
    const AsmEncoding& row = *inst.row;
    if (!inst.line.empty())
        return inst.line;
    std::string prefix;
    const bool twoRegisters = !inst.memory && (row.modrm == AsmModRM::R || row.modrm == AsmModRM::RSecond)
                              && row.imm != AsmImm::Id && HasRegisterOrMemorySlot(row.form);
    if (twoRegisters)
        prefix = row.modrm == AsmModRM::R ? "{load} " : "{store} ";
    if (row.imm == AsmImm::Rel32)
        return "{disp32} " + GnuMnemonic(row) + " " + inst.label;
    // A jump or call to an immediate carries it as the displacement.
    if ((row.opcode == 0xE8 || row.opcode == 0xE9 || (row.opcode & 0xFFF0) == 0x0F80) && row.imm == AsmImm::Id)
        return "{disp32} " + GnuMnemonic(row) + " .+" + std::to_string(ourLength) + "+0x12345678";
    if (row.form == R64_Imm64)
        return "movabs " + inst.gnu;
    if (row.mnemonic == "movzx")
        return "mov " + inst.gnu;
    return prefix + GnuMnemonic(row) + (inst.gnu.empty() ? "" : " " + inst.gnu);
}

// Two registers in a "r/m, r" form are taken by the "r, r/m" form that the
// grammar tries first; in 64-bit code "cmp m, imm32" is the 32-bit compare,
// so its 64-bit form is reached with a register only.
inline bool ShadowedByEarlierForm(const Instance& inst)
{
    static const std::pair<AsmForm, AsmForm> registerMirrors[] = {
        {RM32_R32, R32_RM32}, {RM64_R64, R64_RM64}, {RM3264_R3264, R3264_RM3264}, {XmmM_Xmm, Xmm_XmmM}};
    static const std::pair<AsmForm, AsmForm> memoryMirrors[] = {{RM64_Imm32, RM32_Imm32}};
    using Mirrors = std::span<const std::pair<AsmForm, AsmForm>>;
    for (auto [form, earlier] : inst.memory ? Mirrors(memoryMirrors) : Mirrors(registerMirrors)) {
        if (inst.row->form != form)
            continue;
        for (const AsmEncoding& row : FindMnemonicForms(inst.row->mnemonic)) {
            if (row.form == earlier)
                return true;
        }
    }
    return false;
}

} // namespace asm_rows
