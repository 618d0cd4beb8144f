// Appending a shared link snippet with its variables bound in the appended
// bytes: the bytes are GNU as's for the same instructions at those offsets,
// and the shared snippet stays as it was. Two routines linked at once. A
// component's code that reads first what the code before it left in xmm0
// is joined to it: the load gives way to a no-op, and only then.

#include "AsmCompileUtil.h"
#include "CodeBytes.h"
#include "GnuBinutils.h"
#include "asm/BuiltinSnippets.h"
#include "asm/ConstantCodeScope.h"
#include "asm/RoutineLinker.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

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

// Two components' code, appended one after the other; the second is joined
// to the first when its first instruction loads what the first stored from
// xmm0 last and xmm0 still holds it.
struct JoinCase {
    const char* name;
    const char* source; // the first component's text
    const char* reader; // the second one's
    bool between;       // a byte of other code appended between them
    bool joined;
    const char* gnuSource; // the same code for GNU as, with the offsets below
    const char* gnuReader;
};

// The data offsets: a 0x3140, b 0x3150, out 0x3160, k 0x3170, other 0x3180.
#define QM_VARS "float a=0;float b=0;float out=0;float k=0;float other=0;"
const char* const kReader = QM_VARS "movaps xmm0,out;addps xmm0,k;movaps other,xmm0;";
const char* const kGnuReader = "movaps xmm0,[ebp+0x3160]; addps xmm0,[ebp+0x3170]; movaps [ebp+0x3180],xmm0";
const char* const kProduct = QM_VARS "movaps xmm0,a;mulps xmm0,b;movaps out,xmm0;";
const char* const kGnuProduct = "movaps xmm0,[ebp+0x3140]; mulps xmm0,[ebp+0x3150]; movaps [ebp+0x3160],xmm0";

const JoinCase kJoinCases[] = {
    {"product then its reader", kProduct, kReader, false, true, kGnuProduct, kGnuReader},
    {"other registers and slots after the store",
     QM_VARS "movaps xmm0,a;movaps out,xmm0;movaps xmm1,b;addps xmm1,k;movaps other,xmm1;", kReader, false, true,
     "movaps xmm0,[ebp+0x3140]; movaps [ebp+0x3160],xmm0; movaps xmm1,[ebp+0x3150]; addps xmm1,[ebp+0x3170];"
     "movaps [ebp+0x3180],xmm1",
     kGnuReader},
    {"xmm0 changed after the store", QM_VARS "movaps xmm0,a;movaps out,xmm0;addps xmm0,k;", kReader, false, false,
     "movaps xmm0,[ebp+0x3140]; movaps [ebp+0x3160],xmm0; addps xmm0,[ebp+0x3170]", kGnuReader},
    {"the slot written again after the store", QM_VARS "movaps xmm0,a;movaps out,xmm0;movaps xmm1,b;movaps out,xmm1;",
     kReader, false, false,
     "movaps xmm0,[ebp+0x3140]; movaps [ebp+0x3160],xmm0; movaps xmm1,[ebp+0x3150]; movaps [ebp+0x3160],xmm1",
     kGnuReader},
    {"a jump past the store", QM_VARS "test ecx,3;jnz skip;movaps xmm0,a;movaps out,xmm0;skip:", kReader, false, false,
     "test ecx,3; {disp32} jnz 1f; movaps xmm0,[ebp+0x3140]; movaps [ebp+0x3160],xmm0; 1:", kGnuReader},
    {"the reader's first instruction a jump target", kProduct,
     QM_VARS "again:movaps xmm0,out;addps xmm0,k;movaps other,xmm0;test ecx,3;jnz again;", false, false, kGnuProduct,
     "2: movaps xmm0,[ebp+0x3160]; addps xmm0,[ebp+0x3170]; movaps [ebp+0x3180],xmm0; test ecx,3; {disp32} jnz 2b"},
    {"the reader loads another slot", kProduct, QM_VARS "movaps xmm0,a;addps xmm0,k;movaps other,xmm0;", false, false,
     kGnuProduct, "movaps xmm0,[ebp+0x3140]; addps xmm0,[ebp+0x3170]; movaps [ebp+0x3180],xmm0"},
    {"other code between the two", kProduct, kReader, true, false, kGnuProduct, kGnuReader},
};
#undef QM_VARS

std::unique_ptr<CAsmCode> AssembleBound(const char* text)
{
    std::unique_ptr<CAsmCode> code = Assemble(text);
    const char* const names[] = {"a", "b", "out", "k", "other"};
    for (int v = 0; v < 5; ++v)
        code->BindVariable(names[v], 0x3140u + 16u * static_cast<DWORD>(v));
    return code;
}

TEST(RoutineLinker, ComponentCodeThatReadsBackWhatXmm0HoldsIsJoinedToTheCodeBefore)
{
    if (!GnuBinutilsAvailable())
        GTEST_SKIP() << "GNU binutils are not installed";
    static constexpr BYTE kNop7[] = {0x0F, 0x1F, 0x80, 0x00, 0x00, 0x00, 0x00}; // the 7-byte no-op
    for (const JoinCase& c : kJoinCases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CAsmCode> source = AssembleBound(c.source);
        const std::unique_ptr<CAsmCode> reader = AssembleBound(c.reader);
        ASSERT_GT(source->GetStageSize(1), 0u);
        ASSERT_GT(reader->GetStageSize(1), 0u);
        const GnuAssembly gnuSource = GnuAssemble(c.gnuSource, false);
        const GnuAssembly gnuReader = GnuAssemble(c.gnuReader, false);
        ASSERT_EQ(gnuSource.errors + gnuReader.errors, "");
        Bytes expected = gnuSource.text;
        if (c.between)
            expected.push_back(0x90);
        const std::size_t readerStart = expected.size();
        expected.insert(expected.end(), gnuReader.text.begin(), gnuReader.text.end());
        if (c.joined)
            std::copy(std::begin(kNop7), std::end(kNop7), expected.begin() + static_cast<std::ptrdiff_t>(readerStart));

        std::array<BYTE, 256> buffer{};
        CRoutineLinkScope scope(buffer.data(), static_cast<int>(buffer.size()));
        int position = 0;
        ASSERT_TRUE(AppendJoinedStageCode(*source, 1, buffer.data(), position));
        if (c.between) {
            const BYTE nop = 0x90;
            ASSERT_TRUE(AppendRoutineCode(buffer.data(), position, &nop, 1));
        }
        ASSERT_TRUE(AppendJoinedStageCode(*reader, 1, buffer.data(), position));
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + position), expected);
        EXPECT_EQ(StageBytes(*reader, 1), Bytes(gnuReader.text)) << "the reader's own code is untouched";
    }
}

// A clone joins as the code it copies; code read back from a record as the
// code that was saved.
TEST(RoutineLinker, ClonesJoinLikeTheirOriginal)
{
    const std::unique_ptr<CAsmCode> source = AssembleBound(kProduct);
    const std::unique_ptr<CAsmCode> reader = AssembleBound(kReader);
    const std::unique_ptr<CAsmCode> sourceCopy = source->Clone();
    const std::unique_ptr<CAsmCode> readerCopy = reader->Clone();
    std::array<BYTE, 128> original{}, copy{};
    int originalEnd = 0, copyEnd = 0;
    {
        CRoutineLinkScope scope(original.data(), static_cast<int>(original.size()));
        ASSERT_TRUE(AppendJoinedStageCode(*source, 1, original.data(), originalEnd));
        ASSERT_TRUE(AppendJoinedStageCode(*reader, 1, original.data(), originalEnd));
    }
    {
        CRoutineLinkScope scope(copy.data(), static_cast<int>(copy.size()));
        ASSERT_TRUE(AppendJoinedStageCode(*sourceCopy, 1, copy.data(), copyEnd));
        ASSERT_TRUE(AppendJoinedStageCode(*readerCopy, 1, copy.data(), copyEnd));
    }
    ASSERT_EQ(originalEnd, copyEnd);
    EXPECT_EQ(Bytes(original.begin(), original.begin() + originalEnd), Bytes(copy.begin(), copy.begin() + copyEnd));
    EXPECT_EQ(original[static_cast<std::size_t>(source->GetStageSize(1))], 0x0F);
    EXPECT_EQ(original[static_cast<std::size_t>(source->GetStageSize(1)) + 1], 0x1F) << "joined";
}

} // namespace
