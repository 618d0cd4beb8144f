// Every row of the instruction table is reachable from text: the statement
// written with the row's fixed operands selects that row (in the operand
// mode the row is tried in) and gives the bytes the encoder gives for the
// same operand actions, which the GNU reference test checks.

#include <span>

#include <gtest/gtest.h>

#include "tests/asm/AsmGrammarTestActions.h"
#include "tests/asm/AsmRowInstances.h"

namespace {

using namespace asm_rows;
using T = AsmGrammarTestActions;

// Two registers in a "r/m, r" form are taken by the "r, r/m" form that the
// grammar tries first; in 64-bit code "cmp m, imm32" is the 32-bit compare,
// so its 64-bit form is reached with a register only.
bool ShadowedByEarlierForm(const Instance& inst)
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

TEST(AsmGrammarForms, EveryRowIsSelectedByItsStatement)
{
    int checked = 0;
    for (const AsmEncoding& row : AsmEncodingTable()) {
        for (bool memory : {false, true}) {
            if (memory && !HasRegisterOrMemorySlot(row.form))
                continue;
            const Instance inst = MakeInstance(row, memory);
            if (ShadowedByEarlierForm(inst))
                continue;
            AsmTestSink direct;
            CAsmEncoder encoder(&direct);
            ApplyActions(encoder, inst.actions);
            encoder.Encode(row);

            // Rows of 64-bit code are tried when compiling for x86-64.
            const int target = row.mode == AsmFormMode::Mode64 ? 2 : 1;
            ASSERT_TRUE(T::Parse(inst.source, target)) << inst.source;
            ASSERT_EQ(T::lastRow, &row) << inst.source << " took the form of "
                                        << (T::lastRow ? T::lastRow->mnemonic : "nothing");
            EXPECT_EQ(HexBytes(T::sink.bytes), HexBytes(direct.bytes)) << inst.source;
            ++checked;
        }
    }
    EXPECT_GT(checked, 500);
}

}  // namespace
