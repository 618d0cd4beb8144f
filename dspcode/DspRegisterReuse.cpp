// Register reuse between statements: the text is read into instructions,
// the SSE registers' liveness is found over the code's labels and jumps,
// the runs between the points where no register is live are renumbered
// where they hold no label or jump, and a forward walk keeps, for every
// register, the variables whose 16 bytes it equals.

#include "dspcode/DspRegisterReuse.h"

#include "asm/AsmRegisters.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kXmmCount = 8;
constexpr unsigned kAllXmm = (1u << kXmmCount) - 1;
// A remembered value is one whole register: 16 bytes of a variable.
constexpr long kVectorBytes = 16;

// ---- The instructions the rewrite knows ----------------------------------------------

// How an SSE instruction uses its operands; the destination is the first
// operand, a register unless the row stores.
enum SseFlag : unsigned {
    kReadsDestination = 1,   // the destination's old value goes into the result
    kForwardSource = 2,      // a memory source reads the same bytes as a register holding them
    kStores = 4,             // the destination may be memory, written from the source register
    kWholeMove = 8,          // a copy of 16 bytes: afterwards destination and source are equal
    kSameRegisterFixed = 16, // with one register as both operands the result does not read it
};

struct SseRow {
    std::string_view mnemonic;
    unsigned flags;
};

constexpr unsigned kMove = kForwardSource | kStores | kWholeMove;
constexpr unsigned kConvert = kForwardSource;
constexpr unsigned kCombine = kReadsDestination | kForwardSource;
constexpr unsigned kFixedIfSame = kCombine | kSameRegisterFixed;
// movlpd and the like: 8 bytes of memory into one half of the register,
// which keeps its other half, or one half stored.
constexpr unsigned kHalfMove = kReadsDestination | kStores;
// Register-to-register only (movhlps, movlhps).
constexpr unsigned kRegisterCombine = kReadsDestination;

constexpr SseRow kSseRows[] = {
    {"movaps", kMove},
    {"movapd", kMove},
    {"movups", kMove},
    {"movupd", kMove},
    {"movdqa", kMove},
    {"movdqu", kMove},
    {"cvtdq2ps", kConvert},
    {"cvtps2dq", kConvert},
    {"cvttps2dq", kConvert},
    {"cvtpd2ps", kConvert},
    {"cvtpd2dq", kConvert},
    {"cvttpd2dq", kConvert},
    // These two read the low 8 bytes, of memory or of a register alike.
    {"cvtps2pd", kConvert},
    {"cvtdq2pd", kConvert},
    {"sqrtps", kConvert},
    {"sqrtpd", kConvert},
    {"pshufd", kConvert},
    {"addps", kCombine},
    {"addpd", kCombine},
    {"subps", kCombine},
    {"subpd", kCombine},
    {"mulps", kCombine},
    {"mulpd", kCombine},
    {"divps", kCombine},
    {"divpd", kCombine},
    {"minps", kCombine},
    {"maxps", kCombine},
    {"minpd", kCombine},
    {"maxpd", kCombine},
    {"andps", kCombine},
    {"andpd", kCombine},
    {"andnps", kFixedIfSame},
    {"andnpd", kFixedIfSame},
    {"orps", kCombine},
    {"orpd", kCombine},
    {"xorps", kFixedIfSame},
    {"xorpd", kFixedIfSame},
    {"pand", kCombine},
    {"pandn", kFixedIfSame},
    {"por", kCombine},
    {"pxor", kFixedIfSame},
    {"paddd", kCombine},
    {"psubd", kFixedIfSame},
    {"paddq", kCombine},
    {"psubq", kFixedIfSame},
    {"pslld", kCombine},
    {"psrld", kCombine},
    {"psrad", kCombine},
    {"psllq", kCombine},
    {"psrlq", kCombine},
    {"pcmpeqd", kFixedIfSame},
    {"pcmpgtd", kFixedIfSame},
    {"cmpps", kCombine},
    {"cmppd", kCombine},
    {"cmpeqps", kCombine},
    {"cmpltps", kCombine},
    {"cmpleps", kCombine},
    {"cmpunordps", kCombine},
    {"cmpneqps", kCombine},
    {"cmpnltps", kCombine},
    {"cmpnleps", kCombine},
    {"cmpordps", kCombine},
    {"cmpgtps", kCombine},
    {"cmpgeps", kCombine},
    {"cmpeqpd", kCombine},
    {"cmpltpd", kCombine},
    {"cmplepd", kCombine},
    {"cmpunordpd", kCombine},
    {"cmpneqpd", kCombine},
    {"cmpnltpd", kCombine},
    {"cmpnlepd", kCombine},
    {"cmpordpd", kCombine},
    {"cmpgtpd", kCombine},
    {"cmpgepd", kCombine},
    {"shufps", kCombine},
    {"shufpd", kCombine},
    {"unpcklps", kCombine},
    {"unpckhps", kCombine},
    {"unpcklpd", kCombine},
    {"unpckhpd", kCombine},
    {"movhlps", kRegisterCombine},
    {"movlhps", kRegisterCombine},
    {"movlpd", kHalfMove},
    {"movhpd", kHalfMove},
    {"movlps", kHalfMove},
    {"movhps", kHalfMove},
};

// General-register and x87 instructions: they touch no SSE register; what
// matters is whether they write memory.
enum class PlainUse {
    ReadsOperands,      // memory operands are only read
    WritesFirstOperand, // a memory first operand is written
    Jump,               // to the label named by the operand
    JumpAlways,
};

struct PlainRow {
    std::string_view mnemonic;
    PlainUse use;
};

constexpr PlainRow kPlainRows[] = {
    {"push", PlainUse::ReadsOperands},
    {"cmp", PlainUse::ReadsOperands},
    {"test", PlainUse::ReadsOperands},
    {"cdq", PlainUse::ReadsOperands},
    {"idiv", PlainUse::ReadsOperands},
    {"div", PlainUse::ReadsOperands},
    {"fld", PlainUse::ReadsOperands},
    {"dfld", PlainUse::ReadsOperands},
    {"fild", PlainUse::ReadsOperands},
    {"fldz", PlainUse::ReadsOperands},
    {"fld1", PlainUse::ReadsOperands},
    {"fldln2", PlainUse::ReadsOperands},
    {"fldlg2", PlainUse::ReadsOperands},
    {"fldl2e", PlainUse::ReadsOperands},
    {"fldpi", PlainUse::ReadsOperands},
    {"fxch", PlainUse::ReadsOperands},
    {"fadd", PlainUse::ReadsOperands},
    {"fsub", PlainUse::ReadsOperands},
    {"fsubr", PlainUse::ReadsOperands},
    {"fmul", PlainUse::ReadsOperands},
    {"fdiv", PlainUse::ReadsOperands},
    {"fdivr", PlainUse::ReadsOperands},
    {"frndint", PlainUse::ReadsOperands},
    {"f2xm1", PlainUse::ReadsOperands},
    {"fscale", PlainUse::ReadsOperands},
    {"fyl2x", PlainUse::ReadsOperands},
    {"fsin", PlainUse::ReadsOperands},
    {"fcos", PlainUse::ReadsOperands},
    {"fsqrt", PlainUse::ReadsOperands},
    {"fabs", PlainUse::ReadsOperands},
    {"fchs", PlainUse::ReadsOperands},
    {"fprem", PlainUse::ReadsOperands},
    {"fpatan", PlainUse::ReadsOperands},
    {"fcomi", PlainUse::ReadsOperands},
    {"fcomip", PlainUse::ReadsOperands},
    {"fucomi", PlainUse::ReadsOperands},
    {"fucomip", PlainUse::ReadsOperands},
    {"fldcw", PlainUse::ReadsOperands},
    {"mov", PlainUse::WritesFirstOperand},
    {"add", PlainUse::WritesFirstOperand},
    {"sub", PlainUse::WritesFirstOperand},
    {"and", PlainUse::WritesFirstOperand},
    {"or", PlainUse::WritesFirstOperand},
    {"xor", PlainUse::WritesFirstOperand},
    {"not", PlainUse::WritesFirstOperand},
    {"neg", PlainUse::WritesFirstOperand},
    {"inc", PlainUse::WritesFirstOperand},
    {"dec", PlainUse::WritesFirstOperand},
    {"shl", PlainUse::WritesFirstOperand},
    {"shr", PlainUse::WritesFirstOperand},
    {"sar", PlainUse::WritesFirstOperand},
    {"imul", PlainUse::WritesFirstOperand},
    {"pop", PlainUse::WritesFirstOperand},
    {"cmove", PlainUse::WritesFirstOperand},
    {"cmovne", PlainUse::WritesFirstOperand},
    {"cmovl", PlainUse::WritesFirstOperand},
    {"cmovle", PlainUse::WritesFirstOperand},
    {"cmovg", PlainUse::WritesFirstOperand},
    {"cmovge", PlainUse::WritesFirstOperand},
    {"cmovz", PlainUse::WritesFirstOperand},
    {"cmovnz", PlainUse::WritesFirstOperand},
    {"fstp", PlainUse::WritesFirstOperand},
    {"fst", PlainUse::WritesFirstOperand},
    {"dfstp", PlainUse::WritesFirstOperand},
    {"dfst", PlainUse::WritesFirstOperand},
    {"fistp", PlainUse::WritesFirstOperand},
    {"fist", PlainUse::WritesFirstOperand},
    {"fnstcw", PlainUse::WritesFirstOperand},
    {"fstcw", PlainUse::WritesFirstOperand},
    {"jmp", PlainUse::JumpAlways},
    {"je", PlainUse::Jump},
    {"jne", PlainUse::Jump},
    {"jz", PlainUse::Jump},
    {"jnz", PlainUse::Jump},
    {"jg", PlainUse::Jump},
    {"jge", PlainUse::Jump},
    {"jl", PlainUse::Jump},
    {"jle", PlainUse::Jump},
    {"ja", PlainUse::Jump},
    {"jae", PlainUse::Jump},
    {"jb", PlainUse::Jump},
    {"jbe", PlainUse::Jump},
    {"jp", PlainUse::Jump},
    {"jnp", PlainUse::Jump},
    {"js", PlainUse::Jump},
    {"jns", PlainUse::Jump},
};

// Words that begin a declaration statement of the assembly text.
constexpr std::string_view kDeclarationWords[] = {
    "float",          "double",          "int",          "bool",          "streamin",     "streamout",
    "polyin",         "polyout",         "polyintin",    "polyintout",    "monoin",       "monoout",
    "streamdoublein", "streamdoubleout", "polydoublein", "polydoubleout", "monodoublein", "monodoubleout",
    "streamboolin",   "streamboolout",   "polyboolin",   "polyboolout",   "memin",        "floatarrayin",
};

// The target section directives.
constexpr std::string_view kSectionWords[] = {"x86", "x86_32", "x86_64", "x86_32_64", "x86_64_32"};

constexpr std::string_view kOwnScalarWords[] = {"float", "double", "int", "bool"};

template <class Row>
const Row* FindRow(const Row* first, const Row* last, std::string_view mnemonic)
{
    const Row* row = std::find_if(first, last, [&](const Row& r) { return r.mnemonic == mnemonic; });
    return row == last ? nullptr : row;
}

bool IsOneOf(std::string_view word, const std::string_view* first, const std::string_view* last)
{
    return std::find(first, last, word) != last;
}

// ---- Operands ------------------------------------------------------------------------

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsName(std::string_view text)
{
    return !text.empty() && !std::isdigit(static_cast<unsigned char>(text.front()))
           && std::all_of(text.begin(), text.end(), IsNameChar);
}

// A whole number written in decimal or after "0x" in hexadecimal.
std::optional<long> ReadNumber(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    long value = 0;
    for (char c : text) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                              ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                              : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

struct Operand {
    enum Kind { kInvalid, kXmm, kRegister, kImmediate, kMemory } kind = kInvalid;
    int xmm = -1;
    std::string name;     // memory: the variable; empty for an address made of registers only
    bool indexed = false; // memory: a register is part of the address
    long element = 0;     // memory: k of name[k]
};

Operand ReadOperand(std::string_view text)
{
    Operand operand;
    if (text.empty())
        return operand;
    if (text.size() > 3 && text.substr(0, 3) == "xmm") {
        const std::optional<long> number = ReadNumber(text.substr(3));
        if (number && *number < kXmmCount) {
            operand.kind = Operand::kXmm;
            operand.xmm = static_cast<int>(*number);
        }
        return operand;
    }
    const auto names = AsmRegisterNames();
    const bool general = std::any_of(names.begin(), names.end(), [&](const AsmRegisterName& reg) {
        return reg.kind != AsmRegisterKind::Xmm && reg.name == text;
    });
    if (general || text == "st" || text.substr(0, 3) == "st(") {
        operand.kind = Operand::kRegister;
        return operand;
    }
    if (std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '-' || text.front() == '+') {
        operand.kind = Operand::kImmediate;
        return operand;
    }
    operand.kind = Operand::kMemory;
    if (text.front() == '[') {
        operand.indexed = true;
        return operand;
    }
    std::size_t end = 0;
    while (end < text.size() && IsNameChar(text[end]))
        ++end;
    operand.name = std::string(text.substr(0, end));
    const std::string_view rest = text.substr(end);
    if (!IsName(operand.name) || (!rest.empty() && (rest.front() != '[' || rest.back() != ']'))) {
        operand.kind = Operand::kInvalid;
        return operand;
    }
    if (!rest.empty()) {
        const std::optional<long> element = ReadNumber(Trim(rest.substr(1, rest.size() - 2)));
        operand.indexed = !element;
        operand.element = element.value_or(0);
    }
    return operand;
}

// The operands of an instruction: commas inside brackets and parentheses
// do not separate.
std::vector<std::string> SplitOperands(std::string_view text)
{
    std::vector<std::string> operands;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ',';
        if (c == '[' || c == '(')
            ++depth;
        else if (c == ']' || c == ')')
            --depth;
        else if (c == ',' && depth == 0) {
            operands.emplace_back(Trim(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    if (operands.size() == 1 && operands.front().empty())
        operands.clear();
    return operands;
}

// ---- The text as instructions --------------------------------------------------------

enum class Kind {
    Sse,
    Plain,
    Jump,
    Label,
    Stage,
    Section, // a target section: the code after it is for one target, or both
    Unknown, // anything else: what it does to registers and memory is not known
};

struct Instruction {
    std::size_t line = 0;
    Kind kind = Kind::Unknown;
    std::string mnemonic;
    std::vector<std::string> operands;
    const SseRow* sse = nullptr;
    std::string label;          // of a label, or a jump's target
    bool unconditional = false; // a jump that never falls through
    unsigned reads = 0;         // SSE registers (as the text numbers them) read
    unsigned defines = 0;       // written without being read
    bool deleted = false;
    bool changed = false;
};

struct Line {
    std::string text; // without its line end
    std::string end;
    std::vector<std::size_t> instructions;
};

// What the declarations say of a variable.
struct Variable {
    bool ownScalar = true; // a scalar of the code's own: its memory is its alone
    long elementBytes = 4;
};

// 16 bytes of a variable, from a byte offset.
struct Key {
    std::string name;
    long offset = 0;
    bool operator==(const Key& other) const = default;
};

class RegisterReuse {
public:
    explicit RegisterReuse(const std::string& text) { Read(text); }

    // False when the text has forms the rewrite does not take on.
    bool Rewrite();
    std::string Text() const;

private:
    void Read(const std::string& text);
    void ReadDeclaration(std::string_view statement);
    void ReadInstruction(std::size_t line, std::string_view text);
    void Classify(Instruction& instruction);
    void MarkWholeWritePairs();
    bool FindLiveness();

    struct Web {
        std::size_t lastTouch = 0;
        int reg = -1;
    };
    void WalkRuns();
    bool FindWebs(std::size_t first, std::size_t last, std::vector<Web>& webs,
                  std::vector<std::array<int, 3>>& operandWebs) const;
    void WalkRun(std::size_t first, std::size_t last, bool renumber);
    template <class IsFree>
    int Pick(const IsFree& isFree) const;
    std::optional<Key> KeyOf(const Operand& operand) const;
    int Holding(const Key& key) const;
    void Invalidate(const Operand& written);
    Variable VariableOf(const std::string& name) const;

    std::vector<Line> m_lines;
    std::vector<Instruction> m_code;
    std::map<std::string, Variable> m_variables;
    bool m_readable = true;
    bool m_oneTarget = false; // inside a section for one target

    std::vector<unsigned> m_liveIn;

    // What each register equals, and when it last served a read.
    std::array<std::vector<Key>, kXmmCount> m_held;
    std::array<std::size_t, kXmmCount> m_lastUse{};
    std::size_t m_now = 0;
    bool m_failed = false;
};

void RegisterReuse::Read(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        Line line;
        if (end == std::string::npos) {
            line.text = text.substr(at);
            end = text.size();
        } else {
            const bool cr = end > at && text[end - 1] == '\r';
            line.text = text.substr(at, end - at - (cr ? 1 : 0));
            line.end = cr ? "\r\n" : "\n";
            ++end;
        }
        at = end;
        m_lines.push_back(std::move(line));
    }
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        std::string_view content = m_lines[i].text;
        const std::size_t comment = content.find("//");
        if (comment != std::string_view::npos)
            content = content.substr(0, comment);
        content = Trim(content);
        if (content.empty() || content.front() == '#')
            continue;
        std::size_t word = 0;
        while (word < content.size() && IsNameChar(content[word]))
            ++word;
        if (word < content.size() && content[word] == ' '
            && IsOneOf(content.substr(0, word), std::begin(kDeclarationWords), std::end(kDeclarationWords))) {
            ReadDeclaration(content);
            continue;
        }
        std::size_t start = 0;
        for (std::size_t semicolon; (semicolon = content.find(';', start)) != std::string_view::npos;
             start = semicolon + 1)
            ReadInstruction(i, Trim(content.substr(start, semicolon - start)));
        const std::string_view rest = Trim(content.substr(start));
        if (!rest.empty())
            ReadInstruction(i, rest);
    }
}

void RegisterReuse::ReadDeclaration(std::string_view statement)
{
    const std::size_t blank = statement.find(' ');
    const std::string_view word = statement.substr(0, blank);
    const bool own = IsOneOf(word, std::begin(kOwnScalarWords), std::end(kOwnScalarWords));
    const long elementBytes = word.find("double") != std::string_view::npos ? 8 : 4;
    // The names, each up to the next comma outside braces and parentheses
    // (masks are initialised with a list).
    int depth = 0;
    bool inName = true;
    std::string name;
    auto finish = [&](bool array) {
        if (name.empty())
            return;
        Variable& variable = m_variables[name];
        variable.ownScalar = variable.ownScalar && own && !array;
        variable.elementBytes = std::max(variable.elementBytes, elementBytes);
        name.clear();
    };
    bool array = false;
    for (char c : statement.substr(blank + 1)) {
        if (c == '{' || c == '(')
            ++depth;
        else if (c == '}' || c == ')')
            --depth;
        if (depth == 0 && (c == ',' || c == ';')) {
            finish(array);
            inName = true;
            array = false;
            continue;
        }
        if (inName && IsNameChar(c)) {
            name += c;
        } else if (inName && !std::isspace(static_cast<unsigned char>(c)) && !name.empty()) {
            inName = false;
            array = c == '[';
        }
    }
    finish(array);
}

void RegisterReuse::ReadInstruction(std::size_t line, std::string_view text)
{
    if (text.empty())
        return;
    Instruction instruction;
    instruction.line = line;
    if (text.back() == ':' && IsName(text.substr(0, text.size() - 1))) {
        instruction.kind = Kind::Label;
        instruction.label = std::string(text.substr(0, text.size() - 1));
    } else {
        std::size_t word = 0;
        while (word < text.size() && !std::isspace(static_cast<unsigned char>(text[word])))
            ++word;
        instruction.mnemonic = std::string(text.substr(0, word));
        instruction.operands = SplitOperands(Trim(text.substr(word)));
        Classify(instruction);
    }
    m_lines[line].instructions.push_back(m_code.size());
    m_code.push_back(std::move(instruction));
}

void RegisterReuse::Classify(Instruction& instruction)
{
    const std::string& mnemonic = instruction.mnemonic;
    const auto& ops = instruction.operands;
    if (mnemonic.size() == 6 && mnemonic.compare(0, 5, "stage") == 0 && ops.empty()) {
        instruction.kind = Kind::Stage;
        return;
    }
    if (IsOneOf(mnemonic, std::begin(kSectionWords), std::end(kSectionWords)) && ops.empty()) {
        // The instructions after it become code for one target only. Both
        // targets' are read as if both ran: their stores all count, and
        // as they touch no SSE register, no register's life depends on
        // which of them runs (an SSE instruction among them leaves the
        // whole text alone).
        instruction.kind = Kind::Section;
        m_oneTarget = mnemonic == "x86_64" || mnemonic == "x86_32";
        return;
    }
    if (const PlainRow* row = FindRow(std::begin(kPlainRows), std::end(kPlainRows), mnemonic)) {
        for (const std::string& text : ops)
            if (const Operand operand = ReadOperand(text);
                operand.kind == Operand::kXmm || operand.kind == Operand::kInvalid)
                if (row->use != PlainUse::Jump && row->use != PlainUse::JumpAlways)
                    return;
        if (row->use == PlainUse::Jump || row->use == PlainUse::JumpAlways) {
            if (ops.size() != 1 || !IsName(ops[0]))
                return;
            instruction.kind = Kind::Jump;
            instruction.label = ops[0];
            instruction.unconditional = row->use == PlainUse::JumpAlways;
            return;
        }
        instruction.kind = Kind::Plain;
        return;
    }
    const SseRow* row = FindRow(std::begin(kSseRows), std::end(kSseRows), mnemonic);
    if (!row || ops.size() < 2 || ops.size() > 3)
        return;
    const Operand destination = ReadOperand(ops[0]);
    const Operand source = ReadOperand(ops[1]);
    if (ops.size() == 3 && ReadOperand(ops[2]).kind != Operand::kImmediate)
        return;
    if (destination.kind == Operand::kMemory) {
        // A store: the source register is read.
        if (!(row->flags & kStores) || source.kind != Operand::kXmm || ops.size() != 2)
            return;
        instruction.reads = 1u << source.xmm;
    } else if (destination.kind == Operand::kXmm) {
        const bool immediate = source.kind == Operand::kImmediate;
        if (source.kind != Operand::kXmm && source.kind != Operand::kMemory && !immediate)
            return;
        if (immediate && mnemonic.compare(0, 3, "psl") != 0 && mnemonic.compare(0, 3, "psr") != 0)
            return;
        if (source.kind == Operand::kMemory && row->flags == kRegisterCombine)
            return;
        const unsigned d = 1u << destination.xmm;
        const unsigned s = source.kind == Operand::kXmm ? 1u << source.xmm : 0;
        if ((row->flags & kSameRegisterFixed) && s == d) {
            instruction.defines = d;
        } else {
            instruction.reads = s | ((row->flags & kReadsDestination) ? d : 0);
            if (!(row->flags & kReadsDestination))
                instruction.defines = d;
        }
    } else {
        return;
    }
    instruction.kind = Kind::Sse;
    instruction.sse = row;
    if (m_oneTarget)
        m_readable = false;
}

// Which SSE registers hold a value that may still be read, before every
// instruction, over the jumps between labels. A label, jump target or
// instruction the rewrite does not know counts as reading every register.
bool RegisterReuse::FindLiveness()
{
    std::map<std::string, std::size_t> labels;
    for (std::size_t i = 0; i < m_code.size(); ++i)
        if (m_code[i].kind == Kind::Label && !labels.emplace(m_code[i].label, i).second)
            return false;
    std::vector<std::optional<std::size_t>> targets(m_code.size());
    for (std::size_t i = 0; i < m_code.size(); ++i) {
        Instruction& instruction = m_code[i];
        if (instruction.kind == Kind::Unknown)
            instruction.reads = kAllXmm;
        if (instruction.kind != Kind::Jump)
            continue;
        const auto found = labels.find(instruction.label);
        if (found == labels.end()) {
            instruction.kind = Kind::Unknown;
            instruction.reads = kAllXmm;
        } else {
            targets[i] = found->second;
        }
    }
    m_liveIn.assign(m_code.size() + 1, 0);
    for (bool moved = true; moved;) {
        moved = false;
        for (std::size_t i = m_code.size(); i-- > 0;) {
            const Instruction& instruction = m_code[i];
            unsigned out = instruction.kind == Kind::Jump && instruction.unconditional ? 0 : m_liveIn[i + 1];
            if (targets[i])
                out |= m_liveIn[*targets[i]];
            const unsigned in = instruction.reads | (out & ~instruction.defines);
            if (in != m_liveIn[i]) {
                m_liveIn[i] = in;
                moved = true;
            }
        }
    }
    // The code's own values start in it and end before each stage
    // directive; anything else is a text the rewrite leaves as it is.
    if (!m_code.empty() && m_liveIn[0] != 0)
        return false;
    for (std::size_t i = 0; i < m_code.size(); ++i)
        if (m_code[i].kind == Kind::Stage && m_liveIn[i] != 0)
            return false;
    return true;
}

Variable RegisterReuse::VariableOf(const std::string& name) const
{
    const auto found = m_variables.find(name);
    if (found == m_variables.end())
        return Variable{false, 4};
    return found->second;
}

std::optional<Key> RegisterReuse::KeyOf(const Operand& operand) const
{
    if (operand.kind != Operand::kMemory || operand.indexed || operand.name.empty())
        return std::nullopt;
    return Key{operand.name, operand.element * VariableOf(operand.name).elementBytes};
}

int RegisterReuse::Holding(const Key& key) const
{
    for (int reg = 0; reg < kXmmCount; ++reg) {
        const auto& held = m_held[static_cast<std::size_t>(reg)];
        if (std::find(held.begin(), held.end(), key) != held.end())
            return reg;
    }
    return -1;
}

// A write to memory: what any register remembers of the bytes it may have
// changed goes. Inputs, outputs and arrays may share memory (an input can
// read another component's output, or this one's), so a write to one of
// them reaches them all; the code's own scalars are apart from everything.
// A write through a register address may reach anything.
void RegisterReuse::Invalidate(const Operand& written)
{
    const Variable variable = VariableOf(written.name);
    const long offset = written.element * variable.elementBytes;
    const bool apart = variable.ownScalar && offset >= 0 && offset < 4 * variable.elementBytes;
    if (written.name.empty() || written.indexed || (variable.ownScalar && !apart)) {
        for (auto& held : m_held)
            held.clear();
        return;
    }
    for (auto& held : m_held) {
        std::erase_if(held, [&](const Key& key) {
            if (!apart)
                return !VariableOf(key.name).ownScalar;
            return key.name == written.name && key.offset < offset + kVectorBytes && offset < key.offset + kVectorBytes;
        });
    }
}

// The instructions between two points where no register is live form a
// run; a run without labels, jumps and unknown instructions gets its
// registers renumbered, the others keep theirs.
void RegisterReuse::WalkRuns()
{
    std::size_t first = 0;
    for (std::size_t i = 1; i <= m_code.size(); ++i) {
        if (i < m_code.size() && m_liveIn[i] != 0)
            continue;
        const bool renumber =
            std::all_of(m_code.begin() + static_cast<std::ptrdiff_t>(first),
                        m_code.begin() + static_cast<std::ptrdiff_t>(i), [](const Instruction& c) {
                            return c.kind == Kind::Sse || c.kind == Kind::Plain || c.kind == Kind::Section;
                        });
        WalkRun(first, i, renumber);
        first = i;
    }
}

std::string XmmName(int reg)
{
    return "xmm" + std::to_string(reg);
}

// Each value a run computes lives in a web: from the instruction that
// writes its register without reading it, through the instructions that
// read or update it, to its last one. Renumbering gives each web one
// register for its whole life.
bool RegisterReuse::FindWebs(std::size_t first, std::size_t last, std::vector<Web>& webs,
                             std::vector<std::array<int, 3>>& operandWebs) const
{
    operandWebs.assign(last - first, {-1, -1, -1});
    std::array<int, kXmmCount> current;
    current.fill(-1);
    for (std::size_t i = first; i < last; ++i) {
        const Instruction& instruction = m_code[i];
        if (instruction.kind != Kind::Sse)
            continue;
        auto& ows = operandWebs[i - first];
        int defined = -1;
        for (std::size_t j = 0; j < instruction.operands.size() && j < 3; ++j) {
            const Operand operand = ReadOperand(instruction.operands[j]);
            if (operand.kind != Operand::kXmm)
                continue;
            const unsigned bit = 1u << operand.xmm;
            // The destination of a write, or the second name of the same
            // register in an instruction whose result does not read it.
            if ((instruction.defines & bit) && (j == 0 || !(instruction.reads & bit))) {
                defined = operand.xmm;
                continue;
            }
            const int web = current[static_cast<std::size_t>(operand.xmm)];
            if (web < 0)
                return false;
            ows[j] = web;
            webs[static_cast<std::size_t>(web)].lastTouch = i;
        }
        if (defined < 0)
            continue;
        const int web = static_cast<int>(webs.size());
        webs.push_back(Web{i, -1});
        current[static_cast<std::size_t>(defined)] = web;
        for (std::size_t j = 0; j < instruction.operands.size() && j < 3; ++j)
            if (ows[j] < 0 && ReadOperand(instruction.operands[j]).kind == Operand::kXmm)
                ows[j] = web;
    }
    return true;
}

void RegisterReuse::WalkRun(std::size_t first, std::size_t last, bool renumber)
{
    std::vector<Web> webs;
    std::vector<std::array<int, 3>> operandWebs;
    if (renumber)
        renumber = FindWebs(first, last, webs, operandWebs);
    std::array<int, kXmmCount> occupant;
    occupant.fill(-1);

    for (std::size_t i = first; i < last; ++i) {
        Instruction& instruction = m_code[i];
        ++m_now;
        switch (instruction.kind) {
        case Kind::Label:
        case Kind::Stage:
        case Kind::Section:
        case Kind::Unknown:
            // Another path may arrive, another stage follows, or the
            // registers and memory may have changed in ways not known.
            for (auto& held : m_held)
                held.clear();
            continue;
        case Kind::Jump: continue;
        case Kind::Plain: {
            const PlainRow* row = FindRow(std::begin(kPlainRows), std::end(kPlainRows), instruction.mnemonic);
            if (row->use == PlainUse::WritesFirstOperand && !instruction.operands.empty())
                if (const Operand written = ReadOperand(instruction.operands[0]); written.kind == Operand::kMemory)
                    Invalidate(written);
            continue;
        }
        case Kind::Sse: break;
        }

        const unsigned flags = instruction.sse->flags;
        std::vector<std::string> operands = instruction.operands;
        const Operand destination = ReadOperand(operands[0]);
        const Operand source = ReadOperand(operands[1]);
        const std::optional<Key> sourceKey = KeyOf(source);
        const bool loads = (flags & kWholeMove) && destination.kind == Operand::kXmm && sourceKey;
        int target = destination.kind == Operand::kXmm ? destination.xmm : -1;
        int copyFrom = -1; // a register that holds the source's bytes
        bool drop = false;

        if (renumber) {
            const auto& ows = operandWebs[i - first];
            const int defined = instruction.defines ? ows[0] : -1;
            for (std::size_t j = 0; j < operands.size() && j < 3; ++j)
                if (ows[j] >= 0 && ows[j] != defined)
                    operands[j] = XmmName(webs[static_cast<std::size_t>(ows[j])].reg);
            if (destination.kind == Operand::kXmm && defined < 0)
                target = webs[static_cast<std::size_t>(ows[0])].reg;
            // A register is free when no web lives in it after this
            // instruction's reads.
            auto isFree = [&](int reg) {
                const int web = occupant[static_cast<std::size_t>(reg)];
                return web < 0 || webs[static_cast<std::size_t>(web)].lastTouch == i;
            };
            if (defined >= 0) {
                target = -1;
                if (loads) {
                    const int holder = Holding(*sourceKey);
                    if (holder >= 0 && isFree(holder)) {
                        target = holder;
                        drop = true;
                    } else if (holder >= 0) {
                        copyFrom = holder;
                    }
                }
                if (target < 0)
                    target = Pick(isFree);
                if (target < 0) {
                    m_failed = true;
                    return;
                }
                webs[static_cast<std::size_t>(defined)].reg = target;
                for (std::size_t j = 0; j < operands.size() && j < 3; ++j)
                    if (ows[j] == defined)
                        operands[j] = XmmName(target);
            }
            for (int reg = 0; reg < kXmmCount; ++reg) {
                const int web = occupant[static_cast<std::size_t>(reg)];
                if (web >= 0 && webs[static_cast<std::size_t>(web)].lastTouch == i)
                    occupant[static_cast<std::size_t>(reg)] = -1;
            }
            if (defined >= 0 && webs[static_cast<std::size_t>(defined)].lastTouch > i)
                occupant[static_cast<std::size_t>(target)] = defined;
        } else if (loads) {
            const int holder = Holding(*sourceKey);
            if (holder == target)
                drop = true;
            else if (holder >= 0)
                copyFrom = holder;
        }

        // A memory source that a register holds is read from the register.
        if (!drop && copyFrom < 0 && sourceKey && (flags & kForwardSource) && destination.kind == Operand::kXmm)
            copyFrom = Holding(*sourceKey);
        if (copyFrom >= 0) {
            operands[1] = XmmName(copyFrom);
            m_lastUse[static_cast<std::size_t>(copyFrom)] = m_now;
        }
        const Operand moved = ReadOperand(operands[1]);
        if ((flags & kWholeMove) && target >= 0 && moved.kind == Operand::kXmm && moved.xmm == target)
            drop = true;

        if (drop) {
            instruction.deleted = true;
            if (target >= 0)
                m_lastUse[static_cast<std::size_t>(target)] = m_now;
            continue;
        }
        if (operands != instruction.operands) {
            instruction.operands = operands;
            instruction.changed = true;
        }

        if (destination.kind == Operand::kMemory) {
            Invalidate(destination);
            if (flags & kWholeMove)
                if (const std::optional<Key> stored = KeyOf(destination)) {
                    m_held[static_cast<std::size_t>(moved.xmm)].push_back(*stored);
                    m_lastUse[static_cast<std::size_t>(moved.xmm)] = m_now;
                }
            continue;
        }
        std::vector<Key> now;
        if ((flags & kWholeMove) && moved.kind == Operand::kXmm)
            now = m_held[static_cast<std::size_t>(moved.xmm)];
        else if (loads)
            now.push_back(*sourceKey);
        m_held[static_cast<std::size_t>(target)] = std::move(now);
        m_lastUse[static_cast<std::size_t>(target)] = m_now;
    }
}

// A free register for a new value: one that remembers nothing, the lowest
// first; else the one whose memory went longest unused.
template <class IsFree>
int RegisterReuse::Pick(const IsFree& isFree) const
{
    int best = -1;
    for (int reg = 0; reg < kXmmCount; ++reg) {
        if (!isFree(reg))
            continue;
        if (m_held[static_cast<std::size_t>(reg)].empty())
            return reg;
        if (best < 0 || m_lastUse[static_cast<std::size_t>(reg)] < m_lastUse[static_cast<std::size_t>(best)])
            best = reg;
    }
    return best;
}

// Two instructions that together write a whole register whatever it held:
// movhlps, whose high half the conversion after it does not read, and a
// low half loaded, then the high half. The first one reads nothing of its
// destination that reaches a result.
void RegisterReuse::MarkWholeWritePairs()
{
    for (std::size_t i = 0; i + 1 < m_code.size(); ++i) {
        Instruction& first = m_code[i];
        const Instruction& second = m_code[i + 1];
        if (first.kind != Kind::Sse || second.kind != Kind::Sse || second.operands[0] != first.operands[0])
            continue;
        const Operand destination = ReadOperand(first.operands[0]);
        const Operand source = ReadOperand(first.operands[1]);
        if (destination.kind != Operand::kXmm || (source.kind == Operand::kXmm && source.xmm == destination.xmm))
            continue;
        const bool convertsLowHalf = first.mnemonic == "movhlps"
                                     && (second.mnemonic == "cvtps2pd" || second.mnemonic == "cvtdq2pd")
                                     && second.operands[1] == first.operands[0];
        const bool loadsBothHalves = ((first.mnemonic == "movlpd" && second.mnemonic == "movhpd")
                                      || (first.mnemonic == "movlps" && second.mnemonic == "movhps"))
                                     && source.kind == Operand::kMemory
                                     && ReadOperand(second.operands[1]).kind == Operand::kMemory;
        if (!convertsLowHalf && !loadsBothHalves)
            continue;
        const unsigned bit = 1u << destination.xmm;
        first.reads &= ~bit;
        first.defines |= bit;
    }
}

bool RegisterReuse::Rewrite()
{
    MarkWholeWritePairs();
    if (!m_readable || !FindLiveness())
        return false;
    WalkRuns();
    return !m_failed;
}

std::string RegisterReuse::Text() const
{
    std::string text;
    for (const Line& line : m_lines) {
        const bool edited = std::any_of(line.instructions.begin(), line.instructions.end(),
                                        [&](std::size_t i) { return m_code[i].changed || m_code[i].deleted; });
        if (!edited) {
            text += line.text + line.end;
            continue;
        }
        std::string rebuilt;
        for (std::size_t i : line.instructions) {
            const Instruction& instruction = m_code[i];
            if (instruction.deleted)
                continue;
            if (!rebuilt.empty())
                rebuilt += ' ';
            if (instruction.kind == Kind::Label) {
                rebuilt += instruction.label + ":";
                continue;
            }
            rebuilt += instruction.mnemonic;
            for (std::size_t j = 0; j < instruction.operands.size(); ++j)
                rebuilt += (j == 0 ? " " : ",") + instruction.operands[j];
            rebuilt += ';';
        }
        if (rebuilt.empty())
            continue;
        const std::size_t indent = line.text.find_first_not_of(" \t");
        text += line.text.substr(0, indent == std::string::npos ? 0 : indent) + rebuilt + line.end;
    }
    return text;
}

} // namespace

CString ReuseHeldRegisters(const CString& assembly)
{
    RegisterReuse reuse(assembly.Str());
    if (!reuse.Rewrite())
        return assembly;
    return CString(reuse.Text());
}
