// Round trip against objdump: every 32-bit row of the instruction table,
// with fixed operands in a register and a memory variant, and every address
// form, is encoded by our encoder; our disassembler and objdump must decode
// each instruction to the same mnemonic and operands. The two texts are
// brought to one form first: objdump's size keywords, hexadecimal numbers,
// absolute jump targets, compare pseudo-names and "st" are mapped onto our
// notation, and the alias names that the two sides spell differently onto
// one name.

#include "asm/Disassembler.h"
#include "tests/asm/AsmEncoderTestUtil.h"
#include "tests/asm/GnuBinutils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

using A = AsmAction;

enum class Slot { R, RM, Mem, X, XM, Cl, Imm32, Imm8, Imm3, Label, St };

// The operand slots of the 32-bit forms; nothing for the 64-bit ones.
std::optional<std::vector<Slot>> SlotsOf(AsmForm form)
{
    using enum Slot;
    switch (form) {
    case AsmForm::NoOperands: return std::vector<Slot>{};
    case AsmForm::RM32:
    case AsmForm::RM3264: return std::vector{RM};
    case AsmForm::M: return std::vector{Mem};
    case AsmForm::Imm32: return std::vector{Slot::Imm32};
    case AsmForm::Label: return std::vector{Slot::Label};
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

const std::vector<AsmAction> kMemory = {
    {A::Begin, ""}, {A::Base, "ebx"}, {A::Index, "edi"}, {A::Scale, "4"}, {A::Disp, "+256"}};

std::vector<AsmAction> ActionsFor(const std::vector<Slot>& slots, bool memory)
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
            [[fallthrough]];
        case Slot::R:
        case Slot::X:
            reg(registers == 0 ? "ecx" : "esi", "xmm", slot == Slot::X || slot == Slot::XM);
            break;
        case Slot::Cl:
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

bool HasRegisterOrMemory(const std::vector<Slot>& slots)
{
    return std::find_if(slots.begin(), slots.end(), [](Slot s) { return s == Slot::RM || s == Slot::XM; }) !=
           slots.end();
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

long long Number(const std::string& text)
{
    return std::stoll(text, nullptr, text.find("0x") != std::string::npos ? 16 : 10);
}

// A memory operand as "[base+index*scale+displacement]" with every part.
std::string CanonicalMemory(const std::string& inside)
{
    std::string base = "-", index = "-", scale = "1";
    long long displacement = 0;
    const std::regex term(R"(([+-]?)([^+-]+))");
    for (auto it = std::sregex_iterator(inside.begin(), inside.end(), term); it != std::sregex_iterator(); ++it) {
        const std::string sign = (*it)[1];
        const std::string part = Trim((*it)[2]);
        if (std::isdigit(static_cast<unsigned char>(part[0]))) {
            displacement += (sign == "-" ? -1 : 1) * Number(part);
        } else if (part.find('*') != std::string::npos) {
            index = part.substr(0, part.find('*'));
            scale = part.substr(part.find('*') + 1);
        } else if (base == "-") {
            base = part;
        } else {
            index = part;
        }
    }
    return "[" + base + "+" + index + "*" + scale + "+" + std::to_string(static_cast<int>(displacement)) + "]";
}

std::string CanonicalOperand(std::string operand)
{
    for (const char* size : {"dword ptr ", "qword ptr ", "xmmword ptr ", "byte ptr ", "word ptr "})
        if (operand.rfind(size, 0) == 0)
            operand.erase(0, std::strlen(size));
    if (operand.rfind("ds:", 0) == 0)
        return CanonicalMemory(operand.substr(3));
    if (operand.find('[') != std::string::npos)
        return CanonicalMemory(operand.substr(operand.find('[') + 1, operand.find(']') - operand.find('[') - 1));
    if (operand == "st")
        return "st(0)";
    if (!operand.empty() && (std::isdigit(static_cast<unsigned char>(operand[0])) || operand[0] == '-'))
        return std::to_string(static_cast<int>(Number(operand)));
    return operand;
}

// Names that the two sides spell differently for the same instruction.
const std::map<std::string, std::string> kAliases = {
    {"jc", "jb"},        {"cmovna", "cmovbe"}, {"cmovpo", "cmovnp"}, {"cmovnl", "cmovge"},
    {"dfadd", "fadd"},   {"dfmul", "fmul"},    {"dfsub", "fsub"},    {"dfsubr", "fsubr"},
    {"dfdiv", "fdiv"},   {"dfdivr", "fdivr"},  {"dfld", "fld"},      {"dfst", "fst"},
    {"dfstp", "fstp"},
};

// Our texts without operands for what objdump writes with them.
const std::map<std::string, std::string> kImplicitOperands = {
    {"faddp", "st(1),st(0)"}, {"fmulp", "st(1),st(0)"}, {"fsubp", "st(1),st(0)"}, {"fsubrp", "st(1),st(0)"},
    {"fdivp", "st(1),st(0)"}, {"fdivrp", "st(1),st(0)"}, {"fxch", "st(1)"},
};

const char* const kPredicates[] = {"eq", "lt", "le", "unord", "neq", "nlt", "nle", "ord"};

struct Canonical {
    std::string mnemonic;
    std::vector<std::string> operands;
    bool operator==(const Canonical&) const = default;
};

std::string ToString(const Canonical& c)
{
    std::string text = c.mnemonic;
    for (size_t i = 0; i < c.operands.size(); ++i)
        text += (i ? "," : " ") + c.operands[i];
    return text;
}

// address: where the instruction starts, length: its bytes; objdump's jump
// targets are absolute, ours relative to the next instruction.
Canonical Canonicalise(std::string text, size_t address, size_t length, bool gnu)
{
    text = Lower(Trim(text));
    if (!text.empty() && text.back() == ';')
        text.pop_back();
    Canonical c;
    const size_t blank = text.find(' ');
    c.mnemonic = text.substr(0, blank);
    std::string operands = blank == std::string::npos ? "" : Trim(text.substr(blank + 1));
    if (!gnu && operands.empty() && kImplicitOperands.count(c.mnemonic))
        operands = kImplicitOperands.at(c.mnemonic);
    size_t start = 0;
    while (!operands.empty()) {
        const size_t comma = operands.find(',', start);
        c.operands.push_back(CanonicalOperand(Trim(operands.substr(start, comma - start))));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (!gnu && kAliases.count(c.mnemonic))
        c.mnemonic = kAliases.at(c.mnemonic);
    if (gnu) {
        for (int p = 0; p < 8; ++p)
            for (const char* type : {"ps", "pd"})
                if (c.mnemonic == std::string("cmp") + kPredicates[p] + type) {
                    c.mnemonic = std::string("cmp") + type;
                    c.operands.push_back(std::to_string(p));
                }
        const bool branch = c.mnemonic == "call" || c.mnemonic[0] == 'j';
        const bool immediate = c.operands.size() == 1 &&
                               (std::isdigit(static_cast<unsigned char>(c.operands[0][0])) || c.operands[0][0] == '-');
        if (branch && immediate) {
            const long long target = std::stoll(c.operands[0]);
            c.operands[0] = std::to_string(static_cast<int>(target - static_cast<long long>(address + length)));
        }
    }
    // One operand st(i) stands for st(0),st(i) in the x87 arithmetic.
    if (c.mnemonic[0] == 'f' && c.operands.size() == 2 && c.operands[0] == "st(0)")
        c.operands.erase(c.operands.begin());
    if (c.mnemonic == "xchg")
        std::sort(c.operands.begin(), c.operands.end());
    return c;
}

struct Instance {
    std::string what;
    std::vector<AsmAction> actions;
    const AsmEncoding* row;
};

void CheckRoundTrip(const std::vector<Instance>& instances)
{
    AsmTestSink sink;
    CAsmEncoder encoder(&sink);
    std::vector<size_t> offsets;
    for (const Instance& instance : instances) {
        offsets.push_back(sink.bytes.size());
        ApplyActions(encoder, instance.actions);
        encoder.Encode(*instance.row);
    }
    offsets.push_back(sink.bytes.size());
    std::map<size_t, std::string> gnu = GnuDisassemble(sink.bytes, false);

    for (size_t i = 0; i < instances.size(); ++i) {
        DWORD cursor = static_cast<DWORD>(offsets[i]);
        const DWORD size = static_cast<DWORD>(sink.bytes.size());
        const std::string ours = DisassembleInstruction(sink.bytes.data(), size, cursor).GetString();
        const size_t length = offsets[i + 1] - offsets[i];
        const std::string bytes = HexBytes(sink.bytes, offsets[i], offsets[i + 1]);
        EXPECT_EQ(cursor, offsets[i + 1]) << instances[i].what << ": " << ours << "\n  bytes " << bytes;
        ASSERT_TRUE(gnu.count(offsets[i])) << instances[i].what << ": objdump decodes no instruction here";
        const Canonical mine = Canonicalise(ours, offsets[i], length, false);
        const Canonical theirs = Canonicalise(gnu[offsets[i]], offsets[i], length, true);
        EXPECT_EQ(ToString(mine), ToString(theirs))
            << instances[i].what << "\n  ours " << ours << "\n  objdump " << gnu[offsets[i]] << "\n  bytes " << bytes;
    }
}

TEST(DisassemblerGnu, EveryEncoderFormDecodesAsObjdumpDecodesIt)
{
    if (!GnuBinutilsAvailable())
        GTEST_SKIP() << "GNU binutils are not installed";
    std::vector<Instance> instances;
    for (const AsmEncoding& row : AsmEncodingTable()) {
        const std::optional<std::vector<Slot>> slots = SlotsOf(row.form);
        if (!slots || row.mode == AsmFormMode::Mode64 || row.prefix == 0x48)
            continue;
        for (bool memory : {false, true}) {
            if (memory && !HasRegisterOrMemory(*slots))
                continue;
            const std::string what = std::string(row.mnemonic) + (memory ? " (memory)" : "");
            instances.push_back({what, ActionsFor(*slots, memory), &row});
        }
    }
    ASSERT_GT(instances.size(), 300u);
    CheckRoundTrip(instances);
}

TEST(DisassemblerGnu, EveryAddressFormDecodesAsObjdumpDecodesIt)
{
    if (!GnuBinutilsAvailable())
        GTEST_SKIP() << "GNU binutils are not installed";
    const AsmEncoding* mov = FindRow("mov", AsmForm::R3264_RM3264);
    ASSERT_NE(mov, nullptr);
    const std::vector<std::vector<AsmAction>> addresses = {
        {{A::Begin, ""}, {A::Base, "eax"}},
        {{A::Begin, ""}, {A::Base, "esp"}},
        {{A::Begin, ""}, {A::Base, "ebp"}},
        {{A::Begin, ""}, {A::Index, "eax"}, {A::Scale, "4"}},
        {{A::Begin, ""}, {A::Base, "eax"}, {A::Index, "ebx"}},
        {{A::Begin, ""}, {A::Base, "ebp"}, {A::Index, "edi"}},
        {{A::Begin, ""}, {A::Base, "esp"}, {A::Disp, "+8"}},
        {{A::Begin, ""}, {A::Disp, "0x10"}},
        {{A::Begin, ""}, {A::Base, "edi"}, {A::Disp, "-8"}},
        {{A::Begin, ""}, {A::Base, "ebx"}, {A::Index, "esi"}, {A::Scale, "8"}, {A::Disp, "-2147483648"}},
        {{A::Begin, ""}, {A::Base, "ebp"}, {A::Index, "esi"}, {A::Scale, "2"}, {A::Disp, "-8"}},
    };
    std::vector<Instance> instances;
    for (const std::vector<AsmAction>& address : addresses) {
        std::vector<AsmAction> actions = {{A::Reg1, "ecx"}};
        actions.insert(actions.end(), address.begin(), address.end());
        instances.push_back({"mov ecx, address " + std::to_string(instances.size()), actions, mov});
    }
    CheckRoundTrip(instances);
}

} // namespace
