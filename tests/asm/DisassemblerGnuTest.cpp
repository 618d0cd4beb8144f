// Round trip against objdump: every 32-bit row of the instruction table,
// with fixed operands in a register and a memory variant, and every address
// form, is encoded by our encoder; our disassembler and objdump must decode
// each instruction to the same mnemonic and operands. The two texts are
// brought to one form first: objdump's size keywords, hexadecimal numbers,
// absolute jump targets, compare pseudo-names and "st" are mapped onto our
// notation, and the alias names that the two sides spell differently onto
// one name.

#include "asm/Disassembler.h"
#include "tests/asm/EncoderFormInstances.h"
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
using encoder_forms::Instance;

std::string Lower(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    // Text of blanks alone has no first character to keep and gives "". For "  eax " first is 2
    // and last is 4, so three characters are kept.
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// Accepts a sign before the prefix, so "-0x8" gives -8. Text without "0x" is read as decimal,
// leading zeros included, and stoll throws if there is no digit to read.
long long Number(const std::string& text)
{
    return std::stoll(text, nullptr, text.find("0x") != std::string::npos ? 16 : 10);
}

// A memory operand as "[base+index*scale+displacement]" with every part.
std::string CanonicalMemory(const std::string& inside)
{
    // The defaults stand for parts that the text leaves out, so "[eax]" and "[eax+0x0]" both
    // become "[eax+-*1+0]".
    std::string base = "-", index = "-", scale = "1";
    long long displacement = 0;
    // A term is an optional sign and the characters up to the next sign. In our "+-4" the plus
    // finds no term after it and is passed over, so the match is "-4", the same value as objdump's
    // "-0x4".
    const std::regex term(R"(([+-]?)([^+-]+))");
    for (auto it = std::sregex_iterator(inside.begin(), inside.end(), term); it != std::sregex_iterator(); ++it) {
        const std::string sign = (*it)[1];
        const std::string part = Trim((*it)[2]);
        // Register names start with a letter, so a leading digit marks a displacement.
        if (std::isdigit(static_cast<unsigned char>(part[0]))) {
            displacement += (sign == "-" ? -1 : 1) * Number(part);
        } else if (part.find('*') != std::string::npos) {
            index = part.substr(0, part.find('*'));
            scale = part.substr(part.find('*') + 1);
        } else if (base == "-") {
            base = part;
        } else {
            // A second register without a star is an index with scale 1. Our "[ebp+eax]" thus
            // equals objdump's "[ebp+eax*1]", which takes the branch with the star.
            index = part;
        }
    }
    // The cast wraps to 32 bits, so a displacement written as 0xfffffff8 and one written as -8
    // give the same text.
    return "[" + base + "+" + index + "*" + scale + "+" + std::to_string(static_cast<int>(displacement)) + "]";
}

std::string CanonicalOperand(std::string operand)
{
    // Sizes go first, because the checks below look at the start of the operand: "dword ptr
    // ds:0x10" must be "ds:0x10" by then. rfind with position 0 matches only a prefix.
    for (const char* size : {"dword ptr ", "qword ptr ", "xmmword ptr ", "byte ptr ", "word ptr "})
        if (operand.rfind(size, 0) == 0)
            operand.erase(0, std::strlen(size));
    // An absolute address has no brackets in this form. "ds:0x10" and our "[16]" both end as
    // "[-+-*1+16]".
    if (operand.rfind("ds:", 0) == 0)
        return CanonicalMemory(operand.substr(3));
    if (operand.find('[') != std::string::npos)
        return CanonicalMemory(operand.substr(operand.find('[') + 1, operand.find(']') - operand.find('[') - 1));
    if (operand == "st")
        return "st(0)";
    // Immediates become signed 32-bit decimals, so 0xffffffff and -1 compare equal.
    if (!operand.empty() && (std::isdigit(static_cast<unsigned char>(operand[0])) || operand[0] == '-'))
        return std::to_string(static_cast<int>(Number(operand)));
    return operand;
}

// Names that the two sides spell differently for the same instruction.
const std::map<std::string, std::string> kAliases = {
    {"jc", "jb"},          {"cmovna", "cmovbe"},  {"cmovpo", "cmovnp"}, {"cmovnl", "cmovge"}, {"dfadd", "fadd"},
    {"dfmul", "fmul"},     {"dfsub", "fsub"},     {"dfsubr", "fsubr"},  {"dfdiv", "fdiv"},    {"dfdivr", "fdivr"},
    {"dfld", "fld"},       {"dfst", "fst"},       {"dfstp", "fstp"},    {"comis", "comiss"},  {"comid", "comisd"},
    {"ucomis", "ucomiss"}, {"ucomid", "ucomisd"},
};

// The 8-bit moves of cl: our text names the other register by its 32-bit
// name, objdump by its 8-bit one.
std::string EightBitName(const std::string& operand)
{
    // Both tables are indexed by the register number in the instruction, so "esi", number 6,
    // becomes "dh". "cl" and memory operands are not in k32 and come back unchanged.
    static const char* const k32[] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"};
    static const char* const k8[] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
    for (int i = 0; i < 8; ++i)
        if (operand == k32[i])
            return k8[i];
    return operand;
}

// Our texts without operands for what objdump writes with them.
const std::map<std::string, std::string> kImplicitOperands = {
    {"faddp", "st(1),st(0)"}, {"fmulp", "st(1),st(0)"},  {"fsubp", "st(1),st(0)"}, {"fsubrp", "st(1),st(0)"},
    {"fdivp", "st(1),st(0)"}, {"fdivrp", "st(1),st(0)"}, {"fxch", "st(1)"},
};

// The position is the value of the compare's immediate byte, so the order must stay: "neq" is 4.
const char* const kPredicates[] = {"eq", "lt", "le", "unord", "neq", "nlt", "nle", "ord"};

// One instruction in the form shared by both disassemblers, with its operands in written order.
// CheckRoundTrip compares two of these through ToString, so a failure prints readable text.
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
    // Our texts end in a semicolon, which would otherwise stay on the mnemonic of "cdq;" and
    // defeat the table lookups.
    if (!text.empty() && text.back() == ';')
        text.pop_back();
    Canonical c;
    const size_t blank = text.find(' ');
    c.mnemonic = text.substr(0, blank);
    std::string operands = blank == std::string::npos ? "" : Trim(text.substr(blank + 1));
    // Only a bare mnemonic is completed: "faddp" gets "st(1),st(0)", while "faddp st(2),st(0)"
    // keeps its own operands.
    if (!gnu && operands.empty() && kImplicitOperands.count(c.mnemonic))
        operands = kImplicitOperands.at(c.mnemonic);
    size_t start = 0;
    while (!operands.empty()) {
        // Without another comma the count passed to substr is huge and is cut at the end of the
        // string, so the last operand is taken whole.
        const size_t comma = operands.find(',', start);
        c.operands.push_back(CanonicalOperand(Trim(operands.substr(start, comma - start))));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // An operand "cl" marks an 8-bit move in our text. This has to run after the split, since
    // EightBitName compares whole operands.
    if (!gnu && c.mnemonic == "mov" && std::count(c.operands.begin(), c.operands.end(), "cl") > 0)
        for (std::string& operand : c.operands)
            operand = EightBitName(operand);
    // "dfadd" can become "fadd" because CanonicalOperand has already removed the size keyword that
    // tells the two apart in objdump's text.
    if (!gnu && kAliases.count(c.mnemonic))
        c.mnemonic = kAliases.at(c.mnemonic);
    if (gnu) {
        for (int p = 0; p < 8; ++p)
            for (const char* type : {"ps", "pd"})
                if (c.mnemonic == std::string("cmp") + kPredicates[p] + type) {
                    // "cmpltps xmm0,xmm1" becomes "cmpps" with a third operand "1", which is where
                    // our text has the immediate. The shortened name matches no further predicate,
                    // so only one operand is added.
                    c.mnemonic = std::string("cmp") + type;
                    c.operands.push_back(std::to_string(p));
                }
        const bool branch = c.mnemonic == "call" || c.mnemonic[0] == 'j';
        // Indirect calls and jumps name a register or memory and must keep their operand, so only
        // a number is converted.
        const bool immediate =
            c.operands.size() == 1
            && (std::isdigit(static_cast<unsigned char>(c.operands[0][0])) || c.operands[0][0] == '-');
        if (branch && immediate) {
            const long long target = std::stoll(c.operands[0]);
            // A five-byte call at offset 0 with target 0 gives 0 - (0 + 5) = -5, our "call -5".
            // The sum is made signed first, since size_t arithmetic would wrap for backward jumps.
            c.operands[0] = std::to_string(static_cast<int>(target - static_cast<long long>(address + length)));
        }
    }
    // One operand st(i) stands for st(0),st(i) in the x87 arithmetic.
    if (c.mnemonic[0] == 'f' && c.operands.size() == 2 && c.operands[0] == "st(0)")
        c.operands.erase(c.operands.begin());
    // The exchange is symmetric, so operand order carries no meaning and the two sides may differ
    // in it.
    if (c.mnemonic == "xchg")
        std::sort(c.operands.begin(), c.operands.end());
    return c;
}

// Encodes all instances into one byte stream, has objdump decode the stream in one call, then
// decodes each instance with our disassembler from its known start. A wrong length in one instance
// therefore does not shift the ones after it.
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
    // The extra entry is the end of the last instruction, so offsets[i + 1] is valid for each i.
    offsets.push_back(sink.bytes.size());
    std::map<size_t, std::string> gnu = GnuDisassemble(sink.bytes, false);

    for (size_t i = 0; i < instances.size(); ++i) {
        DWORD cursor = static_cast<DWORD>(offsets[i]);
        const DWORD size = static_cast<DWORD>(sink.bytes.size());
        const std::string ours = DisassembleInstruction(sink.bytes.data(), size, cursor).GetString();
        const size_t length = offsets[i + 1] - offsets[i];
        const std::string bytes = HexBytes(sink.bytes, offsets[i], offsets[i + 1]);
        EXPECT_EQ(cursor, offsets[i + 1]) << instances[i].what << ": " << ours << "\n  bytes " << bytes;
        // Must stop here when the entry is absent, because gnu[...] below would insert an empty
        // text and compare against that.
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
    const std::vector<Instance> instances = encoder_forms::EncoderFormInstances();
    // Guards against a list that came out short or empty, with which the loop would pass while
    // checking little or nothing.
    ASSERT_GT(instances.size(), 300u);
    CheckRoundTrip(instances);
}

TEST(DisassemblerGnu, EveryAddressFormDecodesAsObjdumpDecodesIt)
{
    if (!GnuBinutilsAvailable())
        GTEST_SKIP() << "GNU binutils are not installed";
    const AsmEncoding* mov = FindRow("mov", AsmForm::R3264_RM3264);
    ASSERT_NE(mov, nullptr);
    // Covers the special cases of the address bytes: esp as base needs a SIB byte, ebp as base
    // needs a displacement even when it is zero, and an index without a base needs a 32-bit one.
    // The largest negative displacement checks the sign handling.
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
        // The size is read before the new element is added, so the label carries the instance's
        // own index.
        instances.push_back({"mov ecx, address " + std::to_string(instances.size()), actions, mov});
    }
    CheckRoundTrip(instances);
}

} // namespace
