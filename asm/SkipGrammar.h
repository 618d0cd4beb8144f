#pragma once

// What the parsers of the system's text languages skip between tokens:
// white space, "//" comments to the end of the line or of the text, and
// "/*" to the first "*/" (no nesting; a "/*" that is never closed is no
// comment and stays in the text).

#include <boost/spirit/include/classic_core.hpp>
#include <boost/spirit/include/classic_confix.hpp>

struct skip_grammar : boost::spirit::classic::grammar<skip_grammar> {
    template <typename ScannerT>
    struct definition {
        boost::spirit::classic::rule<ScannerT> blank;

        explicit definition(const skip_grammar&)
        {
            using namespace boost::spirit::classic;
            blank = space_p | comment_p("//") | comment_p("/*", "*/");
        }

        const boost::spirit::classic::rule<ScannerT>& start() const { return blank; }
    };
};
