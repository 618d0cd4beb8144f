// Every row of the instruction table is reachable from text: the statement
// written with the row's fixed operands selects that row (in the operand
// mode the row is tried in) and gives the bytes the encoder gives for the
// same operand actions, which the GNU reference test checks.

#include <gtest/gtest.h>

#include "tests/asm/AsmGrammarTestActions.h"
#include "tests/asm/AsmRowInstances.h"

namespace {

using namespace asm_rows;
using T = AsmGrammarTestActions;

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

} // namespace
