#pragma once

// What the assembly and DSP code grammars skip between any two tokens:
// white space (space, tab, line feed, carriage return, vertical tab, form
// feed), a line comment from "//" up to and including the line end (CR LF,
// CR or LF) or the end of the text, and a block comment from "/*" to the
// first following "*/". Block comments do not nest; a "/*" without a
// closing "*/" is not a comment, so the token after it fails.

#include <boost/spirit/include/classic.hpp>

struct skip_grammar : boost::spirit::classic::grammar<skip_grammar> {
    template <class ScannerT>
    struct definition {
        explicit definition(const skip_grammar&)
        {
            using namespace boost::spirit::classic;
            // One character class of isspace in the C locale, spelt out so
            // that no locale can widen it.
            blank = chset_p(" \t\n\r\v\f") | (str_p("//") >> *(anychar_p - eol_p) >> (eol_p | end_p))
                    | (str_p("/*") >> *(anychar_p - str_p("*/")) >> str_p("*/"));
        }

        const boost::spirit::classic::rule<ScannerT>& start() const { return blank; }

        boost::spirit::classic::rule<ScannerT> blank;
    };
};
