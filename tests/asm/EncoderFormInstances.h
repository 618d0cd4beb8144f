/*
 * Builds the operand actions that drive the encoder for one test case per table row and variant.
 * EncoderFormInstances walks the instruction table, SlotsOf turns a row's form into a list of
 * operand slots, and ActionsFor turns that list into actions. HasRegisterOrMemory decides whether
 * the row gets a second, memory variant. An instance keeps a pointer to its row, so it may be used
 * only while the table's rows stay in place.
 */
#pragma once

// Every 32-bit form of the instruction table as encoder actions with fixed
// operands (ecx/esi, xmm1/xmm6, [ebx+edi*4+256], 0x12345678, st(3)), in a
// register and, where the form allows one, a memory variant.

#include "tests/asm/AsmEncoderTestUtil.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace encoder_forms {

using A = AsmAction;

// R and X are registers only and Mem is memory only; RM and XM become one or the other by the
// memory flag given to ActionsFor.
enum class Slot { R, RM, Mem, X, XM, Cl, Imm32, Imm8, Imm3, Label, St };

// The operand slots of the 32-bit forms; nothing for the 64-bit ones.
inline std::optional<std::vector<Slot>> SlotsOf(AsmForm form)
{
    using enum Slot;
    // An empty list and nullopt differ: NoOperands still gives an instance with no actions, while
    // a form that reaches the default is skipped. A new form needs a case here before its rows are
    // tried.
    switch (form) {
    case AsmForm::NoOperands: return std::vector<Slot>{};
    case AsmForm::RM32:
    case AsmForm::RM3264: return std::vector{RM};
    case AsmForm::M: return std::vector{Mem};
    case AsmForm::Imm32: return std::vector{Slot::Imm32};
    case AsmForm::Label: return std::vector{Slot::Label};
    // The three forms give the same single slot: st(0) gets no action, so only the row tells them
    // apart.
    case AsmForm::St:
    case AsmForm::St0_St:
    case AsmForm::St_St0: return std::vector{St};
    case AsmForm::R32_RM32:
    case AsmForm::R3264_RM3264: return std::vector{R, RM};
    case AsmForm::RM32_R32:
    case AsmForm::RM3264_R3264: return std::vector{RM, R};
    case AsmForm::RM32_CL: return std::vector{RM, Cl};
    case AsmForm::CL_RM32: return std::vector{Cl, RM};
    case AsmForm::R32_Imm32: return std::vector{R, Slot::Imm32};
    case AsmForm::RM32_Imm8: return std::vector{RM, Imm8};
    case AsmForm::RM32_Imm32:
    case AsmForm::RM3264_Imm32: return std::vector{RM, Slot::Imm32};
    case AsmForm::R32_RM32_Imm32: return std::vector{R, RM, Slot::Imm32};
    case AsmForm::Xmm_Xmm: return std::vector{X, X};
    case AsmForm::Xmm_M: return std::vector{X, Mem};
    case AsmForm::Xmm_XmmM: return std::vector{X, XM};
    case AsmForm::M_Xmm: return std::vector{Mem, X};
    case AsmForm::XmmM_Xmm: return std::vector{XM, X};
    case AsmForm::Xmm_RM32: return std::vector{X, RM};
    case AsmForm::RM32_Xmm: return std::vector{RM, X};
    case AsmForm::R32_XmmM: return std::vector{R, XM};
    case AsmForm::Xmm_Imm8: return std::vector{X, Imm8};
    case AsmForm::Xmm_XmmM_Imm3: return std::vector{X, XM, Imm3};
    case AsmForm::Xmm_XmmM_Imm8: return std::vector{X, XM, Imm8};
    default: return std::nullopt;
    }
}

inline const std::vector<AsmAction> kMemory = {
    {A::Begin, ""}, {A::Base, "ebx"}, {A::Index, "edi"}, {A::Scale, "4"}, {A::Disp, "+256"}};

// The registers counter numbers register and memory operands alike, and immediates do not count.
// For {RM, R} the register variant gives Reg1 ecx, Reg2 esi; the memory variant gives the kMemory
// actions, then Reg2 esi.
inline std::vector<AsmAction> ActionsFor(const std::vector<Slot>& slots, bool memory)
{
    std::vector<AsmAction> actions;
    int registers = 0;
    auto reg = [&](const std::string& name32, const std::string& xmm, bool isXmm) {
        const A::Kind kind = registers == 0 ? A::Reg1 : A::Reg2;
        const int number = registers == 0 ? 1 : 6;
        actions.push_back({kind, isXmm ? xmm + std::to_string(number) : name32});
        ++registers;
    };
    for (Slot slot : slots) {
        switch (slot) {
        case Slot::RM:
        case Slot::XM:
        case Slot::Mem:
            if (memory || slot == Slot::Mem) {
                actions.insert(actions.end(), kMemory.begin(), kMemory.end());
                ++registers;
                break;
            }
            // The register variant of RM and XM goes on as a plain register, which is why the xmm
            // test below names XM as well as X.
            [[fallthrough]];
        case Slot::R:
        case Slot::X: reg(registers == 0 ? "ecx" : "esi", "xmm", slot == Slot::X || slot == Slot::XM); break;
        case Slot::Cl:
            // The place of cl depends on the form: RM32_CL gives ecx then cl as Reg2, CL_RM32
            // gives cl as Reg1 and then esi.
            actions.push_back({registers == 0 ? A::Reg1 : A::Reg2, "cl"});
            ++registers;
            break;
        case Slot::Imm32: actions.push_back({A::Imm, "0x12345678"}); break;
        case Slot::Imm8: actions.push_back({A::Imm, "0x25"}); break;
        case Slot::Imm3: actions.push_back({A::Imm, "5"}); break;
        case Slot::Label: actions.push_back({A::Jump, "next"}); break;
        case Slot::St: actions.push_back({A::St, "3"}); break;
        }
    }
    return actions;
}

// Mem does not count: its operand is memory whatever the flag, so a second variant would repeat
// the first.
inline bool HasRegisterOrMemory(const std::vector<Slot>& slots)
{
    return std::find_if(slots.begin(), slots.end(), [](Slot s) { return s == Slot::RM || s == Slot::XM; })
           != slots.end();
}

struct Instance {
    std::string what;
    std::vector<AsmAction> actions;
    const AsmEncoding* row;
};

// One instance per 32-bit row and variant, in table order.
inline std::vector<Instance> EncoderFormInstances()
{
    std::vector<Instance> instances;
    for (const AsmEncoding& row : AsmEncodingTable()) {
        const std::optional<std::vector<Slot>> slots = SlotsOf(row.form);
        if (!slots || row.mode == AsmFormMode::Mode64 || row.prefix == 0x48)
            continue;
        // The register variant comes first, so a row's memory instance directly follows its
        // register one.
        for (bool memory : {false, true}) {
            if (memory && !HasRegisterOrMemory(*slots))
                continue;
            const std::string what = std::string(row.mnemonic) + (memory ? " (memory)" : "");
            instances.push_back({what, ActionsFor(*slots, memory), &row});
        }
    }
    return instances;
}

} // namespace encoder_forms
