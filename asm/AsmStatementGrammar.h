/*
 * Builds the Spirit Classic rules that read one statement and report its parts to static functions
 * of the action class. The definition's constructor sets up operand rules from the small ones to
 * the large ones, then one rule per operand form; the instruction parser finds the mnemonic and
 * picks among those forms by index. Actions fire as soon as their own part matches and are not
 * undone when the surrounding alternative fails, so forms and addresses begin with an action that
 * starts their state afresh.
 */
#pragma once

// The statements of assembly text: instructions with their operands, stage
// statements and label definitions. A grammar of its own so that the
// program can run it with actions switched off in a section for the other
// target. Actions is the action class (see AsmGrammer.h).

#include <boost/spirit/include/classic_core.hpp>
#include <boost/spirit/include/classic_if.hpp>

#include "asm/AsmEncodingTable.h"
#include "asm/AsmGrammarTokens.h"
#include "asm/AsmInstructionParser.h"
#include "asm/AsmParseState.h"

template <typename Actions>
struct AsmStatementGrammar : boost::spirit::classic::grammar<AsmStatementGrammar<Actions>> {
    // Held by reference, so the parse state must outlive the grammar, and names added to its
    // tables during a parse are seen by later statements.
    AsmParseState& state;

    explicit AsmStatementGrammar(AsmParseState& parseState) : state(parseState) {}

    // Spirit instantiates this for each scanner type it parses with. Expressions refer to rules by
    // reference, so the rules are members, which live as long as the definition, and may be used
    // in an expression before they are assigned.
    template <typename ScannerT>
    struct definition {
        using rule_t = boost::spirit::classic::rule<ScannerT>;
        using A = Actions;

        AsmGrammarTokens<ScannerT, Actions> t;
        boost::spirit::classic::symbols<> baseNames, indexNames;
        rule_t r32_1, r32_2, r64_1, r64_2, xmm_1, xmm_2, cl_1, cl_2, st_digit, st_register, st_0;
        rule_t imm32, imm64, imm8, imm3, label_ref;
        rule_t base_register, index_register, scale_factor, scaled_index, index_term;
        rule_t displacement, signed_displacement, symbol_displacement, begin;
        rule_t element_index, address_32, address_64, address_expression, memory_operand;
        rule_t rm32_1, rm32_2, xmm_m_1, xmm_m_2;
        // Indexed by the value of AsmForm, here and in AsmInstructionParser.
        rule_t forms[kAsmFormCount];
        rule_t statement, stage_digit, stage_statement, label_definition;
        AsmInstructionParser<Actions, rule_t> instruction;

        // The instruction parser only stores the address of forms, so it can be constructed before
        // OperandForms fills the array.
        explicit definition(const AsmStatementGrammar& self) : t(self.state), instruction(forms)
        {
            using namespace boost::spirit::classic;
            const auto& k = t.keyword;

            // The suffix tells the operand's place: rules ending in _1 report through
            // SetRegister1, those ending in _2 through SetRegister2.
            r32_1 = t.reg32[&A::SetRegister1];
            r32_2 = t.reg32[&A::SetRegister2];
            r64_1 = t.reg64[&A::SetRegister1];
            r64_2 = t.reg64[&A::SetRegister2];
            xmm_1 = t.xmm_register[&A::SetRegister1];
            xmm_2 = t.xmm_register[&A::SetRegister2];
            cl_1 = t.cl_register[&A::SetRegister1];
            cl_2 = t.cl_register[&A::SetRegister2];
            // Rules, so that the actions receive text rather than a character.
            st_digit = range_p('0', '7');
            stage_digit = range_p('0', '3');
            st_register = k("st") >> '(' >> st_digit[&A::SetStIndex] >> ')';
            // Reports nothing, since the register is fixed; in the two-register forms only the
            // other operand sets the index.
            st_0 = k("st") >> '(' >> '0' >> ')';

            // In 64-bit code an immediate is a number only.
            imm32 = if_p(&A::IsWideForm)[t.int_literal[&A::SetImmediate]]
                        .else_p[(t.int_literal[&A::SetImmediate] >>
                                 !('+' >> t.constant_symbol[&A::SetImmediateSymbol])) |
                                (t.constant_symbol[&A::SetImmediateSymbol] >> !t.signed_int[&A::SetImmediate])];
            // Nine to sixteen hexadecimal digits are one 64-bit number.
            imm64 = ((t.int_literal >> ~eps_p(xdigit_p))[&A::SetImmediate] >>
                     !('+' >> t.constant_symbol[&A::SetImmediateSymbol])) |
                    t.int64_literal[&A::SetImmediate] |
                    (t.constant_symbol[&A::SetImmediateSymbol] >> !t.signed_int[&A::SetImmediate]);
            // lexeme_d keeps blanks out of the number. "0x1ff" matches as "0x1f", and the form
            // then fails because "f" stands where ";" is due; "256" fails at the limit.
            imm8 = (lexeme_d[str_p("0x") >> uint_parser<unsigned, 16, 1, 2>()] | limit_d(0u, 255u)[uint_p])
                [&A::SetImmediate];
            // The action is given the prefix together with the digit.
            imm3 = lexeme_d[!str_p("0x") >> range_p('0', '7')][&A::SetImmediate];
            label_ref = t.new_name[&A::SetJumpLabel];

            // Memory operands. "rsp" is no base and neither "esp" nor "rsp"
            // an index; a register followed by "*" is a scaled index.
            for (const AsmRegisterName& reg : AsmRegisterNames()) {
                const bool general = reg.kind == AsmRegisterKind::Gp32 || reg.kind == AsmRegisterKind::Gp64;
                const char* name = reg.name.data();
                // Number 4 is "esp" and "rsp". In the x86 address encoding an index field of 4
                // means that there is no index, so neither can serve as one.
                if (general && reg.number != 4)
                    indexNames.add(name, name + reg.name.size());
                if (general && reg.name != "rsp")
                    baseNames.add(name, name + reg.name.size());
            }
            // Without this a symbol table would match the front of a longer word, such as "eax" in
            // "eax_size".
            const auto word_end = ~eps_p(alnum_p | '_');
            // The lookahead is inside the brackets of the action, so SetBase does not run for the
            // "ecx" of "ecx*4", which is left to scaled_index.
            base_register = (lexeme_d[baseNames >> word_end] >> ~eps_p('*'))[&A::SetBase];
            index_register = lexeme_d[indexNames >> word_end][&A::SetIndex];
            scale_factor = lexeme_d[!str_p("0x") >> chset_p("1248")][&A::SetScale];
            // Accepts "ecx*4" and "4*ecx". The first part's action has already run when the "*"
            // turns out to be missing.
            scaled_index = (index_register >> '*' >> scale_factor) | (scale_factor >> '*' >> index_register);
            index_term = scaled_index | index_register;
            // hex8 comes before int_p, which would read only the "0" of "0x10". A number followed
            // by "*" is a scale and is refused. SetByteOffset runs only if the word "byte" is
            // there, and before SetDisplacement.
            displacement = ((t.hex8 | int_p) >> !k("byte")[&A::SetByteOffset] >> ~eps_p('*'))[&A::SetDisplacement];
            // After another part the sign stands directly before the digits.
            signed_displacement = eps_p(chset_p("+-")) >> displacement;
            symbol_displacement = t.constant_symbol[&A::SetMemorySymbol];
            // Matches without consuming text, just to run the action. It heads each address
            // alternative, so that what a failed one has reported does not carry over into the
            // next.
            begin = eps_p[&A::BeginMemory];

            // Takes an index term and a displacement in either order, but no base. For "[4+ecx]"
            // the first alternative reports scale 4 before it misses the "*"; the second starts
            // over with begin and reads 4 as the displacement.
            element_index = ch_p('[') >> ((begin >> index_term >> !signed_displacement >> ']') |
                                          (begin >> displacement >> !('+' >> index_term) >> ']'));
            AddressForms();
            // The condition is evaluated whenever parsing gets here, not when the rules are built,
            // so one definition serves both targets.
            address_expression = ch_p('[') >> if_p(&A::IsWideForm)[address_64].else_p[address_32];
            // SetMemoryVariable runs before element_index, so the start of an address must leave
            // the variable name alone.
            memory_operand = ((t.declared_name | t.free_name)[&A::SetMemoryVariable] >> !element_index) |
                             address_expression;

            // The memory alternative reports the same way in either place. This works because no
            // form below has more than one memory operand.
            rm32_1 = r32_1 | memory_operand;
            rm32_2 = r32_2 | memory_operand;
            xmm_m_1 = xmm_1 | memory_operand;
            xmm_m_2 = xmm_2 | memory_operand;
            OperandForms();

            // SetStageNumber runs at the digit, SetStageAction only once the ";" has matched, so
            // the action can rely on the number.
            stage_statement = (str_p("stage") >> stage_digit[&A::SetStageNumber] >> ';')[&A::SetStageAction];
            // The name is reported before the ":" is seen; the label itself is defined only after
            // it.
            label_definition = (t.new_name[&A::SetLabelName] >> ':')[&A::DefineLabel];
            // When no form fits, the instruction parser puts the scanner back to the start of the
            // word, so the other two alternatives see the whole statement.
            statement = instruction | stage_statement | label_definition;
        }

        // A sum of at most one base B, one index term X (S when scaled), one
        // displacement D (signed Ds unless it stands first) and, in 32-bit
        // code, one constant symbol C, in the orders below.
        void AddressForms()
        {
            using namespace boost::spirit::classic;
            rule_t& B = base_register;
            rule_t& S = scaled_index;
            rule_t& D = displacement;
            rule_t& Ds = signed_displacement;
            rule_t& C = symbol_displacement;
            // These locals may go out of scope after the assignments: the rules below copy the
            // expressions, which refer to member rules.
            const auto PB = '+' >> base_register;
            const auto PX = '+' >> index_term;
            const auto PS = '+' >> scaled_index;
            const auto PC = '+' >> symbol_displacement;

            // The optional parts are greedy and not retried within an alternative, so each order
            // needs its own. "[rax+4+rcx]" fails in the first, where "+rcx" stands in place of
            // "]", and matches in the second. After a leading D an unscaled register is read as
            // the base; PS serves a scaled index written before the base, as in "[8+rcx*2+rax]".
            address_64 = (begin >> B >> !PX >> !Ds >> ']') | (begin >> B >> !Ds >> !PX >> ']') |
                         (begin >> S >> !PB >> !Ds >> ']') | (begin >> S >> !Ds >> !PB >> ']') |
                         (begin >> D >> !PB >> !PX >> ']') | (begin >> D >> !PS >> !PB >> ']');
            // The same orders with the symbol in each possible place. "[eax+sym+4]", with sym a
            // constant symbol, passes the first two alternatives by, as they allow nothing after
            // the symbol, and matches the third. A symbol is only ever added, not subtracted.
            address_32 = (begin >> B >> !PX >> !Ds >> !PC >> ']') | (begin >> B >> !Ds >> !PX >> !PC >> ']') |
                         (begin >> B >> !PX >> !PC >> !Ds >> ']') | (begin >> B >> !Ds >> !PC >> !PX >> ']') |
                         (begin >> B >> !PC >> !PX >> !Ds >> ']') | (begin >> B >> !PC >> !Ds >> !PX >> ']') |
                         (begin >> S >> !PB >> !Ds >> !PC >> ']') | (begin >> S >> !Ds >> !PB >> !PC >> ']') |
                         (begin >> S >> !PB >> !PC >> !Ds >> ']') | (begin >> S >> !Ds >> !PC >> !PB >> ']') |
                         (begin >> S >> !PC >> !PB >> !Ds >> ']') | (begin >> S >> !PC >> !Ds >> !PB >> ']') |
                         (begin >> D >> !PB >> !PX >> !PC >> ']') | (begin >> D >> !PS >> !PB >> !PC >> ']') |
                         (begin >> D >> !PB >> !PC >> !PX >> ']') | (begin >> D >> !PS >> !PC >> !PB >> ']') |
                         (begin >> D >> !PC >> !PB >> !PX >> ']') | (begin >> D >> !PC >> !PS >> !PB >> ']') |
                         (begin >> C >> !PB >> !PX >> !Ds >> ']') | (begin >> C >> !PS >> !PB >> !Ds >> ']') |
                         (begin >> C >> !PB >> !Ds >> !PX >> ']') | (begin >> C >> !PS >> !Ds >> !PB >> ']') |
                         (begin >> C >> !Ds >> !PB >> !PX >> ']') | (begin >> C >> !Ds >> !PS >> !PB >> ']');
        }

        // The form's value must be below kAsmFormCount, as the index is not checked.
        rule_t& Form(AsmForm form) { return forms[static_cast<size_t>(form)]; }

        // Every form clears the operand state first and ends with ";".
        void OperandForms()
        {
            using namespace boost::spirit::classic;
            using enum AsmForm;
            // Needed because forms are tried in turn: on "eax, 5;" the form R32_RM32 reports the
            // first register before it fails at the 5, and the next form must not inherit it.
            const auto reset = eps_p[&A::ResetStatement];
            // A local expression, not a rule; the forms that use it copy it and refer to the
            // member rules inside.
            const auto rm3264_1 = r32_1 | r64_1 | memory_operand;

            Form(NoOperands) = reset >> ';';
            Form(RM32) = reset >> rm32_1 >> ';';
            Form(M) = reset >> memory_operand >> ';';
            Form(Imm32) = reset >> imm32 >> ';';
            Form(Label) = reset >> label_ref >> ';';
            Form(St) = reset >> st_register >> ';';
            Form(R32_RM32) = reset >> r32_1 >> ',' >> rm32_2 >> ';';
            Form(RM32_R32) = reset >> rm32_1 >> ',' >> r32_2 >> ';';
            Form(RM32_CL) = reset >> rm32_1 >> ',' >> cl_2 >> ';';
            Form(CL_RM32) = reset >> cl_1 >> ',' >> rm32_2 >> ';';
            Form(R32_Imm32) = reset >> r32_1 >> ',' >> imm32 >> ';';
            // imm8 takes neither a sign nor a value above 255, so "-1" or "300" fails here and is
            // left to a later row with imm32, if the mnemonic has one.
            Form(RM32_Imm8) = reset >> rm32_1 >> ',' >> imm8 >> ';';
            Form(RM32_Imm32) = reset >> rm32_1 >> ',' >> imm32 >> ';';
            Form(R32_RM32_Imm32) = reset >> r32_1 >> ',' >> rm32_2 >> ',' >> imm32 >> ';';
            Form(Xmm_Xmm) = reset >> xmm_1 >> ',' >> xmm_2 >> ';';
            Form(Xmm_M) = reset >> xmm_1 >> ',' >> memory_operand >> ';';
            Form(Xmm_XmmM) = reset >> xmm_1 >> ',' >> xmm_m_2 >> ';';
            Form(M_Xmm) = reset >> memory_operand >> ',' >> xmm_2 >> ';';
            Form(XmmM_Xmm) = reset >> xmm_m_1 >> ',' >> xmm_2 >> ';';
            Form(Xmm_RM32) = reset >> xmm_1 >> ',' >> rm32_2 >> ';';
            Form(RM32_Xmm) = reset >> rm32_1 >> ',' >> xmm_2 >> ';';
            Form(R32_XmmM) = reset >> r32_1 >> ',' >> xmm_m_2 >> ';';
            Form(Xmm_Imm8) = reset >> xmm_1 >> ',' >> imm8 >> ';';
            Form(Xmm_XmmM_Imm3) = reset >> xmm_1 >> ',' >> xmm_m_2 >> ',' >> imm3 >> ';';
            Form(Xmm_XmmM_Imm8) = reset >> xmm_1 >> ',' >> xmm_m_2 >> ',' >> imm8 >> ';';
            // "st(0), st(3)" sets the index to 3 here, and "st(3), st(0)" does so in the next
            // form. "st(0), st(0)" fits both, so the order of the rows decides.
            Form(St0_St) = reset >> st_0 >> ',' >> st_register >> ';';
            Form(St_St0) = reset >> st_register >> ',' >> st_0 >> ';';
            Form(RM3264) = reset >> rm3264_1 >> ';';
            Form(R64_RM64) = reset >> r64_1 >> ',' >> (r64_2 | memory_operand) >> ';';
            Form(RM64_R64) = reset >> (r64_1 | memory_operand) >> ',' >> r64_2 >> ';';
            // The only form with imm64, and so the only one that takes nine to sixteen hexadecimal
            // digits.
            Form(R64_Imm64) = reset >> r64_1 >> ',' >> imm64 >> ';';
            Form(RM64_Imm32) = reset >> (r64_1 | memory_operand) >> ',' >> imm32 >> ';';
            Form(R64_RM32) = reset >> r64_1 >> ',' >> rm32_2 >> ';';
            Form(RM3264_Imm32) = reset >> rm3264_1 >> ',' >> imm32 >> ';';
            Form(R3264_RM3264) = reset >> (r32_1 | r64_1) >> ',' >> (r32_2 | r64_2 | memory_operand) >> ';';
            Form(RM3264_R3264) = reset >> rm3264_1 >> ',' >> (r32_2 | r64_2) >> ';';
        }

        // Spirit asks for this rule when the grammar is run; it matches a single statement, so
        // repetition is up to the caller.
        const rule_t& start() const { return statement; }
    };
};
