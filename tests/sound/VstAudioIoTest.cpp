// VST audio inputs and outputs: host samples through generated code and
// back, the replace and add modes, the channel limit, the end of the host
// buffer, unlinked channels, relinks and the outputs' fixed Mono type.

#include "StreamTestFixture.h"

namespace qmtest {
namespace {

using VstAudioIoTest = VstStreamTest;

TEST_F(VstAudioIoTest, ComponentsRegisterWithTheirEngine)
{
    // The fixture builds both components; each must have entered itself in the engine.
    EXPECT_EQ(engine.vstInput, input);
    EXPECT_EQ(engine.vstOutput, output);
    ASSERT_NE(input->GetCode(), nullptr);
    EXPECT_FALSE(input->GetCode()->IsCompileFailed());
}

TEST_F(VstAudioIoTest, HostInputsReachTheHostOutputsReplacingOrAdding)
{
    for (int c = 0; c < 2; ++c) {
        // Host inputs leave the input component through its outputs, and host outputs enter the
        // output component through its inputs, hence the crossed names.
        ASSERT_NE(input->AddOutputChannel(), nullptr);
        ASSERT_NE(output->AddInputChannel(), nullptr);
        Connect(input, c, output, c);
    }
    output->Compile();
    ASSERT_TRUE(output->IsCompiled());
    MakeHost(2, 8);
    Render(0, 8);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(out[c][k], in[c][k]) << c << "," << k;

    // The third argument selects add mode. The host buffers still hold the first block, so adding
    // the same samples gives exactly twice the input.
    Render(0, 8, false);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(out[1][k], 2.0f * in[1][k]);
}

TEST_F(VstAudioIoTest, MoreSamplesThanTheHostGaveNeverReadPastItsBuffer)
{
    input->AddOutputChannel();
    output->AddInputChannel();
    Connect(input, 0, output, 0);
    output->Compile();
    MakeHost(1, 4);
    // Four samples are announced here, while the arrays behind the pointers go on with a sentinel
    // at index 4 that shows up if it is read.
    input->SetHostBuffers(inPointers.data(), 0, 4);
    output->SetHostOutputs(outPointers.data(), true);
    output->Process(0, 5, 1); // one routine call more than the block holds
    EXPECT_EQ(out[0][3], in[0][3]);
    // The fifth call finds no new sample, so the input's stream keeps what it got from sample 3.
    EXPECT_EQ(out[0][4], in[0][3]) << "the last value is kept, the sentinel is not read";
}

TEST_F(VstAudioIoTest, ChannelLimitAndUnlinkedOutputChannels)
{
    for (int c = 0; c < 3; ++c) {
        input->AddOutputChannel();
        output->AddInputChannel();
        Connect(input, c, output, c);
    }
    output->AddInputChannel(); // channel 3 has no link
    output->Compile();
    // Set after compiling: the code already covers three channels, and the limit has to act while
    // it runs.
    input->SetChannelLimit(2);
    MakeHost(4, 4);
    // Filled with 7 so that a 0 below proves the channel was written and not merely left alone.
    for (auto& channel : out)
        std::fill(channel.begin(), channel.end(), 7.0f);
    Render(0, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(out[1][k], in[1][k]);
        EXPECT_EQ(out[2][k], 0.0f) << "host input 2 is not read; its stream keeps its value";
        EXPECT_EQ(out[3][k], 0.0f) << "an unlinked channel is silent";
    }
    // The limit decides, not the three pins or the four channels of the host.
    EXPECT_EQ(input->GetChannelCount(), 2);
}

TEST_F(VstAudioIoTest, HalfSquareAndSumOfTheInput)
{
    struct Case {
        const char* what;
        int links;   // links from the input into in0 of the operator
        bool square; // in0 and in1 both from the input
        float (*expected)(float);
    };
    const Case cases[] = {
        {"half", 1, false, [](float x) { return x * 0.5f; }},
        {"square", 1, true, [](float x) { return x * x; }},
        {"sum of two links", 2, false, [](float x) { return (x + x) * 0.5f; }},
    };
    input->AddOutputChannel();
    input->AddOutputChannel();
    output->AddInputChannel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTextStream* op =
            c.square
                ? AddText("sq", "movaps xmm0,in0;mulps xmm0,in1;movaps out0,xmm0;", {ctStream, ctStream}, {ctStream})
                : AddText("half", "float h=0.5;movaps xmm0,in0;mulps xmm0,h;movaps out0,xmm0;", {ctStream}, {ctStream});
        // The links come from input channels 0 and 1 but end at the same pin, where their values
        // are added.
        for (int l = 0; l < c.links; ++l)
            Connect(input, l, op, 0);
        if (c.square)
            Connect(input, 0, op, 1);
        CLink* toOutput = Connect(op, 0, output, 0);
        // A new generation makes the output build its routine again with the operator of this
        // case.
        ++engine.generation;
        output->Compile();
        MakeHost(2, 16);
        // Both channels carry the same samples, so the case with two links expects (x + x) * 0.5.
        in[1] = in[0];
        // Assigning the vector may move its storage, so the pointer handed to the host side is
        // taken again.
        inPointers[1] = in[1].data();
        Render(0, 16);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(out[0][k], c.expected(in[0][k])) << k;
        // Without this the operator of the next case would be added to this one at output channel
        // 0.
        toOutput->Delete();
    }
}

TEST_F(VstAudioIoTest, RelinkOncePerGenerationAndNotInsideAChange)
{
    output->AddInputChannel();
    output->Compile();
    const int compiled = output->GetLinkCount();
    EXPECT_EQ(compiled, 1);
    engine.changing = true;
    // The refused relink must not use up its generation: the same number 5000 is accepted once the
    // change has ended.
    output->L2R_ReLink(5000, 0);
    EXPECT_EQ(output->GetLinkCount(), compiled);
    engine.changing = false;
    output->L2R_ReLink(5000, 0);
    EXPECT_EQ(output->GetLinkCount(), compiled + 1);
    EXPECT_TRUE(output->IsCompiled());
    // This time generation 5000 has been handled, so the call does nothing; 5001 links again.
    output->L2R_ReLink(5000, 0);
    EXPECT_EQ(output->GetLinkCount(), compiled + 1);
    output->L2R_ReLink(5001, 0);
    EXPECT_EQ(output->GetLinkCount(), compiled + 2);
}

TEST_F(VstAudioIoTest, OutputChannelsStayMono)
{
    CConnectorIn* channel = output->AddInputChannel();
    channel->SetType(ctPoly);
    // The type forced onto the channel is put back by the ordinary type update.
    output->L2R_UpdateStreamType(1, 0);
    EXPECT_EQ(channel->GetType(), ctMono);
}

} // namespace
} // namespace qmtest
