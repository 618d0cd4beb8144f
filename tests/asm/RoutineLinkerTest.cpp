// Appending a shared link snippet with its variables bound in the appended
// bytes: the bytes are GNU as's for the same instructions at those offsets,
// and the shared snippet stays as it was. Two routines linked at once.

#include "CodeBytes.h"
#include "GnuBinutils.h"
#include "asm/BuiltinSnippets.h"
#include "asm/ConstantCodeScope.h"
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

TEST(RoutineLinker, TwoRoutinesLinkedAtOnceEachTakeTheirOwnBytes)
{
    // The routine of constant values is linked while the per-sample routine's
    // scope is the inner one: appends reach both, and only the constant
    // scope's per-sample buffer is redirected.
    std::array<BYTE, 8> constant{};
    std::array<BYTE, 8> perSample{};
    std::array<BYTE, 8> voice{};
    const BYTE code[] = {0x90, 0xC3};
    CRoutineLinkScope outer(constant.data(), static_cast<int>(constant.size()));
    int constantPosition = 1;
    CRoutineLinkScope inner(perSample.data(), static_cast<int>(perSample.size()));
    CConstantCodeScope split(perSample.data(), constant.data(), constantPosition);
    EXPECT_FALSE(split.HasCode());

    int position = 0;
    BYTE* destination = perSample.data();
    int* at = &position;
    ASSERT_TRUE(CConstantCodeScope::Redirect(destination, at));
    EXPECT_EQ(destination, constant.data());
    EXPECT_EQ(at, &constantPosition);
    EXPECT_TRUE(AppendRoutineCode(destination, *at, code, sizeof code));
    EXPECT_TRUE(split.HasCode());
    EXPECT_TRUE(AppendRoutineCode(perSample.data(), position, code, sizeof code));
    EXPECT_EQ(constantPosition, 3);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(constant[1], 0x90);
    EXPECT_EQ(perSample[0], 0x90);

    BYTE* other = voice.data();
    at = &position;
    EXPECT_FALSE(CConstantCodeScope::Redirect(other, at)) << "another routine's code stays there";
    EXPECT_EQ(other, voice.data());
    EXPECT_FALSE(AppendRoutineCode(voice.data(), position, code, sizeof code)) << "no scope of its own";
    EXPECT_TRUE(inner.Overflowed());
    EXPECT_FALSE(outer.Overflowed());
}

} // namespace
