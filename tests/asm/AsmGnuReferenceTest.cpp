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
#include "tests/asm/GnuBinutils.h"

namespace {

using enum AsmForm;
using A = AsmAction;

enum class Slot { R, RM, Mem, X, XM, Cl, Imm32, Imm8, Imm3, Imm64, Label, St, St0 };
enum class Width { W32, W64, W3264 };  // W3264: our side names rcx, GNU ecx

struct FormShape {
    std::vector<Slot> slots;
    Width width = Width::W32;
};

FormShape ShapeOf(AsmForm form)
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
    case R64_RM32: return {{R, RM}, Width::W64};  // the r/m is 32-bit
    case RM3264_Imm32: return {{RM, Slot::Imm32}, Width::W3264};
    case R3264_RM3264: return {{R, RM}, Width::W3264};
    case RM3264_R3264: return {{RM, R}, Width::W3264};
    }
    return {{}};
}

struct Instance {
    const AsmEncoding* row;
    std::vector<AsmAction> actions;
    std::string gnu;     // GNU operands, after the mnemonic
    bool x64 = false;    // assembled by GNU as for x86-64
    bool memory = false;
    std::string label;   // jump target: the next instance's label
    std::string line;    // the whole GNU line, when given
};

const char* const kGp32[] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"};
const char* const kGp64[] = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi"};
const char* const kGp8[] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::string GnuMnemonic(const AsmEncoding& row)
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

std::string MemorySize(const AsmEncoding& row, Width width)
{
    std::string_view m = row.mnemonic;
    if (m == "mov" && (row.form == CL_RM32 || row.form == RM32_CL))
        return "BYTE PTR ";
    if (row.opcode >= 0xD8 && row.opcode <= 0xDF)
        return StartsWith(m, "df") ? "QWORD PTR " : "DWORD PTR ";
    if (row.opcode > 0xFF && row.opcode != 0x0F2A && row.opcode != 0x0F6E && row.opcode != 0x0F7E &&
        row.opcode != 0x0FAF && (row.opcode & 0xFFF0) != 0x0F40)
        return "";  // SSE: the size follows from the instruction
    return width == Width::W64 && row.form != R64_RM32 ? "QWORD PTR " : "DWORD PTR ";
}

// The St operand: "st(3)" alone for loads, stores and exchanges, else
// "st, st(3)" as GNU writes the st(0) destination.
std::string GnuSt(const AsmEncoding& row)
{
    std::string_view m = row.mnemonic;
    bool alone = m == "fld" || m == "dfld" || m == "fst" || m == "dfst" || m == "fstp" || m == "dfstp" ||
                 m == "fxch";
    return alone ? "st(3)" : "st, st(3)";
}

Instance MakeInstance(const AsmEncoding& row, bool memory)
{
    const FormShape shape = ShapeOf(row.form);
    const bool mov8 = row.mnemonic == "mov" && (row.form == CL_RM32 || row.form == RM32_CL);
    Instance inst{&row, {}, "", shape.width == Width::W64, memory, "", ""};
    std::vector<std::string> gnu;
    int registerSlot = 0;  // 0: the next register is the first one
    for (size_t i = 0; i < shape.slots.size(); ++i) {
        const Slot slot = shape.slots[i];
        const A::Kind regAction = registerSlot == 0 ? A::Reg1 : A::Reg2;
        const int number = registerSlot == 0 ? 1 : 6;
        const bool isR64 = shape.width == Width::W64 && !(row.form == R64_RM32 && i == 1);
        switch (slot) {
        case Slot::R:
        case Slot::RM:
            if (slot == Slot::RM && memory) {
                inst.actions.insert(inst.actions.end(), {{A::Begin, ""}, {A::Base, inst.x64 ? "rbx" : "ebx"},
                                                         {A::Index, inst.x64 ? "rdi" : "edi"},
                                                         {A::Scale, "4"}, {A::Disp, "+256"}});
                gnu.push_back(MemorySize(row, shape.width) +
                              (inst.x64 ? "[rbx+rdi*4+0x100]" : "[ebx+edi*4+0x100]"));
            } else {
                bool ours64 = isR64 || shape.width == Width::W3264;
                inst.actions.push_back({regAction, ours64 ? kGp64[number] : kGp32[number]});
                gnu.push_back(mov8 ? kGp8[number] : isR64 ? kGp64[number] : kGp32[number]);
            }
            ++registerSlot;
            break;
        case Slot::Mem:
            inst.memory = true;
            inst.actions.insert(inst.actions.end(), {{A::Begin, ""}, {A::Base, "ebx"}, {A::Index, "edi"},
                                                     {A::Scale, "4"}, {A::Disp, "+256"}});
            gnu.push_back(MemorySize(row, shape.width) + "[ebx+edi*4+0x100]");
            ++registerSlot;
            break;
        case Slot::X:
        case Slot::XM:
            if (slot == Slot::XM && memory) {
                inst.actions.insert(inst.actions.end(), {{A::Begin, ""}, {A::Base, "ebx"}, {A::Index, "edi"},
                                                         {A::Scale, "4"}, {A::Disp, "+256"}});
                gnu.push_back("[ebx+edi*4+0x100]");
            } else {
                std::string name = "xmm" + std::to_string(number);
                inst.actions.push_back({regAction, name});
                gnu.push_back(name);
            }
            ++registerSlot;
            break;
        case Slot::Cl:
            inst.actions.push_back({regAction, "cl"});
            gnu.push_back("cl");
            ++registerSlot;
            break;
        case Slot::Imm32:
            inst.actions.push_back({A::Imm, "0x12345678"});
            gnu.push_back("0x12345678");
            break;
        case Slot::Imm8:
            inst.actions.push_back({A::Imm, "0x25"});
            gnu.push_back("0x25");
            break;
        case Slot::Imm3:
            inst.actions.push_back({A::Imm, "5"});
            gnu.push_back("5");
            break;
        case Slot::Imm64:
            inst.actions.push_back({A::Imm, "0x123456789ABCDEF0"});
            gnu.push_back("0x123456789ABCDEF0");
            break;
        case Slot::Label:
            inst.actions.push_back({A::Jump, "next"});
            break;
        case Slot::St:
            inst.actions.push_back({A::St, "3"});
            gnu.push_back(row.form == St ? GnuSt(row) : "st(3)");
            break;
        case Slot::St0:
            gnu.push_back("st");
            break;
        }
    }
    if (row.imm == AsmImm::Predicate)
        gnu.push_back(std::to_string(row.predicate));
    for (size_t i = 0; i < gnu.size(); ++i)
        inst.gnu += (i ? ", " : "") + gnu[i];
    return inst;
}

bool HasRegisterOrMemorySlot(AsmForm form)
{
    for (Slot s : ShapeOf(form).slots) {
        if (s == Slot::RM || s == Slot::XM)
            return true;
    }
    return false;
}

// GNU picks shorter encodings that no pseudo-prefix can turn off for these;
// their decoding must still agree.
bool DecodeOnly(const Instance& inst)
{
    std::string_view m = inst.row->mnemonic;
    if (inst.memory)
        return false;
    return m == "inc" || m == "dec" || (m == "mov" && inst.row->imm == AsmImm::Id);
}

std::string GnuLine(const Instance& inst, size_t ourLength)
{
    const AsmEncoding& row = *inst.row;
    if (!inst.line.empty())
        return inst.line;
    std::string prefix;
    const bool twoRegisters = !inst.memory && (row.modrm == AsmModRM::R || row.modrm == AsmModRM::RSecond) &&
                              row.imm != AsmImm::Id && HasRegisterOrMemorySlot(row.form);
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
    std::vector<AsmAction> actions;  // after "mov ecx, "
    const char* gnu;                 // GNU's line for the same instruction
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
    {"[ebx*4+eax]", {{A::Begin, ""}, {A::Index, "ebx"}, {A::Scale, "4"}, {A::Base, "eax"}},
     "mov ecx, [eax+ebx*4]"},
    {"[eax+ebx]", {{A::Begin, ""}, {A::Base, "eax"}, {A::Index, "ebx"}}, "mov ecx, [eax+ebx]"},
    {"[ebp+edi]", {{A::Begin, ""}, {A::Base, "ebp"}, {A::Index, "edi"}}, "{disp32} mov ecx, [ebp+edi]"},
    {"[esp+8]", {{A::Begin, ""}, {A::Base, "esp"}, {A::Disp, "+8"}}, "{disp32} mov ecx, [esp+8]"},
    {"[0x10+eax]", {{A::Begin, ""}, {A::Disp, "0x10"}, {A::Base, "eax"}}, "{disp32} mov ecx, [eax+0x10]"},
    {"[0x10]", {{A::Begin, ""}, {A::Disp, "0x10"}}, "mov ecx, [0x10]"},
    {"[edi-8]", {{A::Begin, ""}, {A::Base, "edi"}, {A::Disp, "-8"}}, "{disp32} mov ecx, [edi-8]"},
    {"[ebx+esi*8-2147483648]",
     {{A::Begin, ""}, {A::Base, "ebx"}, {A::Index, "esi"}, {A::Scale, "8"}, {A::Disp, "-2147483648"}},
     "mov ecx, [ebx+esi*8-0x80000000]"},
    {"[-8+ebp+esi*2]", {{A::Begin, ""}, {A::Disp, "-8"}, {A::Base, "ebp"}, {A::Index, "esi"}, {A::Scale, "2"}},
     "{disp32} mov ecx, [ebp+esi*2-8]"},
    {"[rax+rcx*2]", {{A::Begin, ""}, {A::Base, "rax"}, {A::Index, "rcx"}, {A::Scale, "2"}},
     "mov ecx, [eax+ecx*2]"},
    {"x", {{A::Var, "x"}}, "{disp32} mov ecx, [ebp]"},
    {"x[2]", {{A::Var, "x"}, {A::Begin, ""}, {A::Disp, "2"}}, "{disp32} mov ecx, [ebp]"},
    {"x[ecx*8+4]", {{A::Var, "x"}, {A::Begin, ""}, {A::Index, "ecx"}, {A::Scale, "8"}, {A::Disp, "+4"}},
     "{disp32} mov ecx, [ebp+ecx*8]"},
    {"[sine+eax*4]", {{A::Begin, ""}, {A::Sym, "sine"}, {A::Index, "eax"}, {A::Scale, "4"}},
     "mov ecx, [eax*4]"},
    {"[eax+p_buffer+4]", {{A::Begin, ""}, {A::Base, "eax"}, {A::Sym, "p_buffer"}, {A::Disp, "+4"}},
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
        Instance inst{mov, {{A::Reg1, "ecx"}}, "", false, true, "", c.gnu};
        inst.actions.insert(inst.actions.end(), c.actions.begin(), c.actions.end());
        batch.instances.push_back(std::move(inst));
    }
    CheckBatch(batch, false);
}

}  // namespace
