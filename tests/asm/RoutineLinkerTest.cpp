// Appending a shared link snippet with its variables bound in the appended
// bytes: the bytes are GNU as's for the same instructions at those offsets,
// and the shared snippet stays as it was.

#include "CodeBytes.h"
#include "GnuBinutils.h"
#include "asm/BuiltinSnippets.h"
#include "asm/RoutineLinker.h"

#include <gtest/gtest.h>

#include <array>

namespace {

const CString kIo("io");
const CString kTmp("tmp");

struct BoundCase {
    int snippet;
    DWORD io;
    DWORD tmp;         // bound only when the snippet converts
    const char* gnuAs; // the same code with the offsets written out
};

const BoundCase kBoundCases[] = {
    {10, 0x3140, 0, "movaps xmm0,[ebp+0x3140]"},
    {12, 0x12345, 0, "xorps xmm0,xmm0; cmpps xmm0,[ebp+0x12345],4"},
    {13, 0x3140, 0x3180,
     "fld qword ptr [ebp+0x3140]; fstp dword ptr [ebp+0x3180]; fld qword ptr [ebp+0x3148];"
     "fstp dword ptr [ebp+0x3184]; fld qword ptr [ebp+0x3150]; fstp dword ptr [ebp+0x3188];"
     "fld qword ptr [ebp+0x3158]; fstp dword ptr [ebp+0x318c]; movaps xmm0,[ebp+0x3180]"},
    {31, 0x4000, 0, "movapd [ebp+0x4000],xmm0; movapd [ebp+0x4010],xmm1"},
};

TEST(RoutineLinker, SharedSnippetIsBoundInTheAppendedBytesOnly)
{
    if (!GnuBinutilsAvailable())
        GTEST_SKIP() << "GNU binutils are not installed";
    for (const BoundCase& c : kBoundCases) {
        SCOPED_TRACE(c.snippet);
        const CAsmCode* snippet = GetBuiltinSnippet(c.snippet);
        ASSERT_NE(snippet, nullptr);
        const Bytes before = StageBytes(*snippet, 1);
        const GnuAssembly expected = GnuAssemble(c.gnuAs, false);
        ASSERT_EQ(expected.errors, "");

        // Two copies side by side after a byte of other code: each holds its own offsets.
        std::array<BYTE, 256> buffer{};
        CRoutineLinkScope scope(buffer.data(), static_cast<int>(buffer.size()));
        int position = 1;
        ASSERT_TRUE(AppendBoundStageCode(*snippet, 1, {{kIo, c.io}, {kTmp, c.tmp}}, buffer.data(), position));
        const int second = position;
        ASSERT_TRUE(
            AppendBoundStageCode(*snippet, 1, {{kIo, c.io + 0x100}, {kTmp, c.tmp + 0x100}}, buffer.data(), position));
        EXPECT_FALSE(scope.Overflowed());

        EXPECT_EQ(Bytes(buffer.begin() + 1, buffer.begin() + second), expected.text);
        EXPECT_EQ(static_cast<size_t>(position - second), expected.text.size());
        EXPECT_NE(Bytes(buffer.begin() + second, buffer.begin() + position), expected.text);
        EXPECT_EQ(StageBytes(*snippet, 1), before) << "the shared snippet is untouched";
    }
}

TEST(RoutineLinker, BoundAppendThatDoesNotFitWritesNothing)
{
    const CAsmCode* snippet = GetBuiltinSnippet(10);
    ASSERT_NE(snippet, nullptr);
    std::array<BYTE, 8> buffer{};
    buffer.fill(0xAA);
    CRoutineLinkScope scope(buffer.data(), 4);
    int position = 0;
    EXPECT_FALSE(AppendBoundStageCode(*snippet, 1, {{kIo, 0x3140}}, buffer.data(), position));
    EXPECT_EQ(position, 0);
    EXPECT_TRUE(scope.Overflowed());
    for (BYTE b : buffer)
        EXPECT_EQ(b, 0xAA);
}

} // namespace
