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
    for (const auto& [text, skipped] : cases) {
        EXPECT_EQ(Skipped(text), skipped) << text;
        const char* first = text.data();
        EXPECT_EQ(std::string(first, SkipBlanksAndComments(first, first + text.size())), skipped) << text;
    }
}

// The loop that the scanners skip with stops where the grammar stops, on
// every text of up to six characters made of the characters that start,
// end or break a blank or a comment.
TEST(SkipGrammar, TheSkipLoopAgreesWithTheGrammarOnEveryShortText)
{
    const std::string alphabet = std::string(" \t\r\n/*x") + '\0';
    std::string text;
    std::size_t compared = 0;
    for (std::size_t length = 0; length <= 6; ++length) {
        std::size_t count = 1;
        for (std::size_t i = 0; i < length; ++i)
            count *= alphabet.size();
        text.assign(length, ' ');
        for (std::size_t n = 0; n < count; ++n) {
            std::size_t digits = n;
            for (std::size_t i = 0; i < length; ++i, digits /= alphabet.size())
                text[i] = alphabet[digits % alphabet.size()];
            const char* first = text.data();
            const std::size_t loop = static_cast<std::size_t>(SkipBlanksAndComments(first, first + length) - first);
            ASSERT_EQ(loop, Skipped(text).size()) << '"' << text << '"';
            ++compared;
        }
    }
    EXPECT_EQ(compared, 299593u); // 8^0 + 8^1 + ... + 8^6
}

} // namespace
