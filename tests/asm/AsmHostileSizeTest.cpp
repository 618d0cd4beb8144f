// Texts of hostile sizes: a declared name far longer than any real one and
// brackets nested a hundred thousand deep, assembled on a thread with a
// small stack, and a text of a million labels and jumps; and the
// longest-match answers of the name table behind the grammar's names.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "asm/AsmNameTable.h"
#include "platform/DebugOutput.h"
#include "tests/asm/AsmCompileUtil.h"
#include "tests/support/SmallStackThread.h"

namespace {

TEST(AsmNameTable, AnswersTheLongestNameAtThePosition)
{
    AsmNameTable table;
    for (const char* name : {"ab", "abcd", "b", "abc\xE9", "z"})
        table.Add(name);
    table.Add("ab"); // twice is once

    struct Case {
        const char* text;
        std::size_t longest;
    };
    const Case cases[] = {
        {"abcdef", 4}, {"abcx", 2}, {"ab", 2},      {"a", 0},  {"abc", 2}, {"b", 1},
        {"bz", 1},     {"c", 0},    {"abc\xE9", 4}, {"zz", 1}, {"", 0},    {"\xE9", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.LongestAt(c.text, c.text + std::strlen(c.text)), c.longest) << c.text;
    EXPECT_TRUE(table.Contains("abcd"));
    EXPECT_FALSE(table.Contains("abc"));
    EXPECT_FALSE(table.Contains(""));

    table.Clear();
    EXPECT_EQ(table.LongestAt("abcd", "abcd" + 4), 0u);
    table.Add("abc");
    EXPECT_TRUE(table.Contains("abc"));
    EXPECT_FALSE(table.Contains("ab"));
}

TEST(AsmHostileSize, ADeclaredNameOfAMillionCharactersNeedsNoDeepStack)
{
    // The name table is emptied after every parse: a table freed one call
    // per character would need some 30 MB of stack here.
    const std::string name(1000000, 'n');
    const std::string text = "float " + name + "; mov eax, " + name + ";";
    bool failed = true;
    int variables = 0;
    std::size_t nameLength = 0;
    qmtest::RunWithStack(512 * 1024, [&] {
        std::unique_ptr<CAsmCode> code = Assemble(text.c_str());
        failed = code->IsCompileFailed();
        variables = code->GetVariableCount();
        if (variables == 1)
            nameLength = static_cast<std::size_t>(code->GetVariable(0)->GetName().GetLength());
    });
    EXPECT_FALSE(failed);
    ASSERT_EQ(variables, 1);
    EXPECT_EQ(nameLength, name.size());
}

TEST(AsmHostileSize, DeepBracketsAndEndlessCommentsFailWithoutDeepStack)
{
    // No rule of the assembly grammar contains itself, so no text nests
    // the parser; each of these stops at its first token that fits no form.
    const int n = 100000;
    auto repeat = [](const std::string& text, int count) {
        std::string result;
        for (int i = 0; i < count; ++i)
            result += text;
        return result;
    };
    const std::string texts[] = {
        "float x; mov eax, " + repeat("[", n) + "x" + repeat("]", n) + ";",
        "float x = " + repeat("{", n) + "1" + repeat("}", n) + ";",
        "fld st(" + repeat("(", n) + "0" + repeat(")", n) + ");",
        "mov eax, [eax" + repeat("+eax", n) + "];",
        "float x; mov eax, x" + repeat("+x", n) + ";",
        repeat("/*", n) + "\nfloat x;",
    };
    for (const std::string& text : texts) {
        bool failed = false;
        qmtest::RunWithStack(512 * 1024, [&] { failed = Assemble(text.c_str())->IsCompileFailed(); });
        EXPECT_TRUE(failed) << text.substr(0, 40);
    }
}

TEST(AsmHostileSize, AMillionLabelsAndJumpsAssemble)
{
    // Each line "l<i>: jmp l<t>;" is a 5-byte jump (E9 rel32) at 5 i to
    // label t = 7919 i mod n. A search through every label per definition
    // and per jump makes 10^12 comparisons of this text, hours of work
    // that the test's time-out ends.
    constexpr long long n = 1000000;
    auto target = [](long long i) { return (i * 7919) % n; };
    std::string text;
    text.reserve(static_cast<std::size_t>(n) * 24);
    for (long long i = 0; i < n; ++i)
        text += "l" + std::to_string(i) + ": jmp l" + std::to_string(target(i)) + ";\n";

    std::unique_ptr<CAsmCode> code = Assemble(text.c_str());
    ASSERT_FALSE(code->IsCompileFailed());
    ASSERT_EQ(code->GetStageSize(1), static_cast<DWORD>(5 * n));
    const BYTE* bytes = code->GetStageCode(1);
    long long wrong = 0;
    for (long long i = 0; i < n; ++i) {
        const BYTE* jump = bytes + 5 * i;
        LONG field;
        std::memcpy(&field, jump + 1, 4);
        // Relative to the end of the jump.
        if (jump[0] != 0xE9 || field != static_cast<LONG>(5 * target(i) - 5 * (i + 1)))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

// A label defined 100,000 times: the first definition holds, the jump
// reaches it, and the compile says once that the name was defined again.
TEST(AsmHostileSize, ALabelDefinedAHundredThousandTimesIsToldOfOnce)
{
    constexpr int n = 100000;
    std::string text = "ret;\n";
    for (int i = 0; i < n; ++i)
        text += "a: ret;\n";
    text += "jmp a;\n";
    qm::ClearDebugOutput();
    std::unique_ptr<CAsmCode> code = Assemble(text.c_str());
    ASSERT_FALSE(code->IsCompileFailed());
    ASSERT_EQ(code->GetStageSize(1), static_cast<DWORD>(1 + n + 5));
    const BYTE* jump = code->GetStageCode(1) + 1 + n;
    LONG field;
    std::memcpy(&field, jump + 1, 4);
    EXPECT_EQ(jump[0], 0xE9);
    EXPECT_EQ(field, static_cast<LONG>(1 - (1 + n + 5))); // back to the first "a", at offset 1
    EXPECT_EQ(qm::GetDebugOutput(),
              std::vector<std::string>{
                  "ASM Code Warning: label defined again in its stage, the first definition holds: a\r\n"});
}

} // namespace
