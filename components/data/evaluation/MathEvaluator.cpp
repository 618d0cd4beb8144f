/*
 * Compiles a one-line formula into a postfix program and runs it on a stack of doubles. Parse
 * clears the old program and hands the text to the nested Parser, whose methods append constants,
 * variable reads and function calls straight to m_program. Evaluate then executes the items in
 * order through one moving top pointer, and its first folding run also replaces constant
 * sub-expressions by their values. Parse leaves the name maps alone, and variable items point into
 * m_variables, so an entry must not be erased while a program that reads it may still run.
 */
#include "components/data/evaluation/MathEvaluator.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace MathEvaluator {

namespace {

// ---- Routines ----------------------------------------------------------------
// One-operand routines replace the top; two-operand routines lower the top
// by one and write there (first operand below, second above).

template <double (*F)(double)>
void Unary(double*& top)
{
    *top = F(*top);
}

// F is a template argument, so each instance is a plain function that fits the Routine pointer
// type. For 7 - 2 the stack holds 7 below 2, and the result 5 lands in the slot of the 7.
template <double (*F)(double, double)>
void Binary(double*& top)
{
    --top;
    top[0] = F(top[0], top[1]);
}

double Negate(double x)
{
    return -x;
}
double Sign(double x)
{
    // Zero and not-a-number fail both comparisons and give 0.
    return x < 0.0 ? -1.0 : (x > 0.0 ? 1.0 : 0.0);
}
double Trunc(double x)
{
    return std::trunc(x);
}
double Ceil(double x)
{
    return std::ceil(x);
}
double Floor(double x)
{
    return std::floor(x);
}
double Round(double x)
{
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::round(x);
}
double Abs(double x)
{
    return std::fabs(x);
}
double Sqrt(double x)
{
    return std::sqrt(x);
}
double Exp(double x)
{
    return std::exp(x);
}
double Log2(double x)
{
    return std::log2(x);
}
double Log10(double x)
{
    return std::log10(x);
}
double Ln(double x)
{
    return std::log(x);
}
double Rad(double x)
{
    return x * 0.017453292519943295;
}
double Deg(double x)
{
    return x * 57.29577951308232;
}
double Sin(double x)
{
    return std::sin(x);
}
double Cos(double x)
{
    return std::cos(x);
}
double Tan(double x)
{
    return std::tan(x);
}
double Sinh(double x)
{
    return std::sinh(x);
}
double Cosh(double x)
{
    return std::cosh(x);
}
double Tanh(double x)
{
    return std::tanh(x);
}
double Asin(double x)
{
    return std::asin(x);
}
double Acos(double x)
{
    return std::acos(x);
}
double Atan(double x)
{
    return std::atan(x);
}

double Add(double a, double b)
{
    return a + b;
}
double Subtract(double a, double b)
{
    return a - b;
}
double Multiply(double a, double b)
{
    return a * b;
}
double Divide(double a, double b)
{
    return a / b;
}
double Modulo(double a, double b)
{
    // The remainder takes the sign of the first operand: -7 % 3 gives -1, not 2.
    return std::fmod(a, b);
}
double Pow(double a, double b)
{
    return std::pow(a, b);
}
// The base is the first argument: log(2, 8) gives 3.
double LogBase(double base, double x)
{
    return std::log(x) / std::log(base);
}
double Atan2(double y, double x)
{
    return std::atan2(y, x);
}
double Min(double a, double b)
{
    // A comparison with not-a-number is false, so the first operand is the answer then; Max does
    // the same.
    return a > b ? b : a;
}
double Max(double a, double b)
{
    return b > a ? b : a;
}
double Hypot(double a, double b)
{
    return std::hypot(a, b);
}

struct NamedFunction {
    const char* name;
    Routine routine;
    int arity;
};

// The names a formula can call, stored in lower case to match what Lower makes of the text. The
// arity decides how many arguments Parser::Call demands, so it must agree with the Unary or Binary
// wrapper beside it.
constexpr NamedFunction kFunctions[] = {
    {"pow", Binary<Pow>, 2},     {"abs", Unary<Abs>, 1},      {"sign", Unary<Sign>, 1},   {"trunc", Unary<Trunc>, 1},
    {"int", Unary<Trunc>, 1},    {"ceil", Unary<Ceil>, 1},    {"floor", Unary<Floor>, 1}, {"round", Unary<Round>, 1},
    {"sqrt", Unary<Sqrt>, 1},    {"exp", Unary<Exp>, 1},      {"log2", Unary<Log2>, 1},   {"log10", Unary<Log10>, 1},
    {"ln", Unary<Ln>, 1},        {"log", Binary<LogBase>, 2}, {"rad", Unary<Rad>, 1},     {"deg", Unary<Deg>, 1},
    {"sin", Unary<Sin>, 1},      {"cos", Unary<Cos>, 1},      {"tan", Unary<Tan>, 1},     {"sinh", Unary<Sinh>, 1},
    {"cosh", Unary<Cosh>, 1},    {"tanh", Unary<Tanh>, 1},    {"asin", Unary<Asin>, 1},   {"acos", Unary<Acos>, 1},
    {"atan", Unary<Atan>, 1},    {"atan2", Binary<Atan2>, 2}, {"min", Binary<Min>, 2},    {"max", Binary<Max>, 2},
    {"hypot", Binary<Hypot>, 2},
};

// The operators, which no name reaches.
constexpr FunctionEntry kNegate{Unary<Negate>, 1, true};
constexpr FunctionEntry kAdd{Binary<Add>, 2, true};
constexpr FunctionEntry kSubtract{Binary<Subtract>, 2, true};
constexpr FunctionEntry kMultiply{Binary<Multiply>, 2, true};
constexpr FunctionEntry kDivide{Binary<Divide>, 2, true};
constexpr FunctionEntry kModulo{Binary<Modulo>, 2, true};
constexpr FunctionEntry kPower{Binary<Pow>, 2, true};

struct ScaleSuffix {
    char letter;
    double scale;
};

// Case matters here, unlike in names: 5M is 5000000 and 5m is 0.005.
constexpr ScaleSuffix kSuffixes[] = {
    {'E', 1e18}, {'P', 1e15},    {'T', 1e12}, {'G', 1e9},   {'M', 1e6},   {'k', 1e3},
    {'m', 1e-3}, {'\xB5', 1e-6}, {'n', 1e-9}, {'p', 1e-12}, {'f', 1e-15}, {'a', 1e-18},
};

// Changes ASCII letters only, whatever the locale. Both storing and looking up a name go through
// it, so the keys agree.
std::string Lower(const std::string& name)
{
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The value 99 is above every base in use, so a single comparison with the base rejects both
// foreign characters and digits too large for it.
int DigitValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

} // namespace

// ---- Parser ------------------------------------------------------------------
// Recursive descent over the levels sum, product, power and unary; items are
// appended as soon as they are complete, which gives the postfix order.

class Expression::Parser {
public:
    Parser(Expression& expression, const char* text) : m_expression(expression), m_p(text) {}

    bool Run() { return Sum() && *m_p == '\0'; }

private:
    // Counts the levels open at this moment, not the total: leaving a level lowers the count
    // again, so a long flat sum never reaches the limit.
    struct DepthGuard {
        explicit DepthGuard(int& depth) : depth(++depth) {}
        ~DepthGuard() { --depth; }
        int& depth;
    };

    // Meaningful right after an operand was parsed: in postfix order its last item is the root of
    // that operand, and a function item answers for all of its operands.
    bool LastIsConstant() const
    {
        return !m_expression.m_program.empty() && m_expression.m_program.back()->IsConstant();
    }
    void Append(std::unique_ptr<StackItem> item) { m_expression.m_program.push_back(std::move(item)); }
    void AppendFunction(const FunctionEntry& entry, bool constantOperands)
    {
        Append(std::make_unique<StackItemFunc>(entry, constantOperands));
    }
    void SkipSpaces()
    {
        while (*m_p == ' ')
            ++m_p;
    }

    // One left-associative level: parses an operand, then an operator and another operand for as
    // long as choose knows the next character. The operator's item goes in after both operands, so
    // 2-3-4 becomes 2 3 - 4 - and gives -5.
    template <bool (Parser::*Operand)(), class Choose>
    bool Chain(Choose choose)
    {
        if (!(this->*Operand)())
            return false;
        bool constant = LastIsConstant();
        while (const FunctionEntry* entry = choose(*m_p)) {
            ++m_p;
            if (!(this->*Operand)())
                return false;
            // Covers everything to the left as well, so in 1+2+x the first sum can fold and the
            // second cannot, while in x+1+2 neither can.
            constant = constant && LastIsConstant();
            AppendFunction(*entry, constant);
        }
        return true;
    }

    bool Sum()
    {
        return Chain<&Parser::Product>(
            [](char c) -> const FunctionEntry* { return c == '+' ? &kAdd : (c == '-' ? &kSubtract : nullptr); });
    }
    bool Product()
    {
        return Chain<&Parser::Power>([](char c) -> const FunctionEntry* {
            return c == '*' ? &kMultiply : (c == '/' ? &kDivide : (c == '%' ? &kModulo : nullptr));
        });
    }
    // Groups from the left too, so 2^3^2 is 64. Signs belong to the operand, so -2^2 is 4 and 2^-1
    // is 0.5.
    bool Power()
    {
        return Chain<&Parser::Unary>([](char c) -> const FunctionEntry* { return c == '^' ? &kPower : nullptr; });
    }

    // Parentheses, call arguments and signs all come back through here, which is why this one
    // place can bound the recursion.
    bool Unary()
    {
        DepthGuard guard(m_depth);
        if (m_depth > kMaxNesting)
            return false;
        SkipSpaces();
        const char c = *m_p;
        // Must come before the decimal branch, which would take the 0 as a complete number and
        // stop at the letter.
        if (c == '0' && (m_p[1] == 'x' || m_p[1] == 'b' || m_p[1] == 'o')) {
            const int base = m_p[1] == 'x' ? 16 : (m_p[1] == 'b' ? 2 : 8);
            m_p += 2;
            return Integer(base);
        }
        if (c == '$') {
            ++m_p;
            return Integer(16);
        }
        if (IsDigit(c) || c == '.')
            return Decimal();
        if (c == '-') {
            ++m_p;
            if (!Unary())
                return false;
            // The operand's last item is still the program's last at this point, so the test has
            // to run before the negation is appended.
            AppendFunction(kNegate, LastIsConstant());
            return true;
        }
        if (c == '+') {
            ++m_p;
            return Unary();
        }
        if (c == '(') {
            ++m_p;
            if (!Sum() || *m_p != ')')
                return false;
            ++m_p;
            SkipSpaces();
            return true;
        }
        if (IsLetter(c) || c == '_')
            return Identifier();
        return false;
    }

    // An unsigned 64-bit number in the base, with an optional sign; values
    // past the largest saturate, and no digits give 0.
    bool Integer(int base)
    {
        const char* p = m_p;
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        uint64_t value = 0;
        bool saturated = false;
        const char* digits = p;
        for (; DigitValue(*p) < base; ++p) {
            const uint64_t digit = static_cast<uint64_t>(DigitValue(*p));
            // Tests by division because the multiplication itself would wrap around.
            if (value > (std::numeric_limits<uint64_t>::max() - digit) / static_cast<uint64_t>(base))
                saturated = true;
            else
                value = value * static_cast<uint64_t>(base) + digit;
        }
        // The position stays before a lone sign, which is then read as an operator: $-(1) compiles
        // as 0 - 1.
        if (p == digits) {
            Append(std::make_unique<StackItemConst>(0.0));
            return true;
        }
        // The negative is taken modulo 2^64, so $-1 becomes 2^64 - 1, about 1.8e19.
        if (saturated)
            value = std::numeric_limits<uint64_t>::max();
        else if (negative)
            value = 0 - value;
        m_p = p;
        Append(std::make_unique<StackItemConst>(static_cast<double>(value)));
        return true;
    }

    // Scans the number by hand to find its end and its rough size, lets from_chars compute the
    // value, then applies an optional scale letter.
    bool Decimal()
    {
        const char* start = m_p;
        const char* p = m_p;
        int integerDigits = 0; // significant ones, for the magnitude of an out-of-range number
        int leadingFractionZeros = 0;
        bool anyDigit = false;
        bool significant = false;
        for (; IsDigit(*p); ++p) {
            anyDigit = true;
            significant = significant || *p != '0';
            integerDigits += significant ? 1 : 0;
        }
        if (*p == '.') {
            for (++p; IsDigit(*p); ++p) {
                anyDigit = true;
                if (!significant && *p == '0')
                    ++leadingFractionZeros;
                significant = significant || *p != '0';
            }
        }
        if (!anyDigit)
            return false;
        long long exponent = 0;
        // An exponent needs at least one digit, otherwise the letter is left in place: 2E3 is
        // 2000, while 2E is 2 with the suffix E, 2e18.
        if ((*p == 'e' || *p == 'E') && (IsDigit(p[1]) || ((p[1] == '+' || p[1] == '-') && IsDigit(p[2])))) {
            ++p;
            const bool negative = *p == '-';
            if (*p == '+' || *p == '-')
                ++p;
            // Further digits are skipped once the exponent reaches a million, which keeps it from
            // overflowing; it only serves the range decision below.
            for (; IsDigit(*p); ++p)
                if (exponent < 1000000)
                    exponent = exponent * 10 + (*p - '0');
            exponent = negative ? -exponent : exponent;
        }
        double value = 0.0;
        const auto [end, error] = std::from_chars(start, p, value, std::chars_format::general);
        if (error == std::errc::result_out_of_range) {
            // from_chars reports overflow and underflow with the same error, so the decimal
            // magnitude tells them apart: 1e400 gives 1 + 400 and becomes infinity, 1e-400 gives 1
            // - 400 and becomes 0.
            const long long magnitude = integerDigits > 0 ? integerDigits + exponent : exponent - leadingFractionZeros;
            value = magnitude > 0 ? HUGE_VAL : 0.0;
        } else if (error != std::errc() || end != p) {
            return false;
        }
        m_p = p;
        SkipSpaces();
        for (const ScaleSuffix& suffix : kSuffixes) {
            if (*m_p == suffix.letter) {
                ++m_p;
                value *= suffix.scale;
                break;
            }
        }
        Append(std::make_unique<StackItemConst>(value));
        return true;
    }

    // A name followed by a parenthesis is always a call; otherwise constants win over variables,
    // so a variable called pi cannot be read by a formula.
    bool Identifier()
    {
        const char* start = m_p;
        while (IsLetter(*m_p) || IsDigit(*m_p) || *m_p == '_')
            ++m_p;
        const std::string name = Lower(std::string(start, m_p));
        SkipSpaces();
        if (*m_p == '(')
            return Call(name);
        // The value is copied into the item, so it can be folded, and a later AddConstant does not
        // change a compiled program.
        if (auto constant = m_expression.m_constants.find(name); constant != m_expression.m_constants.end()) {
            Append(std::make_unique<StackItemConst>(constant->second));
            return true;
        }
        const double* variable = m_expression.FindVariable(name);
        // Only a missing name is created, at 0, so a value the owner set before compiling
        // survives.
        if (!variable && m_expression.m_createVariables)
            variable = m_expression.AddVariable(name, 0.0);
        if (!variable)
            return false;
        // Holds the address, not the value: each evaluation reads what the variable contains then.
        Append(std::make_unique<StackItemVar>(variable));
        return true;
    }

    // Expects the position at the opening parenthesis and takes exactly as many arguments as the
    // function has: max(1) fails for want of a comma, max(1,2,3) for want of the closing
    // parenthesis.
    bool Call(const std::string& name)
    {
        const auto found = m_expression.m_functions.find(name);
        if (found == m_expression.m_functions.end())
            return false;
        const FunctionEntry entry = found->second;
        ++m_p;
        bool constant = true;
        for (int k = 0; k < entry.arity; ++k) {
            if (k > 0) {
                if (*m_p != ',')
                    return false;
                ++m_p;
            }
            if (!Sum())
                return false;
            constant = constant && LastIsConstant();
        }
        if (*m_p != ')')
            return false;
        ++m_p;
        SkipSpaces();
        AppendFunction(entry, constant);
        return true;
    }

    Expression& m_expression;
    const char* m_p;
    int m_depth = 0;
};

// ---- Expression --------------------------------------------------------------

Expression::Expression(bool createVariables) : m_createVariables(createVariables)
{
    GetFunctionTable();
}

Expression::~Expression() = default;

// Resets all names to the built-in set. The program is cleared too, since its variable items would
// point to erased entries.
void Expression::GetFunctionTable()
{
    m_functions.clear();
    m_variables.clear();
    m_constants.clear();
    for (const NamedFunction& function : kFunctions)
        AddFunction(function.name, FunctionEntry{function.routine, function.arity, true});
    AddConstant("pi", 3.141592653589793);
    AddConstant("e", 2.718281828459045);
    Clear();
}

void Expression::Clear()
{
    m_program.clear();
    m_folded = false;
}

// The old program is gone even when the text is null or fails to compile. Variables created before
// an error stay in the map.
bool Expression::Parse(const char* text)
{
    Clear();
    if (!text)
        return false;
    Parser parser(*this, text);
    return parser.Run() && !m_program.empty();
}

// Executes every item in the original order, so the stack ends up as in a plain run and the caller
// gets its result from the same pass.
double* Expression::Fold(std::vector<double>& stack)
{
    double* top = stack.data();
    // The reduced program is built beside the old one, so folding stays
    // linear in the program's length.
    std::vector<std::unique_ptr<StackItem>> reduced;
    reduced.reserve(m_program.size());
    for (auto& owned : m_program) {
        StackItem& item = *owned;
        item.Execute(top);
        if (!item.IsFunction() || !item.IsConstant()) {
            reduced.push_back(std::move(owned));
            continue;
        }
        // Its operands are single constant items by now: inner constant
        // functions were folded before it.
        reduced.resize(reduced.size() - static_cast<size_t>(item.GetItemCount() - 1));
        // For 2*3+x, the items 2 and 3 have been moved over when the product runs; both are
        // dropped and a constant 6 takes their place, leaving 6 x +.
        reduced.push_back(std::make_unique<StackItemConst>(*top));
    }
    m_program = std::move(reduced);
    m_folded = true;
    return top;
}

// An item pushes at most one value, so a stack of one element more than the program's length
// cannot overflow.
bool Expression::Evaluate(double& result, bool noFolding)
{
    if (m_program.empty())
        return false;
    // Element 0 stands below the stack, so the first push lands in element 1.
    std::vector<double> stack(m_program.size() + 1, 0.0);
    double* top = stack.data();
    // A single item has nothing to fold. Once folded, the shorter program runs in the plain loop
    // until Clear resets the flag.
    if (!m_folded && !noFolding && m_program.size() > 1) {
        top = Fold(stack);
    } else {
        for (auto& item : m_program)
            item->Execute(top);
    }
    result = *top;
    return true;
}

// Null when the name is unknown. The pointer may be kept and written through while the entry stays
// in the map, because map nodes do not move.
double* Expression::FindVariable(const std::string& name)
{
    const auto found = m_variables.find(Lower(name));
    return found == m_variables.end() ? nullptr : &found->second;
}

// Overwrites an existing variable in place, so compiled items that point to it see the new value.
double* Expression::AddVariable(const std::string& name, double value)
{
    double& stored = m_variables[Lower(name)];
    stored = value;
    return &stored;
}

void Expression::AddConstant(const std::string& name, double value)
{
    m_constants[Lower(name)] = value;
}

// A compiled program holds its own copy of the entry, so replacing a function affects later
// compilations only.
void Expression::AddFunction(const std::string& name, const FunctionEntry& entry)
{
    m_functions[Lower(name)] = entry;
}

// Folding changes the answer: 2*3 gives null right after Parse and a constant 6 after a folding
// evaluation.
const StackItemConst* Expression::GetSingleConstant() const
{
    return m_program.size() == 1 ? dynamic_cast<const StackItemConst*>(m_program.front().get()) : nullptr;
}

} // namespace MathEvaluator
