/*
 * Exercises the log behind OutputDebugStringA: texts go in through that call and are read back,
 * oldest first, with qm::GetDebugOutput. The tests pin down what is stored for odd input, the two
 * limits on entry count and entry length, the stderr switch and writing from several threads. The
 * log is shared by the whole process, so the exact counts expected here hold only if a test starts
 * with it empty.
 */
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

#include "../support/CapturedDebugOutput.h"

#include <string>
#include <thread>
#include <vector>

namespace {

using DebugOutputTest = qmtest::CapturedDebugOutput;

TEST_F(DebugOutputTest, KeepsEachTextAsWritten)
{
    OutputDebugStringA("ASM Code Error near: movaps xmm0,[eax]\r\n");
    OutputDebugStringA("Assembler Exception at 0x0804A1F0");
    // The null and the empty text together leave a single empty entry: four calls, three entries.
    OutputDebugStringA(nullptr);
    OutputDebugStringA("");
    const std::vector<std::string> expected = {
        "ASM Code Error near: movaps xmm0,[eax]\r\n",
        "Assembler Exception at 0x0804A1F0",
        "",
    };
    EXPECT_EQ(qm::GetDebugOutput(), expected);
    qm::ClearDebugOutput();
    EXPECT_TRUE(qm::GetDebugOutput().empty());
}

TEST_F(DebugOutputTest, DropsTheOldestBeyondTheCapacity)
{
    // Writes the numbers 0 to capacity + 9, so 0 to 9 are pushed out and "10" becomes the oldest
    // left.
    for (unsigned i = 0; i < qm::kDebugOutputCapacity + 10; ++i)
        OutputDebugStringA(std::to_string(i).c_str());
    const auto lines = qm::GetDebugOutput();
    ASSERT_EQ(lines.size(), qm::kDebugOutputCapacity);
    EXPECT_EQ(lines.front(), "10");
    EXPECT_EQ(lines.back(), std::to_string(qm::kDebugOutputCapacity + 9));
}

TEST_F(DebugOutputTest, CutsEachTextToTheEntryLimit)
{
    const std::string longText = "ASM Code Error near: " + std::string(1 << 20, 'x') + "\r\n";
    OutputDebugStringA(longText.c_str());
    // Exactly at the limit, so it must come back uncut; this catches an off-by-one in the cutting.
    const std::string exact(qm::kDebugOutputEntryLimit, 'y');
    OutputDebugStringA(exact.c_str());
    const auto lines = qm::GetDebugOutput();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], longText.substr(0, qm::kDebugOutputEntryLimit));
    EXPECT_EQ(lines[1], exact);
}

TEST_F(DebugOutputTest, WritesToStderrOnlyWhenSwitchedOn)
{
    testing::internal::CaptureStderr();
    OutputDebugStringA("quiet\r\n");
    qm::SetDebugOutputToStderr(true);
    OutputDebugStringA("loud\r\n");
    qm::SetDebugOutputToStderr(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "loud\r\n");
    // The switch affects stderr alone: the quiet text is stored too.
    EXPECT_EQ(qm::GetDebugOutput().size(), 2u);
}

TEST_F(DebugOutputTest, TextsFromManyThreadsStayWhole)
{
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            const std::string text = "thread " + std::to_string(t) + " says hello\r\n";
            for (int i = 0; i < 100; ++i)
                OutputDebugStringA(text.c_str());
        });
    for (auto& w : writers)
        w.join();
    const auto lines = qm::GetDebugOutput();
    EXPECT_EQ(lines.size(), qm::kDebugOutputCapacity);
    // "thread N " is nine characters because t has one digit; the rest must match even when
    // threads interleave.
    for (const auto& line : lines)
        EXPECT_EQ(line.substr(9), "says hello\r\n") << line;
}

} // namespace
