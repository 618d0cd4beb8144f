// The code text's pieces: whatever the sizes of the parts appended, across
// the ends of pieces, the text is the parts joined in order.

#include <string>

#include <gtest/gtest.h>

#include "dspcode/DspCodeText.h"

namespace {

// Parts of the lengths given, each of its own letter.
std::string Appended(DspCodeText& code, std::initializer_list<std::size_t> lengths)
{
    std::string expected;
    char letter = 'a';
    for (std::size_t length : lengths) {
        const std::string part(length, letter);
        letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1);
        code.Append(part);
        expected += part;
    }
    return expected;
}

TEST(DspCodeText, PartsOfEverySizeJoinInOrder)
{
    const struct {
        const char* name;
        std::initializer_list<std::size_t> lengths;
    } cases[] = {
        {"nothing", {}},
        {"empty parts", {0, 0, 0}},
        {"short parts filling the first piece exactly",
         {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16}},
        {"a part one past the first piece", {255, 2}},
        {"parts longer than the short copy", {17, 100, 1000, 3}},
        {"a part larger than any piece", {5, (1 << 20) + 7, 9}},
        {"many pieces", {200000, 300000, 700000, 1100000, 1, 16, 17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DspCodeText code;
        const std::string expected = Appended(code, c.lengths);
        EXPECT_EQ(code.Length(), expected.size());
        EXPECT_TRUE(code.Text() == expected);
        EXPECT_TRUE(code.TakeAfter("head:") == "head:" + expected);
        // Taken: empty, and ready for the next text.
        EXPECT_EQ(code.Length(), 0u);
        EXPECT_EQ(code.Text(), "");
        const std::string next = Appended(code, {3, 300});
        EXPECT_EQ(code.Text(), next);
    }
}

} // namespace
