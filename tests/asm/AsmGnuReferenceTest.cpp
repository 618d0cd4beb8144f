// Every row of the instruction table, with fixed operands in each operand
// form (a register and a memory variant where the form allows both),
// encoded by our encoder and by GNU as from the equivalent Intel-syntax
// line. GNU is forced to the same encoding where it can be ({load},
// {store}, {disp32}, 32-bit immediates, a displacement that needs 32 bits);
// where it cannot, objdump's decoding of both must agree.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/asm/AsmEncoderTestUtil.h"
#include "tests/asm/AsmRowInstances.h"
#include "tests/asm/GnuBinutils.h"

namespace {

using namespace asm_rows;

struct Batch {
    std::vector<Instance> instances;
    std::vector<size_t> ourOffsets;
    std::vector<BYTE> ours;
    std::string source;
};

void CheckBatch(Batch& batch, bool x64)
{
    AsmTestSink sink;
    CAsmEncoder encoder(&sink);
    for (size_t i = 0; i < batch.instances.size(); ++i) {
        Instance& inst = batch.instances[i];
        inst.label = "L" + std::to_string(i + 1);
        size_t start = sink.bytes.size();
        batch.ourOffsets.push_back(start);
        ApplyActions(encoder, inst.actions);
        encoder.Encode(*inst.row);
        batch.source += "L" + std::to_string(i) + ": " + GnuLine(inst, sink.bytes.size() - start) + "\n";
    }
    batch.ourOffsets.push_back(sink.bytes.size());
    batch.source += "L" + std::to_string(batch.instances.size()) + ":\n";

    GnuAssembly gnu = GnuAssemble(batch.source, x64);
    ASSERT_EQ(gnu.errors, "") << batch.source;
    std::map<size_t, std::string> ourDecode = GnuDisassemble(sink.bytes, x64);
    std::map<size_t, std::string> gnuDecode = GnuDisassemble(gnu.text, x64);

    for (size_t i = 0; i < batch.instances.size(); ++i) {
        const Instance& inst = batch.instances[i];
        const size_t g0 = gnu.labels["L" + std::to_string(i)], g1 = gnu.labels["L" + std::to_string(i + 1)];
        const std::vector<BYTE> gnuBytes(gnu.text.begin() + g0, gnu.text.begin() + g1);
        const std::string ours = HexBytes(sink.bytes, batch.ourOffsets[i], batch.ourOffsets[i + 1]);
        const std::string line = GnuLine(inst, 0);
        if (DecodeOnly(inst)) {
            EXPECT_EQ(ourDecode[batch.ourOffsets[i]], gnuDecode[g0]) << line << "\n  ours " << ours;
            EXPECT_NE(ourDecode[batch.ourOffsets[i]], "(bad)") << line;
        } else {
            EXPECT_EQ(ours, HexBytes(gnuBytes)) << line << "\n  decoded " << ourDecode[batch.ourOffsets[i]];
        }
    }
}

TEST(AsmGnuReference, EveryRowAndOperandFormEncodesAsGnuAs)
{
    if (!GnuBinutilsAvailable())
        GTEST_SKIP() << "GNU binutils are not installed";
    Batch narrow, wide;
    for (const AsmEncoding& row : AsmEncodingTable()) {
        // The x87 register forms have no memory variant, the M forms no
        // register one.
        const bool both = HasRegisterOrMemorySlot(row.form);
        for (bool memory : {false, true}) {
            if (memory && !both)
                continue;
            Instance inst = MakeInstance(row, memory);
            (inst.x64 ? wide : narrow).instances.push_back(std::move(inst));
        }
    }
    CheckBatch(narrow, false);
    CheckBatch(wide, true);
}

struct AddressCase {
    const char* source;
    std::vector<AsmAction> actions; // after "mov ecx, "
    const char* gnu;                // GNU's line for the same instruction
};

// Every way of forming an address: ebp and esp bases, index without base,
// absolute addresses, variables (ebp-relative) and constant symbols. The
// symbol fields hold their addend before binding, variables 0.
const AddressCase kAddressCases[] = {
    {"[eax]", {{A::Begin, ""}, {A::Base, "eax"}}, "mov ecx, [eax]"},
    {"[esp]", {{A::Begin, ""}, {A::Base, "esp"}}, "mov ecx, [esp]"},
    {"[ebp]", {{A::Begin, ""}, {A::Base, "ebp"}}, "{disp32} mov ecx, [ebp]"},
    {"[eax*4]", {{A::Begin, ""}, {A::Index, "eax"}, {A::Scale, "4"}}, "mov ecx, [eax*4]"},
    {"[4*ebx]", {{A::Begin, ""}, {A::Scale, "4"}, {A::Index, "ebx"}}, "mov ecx, [ebx*4]"},
    {"[ebx*4+eax]", {{A::Begin, ""}, {A::Index, "ebx"}, {A::Scale, "4"}, {A::Base, "eax"}}, "mov ecx, [eax+ebx*4]"},
    {"[eax+ebx]", {{A::Begin, ""}, {A::Base, "eax"}, {A::Index, "ebx"}}, "mov ecx, [eax+ebx]"},
    {"[ebp+edi]", {{A::Begin, ""}, {A::Base, "ebp"}, {A::Index, "edi"}}, "{disp32} mov ecx, [ebp+edi]"},
    {"[esp+8]", {{A::Begin, ""}, {A::Base, "esp"}, {A::Disp, "+8"}}, "{disp32} mov ecx, [esp+8]"},
    {"[0x10+eax]", {{A::Begin, ""}, {A::Disp, "0x10"}, {A::Base, "eax"}}, "{disp32} mov ecx, [eax+0x10]"},
    {"[0x10]", {{A::Begin, ""}, {A::Disp, "0x10"}}, "mov ecx, [0x10]"},
    {"[edi-8]", {{A::Begin, ""}, {A::Base, "edi"}, {A::Disp, "-8"}}, "{disp32} mov ecx, [edi-8]"},
    {"[ebx+esi*8-2147483648]",
     {{A::Begin, ""}, {A::Base, "ebx"}, {A::Index, "esi"}, {A::Scale, "8"}, {A::Disp, "-2147483648"}},
     "mov ecx, [ebx+esi*8-0x80000000]"},
    {"[-8+ebp+esi*2]",
     {{A::Begin, ""}, {A::Disp, "-8"}, {A::Base, "ebp"}, {A::Index, "esi"}, {A::Scale, "2"}},
     "{disp32} mov ecx, [ebp+esi*2-8]"},
    {"[rax+rcx*2]", {{A::Begin, ""}, {A::Base, "rax"}, {A::Index, "rcx"}, {A::Scale, "2"}}, "mov ecx, [eax+ecx*2]"},
    {"x", {{A::Var, "x"}}, "{disp32} mov ecx, [ebp]"},
    {"x[2]", {{A::Var, "x"}, {A::Begin, ""}, {A::Disp, "2"}}, "{disp32} mov ecx, [ebp]"},
    {"x[ecx*8+4]",
     {{A::Var, "x"}, {A::Begin, ""}, {A::Index, "ecx"}, {A::Scale, "8"}, {A::Disp, "+4"}},
     "{disp32} mov ecx, [ebp+ecx*8]"},
    {"[sine+eax*4]", {{A::Begin, ""}, {A::Sym, "sine"}, {A::Index, "eax"}, {A::Scale, "4"}}, "mov ecx, [eax*4]"},
    {"[eax+p_buffer+4]",
     {{A::Begin, ""}, {A::Base, "eax"}, {A::Sym, "p_buffer"}, {A::Disp, "+4"}},
     "{disp32} mov ecx, [eax+4]"},
    {"[p_buffers]", {{A::Begin, ""}, {A::Sym, "p_buffers"}}, "mov ecx, [0]"},
};

TEST(AsmGnuReference, EveryAddressFormEncodesAsGnuAs)
{
    if (!GnuBinutilsAvailable())
        GTEST_SKIP() << "GNU binutils are not installed";
    const AsmEncoding* mov = FindRow("mov", R3264_RM3264);
    ASSERT_NE(mov, nullptr);
    Batch batch;
    for (const AddressCase& c : kAddressCases) {
        Instance inst{mov, {{A::Reg1, "ecx"}}, "", false, true, "", c.gnu, ""};
        inst.actions.insert(inst.actions.end(), c.actions.begin(), c.actions.end());
        batch.instances.push_back(std::move(inst));
    }
    CheckBatch(batch, false);
}

} // namespace
