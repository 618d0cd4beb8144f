#pragma once

// The tokens of the assembly language: keywords, literals, register names
// and the name classes built from the two name tables. Both grammars of
// the language hold one set for their scanner.

#include <boost/spirit/include/classic_core.hpp>
#include <boost/spirit/include/classic_distinct.hpp>
#include <boost/spirit/include/classic_if.hpp>
#include <boost/spirit/include/classic_loops.hpp>

#include "asm/AsmParseState.h"
#include "asm/AsmRegisters.h"

// Enters the matched name into a name table.
struct AsmAddName {
    boost::spirit::classic::symbols<>* table;
    void operator()(const char* first, const char* last) const { table->add(first, last); }
};

template <typename ScannerT, typename Actions>
struct AsmGrammarTokens {
    using rule_t = boost::spirit::classic::rule<ScannerT>;

    // A keyword matches only as a whole word.
    const boost::spirit::classic::distinct_parser<> keyword{"a-zA-Z0-9_"};
    // Register names as tables: one look instead of a keyword per name.
    boost::spirit::classic::symbols<> reg32Names, reg64Names;

    rule_t identifier;
    rule_t reg32, reg64, xmm_register, cl_register, register_word;
    rule_t constant_symbol, constant_word, wave_word, declared_word;
    rule_t reserved_word, free_name, new_name, declared_name;
    rule_t hex8, hex16, int_literal, int64_literal, float_literal, double_literal, size_literal;
    rule_t signed_int;

    explicit AsmGrammarTokens(AsmParseState& state)
    {
        using namespace boost::spirit::classic;
        const auto& k = keyword;

        identifier = lexeme_d[(alpha_p | '_') >> *(alnum_p | '_')];
        const auto word_end = ~eps_p(alnum_p | '_');

        for (const AsmRegisterName& reg : AsmRegisterNames()) {
            if (reg.kind == AsmRegisterKind::Gp32 || reg.kind == AsmRegisterKind::Gp64)
                (reg.kind == AsmRegisterKind::Gp32 ? reg32Names : reg64Names)
                    .add(reg.name.data(), reg.name.data() + reg.name.size());
        }
        reg32 = lexeme_d[reg32Names >> word_end];
        reg64 = lexeme_d[reg64Names >> word_end];
        // One token with no whole-word test: "xmm0a" leaves the "a".
        xmm_register = lexeme_d[str_p("xmm") >> range_p('0', '7')];
        cl_register = k("cl");
        register_word = reg32 | reg64 | lexeme_d[str_p("xmm") >> range_p('0', '7') >> word_end];

        // The longest table name at this position, no whole-word test.
        constant_symbol = lexeme_d[state.constantSymbols];
        constant_word = lexeme_d[state.constantSymbols >> word_end];
        wave_word = k("sine") | k("dsine") | k("cosine") | k("dcosine") | k("sawtooth") | k("dsawtooth") |
                    k("triangle") | k("dtriangle");
        declared_word = lexeme_d[state.declaredNames >> word_end];

        // In compatibility mode the wave-table names may be declared.
        reserved_word = register_word |
                        if_p(&Actions::IsCompatibilityMode)[constant_word - wave_word].else_p[constant_word] |
                        (k("st") >> eps_p('('));
        free_name = identifier - reserved_word;
        new_name = identifier - (register_word | constant_word | declared_word);
        declared_name = declared_word;

        hex8 = lexeme_d[str_p("0x") >> uint_parser<unsigned, 16, 1, 8>()];
        hex16 = lexeme_d[str_p("0x") >> uint_parser<unsigned long long, 16, 1, 16>()];
        int_literal = hex8 | int_p | k("true") | k("false");
        int64_literal = hex16 | int_parser<long long>() | k("true") | k("false");
        float_literal = hex8 | real_p | k("true") | k("false");
        double_literal = hex16 | real_p | k("true") | k("false");
        size_literal = lexeme_d[str_p("0x") >> limit_d(1u, 0x7FFFFFFFu)[uint_parser<unsigned, 16, 1, 8>()]] |
                       limit_d(1, 0x7FFFFFFF)[int_p];
        // A number with its sign written directly before its digits.
        signed_int = lexeme_d[eps_p(chset_p("+-")) >> int_p];
    }
};
