/*
 * Turns assembly source text into calls on an action object, using one set of rules that is built
 * once and then reused. ParseAssembly points the grammar at the action object and runs the program
 * rule: compatibility directives first, then items, where an item is a section switch, a
 * declaration or a statement. For an instruction, the mnemonic selects rows of the encoding table,
 * and each row names an operand form to try; the first that fits is passed to Encode. The action
 * object also holds state the rules read while matching, namely the declared names, constant
 * symbols, section and mode, so earlier text decides how later text is read.
 */
#pragma once

// AsmGrammer: the grammar of the assembly language, written once over the
// class that supplies its actions, so that the assembler (CAsmCompiler)
// and the code editor's syntax colouring share every rule.
//
// Matching is ordered choice: alternatives are tried in the order written
// and the first that matches wins; when the sequence around it fails
// later, the choice is not tried again. Actions run as soon as their part
// has matched, even when an enclosing alternative fails afterwards, which
// is why every operand form begins with ResetStatement and every address
// with BeginMemory.
//
// The action class derives from CAsmBase<itself> and provides
//   predicates  IsWideForm(), SectionApplies()
//   text actions (first, last) for the declarations, labels, stages and
//     operand parts (see the rules below), SetLane(lane, first, last),
//   Encode(const AsmEncoding& row) for a complete instruction.
// Actions are skipped while CAsmBase::AreActionsOn() is false: the
// statements of a section for the other target must match but do nothing.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include <boost/spirit/include/classic.hpp>
#include <boost/spirit/include/classic_if.hpp>

#include "asm/AsmGrammerParts.h"
#include "asm/AsmLexemes.h"
#include "asm/CAsmBase.h"

template <class Actions>
class AsmGrammer : public boost::spirit::classic::grammar<AsmGrammer<Actions>> {
public:
    // The action object of the next parse; borrowed.
    void SetActions(Actions* actions) const { m_actions = actions; }

    // Spirit classic looks for a nested template of this name, instantiates it for the scanner
    // type in use and enters it through start().
    template <class ScannerT>
    struct definition;

private:
    // The rules keep the address of this member, not its value, so a definition built during one
    // parse works with the object set for the next. It must be set before a parse starts, because
    // predicates and actions dereference it without a null test. It is mutable because
    // ParseAssembly keeps the grammar as a const object.
    mutable Actions* m_actions = nullptr;
};

template <class Actions>
template <class ScannerT>
struct AsmGrammer<Actions>::definition {
    using Rule = boost::spirit::classic::rule<ScannerT>;
    using Scan = ScannerT;

    // The instruction: a mnemonic, then the first of its operand forms
    // that matches, then the encoding action of that form.
    struct Instruction : boost::spirit::classic::parser<Instruction> {
        using self_t = Instruction;
        template <class S>
        struct result {
            using type = typename boost::spirit::classic::match_result<S, boost::spirit::classic::nil_t>::type;
        };

        template <class S>
        typename boost::spirit::classic::parser_result<self_t, S>::type parse(const S& scan) const
        {
            // The at_end call also skips blanks and comments, so scan.first has to be read after
            // it; read earlier, it could point at a blank and no name would be found.
            if (scan.at_end())
                return scan.no_match();
            const char* first = scan.first;
            std::size_t n = asmlex::Name(first, scan.last);
            const auto& mnemonics = asmgrammar::Mnemonics();
            auto found = n ? mnemonics.find(std::string_view(first, n)) : mnemonics.end();
            if (found == mnemonics.end())
                return scan.no_match();
            Actions& actions = **owner;
            // Runs once per known mnemonic, before an operand form has been chosen. ResetStatement
            // runs after it, at the start of each form tried, and a statement that fits no form
            // has still made this call.
            if (actions.AreActionsOn())
                actions.OnMnemonic(first, first + n);
            const char* operands = first + n;
            for (const AsmEncoding& row : found->second) {
                // A row for one mode counts only when it agrees with IsWideForm(). With
                // IsWideForm() false, a Mode64 row gives true != false and is passed over, while a
                // row for the other mode gives false != false and is tried.
                if (row.mode != AsmFormMode::AnyMode && (row.mode == AsmFormMode::Mode64) != actions.IsWideForm())
                    continue;
                // A form that failed may have moved the scanner past some operands, so each
                // attempt starts again directly behind the mnemonic.
                scan.first = operands;
                // Rows are tried in table order and the first fit ends the search, so where two
                // forms accept the same text the earlier row is encoded. Each form includes the
                // closing ";", which keeps a form from winning on only the first of several
                // operands.
                if (forms->at(static_cast<std::size_t>(row.form)).parse(scan)) {
                    if (actions.AreActionsOn())
                        actions.Encode(row);
                    return scan.create_match(static_cast<std::size_t>(scan.first - first),
                                             boost::spirit::classic::nil_t(), first, scan.first);
                }
            }
            scan.first = first;
            return scan.no_match();
        }

        Actions* const* owner;
        // A pointer, because the statement rule stores a copy of this parser before the
        // constructor has filled the forms. The array belongs to the same definition and so lives
        // as long as the rules do.
        const std::array<Rule, asmgrammar::kFormCount>* forms;
    };

    explicit definition(const AsmGrammer& self);

    const Rule& start() const { return program; }

    // The rules are members because a Spirit classic expression refers to a rule by reference.
    // That lets a rule name another that is assigned further down, as program does with item, and
    // requires them to outlive the constructor.
    Rule program, compat_directive, item, section_statement, declaration, statement;
    Rule stage_statement, label_definition;
    // Declarations.
    Rule decl_name, decl_array_name, array_size, const_name;
    Rule float_item, double_item, int_item, bool_item;
    Rule float_lanes, double_lanes, int_lanes, float_random, double_random, int_random;
    // Operands.
    Rule reg32_1, reg32_2, reg64_1, reg64_2, xmm_1, xmm_2, cl_1, cl_2, st_register, st_zero;
    Rule imm32, imm64, imm8, imm3, label_ref;
    Rule memory_operand, element_index, address_expression, address32, address64;
    Rule base, index_register, scaled_index, index_term, displacement, signed_displacement;
    Rule symbol_displacement, begin_memory;
    std::array<Rule, asmgrammar::kFormCount> forms;
};

// Only connects the rules; nothing of the action object is read until a parse runs. The function
// objects stored in the rules capture by value, since they are called long after this constructor
// has returned. The helpers that capture by reference, such as lanesOf and form, are called only
// in here.
template <class Actions>
template <class ScannerT>
AsmGrammer<Actions>::definition<ScannerT>::definition(const AsmGrammer& self)
{
    namespace sp = boost::spirit::classic;
    using asmgrammar::MakeToken;
    using asmgrammar::NextTokenIs;
    using enum AsmForm;
    using Base = CAsmBase<Actions>;

    Actions* const* owner = &self.m_actions;
    auto state = [owner]() -> Actions& { return **owner; };

    // An action of the action class, run with the matched text while
    // actions are on.
    auto act = [owner](void (Actions::*method)(const char*, const char*)) {
        return [owner, method](const char* first, const char* last) {
            Actions& actions = **owner;
            // Tested at each call, not when the rule is built, because setActionsOn changes the
            // switch between items.
            if (actions.AreActionsOn())
                (actions.*method)(first, last);
        };
    };
    auto lane = [owner](int index) {
        return [owner, index](const char* first, const char* last) {
            Actions& actions = **owner;
            if (actions.AreActionsOn())
                actions.SetLane(index, first, last);
        };
    };
    auto predicate = [owner](bool (Actions::*method)() const) {
        return [owner, method]() { return ((**owner).*method)(); };
    };

    // Whole words.
    auto keyword = [](std::string_view word) { return asmgrammar::KeywordToken<Scan>(word); };
    auto anyKeyword = [](std::span<const std::string_view> words) { return asmgrammar::AnyKeywordToken<Scan>(words); };
    auto lexeme = [](std::size_t (*match)(const char*, const char*)) { return asmgrammar::LexemeToken<Scan>(match); };
    auto charRange = [](char low, char high) {
        return MakeToken([low, high](const char* first, const Scan& scan) {
            return asmlex::CharRange(first, scan.last, low, high);
        });
    };

    // Names. A reserved word is a whole register name, "xmm0" to "xmm7", a
    // constant symbol (in compatibility mode not the wavetable names), or
    // "st" before "(".
    auto isReserved = [state](const char* first, std::size_t n, const Scan& scan) {
        std::string_view name(first, n);
        Actions& s = state();
        // A register of kind Cl does not count as a register name in this test.
        if (asmgrammar::IsRegisterName(name))
            return true;
        if (s.ConstantSymbols().Contains(name))
            return !(s.IsCompatibilityMode() && asmgrammar::IsWavetableWord(name));
        // The look-ahead skips blanks, so "st (1)" is read as a register as well, while "st"
        // followed by anything else stays usable as a variable name.
        return name == "st" && NextTokenIs(scan, first + n, '(');
    };
    auto freeName = MakeToken([isReserved](const char* first, const Scan& scan) -> std::size_t {
        std::size_t n = asmlex::Name(first, scan.last);
        return n && !isReserved(first, n, scan) ? n : 0;
    });
    // A declared name is taken before the reserved test. A name that is neither declared nor
    // reserved matches too, so an unknown variable is not refused here but reaches
    // SetMemoryVariable.
    auto declaredOrFree = MakeToken([state, isReserved](const char* first, const Scan& scan) -> std::size_t {
        std::size_t n = asmlex::Name(first, scan.last);
        if (n == 0)
            return 0;
        if (state().DeclaredNames().Contains(first, first + n))
            return n;
        return isReserved(first, n, scan) ? 0 : n;
    });
    // Stricter than freeName about constant symbols, which are refused here in compatibility mode
    // too. It serves label definitions, jump targets and new constants. Labels are not entered in
    // the declared names by these rules, so a jump can name a label before or after its
    // definition.
    auto newName = MakeToken([state](const char* first, const Scan& scan) -> std::size_t {
        std::size_t n = asmlex::Name(first, scan.last);
        std::string_view name(first, n);
        Actions& s = state();
        if (n == 0 || asmgrammar::IsRegisterName(name) || s.ConstantSymbols().Contains(name)
            || s.DeclaredNames().Contains(name))
            return 0;
        return n;
    });
    // A free name not declared yet, with or without "[" after it.
    auto undeclared = [freeName, state](bool array) {
        return MakeToken([freeName, state, array](const char* first, const Scan& scan) -> std::size_t {
            std::size_t n = freeName.match(first, scan);
            if (n == 0 || state().DeclaredNames().Contains(first, first + n))
                return 0;
            // The two variants exclude each other. An item tries its plain form first, and for
            // "a[4]" that form would otherwise match just "a", enter it as declared and leave
            // "[4]" behind, with no second try as an array.
            return NextTokenIs(scan, first + n, '[') == array ? n : 0;
        });
    };
    auto constantSymbol = MakeToken(
        [state](const char* first, const Scan& scan) { return state().ConstantSymbols().LongestAt(first, scan.last); });
    auto registerOf = [](AsmRegisterKind kind) {
        return MakeToken([kind](const char* first, const Scan& scan) -> std::size_t {
            std::size_t n = asmlex::Name(first, scan.last);
            return n && asmgrammar::IsRegisterOfKind(std::string_view(first, n), kind) ? n : 0;
        });
    };
    // Base and index registers: the 32-bit and 64-bit names without "esp"
    // and "rsp"; a base may also be "esp" and is not followed by "*".
    auto addressRegister = [](bool isBase) {
        return MakeToken([isBase](const char* first, const Scan& scan) -> std::size_t {
            std::size_t n = asmlex::Name(first, scan.last);
            std::string_view name(first, n);
            bool known = (asmgrammar::IsRegisterOfKind(name, AsmRegisterKind::Gp32)
                          || asmgrammar::IsRegisterOfKind(name, AsmRegisterKind::Gp64))
                         && name != "esp" && name != "rsp";
            // With "*" behind it, as in "ecx*4", the register is left for the index rules. An x86
            // address cannot use esp as its index, so "[esp+eax]" matches with esp as base, while
            // "[eax+esp]" does not: eax becomes the base and esp is refused as index.
            if (isBase)
                known = (known || name == "esp") && !NextTokenIs(scan, first + n, '*');
            return n && known ? n : 0;
        });
    };
    auto xmmRegister = lexeme(asmlex::XmmRegister);

    // Parse state that belongs to the grammar itself.
    auto addDeclared = [state](const char* first, const char* last) {
        state().DeclaredNames().Add(std::string_view(first, static_cast<std::size_t>(last - first)));
    };
    auto addConstant = [state](const char* first, const char* last) {
        state().ConstantSymbols().Add(std::string_view(first, static_cast<std::size_t>(last - first)));
    };
    auto setSection = [state](int section) {
        return [state, section](const char*, const char*) { state().SetTargetSection(section); };
    };
    auto setActionsOn = [state](bool fromSection) {
        return [state, fromSection](const char*, const char*) {
            Actions& s = state();
            // With fromSection false the actions are simply switched on; with true they follow the
            // section set last.
            s.SetActionsOn(!fromSection || s.SectionApplies());
        };
    };

    // The program.
    compat_directive = (sp::ch_p('#') >> keyword("COMPATIBILITY_3_0_8"))[([state](const char*, const char*) {
        state().SetCompatibilityMode(Base::Compatibility308);
    })][act(&Actions::OnCompatibilityDirective)];
    // The constant names are installed after the directives and before the first item, so the
    // compatibility mode is settled before a name is tested. Directives are accepted only in this
    // leading position. Both repetitions may be empty, so an empty text matches.
    program = *compat_directive >> sp::eps_p[act(&Actions::InstallConstantNames)] >> *item;
    // Actions are switched on first, so that a section statement or a declaration takes effect
    // even after a statement of a section that does not apply. Only the last alternative then lets
    // the section decide. Without the first switch, the state left by a skipped statement would
    // silence the next declaration.
    item = sp::eps_p[setActionsOn(false)]
           >> (section_statement | declaration | (sp::eps_p[setActionsOn(true)] >> statement));

    // The inner action runs before the outer one, so OnSectionStatement already sees the new
    // section. The setting holds until another section statement replaces it.
    section_statement = ((keyword("x86_32") >> ';')[setSection(Base::kSectionX86)]
                         | (keyword("x86_64") >> ';')[setSection(Base::kSectionX64)]
                         | ((keyword("x86") | keyword("x86_32_64") | keyword("x86_64_32"))
                            >> ';')[setSection(Base::kSectionBoth)])[act(&Actions::OnSectionStatement)];

    // Unlike act, this does not test AreActionsOn, so OnStatement also hears of statements whose
    // other actions were skipped. It runs last, after Encode, SetStageAction or DefineLabel.
    auto always = [owner](void (Actions::*method)(const char*, const char*)) {
        return [owner, method](const char* first, const char* last) { ((**owner).*method)(first, last); };
    };
    // A mnemonic can still serve as a label: followed by ":", it fits no operand form, Instruction
    // fails and label_definition gets its turn.
    statement = (Instruction{{}, owner, &forms} | stage_statement | label_definition)[always(&Actions::OnStatement)];
    // The word is matched as plain text because the digit may follow directly: in "stage0" a
    // whole-word test would refuse "stage". Blanks before the digit are accepted too.
    stage_statement = (sp::str_p("stage") >> charRange('0', '3')[act(&Actions::SetStageNumber)]
                       >> ';')[act(&Actions::SetStageAction)];
    // The name is passed on as soon as it is read, but DefineLabel runs only once the ":" has been
    // found.
    label_definition = (newName[act(&Actions::SetLabelName)] >> ':')[act(&Actions::DefineLabel)];

    // Declarations.
    static constexpr std::string_view kStreamInputs[] = {"streamin",       "polyin",       "monoin",
                                                         "streamdoublein", "polydoublein", "monodoublein",
                                                         "polyboolin",     "streamboolin", "polyintin"};
    // These word lists are static because the token keeps a span onto them and reads it during
    // parses, after the constructor has ended.
    static constexpr std::string_view kArrayInputs[] = {"memin", "floatarrayin", "intarrayin"};
    static constexpr std::string_view kStreamOutputs[] = {"streamout",       "polyout",       "monoout",
                                                          "streamdoubleout", "polydoubleout", "monodoubleout",
                                                          "polyboolout",     "streamboolout", "polyintout"};
    auto keywordAction = act(&Actions::SetDeclKeyword);

    // The name is entered before BeginDeclaration runs and stays entered if the rest of the
    // declaration fails. In "float a, a;" the second "a" is therefore refused, the list ends
    // before the comma, and the missing ";" fails the declaration.
    decl_name = undeclared(false)[addDeclared][act(&Actions::BeginDeclaration)];
    decl_array_name = undeclared(true)[addDeclared][act(&Actions::BeginDeclaration)];
    array_size = '[' >> lexeme(asmlex::SizeLiteral)[act(&Actions::SetArraySize)] >> ']';
    // From here on the name matches as a constant symbol and can no longer be declared as a
    // variable or used as a label.
    const_name = newName[addConstant][act(&Actions::OnConstantName)];

    // A single literal sets all lanes in one call; braces need exactly four values and report them
    // as lanes 0 to 3. For "{1,2}" the optional initialiser matches nothing, the "=" is left over,
    // and the declaration fails at its ";".
    auto lanesOf = [&](auto literal) {
        return literal[act(&Actions::SetAllLanes)]
               | ('{' >> literal[lane(0)] >> ',' >> literal[lane(1)] >> ',' >> literal[lane(2)] >> ','
                  >> literal[lane(3)] >> '}');
    };
    // Accepts "rand()", "rand(2)" and "rand(2,5)": an upper bound needs a lower one before it.
    // SetRandomMode runs after the closing parenthesis, when the bounds given have been passed on.
    auto randomOf = [&](auto literal) {
        return (keyword("rand")[act(&Actions::OnRandKeyword)] >> '('
                >> !(literal[act(&Actions::SetRandomLow)] >> !(',' >> literal[act(&Actions::SetRandomHigh)]))
                >> ')')[act(&Actions::SetRandomMode)];
    };
    float_lanes = lanesOf(lexeme(asmlex::FloatLiteral));
    double_lanes = lanesOf(lexeme(asmlex::DoubleLiteral));
    int_lanes = lanesOf(lexeme(asmlex::IntLiteral));
    float_random = randomOf(lexeme(asmlex::FloatLiteral));
    double_random = randomOf(lexeme(asmlex::DoubleLiteral));
    int_random = randomOf(lexeme(asmlex::IntLiteral));

    // The declaring action encloses the whole item, so it runs after the name, the size and any
    // initial values have been reported.
    float_item =
        (decl_name >> !('=' >> float_lanes))[act(&Actions::DeclareFloat)]
        | (decl_array_name >> array_size >> !('=' >> (float_lanes | float_random)))[act(&Actions::DeclareFloatArray)];
    double_item = (decl_name >> !('=' >> double_lanes))[act(&Actions::DeclareDouble)]
                  | (decl_array_name >> array_size
                     >> !('=' >> (double_lanes | double_random)))[act(&Actions::DeclareDoubleArray)];
    int_item = (decl_name >> !('=' >> int_lanes))[act(&Actions::DeclareInt)]
               | (decl_array_name >> array_size >> !('=' >> (int_lanes | int_random)))[act(&Actions::DeclareIntArray)];
    bool_item = (decl_name >> !('=' >> int_lanes))[act(&Actions::DeclareBool)]
                | (decl_array_name >> array_size >> !('=' >> int_lanes))[act(&Actions::DeclareBoolArray)];

    // Each item takes effect as it matches, not at the ";". If "float a, b" lacks its ";", the
    // declaration fails although both variables have already been declared.
    declaration =
        (anyKeyword(kStreamInputs)[keywordAction] >> (decl_name[act(&Actions::DeclareStreamInput)] % ',') >> ';')
        | (anyKeyword(kArrayInputs)[keywordAction]
           >> ((decl_array_name >> array_size)[act(&Actions::DeclareArrayInput)] % ',') >> ';')
        | (keyword("memrefin")[keywordAction] >> (decl_name[act(&Actions::DeclareMemRefInput)] % ',') >> ';')
        | (keyword("memarrayrefin")[keywordAction] >> (decl_name[act(&Actions::DeclareMemArrayRefInput)] % ',') >> ';')
        | (anyKeyword(kStreamOutputs)[keywordAction] >> (decl_name[act(&Actions::DeclareStreamOutput)] % ',') >> ';')
        | (keyword("float")[keywordAction] >> (float_item % ',') >> ';')
        | (keyword("double")[keywordAction] >> (double_item % ',') >> ';')
        | (keyword("int")[keywordAction] >> (int_item % ',') >> ';')
        | (keyword("bool")[keywordAction] >> (bool_item % ',') >> ';')
        | (keyword("__const")[keywordAction] >> (const_name % ',') >> ';');

    // Registers.
    reg32_1 = registerOf(AsmRegisterKind::Gp32)[act(&Actions::SetRegister1)];
    reg32_2 = registerOf(AsmRegisterKind::Gp32)[act(&Actions::SetRegister2)];
    reg64_1 = registerOf(AsmRegisterKind::Gp64)[act(&Actions::SetRegister1)];
    reg64_2 = registerOf(AsmRegisterKind::Gp64)[act(&Actions::SetRegister2)];
    xmm_1 = xmmRegister[act(&Actions::SetRegister1)];
    xmm_2 = xmmRegister[act(&Actions::SetRegister2)];
    cl_1 = keyword("cl")[act(&Actions::SetRegister1)];
    cl_2 = keyword("cl")[act(&Actions::SetRegister2)];
    st_register =
        (keyword("st") >> '(' >> charRange('0', '7')[act(&Actions::SetStIndex)] >> ')')[act(&Actions::OnStRegister)];
    // Carries no action, since the form itself fixes this operand as st(0); only the other operand
    // reports an index.
    st_zero = keyword("st") >> '(' >> charRange('0', '0') >> ')';

    // Immediates and labels.
    auto immediate = act(&Actions::SetImmediate);
    auto immediateSymbol = constantSymbol[act(&Actions::SetImmediateSymbol)];
    // In wide form only a plain literal is accepted. Otherwise a constant symbol may take part in
    // either order: "4+NAME" reports the literal and then the symbol, while "NAME-4" reports the
    // symbol and then the signed literal, which needs no separate "+".
    imm32 = sp::if_p(predicate(&Actions::IsWideForm))[lexeme(asmlex::IntLiteral)[immediate]]
                .else_p[(lexeme(asmlex::IntLiteral)[immediate] >> !('+' >> immediateSymbol))
                        | (immediateSymbol >> !lexeme(asmlex::SignedIntLiteral)[immediate])];
    // The choice is not tried again, so this order relies on the short literal refusing a number
    // that only the 64-bit literal can take whole.
    imm64 = (lexeme(asmlex::ShortIntLiteral)[immediate] >> !('+' >> immediateSymbol))
            | lexeme(asmlex::Int64Literal)[immediate]
            | (immediateSymbol >> !lexeme(asmlex::SignedIntLiteral)[immediate]);
    imm8 = lexeme(asmlex::Imm8)[immediate];
    imm3 = lexeme(asmlex::Imm3)[immediate];
    label_ref = newName[act(&Actions::SetJumpLabel)];

    // Memory operands.
    auto byteOffset = !keyword("byte")[act(&Actions::SetByteOffset)];
    begin_memory = sp::eps_p[act(&Actions::BeginMemory)];
    base = addressRegister(true)[act(&Actions::SetBase)];
    index_register = addressRegister(false)[act(&Actions::SetIndex)];
    auto scale = lexeme(asmlex::Scale)[act(&Actions::SetScale)];
    scaled_index = (index_register >> '*' >> scale) | (scale >> '*' >> index_register);
    // The scaled form has to come first: a plain register would match the "ecx" of "ecx*4" and
    // leave "*4" behind.
    index_term = scaled_index | index_register;
    // A number followed by "*" is a scale, as in "4*ecx", and must not be taken as an offset.
    // SetDisplacement runs after SetByteOffset, and its text includes the word "byte" where that
    // is written.
    displacement =
        (lexeme(asmlex::Displacement) >> byteOffset >> ~sp::eps_p(sp::ch_p('*')))[act(&Actions::SetDisplacement)];
    signed_displacement =
        (lexeme(asmlex::SignedDisplacement) >> byteOffset >> ~sp::eps_p(sp::ch_p('*')))[act(&Actions::SetDisplacement)];
    symbol_displacement = constantSymbol[act(&Actions::SetMemorySymbol)];

    memory_operand = (declaredOrFree[act(&Actions::SetMemoryVariable)] >> !element_index) | address_expression;
    // Behind a variable only an index and an offset may stand, in either order, as in
    // "a[ecx*4+16]" and "a[16+ecx*4]". If the brackets match neither, the optional part matches
    // nothing and the operand form then fails on the "[".
    element_index = '[' >> ((begin_memory >> index_term >> !signed_displacement >> ']')
                            | (begin_memory >> displacement >> !('+' >> index_term) >> ']'));

    // An address is a sum of at most one base, one index term, one
    // displacement and (in 32-bit code) one constant symbol. A displacement
    // after another part carries its own sign; an unscaled index cannot
    // come first.
    {
        // References, because the stored expressions point at the rules themselves and outlive
        // this block.
        const Rule& B = base;
        const Rule& X = index_term;
        const Rule& S = scaled_index;
        const Rule& D = signed_displacement;
        const Rule& F = displacement;
        const Rule& C = symbol_displacement;
        const Rule& Begin = begin_memory;
        auto plus = [](const Rule& part) { return !('+' >> part); };
        // Each alternative spells out one order of the parts up to the "]", so a partly read sum
        // cannot win. For "[eax+8+ecx*4]" the first takes eax, finds no index after the "+", takes
        // +8 and fails on "+ecx*4"; the second starts afresh and takes eax, +8 and ecx*4. In
        // "[eax+ecx]" the first register becomes the base.
        address64 = (Begin >> B >> plus(X) >> !D >> ']') | (Begin >> B >> !D >> plus(X) >> ']')
                    | (Begin >> S >> plus(B) >> !D >> ']') | (Begin >> S >> !D >> plus(B) >> ']')
                    | (Begin >> F >> plus(B) >> plus(X) >> ']') | (Begin >> F >> plus(S) >> plus(B) >> ']');
        // The same sums with the constant symbol allowed in each position. A new kind of part
        // would have to be added here in the same way, once for each place it may take.
        address32 = (Begin >> B >> plus(X) >> !D >> plus(C) >> ']') | (Begin >> B >> !D >> plus(X) >> plus(C) >> ']')
                    | (Begin >> B >> plus(X) >> plus(C) >> !D >> ']') | (Begin >> B >> !D >> plus(C) >> plus(X) >> ']')
                    | (Begin >> B >> plus(C) >> plus(X) >> !D >> ']') | (Begin >> B >> plus(C) >> !D >> plus(X) >> ']')
                    | (Begin >> S >> plus(B) >> !D >> plus(C) >> ']') | (Begin >> S >> !D >> plus(B) >> plus(C) >> ']')
                    | (Begin >> S >> plus(B) >> plus(C) >> !D >> ']') | (Begin >> S >> !D >> plus(C) >> plus(B) >> ']')
                    | (Begin >> S >> plus(C) >> plus(B) >> !D >> ']') | (Begin >> S >> plus(C) >> !D >> plus(B) >> ']')
                    | (Begin >> F >> plus(B) >> plus(X) >> plus(C) >> ']')
                    | (Begin >> F >> plus(S) >> plus(B) >> plus(C) >> ']')
                    | (Begin >> F >> plus(B) >> plus(C) >> plus(X) >> ']')
                    | (Begin >> F >> plus(S) >> plus(C) >> plus(B) >> ']')
                    | (Begin >> F >> plus(C) >> plus(B) >> plus(X) >> ']')
                    | (Begin >> F >> plus(C) >> plus(S) >> plus(B) >> ']')
                    | (Begin >> C >> plus(B) >> plus(X) >> !D >> ']') | (Begin >> C >> plus(S) >> plus(B) >> !D >> ']')
                    | (Begin >> C >> plus(B) >> !D >> plus(X) >> ']') | (Begin >> C >> plus(S) >> !D >> plus(B) >> ']')
                    | (Begin >> C >> !D >> plus(B) >> plus(X) >> ']') | (Begin >> C >> !D >> plus(S) >> plus(B) >> ']');
    }
    address_expression = '[' >> sp::if_p(predicate(&Actions::IsWideForm))[address64].else_p[address32];

    // Operand forms. Each begins by clearing the operand state and ends
    // with ";"; a register in the first position is register 1.
    const Rule& m = memory_operand;
    auto reset = sp::eps_p[act(&Actions::ResetStatement)];
    // The index is the one Instruction uses for a table row, so a new AsmForm value needs a rule
    // below. A Spirit classic rule that was never assigned matches nothing, and rows with that
    // form would be passed over.
    auto form = [&](AsmForm f) -> Rule& { return forms[static_cast<std::size_t>(f)]; };
    form(NoOperands) = reset >> ';';
    form(RM32) = reset >> (reg32_1 | m) >> ';';
    form(M) = reset >> m >> ';';
    form(Imm32) = reset >> imm32 >> ';';
    form(Label) = reset >> label_ref >> ';';
    form(St) = reset >> st_register >> ';';
    form(R32_RM32) = reset >> reg32_1 >> ',' >> (reg32_2 | m) >> ';';
    // Registers are numbered by position, not by order of discovery: in "mov [eax], ecx" the ecx
    // is register 2, and register 1 stays as ResetStatement left it.
    form(RM32_R32) = reset >> (reg32_1 | m) >> ',' >> reg32_2 >> ';';
    form(RM32_CL) = reset >> (reg32_1 | m) >> ',' >> cl_2 >> ';';
    form(CL_RM32) = reset >> cl_1 >> ',' >> (reg32_2 | m) >> ';';
    form(R32_Imm32) = reset >> reg32_1 >> ',' >> imm32 >> ';';
    form(RM32_Imm8) = reset >> (reg32_1 | m) >> ',' >> imm8 >> ';';
    form(RM32_Imm32) = reset >> (reg32_1 | m) >> ',' >> imm32 >> ';';
    form(R32_RM32_Imm32) = reset >> reg32_1 >> ',' >> (reg32_2 | m) >> ',' >> imm32 >> ';';
    form(Xmm_Xmm) = reset >> xmm_1 >> ',' >> xmm_2 >> ';';
    form(Xmm_M) = reset >> xmm_1 >> ',' >> m >> ';';
    form(Xmm_XmmM) = reset >> xmm_1 >> ',' >> (xmm_2 | m) >> ';';
    form(M_Xmm) = reset >> m >> ',' >> xmm_2 >> ';';
    form(XmmM_Xmm) = reset >> (xmm_1 | m) >> ',' >> xmm_2 >> ';';
    form(Xmm_RM32) = reset >> xmm_1 >> ',' >> (reg32_2 | m) >> ';';
    form(RM32_Xmm) = reset >> (reg32_1 | m) >> ',' >> xmm_2 >> ';';
    form(R32_XmmM) = reset >> reg32_1 >> ',' >> (xmm_2 | m) >> ';';
    form(Xmm_Imm8) = reset >> xmm_1 >> ',' >> imm8 >> ';';
    form(Xmm_XmmM_Imm3) = reset >> xmm_1 >> ',' >> (xmm_2 | m) >> ',' >> imm3 >> ';';
    form(Xmm_XmmM_Imm8) = reset >> xmm_1 >> ',' >> (xmm_2 | m) >> ',' >> imm8 >> ';';
    // For "st(0), st(3)" only the 3 is reported, and the mirrored form below does the same for
    // "st(3), st(0)". The text "st(0), st(0)" fits both forms, so the order of the table rows
    // decides.
    form(St0_St) = reset >> st_zero >> ',' >> st_register >> ';';
    form(St_St0) = reset >> st_register >> ',' >> st_zero >> ';';
    form(RM3264) = reset >> (reg32_1 | reg64_1 | m) >> ';';
    form(R64_RM64) = reset >> reg64_1 >> ',' >> (reg64_2 | m) >> ';';
    form(RM64_R64) = reset >> (reg64_1 | m) >> ',' >> reg64_2 >> ';';
    form(R64_Imm64) = reset >> reg64_1 >> ',' >> imm64 >> ';';
    form(RM64_Imm32) = reset >> (reg64_1 | m) >> ',' >> imm32 >> ';';
    form(R64_RM32) = reset >> reg64_1 >> ',' >> (reg32_2 | m) >> ';';
    form(RM3264_Imm32) = reset >> (reg32_1 | reg64_1 | m) >> ',' >> imm32 >> ';';
    form(R3264_RM3264) = reset >> (reg32_1 | reg64_1) >> ',' >> (reg32_2 | reg64_2 | m) >> ';';
    form(RM3264_R3264) = reset >> (reg32_1 | reg64_1 | m) >> ',' >> (reg32_2 | reg64_2) >> ';';
}

// Runs the grammar over [first, last) with the skip grammar between tokens
// and returns where it stopped: last when the whole text matched,
// otherwise the first character of the first item that matched nothing.
// The grammar objects are built on the first parse and kept.
template <class Actions>
const char* ParseAssembly(Actions& actions, const char* first, const char* last)
{
    namespace sp = boost::spirit::classic;
    using Policies = sp::scanner_policies<asmgrammar::SkipPolicy>;
    // There is one grammar for each action class, shared by its calls. As SetActions replaces the
    // object for that grammar, a parse must end before another with the same class begins, also
    // from within an action.
    static const AsmGrammer<Actions> grammar;
    static const skip_grammar skipper;
    grammar.SetActions(&actions);
    // The scanner holds a reference to this variable, so matching moves it. After the parse it
    // stands behind the last complete item, since a failed item is rewound to its start.
    const char* cursor = first;
    sp::scanner<const char*, Policies> scan(cursor, last, Policies(asmgrammar::SkipPolicy(skipper)));
    // The program always matches; what stands after it must be blanks.
    const char* stop = grammar.parse(scan) ? cursor : first;
    // Steps over trailing blanks and comments, so a text that ends in a comment still returns
    // last. For a final "float a" without ";" the result points at the "f" of "float", not at the
    // place where the ";" is missing.
    return sp::parse(stop, last, *skipper).stop;
}
