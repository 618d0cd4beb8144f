#pragma once

// What the assembly and DSP code grammars skip between any two tokens:
// white space (space, tab, line feed, carriage return, vertical tab, form
// feed), a line comment from "//" up to and including the line end (CR LF,
// CR or LF) or the end of the text, and a block comment from "/*" to the
// first following "*/". Block comments do not nest; a "/*" without a
// closing "*/" is not a comment, so the token after it fails.

#include <cstring>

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

// What skip_grammar skips from first on, written out as one loop: the
// scanners of both code grammars skip before every token, and a grammar
// parse per skip costs more than the token it goes before. Returns the
// first position that is neither blank nor inside a comment.
inline const char* SkipBlanksAndComments(const char* first, const char* last)
{
    const char* p = first;
    while (p != last) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            ++p;
            continue;
        }
        if (c != '/' || last - p < 2)
            return p;
        if (p[1] == '/') {
            // Up to and including the line end (CR LF, CR or LF), or the end.
            p += 2;
            while (p != last && *p != '\r' && *p != '\n')
                ++p;
            if (p != last && *p++ == '\r' && p != last && *p == '\n')
                ++p;
            continue;
        }
        if (p[1] != '*')
            return p;
        // Up to the first "*/" after the "/*"; without one it is no comment.
        const char* close = p + 2;
        for (;;) {
            close = static_cast<const char*>(std::memchr(close, '*', static_cast<std::size_t>(last - close)));
            if (!close || last - close < 2)
                return p;
            if (close[1] == '/')
                break;
            ++close;
        }
        p = close + 2;
    }
    return p;
}
