#pragma once

// DspGrammer: the grammar of the DSP code language, written once over the
// class that supplies its actions (derived from CDspBase over itself), so
// that the translator and the code colouring accept the same texts.
//
// Matching is ordered choice: alternatives are tried in the order written
// and the first that matches wins; when the sequence around it fails
// later, the choice is not tried again, and actions that have run stay
// done. Blanks and comments (skip_grammar) are skipped before every token,
// keyword, name, literal and look-ahead; nothing is skipped inside them.
//
// Actions fire as their construct finishes matching, so the actions of an
// expression fire in postfix order: a binary operator's action finds its
// left operand below its right one.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include <boost/spirit/include/classic.hpp>

#include "asm/AsmGrammerParts.h"
#include "asm/AsmLexemes.h"
#include "asm/SkipGrammar.h"
#include "dspcode/CDspBase.h"
#include "dspcode/DspLexemes.h"
#include "platform/TextException.h"

namespace dspgrammar {

namespace sp = boost::spirit::classic;

// One rule per word, each beginning with its word as a keyword. At a
// position only the rule of the word standing there can match, so only
// that one is tried: an operand that calls no function tries no keyword.
template <class RuleT>
struct RuleOfWord : sp::parser<RuleOfWord<RuleT>> {
    using self_t = RuleOfWord<RuleT>;
    template <class ScannerT>
    struct result {
        using type = typename sp::match_result<ScannerT, sp::nil_t>::type;
    };

    RuleOfWord(std::span<const std::string_view> wordList, std::span<const RuleT> ruleList)
        : words(wordList), rules(ruleList)
    {
        if (words.size() > 32)
            throw std::length_error("RuleOfWord takes at most 32 words");
        for (std::size_t i = 0; i < words.size(); ++i)
            wordsByFirst[static_cast<unsigned char>(words[i].front())] |= 1u << i;
    }

    template <class ScannerT>
    typename sp::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const
    {
        if (scan.at_end())
            return scan.no_match();
        const std::string_view word(scan.first, asmlex::Name(scan.first, scan.last));
        if (word.empty())
            return scan.no_match();
        // Only the words with the name's first character, in list order.
        for (std::uint32_t candidates = wordsByFirst[static_cast<unsigned char>(word.front())]; candidates;
             candidates &= candidates - 1) {
            const auto i = static_cast<std::size_t>(std::countr_zero(candidates));
            if (words[i] == word)
                return rules[i].parse(scan);
        }
        return scan.no_match();
    }

    std::span<const std::string_view> words;
    std::span<const RuleT> rules;
    // Bit i: words[i] begins with the character.
    std::array<std::uint32_t, 256> wordsByFirst{};
};

// The punctuation text at the scanner (after blanks), taken with its
// colouring slot; the scanner stays where it was when it is not there.
template <class Actions, class ScannerT>
bool TakePunctuation(const ScannerT& scan, std::string_view text)
{
    if (scan.at_end())
        return false;
    const char* at = scan.first;
    // Most tries fail on the first character, which is looked at alone.
    if (*at != text.front() || static_cast<std::size_t>(scan.last - at) < text.size()
        || std::string_view(at, text.size()) != text)
        return false;
    scan.first = at + text.size();
    Actions::TokenSlot(at, scan.first);
    return true;
}

// A punctuation token: the text, contiguous after the blanks, with the
// colouring's slot. What str_p(text)[TokenSlot] matches, without the
// generic parser's character loop: every operand tries the four prefix
// operators before it.
template <class Actions>
struct Punctuation : sp::parser<Punctuation<Actions>> {
    using self_t = Punctuation<Actions>;
    template <class ScannerT>
    struct result {
        using type = typename sp::match_result<ScannerT, sp::nil_t>::type;
    };

    explicit Punctuation(std::string_view punctuation) : text(punctuation) {}

    template <class ScannerT>
    typename sp::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const
    {
        if (!TakePunctuation<Actions>(scan, text))
            return scan.no_match();
        return scan.create_match(text.size(), sp::nil_t(), scan.first - text.size(), scan.first);
    }

    std::string_view text;
};

// How deep a text may nest. Every level of nesting is a recursion of the
// parser, which may run on a plug-in host's worker thread with a small
// stack. An expression level takes up to about 1 KB of stack (a function
// call in another's argument), a block level about half that, so the
// deepest expression inside the deepest blocks needs some 340 KB and
// leaves the rest of a 512 KB stack to the host. Real programs nest a few
// levels.
//
// Expression levels: the expression in parentheses, in an array index or
// in a function's arguments, and the operand of a prefix operator.
constexpr int kMaxExpressionDepth = 256;
// Block levels: the statements of a stage, hop or loop block.
constexpr int kMaxBlockDepth = 256;

// A rule parsed one level deeper: the level is counted in depth while the
// rule parses, and a text that would go beyond the limit is refused with
// the message, which ends the whole parse.
template <class RuleT>
struct Nested : sp::parser<Nested<RuleT>> {
    using self_t = Nested<RuleT>;
    template <class ScannerT>
    struct result {
        using type = typename sp::match_result<ScannerT, sp::nil_t>::type;
    };

    Nested(const RuleT& subject, int& depth, int limit, const char* message)
        : rule(subject), level(depth), maximum(limit), refusal(message)
    {}

    template <class ScannerT>
    typename sp::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const
    {
        if (level >= maximum) {
            CString text;
            text.Format("%s nested deeper than %d levels", refusal, maximum);
            throw CTextException(text);
        }
        // Restored also when an action throws.
        struct Level {
            int& depth;
            explicit Level(int& d) : depth(d) { ++depth; }
            ~Level() { --depth; }
        } inside(level);
        return rule.parse(scan);
    }

    const RuleT& rule;
    int& level;
    int maximum;
    const char* refusal;
};

using Action = void (*)(const char*, const char*);

// The built-in functions in the order the grammar tries them.
template <class Actions>
struct BuiltinFunction {
    std::string_view name;
    int arguments;
    Action action;
};

template <class Actions>
constexpr BuiltinFunction<Actions> kBuiltinFunctions[] = {
    {"pow", 2, &Actions::PowAction},       {"sign", 1, &Actions::SignAction}, {"abs", 1, &Actions::AbsAction},
    {"exp", 1, &Actions::ExpAction},       {"sqrt", 1, &Actions::SqrtAction}, {"log10", 1, &Actions::Log10Action},
    {"log2", 1, &Actions::Log2Action},     {"ln", 1, &Actions::LnAction},     {"rndint", 1, &Actions::RndIntAction},
    {"round", 1, &Actions::RndIntAction},  {"int", 1, &Actions::IntAction},   {"trunc", 1, &Actions::TruncAction},
    {"floor", 1, &Actions::FloorAction},   {"ceil", 1, &Actions::CeilAction}, {"float", 1, &Actions::FloatAction},
    {"double", 1, &Actions::DoubleAction}, {"bool", 1, &Actions::BoolAction}, {"sin1", 1, &Actions::Sin1Action},
    {"cos1", 1, &Actions::Cos1Action},     {"tan1", 1, &Actions::Tan1Action}, {"max", 2, &Actions::MaxAction},
    {"min", 2, &Actions::MinAction},
};

constexpr std::size_t kBuiltinFunctionCount = 22;

// The binary operators of one precedence level, in the order they are
// tried: a shorter operator before a longer one that begins with it.
template <class Actions>
struct BinaryOperator {
    std::string_view text;
    Action action;
};

// The levels, loosest first. Every level is left-associative; the
// comparisons and the bitwise operators share one level, which binds
// tighter than "+" and "-". The conditional "a ? b : c" binds loosest of
// all and is read by the parser itself.
template <class Actions>
constexpr BinaryOperator<Actions> kShiftOperators[] = {{"<<", &Actions::ShiftLeftAction},
                                                       {">>", &Actions::ShiftRightAction},
                                                       {">>>", &Actions::ArithmeticShiftRightAction}};
template <class Actions>
constexpr BinaryOperator<Actions> kAdditiveOperators[] = {{"+", &Actions::AddAction}, {"-", &Actions::SubtractAction}};
template <class Actions>
constexpr BinaryOperator<Actions> kRelationalOperators[] = {
    {"<", &Actions::LessAction},          {"<=", &Actions::LessEqualAction}, {">", &Actions::GreaterAction},
    {">=", &Actions::GreaterEqualAction}, {"==", &Actions::EqualAction},     {"!=", &Actions::NotEqualAction},
    {"&", &Actions::AndAction},           {"|", &Actions::OrAction},         {"~", &Actions::XorAction}};
template <class Actions>
constexpr BinaryOperator<Actions> kMultiplicativeOperators[] = {
    {"%", &Actions::ModuloAction}, {"*", &Actions::MultiplyAction}, {"/", &Actions::DivideAction}};
template <class Actions>
constexpr BinaryOperator<Actions> kPowerOperators[] = {{"^", &Actions::PowAction}};

template <class Actions>
constexpr std::span<const BinaryOperator<Actions>> kBinaryLevels[] = {
    kShiftOperators<Actions>, kAdditiveOperators<Actions>, kRelationalOperators<Actions>,
    kMultiplicativeOperators<Actions>, kPowerOperators<Actions>};

// An expression: operands (the operand rule) joined by the binary
// operators and the conditional, read by precedence climbing. After an
// operand the levels are tried from the tightest down to the loosest the
// caller reads; an operator whose right operand matches is taken, and its
// level is tried again after that operand. An operator whose right
// operand fails is given back, and the next operator is tried at the same
// place, as an ordered choice of one rule per level would: the actions
// and slots that fire are those of the rule per level, in the same order.
// A run of operators costs one loop pass each, not a call per level.
template <class Actions, class RuleT>
struct OperatorExpression : sp::parser<OperatorExpression<Actions, RuleT>> {
    using self_t = OperatorExpression<Actions, RuleT>;
    template <class ScannerT>
    struct result {
        using type = typename sp::match_result<ScannerT, sp::nil_t>::type;
    };

    static constexpr int kLevelCount = static_cast<int>(std::size(kBinaryLevels<Actions>));

    explicit OperatorExpression(const RuleT& operandRule) : operand(operandRule) {}

    template <class ScannerT>
    typename sp::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const
    {
        scan.at_end(); // skips the blanks before the expression
        const char* first = scan.first;
        if (!Conditional(scan))
            return scan.no_match();
        return scan.create_match(static_cast<std::size_t>(scan.first - first), sp::nil_t(), first, scan.first);
    }

private:
    // Operands joined by the operators of levels lowest to the tightest;
    // false, with the scanner where it started, when no operand matches.
    // Only the operators that begin with the character after an operand
    // can match there: their levels are looked up, and the others are
    // never tried.
    template <class ScannerT>
    bool Binary(const ScannerT& scan, int lowest) const
    {
        if (!operand.parse(scan))
            return false;
        // Levels above the one last taken are not tried again.
        unsigned levelsLeft = (1u << kLevelCount) - (1u << lowest);
        for (;;) {
            if (scan.at_end())
                return true;
            const char* start = scan.first;
            unsigned levels = LevelsByFirst()[static_cast<unsigned char>(*start)] & levelsLeft;
            bool taken = false;
            while (levels && !taken) {
                const int level = std::bit_width(levels) - 1;
                for (const BinaryOperator<Actions>& op : kBinaryLevels<Actions>[level]) {
                    if (op.text.front() != *start || !TakePunctuation<Actions>(scan, op.text))
                        continue;
                    if (Binary(scan, level + 1)) {
                        op.action(start, scan.first);
                        taken = true;
                        break;
                    }
                    scan.first = start;
                }
                if (!taken)
                    levels &= ~(1u << level);
                levelsLeft = (2u << level) - (1u << lowest);
            }
            if (!taken)
                return true;
        }
    }

    // Bit L: level L has an operator that begins with the character.
    static const std::array<unsigned, 256>& LevelsByFirst()
    {
        static constexpr std::array<unsigned, 256> levels = [] {
            std::array<unsigned, 256> table{};
            for (int level = 0; level < kLevelCount; ++level) {
                for (const BinaryOperator<Actions>& op : kBinaryLevels<Actions>[level])
                    table[static_cast<unsigned char>(op.text.front())] |= 1u << level;
            }
            return table;
        }();
        return levels;
    }

    // The binary operators of every level, then any "? b : c" after them,
    // each joined to all that stands before it.
    template <class ScannerT>
    bool Conditional(const ScannerT& scan) const
    {
        if (!Binary(scan, 0))
            return false;
        for (;;) {
            scan.at_end();
            const char* start = scan.first;
            if (!(TakePunctuation<Actions>(scan, "?") && Binary(scan, 0) && TakePunctuation<Actions>(scan, ":")
                  && Binary(scan, 0))) {
                scan.first = start;
                return true;
            }
            Actions::ConditionalAction(start, scan.first);
        }
    }

    const RuleT& operand;
};

constexpr std::string_view kOutputKeywords[] = {"streamout",       "polyout",       "monoout",
                                                "streamdoubleout", "polydoubleout", "monodoubleout",
                                                "streamboolout",   "polyboolout",   "polyintout"};
constexpr std::string_view kInputKeywords[] = {"streamin",       "polyin",       "monoin",
                                               "streamdoublein", "polydoublein", "monodoublein",
                                               "streamboolin",   "polyboolin",   "polyintin"};
constexpr std::string_view kArrayInputKeywords[] = {"memin", "floatarrayin"};

} // namespace dspgrammar

// Where a parse enters the grammar: the whole program, or one of the
// pieces a program is a sequence of, so that a colouring can parse a text
// piece by piece and keep what each piece gave: the compatibility
// directives (with the predefined names after them), one declaration, one
// top-level statement.
enum class DspGrammarEntry { Program, Directives, Declaration, Statement };

template <class Actions>
class DspGrammer : public boost::spirit::classic::grammar<DspGrammer<Actions>> {
public:
    explicit DspGrammer(DspGrammarEntry entry = DspGrammarEntry::Program) : m_entry(entry) {}

    template <class ScannerT>
    struct definition {
        using Rule = boost::spirit::classic::rule<ScannerT>;

        explicit definition(const DspGrammer& self);
        const Rule& start() const
        {
            switch (entry) {
            case DspGrammarEntry::Directives: return directives;
            case DspGrammarEntry::Declaration: return declaration;
            case DspGrammarEntry::Statement: return top_statement;
            case DspGrammarEntry::Program: break;
            }
            return program;
        }

        DspGrammarEntry entry;
        // The program and its declarations.
        Rule program, directives, top_statement, compatibility_directive, declaration;
        Rule new_scalar_name, new_array_name, array_size_suffix;
        Rule float_literal, double_literal, int_literal, bool_literal;
        Rule float_initialiser, double_initialiser, int_initialiser, bool_initialiser;
        Rule float_random_initialiser, double_random_initialiser, int_random_initialiser;
        Rule float_declarator, double_declarator, int_declarator, bool_declarator;
        // Statements.
        Rule block_statement, nested_statement, stage_block, hop_block, loop_block;
        Rule assignment, assignment_operator, target_channel_set, target_channel_single;
        // Expressions, lowest precedence first.
        Rule expression, unary_expression, primary;
        Rule nested_expression, prefix_operand;
        Rule scalar_name, array_name, channel_set, channel_single;
        Rule function_call, one_argument, two_arguments;
        std::array<Rule, dspgrammar::kBuiltinFunctionCount> functions;
        std::array<std::string_view, dspgrammar::kBuiltinFunctionCount> functionNames;
    };

private:
    DspGrammarEntry m_entry;
};

template <class Actions>
template <class ScannerT>
DspGrammer<Actions>::definition<ScannerT>::definition(const DspGrammer& self) : entry(self.m_entry)
{
    namespace sp = boost::spirit::classic;
    using asmgrammar::MakeToken;
    using dspgrammar::Action;
    using Scan = ScannerT;
    static_assert(std::size(dspgrammar::kBuiltinFunctions<Actions>) == dspgrammar::kBuiltinFunctionCount);

    // Punctuation, each with the colouring's slot.
    auto token = [](const char* text) { return dspgrammar::Punctuation<Actions>(text); };
    auto keyword = [](std::string_view word) { return asmgrammar::KeywordToken<Scan>(word); };
    auto anyKeyword = [](std::span<const std::string_view> words) { return asmgrammar::AnyKeywordToken<Scan>(words); };
    auto lexeme = [](std::size_t (*match)(const char*, const char*)) { return asmgrammar::LexemeToken<Scan>(match); };
    const auto nameChar = sp::chset_p("a-zA-Z0-9_");
    const auto digit = sp::range_p('0', '9');

    // Names. A new name is none of the register names, none of the wave
    // names while they are reserved, and in neither table; a known name is
    // the longest entry of its table, standing as a whole word.
    auto identifier = MakeToken([](const char* first, const Scan& scan) -> std::size_t {
        const std::size_t n = asmlex::Name(first, scan.last);
        const std::string_view name(first, n);
        if (n == 0 || dsplex::IsRegisterName(name) || (Actions::WaveNamesReserved() && dsplex::IsWaveName(name))
            || Actions::ScalarNames().Contains(name) || Actions::ArrayNames().Contains(name))
            return 0;
        return n;
    });
    auto scalarEntry = MakeToken(
        [](const char* first, const Scan& scan) { return Actions::ScalarNames().LongestAt(first, scan.last); });
    auto arrayEntry = MakeToken(
        [](const char* first, const Scan& scan) { return Actions::ArrayNames().LongestAt(first, scan.last); });
    auto setCompatibility = [](const char*, const char*) { Actions::SetCompatibilityMode(Actions::Compatibility308); };

    new_scalar_name = (identifier >> ~sp::eps_p('['))[&Actions::AddScalarName][&Actions::DeclaredNameAction];
    new_array_name = (identifier >> sp::eps_p('['))[&Actions::AddArrayName][&Actions::DeclaredNameAction];
    scalar_name = scalarEntry >> ~sp::eps_p(nameChar);
    array_name = arrayEntry >> ~sp::eps_p(nameChar) >> sp::eps_p('[');

    // The program.
    compatibility_directive =
        (sp::ch_p('#') >> keyword("COMPATIBILITY_3_0_8"))[setCompatibility][&Actions::CompatibilityAction];
    program = *compatibility_directive >> sp::eps_p[&Actions::PredefinedNamesAction] >> *declaration
              >> *(stage_block | assignment | hop_block | loop_block);
    // The program's pieces, each as the program's loops try it.
    directives = *compatibility_directive >> sp::eps_p[&Actions::PredefinedNamesAction];
    top_statement = stage_block | assignment | hop_block | loop_block;

    // Declarations.
    float_literal = lexeme(dsplex::FloatLiteral);
    double_literal = lexeme(dsplex::DoubleLiteral);
    int_literal = lexeme(dsplex::IntLiteral);
    bool_literal = keyword("true") | keyword("false");
    auto lanesOf = [&](const Rule& literal) {
        return (literal
                | (token("{") >> literal >> token(",") >> literal >> token(",") >> literal >> token(",") >> literal
                   >> token("}")))[static_cast<Action>(&Actions::InitialValueSlot)];
    };
    auto randomOf = [&](const Rule& literal) {
        return keyword("rand")[static_cast<Action>(&Actions::RandKeywordSlot)] >> token("(")
               >> !(literal >> !(token(",") >> literal)) >> token(")");
    };
    float_initialiser = lanesOf(float_literal);
    double_initialiser = lanesOf(double_literal);
    int_initialiser = lanesOf(int_literal);
    bool_initialiser = lanesOf(bool_literal);
    float_random_initialiser = randomOf(float_literal);
    double_random_initialiser = randomOf(double_literal);
    int_random_initialiser = randomOf(int_literal);

    array_size_suffix = token("[") >> lexeme(dsplex::ArraySize)[&Actions::ArraySizeAction] >> token("]");
    // The array form first: it needs "[" after the name.
    auto declaratorOf = [&](const Rule& initialiser, const Rule& random) {
        return ((new_array_name >> array_size_suffix
                 >> !((token("=")
                       >> (random | initialiser))[&Actions::InitialiserAction]))[&Actions::NextDeclaratorAction])
               | ((new_scalar_name
                   >> !((token("=") >> initialiser)[&Actions::InitialiserAction]))[&Actions::NextDeclaratorAction]);
    };
    float_declarator = declaratorOf(float_initialiser, float_random_initialiser);
    double_declarator = declaratorOf(double_initialiser, double_random_initialiser);
    int_declarator = declaratorOf(int_initialiser, int_random_initialiser);
    bool_declarator =
        ((new_array_name >> array_size_suffix
          >> !((token("=") >> bool_initialiser)[&Actions::InitialiserAction]))[&Actions::NextDeclaratorAction])
        | ((new_scalar_name
            >> !((token("=") >> bool_initialiser)[&Actions::InitialiserAction]))[&Actions::NextDeclaratorAction]);

    auto portKeyword = [&](std::span<const std::string_view> words) {
        return anyKeyword(words)[static_cast<Action>(&Actions::PortKeywordSlot)][&Actions::TypeKeywordAction];
    };
    auto typeKeyword = [&](std::string_view word) {
        return keyword(word)[static_cast<Action>(&Actions::TypeKeywordSlot)][&Actions::TypeKeywordAction];
    };
    declaration =
        (portKeyword(dspgrammar::kOutputKeywords) >> (new_scalar_name[&Actions::NextDeclaratorAction] % token(","))
         >> token(";"))
        | (portKeyword(dspgrammar::kInputKeywords) >> (new_scalar_name[&Actions::NextDeclaratorAction] % token(","))
           >> token(";"))
        | (portKeyword(dspgrammar::kArrayInputKeywords)
           >> ((new_array_name >> array_size_suffix)[&Actions::NextDeclaratorAction] % token(",")) >> token(";"))
        | (typeKeyword("float") >> (float_declarator % token(",")) >> token(";"))
        | (typeKeyword("double") >> (double_declarator % token(",")) >> token(";"))
        | (typeKeyword("int") >> (int_declarator % token(",")) >> token(";"))
        | (typeKeyword("bool") >> (bool_declarator % token(",")) >> token(";"));

    // Statements. Stage blocks stand only at the top level.
    auto blockKeyword = [&](std::string_view word) {
        return keyword(word)[static_cast<Action>(&Actions::BlockKeywordSlot)];
    };
    block_statement = assignment | hop_block | loop_block;
    nested_statement =
        dspgrammar::Nested<Rule>(block_statement, Actions::BlockDepth(), dspgrammar::kMaxBlockDepth, "Blocks");
    stage_block = blockKeyword("stage") >> token("(") >> lexeme(dsplex::StageNumber)[&Actions::StageBeginAction]
                  >> token(")") >> token("{") >> *nested_statement >> token("}")[&Actions::StageEndAction];
    hop_block = blockKeyword("hop") >> token("(")
                >> (lexeme(dsplex::HopSize) >> ~sp::eps_p(nameChar))[&Actions::HopBeginAction] >> token(")")
                >> token("{") >> *nested_statement >> token("}")[&Actions::HopEndAction];
    loop_block = blockKeyword("loop") >> token("(")
                 >> ((lexeme(dsplex::LoopCount)[&Actions::LoopCountAction] >> token(")"))
                     | (expression[&Actions::LoopTermAction] >> token(")")))
                 >> token("{")[&Actions::LoopBeginAction] >> *nested_statement >> token("}")[&Actions::LoopEndAction];

    // Assignments: the scalar form first.
    target_channel_set =
        token("{") >> (lexeme(dsplex::ChannelDigit)[&Actions::TargetChannelSetAction] % token(",")) >> token("}");
    target_channel_single = token("(") >> lexeme(dsplex::ChannelDigit)[&Actions::TargetChannelAction] >> token(")");
    assignment_operator = (token("=") | (token("+") >> token("=")) | (token("-") >> token("="))
                           | (token("*") >> token("=")) | (token("/") >> token("=")) | (token("&") >> token("="))
                           | (token("|") >> token("=")) | (token("~") >> token("=")) | (token("%") >> token("="))
                           | (token("^") >> token("=")))[&Actions::AssignmentOperatorAction];
    assignment = ((scalar_name[&Actions::TargetNameAction] >> !target_channel_set >> !target_channel_single
                   >> assignment_operator >> expression >> token(";"))[&Actions::AssignmentAction])
                 | ((array_name[&Actions::TargetNameAction] >> token("[") >> expression >> token("]")
                     >> !target_channel_set >> !target_channel_single >> assignment_operator >> expression
                     >> token(";"))[&Actions::ArrayAssignmentAction]);

    // Expressions: operands joined by operators (OperatorExpression).
    expression = dspgrammar::OperatorExpression<Actions, Rule>(unary_expression);
    // A sign directly before a digit or "." belongs to a literal.
    unary_expression = (token("+") >> ~sp::eps_p(digit | '.') >> prefix_operand)
                       | (token("-") >> ~sp::eps_p(digit | '.') >> prefix_operand)[&Actions::NegateAction]
                       | ((token("!") | token("~")) >> ~sp::eps_p('=') >> prefix_operand)[&Actions::NotAction]
                       | primary;
    auto nested = [](const Rule& rule) {
        return dspgrammar::Nested<Rule>(rule, Actions::ExpressionDepth(), dspgrammar::kMaxExpressionDepth,
                                        "Expressions");
    };
    prefix_operand = nested(unary_expression);
    nested_expression = nested(expression);

    channel_set = token("{") >> (lexeme(dsplex::ChannelDigit)[&Actions::ChannelSetAction] % token(",")) >> token("}");
    channel_single = token("(") >> lexeme(dsplex::ChannelDigit)[&Actions::ChannelAction] >> token(")");
    // Names begin with a letter or "_", literals with a digit, "." or a
    // sign: the names, which most operands are, are tried first.
    primary = function_call
              | (scalar_name[&Actions::ScalarNameAction] >> !channel_set >> !channel_single)[&Actions::ScalarReadAction]
              | (array_name[&Actions::ArrayNameAction] >> token("[") >> nested_expression >> token("]") >> !channel_set
                 >> !channel_single)[&Actions::ArrayReadAction]
              | (float_literal >> ~sp::eps_p(digit))[&Actions::FloatLiteralAction]
              | double_literal[&Actions::DoubleLiteralAction] | (token("(") >> nested_expression >> token(")"));

    // Function names are not reserved: "name(" tries the call first.
    one_argument = token("(") >> nested_expression >> token(")");
    two_arguments = token("(") >> nested_expression >> token(",") >> nested_expression >> token(")");
    for (std::size_t i = 0; i < functions.size(); ++i) {
        const auto& function = dspgrammar::kBuiltinFunctions<Actions>[i];
        const Rule& arguments = function.arguments == 2 ? two_arguments : one_argument;
        functions[i] =
            (keyword(function.name)[static_cast<Action>(&Actions::FunctionNameSlot)] >> arguments)[function.action];
        functionNames[i] = function.name;
    }
    function_call = dspgrammar::RuleOfWord<Rule>(functionNames, functions);
}

// Runs the grammar over [first, last) with the skip grammar between tokens
// and returns where it stopped: last when the whole text matched (trailing
// blanks and comments included), otherwise the first character of the
// first construct that did not match. The grammar objects are built on the
// first parse and kept.
template <class Actions>
const char* ParseDspCode(const char* first, const char* last)
{
    namespace sp = boost::spirit::classic;
    using Policies = sp::scanner_policies<asmgrammar::SkipPolicy>;
    static const DspGrammer<Actions> grammar;
    static const skip_grammar skipper;
    const char* cursor = first;
    sp::scanner<const char*, Policies> scan(cursor, last, Policies(asmgrammar::SkipPolicy(skipper)));
    // The program always matches; what stands after it must be blanks.
    const char* stop = grammar.parse(scan) ? cursor : first;
    return sp::parse(stop, last, *skipper).stop;
}

// Parses one piece of a program (DspGrammarEntry) at first, as the
// program's loop would try it there, and returns the position just past
// the piece, or null when no piece of that kind stands at first. Actions
// that ran before a failure stay done, as in a whole parse.
template <class Actions>
const char* ParseDspCodePiece(DspGrammarEntry entry, const char* first, const char* last)
{
    namespace sp = boost::spirit::classic;
    using Policies = sp::scanner_policies<asmgrammar::SkipPolicy>;
    static const DspGrammer<Actions> grammars[] = {
        DspGrammer<Actions>(DspGrammarEntry::Program), DspGrammer<Actions>(DspGrammarEntry::Directives),
        DspGrammer<Actions>(DspGrammarEntry::Declaration), DspGrammer<Actions>(DspGrammarEntry::Statement)};
    static const skip_grammar skipper;
    const char* cursor = first;
    sp::scanner<const char*, Policies> scan(cursor, last, Policies(asmgrammar::SkipPolicy(skipper)));
    return grammars[static_cast<int>(entry)].parse(scan) ? cursor : nullptr;
}

// The position of the first character at or after first that is neither
// blank nor inside a comment.
inline const char* SkipDspBlanks(const char* first, const char* last)
{
    static const skip_grammar skipper;
    return boost::spirit::classic::parse(first, last, *skipper).stop;
}
