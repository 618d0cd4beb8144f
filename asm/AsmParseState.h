#pragma once

// The state that one parse of assembly text keeps besides the actions':
// the two name tables and the section and compatibility values the
// grammar sets. One per assembler; reset at the start of every parse.

#include <boost/spirit/include/classic_symbols.hpp>

struct AsmParseState {
    // Names declared so far (variables, inputs, outputs) and the built-in
    // constant names; a name is known only after its declaration.
    boost::spirit::classic::symbols<> declaredNames;
    // Wave-table names and "__const" names: addresses outside the data block.
    boost::spirit::classic::symbols<> constantSymbols;
    int targetSection = 3;  // 1 = x86_32, 2 = x86_64, 3 = both
    int compatibility = 0;  // 1 after the compatibility directive

    // The grammar refers to the tables, so they are emptied in place.
    void Reset()
    {
        declaredNames = boost::spirit::classic::symbols<>();
        constantSymbols = boost::spirit::classic::symbols<>();
        targetSection = 3;
        compatibility = 0;
    }
};
