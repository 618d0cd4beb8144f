// What the shared skip grammar removes between tokens.

#include <string>

#include <gtest/gtest.h>

#include "asm/SkipGrammar.h"

namespace {

// The part of the text that the skip grammar removes from its start.
std::string Skipped(const std::string& text)
{
    namespace sp = boost::spirit::classic;
    const skip_grammar skipper;
    const char* first = text.data();
    return std::string(first, sp::parse(first, first + text.size(), *skipper).stop);
}

TEST(SkipGrammar, RemovesBlanksAndCommentsUpToTheNextToken)
{
    const std::pair<std::string, std::string> cases[] = {
        {" \t\r\n\v\fx", " \t\r\n\v\f"},
        {"// line\r\nx", "// line\r\n"},
        {"// line\rx", "// line\r"},
        {"// line\nx", "// line\n"},
        {"// to the end", "// to the end"},
        {"/* a */x", "/* a */"},
        {"/* a\r\n b */ // c\n  x", "/* a\r\n b */ // c\n  "},
        {"/* outer /* inner */ rest */", "/* outer /* inner */ "},
        {"/**/x", "/**/"},
        {"/* never closed", ""},
        {"  /* never closed", "  "},
        {"/ / x", ""},
        {"x // after", ""},
        {std::string("\0x", 2), ""},
    };
    for (const auto& [text, skipped] : cases)
        EXPECT_EQ(Skipped(text), skipped) << text;
}

} // namespace
