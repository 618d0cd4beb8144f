#pragma once

// The assembly language. AsmGrammer<Actions> is the whole program: the
// compatibility directive, section statements, declarations and
// statements; the assembler instantiates it with its own action class and
// the code editor's colouring with another.
//
// Actions provides static functions: predicates IsWideForm, SectionApplies,
// IsCompatibilityMode (no arguments, bool) and EncodeInstruction(const
// AsmEncoding&); every other action takes the matched text as (first,
// last), SetLane also the lane index first. The grammar itself keeps the
// name tables, the target section and the compatibility flag in the
// AsmParseState it is given.

#include <boost/spirit/include/classic_core.hpp>
#include <boost/spirit/include/classic_if.hpp>
#include <boost/spirit/include/classic_lists.hpp>

#include "asm/AsmGrammarTokens.h"
#include "asm/AsmParseState.h"
#include "asm/AsmStatementGrammar.h"

// Runs the grammar over [first, last) with the skip grammar between tokens;
// true when it matched the whole text up to trailing blanks and comments.
// stop receives where the match ended (after the blanks before it).
template <typename GrammarT, typename SkipT>
bool ParseAsmText(const GrammarT& grammar, const SkipT& skip, const char* first, const char* last, const char*& stop)
{
    using namespace boost::spirit::classic;
    stop = parse(first, last, grammar, skip).stop;
    stop = parse(stop, last, *skip).stop;
    return stop == last;
}

struct AsmSetValue {
    int* target;
    int value;
    void operator()(const char*, const char*) const { *target = value; }
};

template <typename Actions>
struct AsmLaneAction {
    int lane;
    void operator()(const char* first, const char* last) const { Actions::SetLane(lane, first, last); }
};

template <typename Actions>
struct AsmGrammer : boost::spirit::classic::grammar<AsmGrammer<Actions>> {
    AsmParseState& state;
    AsmStatementGrammar<Actions> statements;

    explicit AsmGrammer(AsmParseState& parseState) : state(parseState), statements(parseState) {}

    template <typename ScannerT>
    struct definition {
        using rule_t = boost::spirit::classic::rule<ScannerT>;
        using A = Actions;

        AsmGrammarTokens<ScannerT, Actions> t;
        boost::spirit::classic::symbols<> declarationKeywords;
        rule_t program, compat_directive, section_statement, declaration, item;
        rule_t decl_name, decl_array_name, array_size;
        rule_t float_item, double_item, int_item, bool_item;
        rule_t float_lanes, double_lanes, int_lanes, float_random, double_random, int_random;

        explicit definition(const AsmGrammer& self) : t(self.state)
        {
            using namespace boost::spirit::classic;
            const auto& k = t.keyword;
            AsmParseState& state = self.state;

            compat_directive = (ch_p('#') >> k("COMPATIBILITY_3_0_8"))[AsmSetValue{&state.compatibility, 1}]
                                                                       [&A::NoOp];
            section_statement = ((k("x86_32") >> ';')[AsmSetValue{&state.targetSection, 1}] |
                                 (k("x86_64") >> ';')[AsmSetValue{&state.targetSection, 2}] |
                                 ((k("x86") | k("x86_32_64") | k("x86_64_32")) >>
                                  ';')[AsmSetValue{&state.targetSection, 3}])[&A::NoOp];

            // A new name enters the declared-name table as soon as it is read.
            decl_name = ((t.free_name - t.declared_word) >> ~eps_p('['))[AsmAddName{&state.declaredNames}]
                                                                         [&A::BeginDeclaration];
            decl_array_name = ((t.free_name - t.declared_word) >> eps_p('['))[AsmAddName{&state.declaredNames}]
                                                                              [&A::BeginDeclaration];
            array_size = '[' >> t.size_literal[&A::SetArraySize] >> ']';

            Initialisers(float_lanes, float_random, t.float_literal);
            Initialisers(double_lanes, double_random, t.double_literal);
            Initialisers(int_lanes, int_random, t.int_literal);

            float_item = (decl_name >> !('=' >> float_lanes))[&A::DeclareFloat] |
                         (decl_array_name >> array_size >> !('=' >> (float_lanes | float_random)))
                             [&A::DeclareFloatArray];
            double_item = (decl_name >> !('=' >> double_lanes))[&A::DeclareDouble] |
                          (decl_array_name >> array_size >> !('=' >> (double_lanes | double_random)))
                              [&A::DeclareDoubleArray];
            int_item = (decl_name >> !('=' >> int_lanes))[&A::DeclareInt] |
                       (decl_array_name >> array_size >> !('=' >> (int_lanes | int_random)))[&A::DeclareIntArray];
            bool_item = (decl_name >> !('=' >> int_lanes))[&A::DeclareBool] |
                        (decl_array_name >> array_size >> !('=' >> int_lanes))[&A::DeclareBoolArray];

            // Every declaration keyword also enters one table, so that a
            // statement is told from a declaration with one look.
            const auto kw = [&](const char* word) {
                declarationKeywords.add(word);
                return k(word);
            };
            const auto stream_in = kw("streamin") | kw("polyin") | kw("monoin") | kw("streamdoublein") |
                                   kw("polydoublein") | kw("monodoublein") | kw("polyboolin") | kw("streamboolin") |
                                   kw("polyintin");
            const auto stream_out = kw("streamout") | kw("polyout") | kw("monoout") | kw("streamdoubleout") |
                                    kw("polydoubleout") | kw("monodoubleout") | kw("polyboolout") |
                                    kw("streamboolout") | kw("polyintout");
            const auto array_in = kw("memin") | kw("floatarrayin") | kw("intarrayin");
            declaration = eps_p(lexeme_d[declarationKeywords >> ~eps_p(alnum_p | '_')]) >>
                ((stream_in[&A::SetDeclKeyword] >> list_p(decl_name[&A::DeclareStreamInput], ',') >> ';') |
                (array_in[&A::SetDeclKeyword] >> list_p((decl_array_name >> array_size)[&A::DeclareArrayInput], ',') >>
                 ';') |
                (kw("memrefin")[&A::SetDeclKeyword] >> list_p(decl_name[&A::DeclareMemRefInput], ',') >> ';') |
                (kw("memarrayrefin")[&A::SetDeclKeyword] >> list_p(decl_name[&A::DeclareMemArrayRefInput], ',') >>
                 ';') |
                (stream_out[&A::SetDeclKeyword] >> list_p(decl_name[&A::DeclareStreamOutput], ',') >> ';') |
                (kw("float")[&A::SetDeclKeyword] >> list_p(float_item, ',') >> ';') |
                (kw("double")[&A::SetDeclKeyword] >> list_p(double_item, ',') >> ';') |
                (kw("int")[&A::SetDeclKeyword] >> list_p(int_item, ',') >> ';') |
                (kw("bool")[&A::SetDeclKeyword] >> list_p(bool_item, ',') >> ';') |
                (kw("__const")[&A::SetDeclKeyword] >>
                 list_p(t.new_name[AsmAddName{&state.constantSymbols}][&A::NoOp], ',') >> ';'));

            // A statement in a section for the other target must still
            // match, but encodes nothing.
            item = (eps_p(str_p("x86")) >> section_statement) | declaration |
                   if_p(&A::SectionApplies)[self.statements].else_p[no_actions_d[self.statements]];
            program = *compat_directive >> eps_p[&A::InstallConstantNames] >> *item;
        }

        // One literal for all four lanes or four in braces; "rand" with an
        // optional low and high bound.
        template <typename LiteralT>
        void Initialisers(rule_t& lanes, rule_t& random, const LiteralT& literal)
        {
            using namespace boost::spirit::classic;
            lanes = literal[&A::SetAllLanes] |
                    ('{' >> literal[AsmLaneAction<A>{0}] >> ',' >> literal[AsmLaneAction<A>{1}] >> ',' >>
                     literal[AsmLaneAction<A>{2}] >> ',' >> literal[AsmLaneAction<A>{3}] >> '}');
            random = (t.keyword("rand") >> '(' >>
                      !(literal[&A::SetRandomLow] >> !(',' >> literal[&A::SetRandomHigh])) >> ')')[&A::SetRandomMode];
        }

        const rule_t& start() const { return program; }
    };
};
