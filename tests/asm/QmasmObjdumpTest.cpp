// The whole tool chain checked against GNU binutils: a text with every row
// of the instruction table in each operand form (fixed operands) goes
// through the qmasm binary; objdump decodes the printed bytes, and each
// decoded instruction must read as the statement written (with the
// language's own spellings mapped to GNU's); GNU as, forced to the same
// encoding where it can be, must give the same bytes per instruction.

#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/asm/AsmRowInstances.h"
#include "tests/asm/GnuBinutils.h"
#include "tests/asm/QmAsmRun.h"

namespace {

using namespace asm_rows;

std::string Hex(unsigned long long value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", value);
    return text;
}

// The bytes of one "stageN: xx xx" line of the tool's output.
std::vector<BYTE> StageBytes(const std::string& output, int stage)
{
    const std::string prefix = "stage" + std::to_string(stage) + ":";
    std::istringstream lines(output);
    std::string line;
    std::vector<BYTE> bytes;
    while (std::getline(lines, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::istringstream hex(line.substr(prefix.size()));
        unsigned value;
        while (hex >> std::hex >> value)
            bytes.push_back(static_cast<BYTE>(value));
    }
    return bytes;
}

// objdump spells hex digits in lower case and puts no blank after a comma.
std::string DecodeSpelling(std::string text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' && i > 0 && text[i - 1] == ',')
            continue;
        if (text.compare(i, 2, "0x") == 0) {
            out += "0x";
            for (i += 2; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i)
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
            --i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Names objdump gives the compare predicates 0 to 7.
const char* const kPredicates[] = {"eq", "lt", "le", "unord", "neq", "nlt", "nle", "ord"};

// objdump's names of the conditions 0 to 15 of jcc, setcc and cmovcc; the
// statements use the synonyms too (jz, jnae, cmovc, ...).
const char* const kConditions[] = {"o", "no", "b", "ae", "e", "ne", "be", "a",
                                   "s", "ns", "p", "np", "l", "ge", "le", "g"};

// What objdump prints for an instance that starts at start and ends at end
// (where its label target, the next instance, begins).
std::string ExpectedDecode(const Instance& inst, size_t end)
{
    const AsmEncoding& row = *inst.row;
    std::string mnemonic = GnuMnemonic(row), operands = inst.gnu;
    if (row.imm == AsmImm::Rel32)
        operands = Hex(end);
    // A jump or call to an immediate: the immediate is the displacement.
    if ((row.opcode == 0xE8 || row.opcode == 0xE9 || (row.opcode & 0xFFF0) == 0x0F80) && row.imm == AsmImm::Id)
        operands = Hex((end + 0x12345678u) & 0xFFFFFFFFu);
    if (row.form == R64_Imm64)
        mnemonic = "movabs";
    // The language's movzx of an immediate is the move of a sign-extended
    // imm32.
    if (row.mnemonic == "movzx")
        mnemonic = "mov";
    // Synonyms objdump writes by one name.
    if (mnemonic == "sal")
        mnemonic = "shl";
    const unsigned condition = row.opcode & 0xF, group = row.opcode & 0xFFF0;
    if (group == 0x0F80)
        mnemonic = std::string("j") + kConditions[condition];
    if (group == 0x0F40)
        mnemonic = std::string("cmov") + kConditions[condition];
    if (group == 0x0F90)
        mnemonic = std::string("set") + kConditions[condition];
    // Operands objdump writes that the statement leaves implied: st(1) of
    // the x87 forms without operands, the source of the two-operand imul
    // with an immediate; and xchg with its r/m operand first.
    if (row.form == NoOperands && (row.opcode >> 8 == 0xDE || mnemonic == "fxch"))
        operands = mnemonic == "fxch" ? "st(1)" : "st(1), st";
    if (mnemonic == "imul" && row.form == R32_Imm32)
        operands.insert(operands.find(',') + 2, operands.substr(0, operands.find(',') + 2));
    if (mnemonic == "xchg" && (row.form == R32_RM32 || row.form == R64_RM64 || row.form == R3264_RM3264)) {
        const size_t comma = operands.find(", ");
        operands = operands.substr(comma + 2) + ", " + operands.substr(0, comma);
    }
    // Compares with a predicate read as the named compare, also when the
    // predicate is written as an immediate.
    const bool predicateImmediate = row.form == Xmm_XmmM_Imm3 && row.opcode == 0x0FC2;
    if (row.imm == AsmImm::Predicate || predicateImmediate) {
        const int predicate = predicateImmediate ? 5 : row.predicate;
        mnemonic = std::string("cmp") + kPredicates[predicate] + (row.prefix == 0x66 ? "pd" : "ps");
        if (row.prefix == 0xF3 || row.prefix == 0xF2)
            mnemonic = std::string("cmp") + kPredicates[predicate] + (row.prefix == 0xF2 ? "sd" : "ss");
        operands = operands.substr(0, operands.rfind(','));
    }
    // A small immediate written in decimal.
    const size_t comma = operands.rfind(", ");
    if (comma != std::string::npos && std::isdigit(static_cast<unsigned char>(operands[comma + 2]))
        && operands.compare(comma + 2, 2, "0x") != 0)
        operands = operands.substr(0, comma + 2) + Hex(std::stoull(operands.substr(comma + 2)));
    return DecodeSpelling(operands.empty() ? mnemonic : mnemonic + " " + operands);
}

// objdump names the size of every memory operand; the statements name it
// where the instruction does not imply it (x87 and integer forms), and
// only there is it compared.
std::string WithoutImpliedSize(std::string decoded, const std::string& expected)
{
    if (expected.find(" PTR ") != std::string::npos)
        return decoded;
    const size_t ptr = decoded.find(" PTR ");
    if (ptr == std::string::npos)
        return decoded;
    const size_t word = decoded.find_last_of(", ", ptr - 1);
    return decoded.substr(0, word + 1) + decoded.substr(ptr + 5);
}

struct Batch {
    std::vector<Instance> instances;
    int target = 1;   // the tool's target mask
    bool x64 = false; // decoded and assembled by GNU as 64-bit code
};

void CheckBatch(Batch& batch)
{
    const bool x64 = batch.x64;
    std::string source;
    for (size_t i = 0; i < batch.instances.size(); ++i) {
        Instance& inst = batch.instances[i];
        inst.label = "L" + std::to_string(i + 1);
        std::string statement = inst.source;
        if (ShapeOf(inst.row->form).slots == std::vector<Slot>{Slot::Label})
            statement.replace(statement.find("next"), 4, inst.label);
        source += "L" + std::to_string(i) + ": " + statement + "\n";
    }
    source += "L" + std::to_string(batch.instances.size()) + ": ret;\n";

    const ToolRun run = RunQmAsm("--target " + std::to_string(batch.target), source);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<BYTE> ours = StageBytes(run.output, 1);
    const std::map<size_t, std::string> decoded = GnuDisassemble(ours, x64);
    // One decoded instruction per statement, and the closing ret.
    ASSERT_EQ(decoded.size(), batch.instances.size() + 1) << HexBytes(ours);

    std::vector<size_t> offsets;
    for (const auto& [offset, text] : decoded)
        offsets.push_back(offset);
    std::string gnuSource;
    for (size_t i = 0; i < batch.instances.size(); ++i)
        gnuSource += "L" + std::to_string(i) + ": " + GnuLine(batch.instances[i], offsets[i + 1] - offsets[i]) + "\n";
    gnuSource += "L" + std::to_string(batch.instances.size()) + ":\n";
    GnuAssembly gnu = GnuAssemble(gnuSource, x64);
    ASSERT_EQ(gnu.errors, "") << gnuSource;

    for (size_t i = 0; i < batch.instances.size(); ++i) {
        const Instance& inst = batch.instances[i];
        const std::string expected = ExpectedDecode(inst, offsets[i + 1]);
        EXPECT_EQ(WithoutImpliedSize(decoded.at(offsets[i]), expected), expected) << inst.source;
        if (DecodeOnly(inst))
            continue;
        const size_t g0 = gnu.labels["L" + std::to_string(i)], g1 = gnu.labels["L" + std::to_string(i + 1)];
        EXPECT_EQ(HexBytes(ours, offsets[i], offsets[i + 1]),
                  HexBytes(std::vector<BYTE>(gnu.text.begin() + g0, gnu.text.begin() + g1)))
            << inst.source << "\n  GNU: " << GnuLine(inst, 0);
    }
}

TEST(QmasmObjdump, EveryRowAndFormThroughTheToolDecodesAsWrittenAndMatchesGnuAs)
{
    if (!GnuBinutilsAvailable())
        GTEST_SKIP() << "GNU binutils are not installed";
    // Rows of 64-bit code are tried when compiling for x86-64; those
    // without REX.W decode alike as 32-bit code.
    Batch narrow{{}, 1, false}, narrowIn64{{}, 2, false}, wide{{}, 2, true};
    for (const AsmEncoding& row : AsmEncodingTable()) {
        for (bool memory : {false, true}) {
            if (memory && !HasRegisterOrMemorySlot(row.form))
                continue;
            Instance inst = MakeInstance(row, memory);
            // A mirrored form the grammar reaches through the earlier one
            // is the same statement as that one's instance.
            if (ShadowedByEarlierForm(inst))
                continue;
            Batch& batch = inst.x64 ? wide : row.mode == AsmFormMode::Mode64 ? narrowIn64 : narrow;
            batch.instances.push_back(std::move(inst));
        }
    }
    for (Batch* batch : {&narrow, &narrowIn64, &wide})
        CheckBatch(*batch);
}

} // namespace
