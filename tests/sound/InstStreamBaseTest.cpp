// The stream base: offsets per generation, code linked upstream first and
// once per walk, connector variables, pin variants, templates compiled once.

#include "StreamTestFixture.h"

#include "platform/MessageBox.h"

namespace qmtest {
namespace {

// Loads k with movaps, which reads 16 bytes, so a float variable takes one value for each of four
// lanes. That is why each k adds 16 to the data size in the tests below.
constexpr const char* kConst25 = "float k=2.5;movaps xmm0,k;movaps out0,xmm0;";
constexpr const char* kMul = "movaps xmm0,in0;mulps xmm0,in1;movaps out0,xmm0;";

using InstStreamBaseTest = StreamTest;

// Offsets are handed out from the end of the chain: mul's output at 12608, a's output at 12624 and
// its k at 12640, b's output at 12656 and its k at 12672, ending at 12688. The product is 2.5 *
// 4.0 = 10 in each lane.
TEST_F(InstStreamBaseTest, LinkedChainRunsWithOutputsBeforeUpstreamAndPrivateVariablesAfter)
{
    CTextStream* a = AddText("k25", kConst25, {}, {ctStream});
    CTextStream* b = AddText("k4", "float k=4.0;movaps xmm0,k;movaps out0,xmm0;", {}, {ctStream});
    CTextStream* mul = AddText("mul", kMul, {ctStream, ctStream}, {ctStream});
    Connect(a, 0, mul, 0);
    Connect(b, 0, mul, 1);

    RunOnce(mul);
    EXPECT_EQ(mul->GetOutOffsets(), std::vector<int>{12608});
    // a: out0, then its k; b likewise.
    EXPECT_EQ(a->GetOutOffsets(), std::vector<int>{12624});
    EXPECT_EQ(b->GetOutOffsets(), std::vector<int>{12656});
    EXPECT_EQ(process->GetData().GetSize(), 12688);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(Lanes(12608)[lane], 10.0f);
}

// Variables that merely begin like a connector name must get storage of their own: index at 12624
// and output at 12640, after out0 at 12608. The unlinked in0 is bound to offset 0, where it reads
// zeros, so the sum is 3 + 5 + 0 = 8.
TEST_F(InstStreamBaseTest, UnlinkedInputReadsZeroAndInOutPrefixedOwnVariablesGetOffsets)
{
    // "index" and "output" name no connector: each is the component's own state.
    CTextStream* c = AddText("own",
                             "float index=3.0;float output=5.0;movaps xmm0,index;addps xmm0,output;"
                             "addps xmm0,in0;movaps out0,xmm0;",
                             {ctStream}, {ctStream});
    RunOnce(c);
    EXPECT_EQ(c->GetCode()->FindVariable("index")->GetDataOffset(), 12624u);
    EXPECT_EQ(c->GetCode()->FindVariable("output")->GetDataOffset(), 12640u);
    EXPECT_EQ(c->GetCode()->FindVariable("in0")->GetDataOffset(), 0u);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(Lanes(12608)[lane], 8.0f);
}

// Both inputs of mul lead to the same component, so the walks reach a twice. The three 16-byte
// places are mul's output, a's output and a's k; a second allocation would add 32.
TEST_F(InstStreamBaseTest, ComponentReachedTwiceAllocatesAndLinksOnce)
{
    CTextStream* a = AddText("k25", kConst25, {}, {ctStream});
    CTextStream* mul = AddText("mul", kMul, {ctStream, ctStream}, {ctStream});
    Connect(a, 0, mul, 0);
    Connect(a, 0, mul, 1);
    RunOnce(mul);
    EXPECT_EQ(process->GetData().GetSize(), 12608 + 16 + 16 + 16);
    const int once = static_cast<int>(a->GetCode()->GetStageSize(1) + mul->GetCode()->GetStageSize(1));
    // Apart from a fixed 5 bytes, the linked size is one copy of each component's code. Linking a
    // again would raise it by a's stage size.
    EXPECT_EQ(linked, 3 + once + 2);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(Lanes(12608)[lane], 6.25f);
}

// With two links, in0 cannot simply take the offset of a source's output; it reads a slot that
// holds the sum, at 12608 + 16 = 12624. The result is 2.5 + 4.0 = 6.5.
TEST_F(InstStreamBaseTest, TwoLinksIntoOneInputAreSummed)
{
    CTextStream* a = AddText("k25", kConst25, {}, {ctStream});
    CTextStream* b = AddText("k4", "float k=4.0;movaps xmm0,k;movaps out0,xmm0;", {}, {ctStream});
    CTextStream* copy = AddText("copy", "movaps xmm0,in0;movaps out0,xmm0;", {ctStream}, {ctStream});
    Connect(a, 0, copy, 0);
    Connect(b, 0, copy, 0);
    RunOnce(copy);
    EXPECT_EQ(copy->GetInput(0)->GetOffset(500), 12624) << "the 64-byte summing slot follows the output";
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(Lanes(12608)[lane], 6.5f);
}

// Equal key and text share one compilation, yet the components must not share the code object,
// because each binds its variables to its own data offsets.
TEST_F(InstStreamBaseTest, EachTemplateTextIsCompiledOncePerKey)
{
    CTextStream* first = AddText("k25", kConst25, {}, {ctStream});
    CTextStream* second = AddText("k25", kConst25, {}, {ctStream});
    EXPECT_EQ(templates.compiles, 1);
    // Without this check, a null first code beside a valid second one would pass the comparison
    // below.
    ASSERT_NE(first->GetCode(), nullptr);
    EXPECT_NE(first->GetCode(), second->GetCode()) << "every component has its own clone";
}

// The incoming pin decides between mono and poly, the declared one decides the value type: a
// ctStream fed by ctPolyDouble becomes ctPoly, and a ctStreamBoolean fed by ctMono4 becomes
// ctMonoBoolean. The answer 0 means no variant fits, as for a ctMono fed by ctPoly or a stream fed
// by ctFloat.
TEST_F(InstStreamBaseTest, PinVariantsFollowWhatFeedsThem)
{
    struct Case {
        int declared, incoming, expected;
    };
    const Case cases[] = {
        {ctStream, ctPoly, ctPoly},
        {ctStream, ctMono, ctMono},
        {ctStream, ctMono4, ctMono4},
        {ctStream, ctStream, ctStream},
        {ctStream, ctPolyDouble, ctPoly},
        {ctStreamBoolean, ctMono4, ctMonoBoolean},
        {ctStreamBoolean, ctPoly, ctPolyBoolean},
        {ctStreamDouble, ctMono4, ctMono4Double},
        {ctStreamDouble, ctMono, ctMonoDouble},
        {ctStreamDouble, ctPoly, ctPolyDouble},
        {ctMono, ctPoly, 0},
        {ctStream, ctFloat, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CInstStreamBase::StreamPinVariant(c.declared, c.incoming), c.expected)
            << c.declared << " fed by " << c.incoming;
}

// The component has two inputs and one output, so in1 is accepted while in2 and out1 are past the
// count. A leading zero is allowed (in01 is index 1), but an empty index, a sign or a trailing
// letter is not.
TEST_F(InstStreamBaseTest, ConnectorVariablesArePrefixAndADecimalIndexBelowTheCount)
{
    CTextStream* c = AddText("copy2", "movaps xmm0,in1;movaps out0,xmm0;", {ctStream, ctStream}, {ctStream});
    struct Case {
        const char* name;
        bool input, output;
    };
    const Case cases[] = {
        {"in0", true, false},  {"in1", true, false},     {"in01", true, false},  {"in2", false, false},
        {"in", false, false},  {"i", false, false},      {"", false, false},     {"in1x", false, false},
        {"inx", false, false}, {"out0", false, true},    {"out1", false, false}, {"ou", false, false},
        {"out", false, false}, {"output", false, false}, {"in-1", false, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c->IsInputVariableName(k.name), k.input) << k.name;
        EXPECT_EQ(c->IsOutputVariableName(k.name), k.output) << k.name;
    }
}

// Reading just the first digit would take in11 for in1 and out10 for out1. Only input 11 is
// linked, so a wrong binding would not deliver 2.5.
TEST_F(InstStreamBaseTest, ConnectorVariablesOfTwoDigitIndicesAreBound)
{
    CTextStream* a = AddText("k25", kConst25, {}, {ctStream});
    CTextStream* c = AddText("wide", "movaps xmm0,in11;movaps out10,xmm0;", std::vector<int>(12, ctStream),
                             std::vector<int>(11, ctStream));
    Connect(a, 0, c, 11);
    RunOnce(c);
    // Must hold before the lines below index element 10.
    ASSERT_EQ(c->GetOutOffsets().size(), 11u);
    EXPECT_EQ(c->GetCode()->FindVariable("out10")->GetDataOffset(), static_cast<DWORD>(c->GetOutOffsets()[10]));
    EXPECT_EQ(c->GetCode()->FindVariable("in11")->GetDataOffset(), static_cast<DWORD>(a->GetOutOffsets()[0]));
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(Lanes(c->GetOutOffsets()[10])[lane], 2.5f);
}

// The text declares gain as its own variable with value 1.0, but the input's label has the same
// name, so after the offset walk gain points at what feeds the input. The output of c takes 12608
// to 12623, which puts a's output at 12624.
TEST_F(InstStreamBaseTest, OffsetChangeRebindsTheVariableNamedByTheInputLabel)
{
    CTextStream* c = AddText("lab", "float gain=1.0;movaps xmm0,gain;movaps out0,xmm0;", {ctStream}, {ctStream});
    c->GetInput(0)->SetName("gain");
    CTextStream* a = AddText("k25", kConst25, {}, {ctStream});
    Connect(a, 0, c, 0);
    int offset = 12608;
    c->R2L_AllocateOffsets(1, offset, 0);
    // The two walks get different run numbers, 1 and 2, because a component handles a given run
    // once; repeating the number could make this walk skip c.
    c->L2R_OffsetChange(2, nullptr, 0);
    EXPECT_EQ(c->GetCode()->FindVariable("gain")->GetDataOffset(), 12624u) << "a's output";
}

TEST_F(InstStreamBaseTest, OffsetOfAnOutputNotAllocatedReportsAndAnswersZero)
{
    std::vector<std::string> shown;
    // Answers the message box in code, so the test does not wait for a user, and keeps the text
    // for the comparison.
    qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& r) {
        shown.push_back(r.text);
        return IDOK;
    });
    CTextStream* c = AddText("k25", kConst25, {}, {ctStream});
    // No allocation walk has run, so the offset list is empty and even index 0 is out of range.
    EXPECT_EQ(c->R2L_GetOffset(1, 0), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "CInstStreamBase::R2L_GetOffset> error: outIndex[=0]>=m_outOffsets.GetSize()[=0]\r\n"
                        "TypeId=962\r\nModule=");
}

} // namespace
} // namespace qmtest
