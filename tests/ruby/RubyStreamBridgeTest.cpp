// The stream bridges to and from Ruby: frames of the requested size for Ruby
// code, a frame that stays the receiver's object and is refilled by the
// next send, and Arrays and Frames from Ruby written into the ring so that
// they end one largest block after the read position.

#include "RubyFixture.h"

#include "ruby/InstStreamRubyToMono.h"
#include "ruby/InstStreamToRuby.h"

#include <vector>

namespace qmtest {
namespace {

class RubyStreamBridgeTest : public RubyTest {
protected:
    // A Ruby component whose Value output 0 sends what its method send
    // gives, linked to input of the component.
    CInstRubyEdit* Sender(CInst* to, int input, const char* code)
    {
        CInstRubyEdit* ruby = AddRuby(code, 10, 10);
        ruby->SetOutputType(0, ctValue);
        Connect(ruby, 0, to, input);
        return ruby;
    }
    // A Ruby component that notes the class and size of what reaches its
    // Value input 0, keeping the first value it got.
    CInstRubyEdit* Receiver(CInst* from, int output)
    {
        CInstRubyEdit* ruby = AddRuby("def event(c, v)\n return unless v # the nil of the type change\n @first ||= v\n "
                                      "(@got ||= []) << [v.class.name, v.size]\nend",
                                      60, 10);
        ruby->SetInputType(0, ctValue);
        Connect(from, output, ruby, 0);
        return ruby;
    }
    void Send(CInstRubyEdit* sender, const char* expression)
    {
        CTypedValue argument = CTypedValue::String(expression);
        sender->CallMethodSync("send", 1, &argument);
        FireDueEvents(clock, synth); // the value events fire on the engine heap
        FireDueEvents(clock, synth);
    }
    static constexpr const char* kSendCode = "def send(e)\n output 0, eval(e)\nend";
};

TEST_F(RubyStreamBridgeTest, RequestedFramesHaveTheRequestedSizeUpToTheRing)
{
    auto* bridge = Add<CInstStreamToRuby>(CInstStreamToRuby::kRequestTypeId, 40, 10);
    ASSERT_EQ(bridge->GetInputCount(), 2);
    CInstRubyEdit* sender = Sender(bridge, 1, kSendCode);
    CInstRubyEdit* receiver = Receiver(bridge, 0);
    for (const char* nothing : {"0", "nil", "-3", "2.5", "'64'"})
        Send(sender, nothing);
    EXPECT_EQ(EvalIn(receiver, "@got"), "nil") << "only a positive Integer asks for samples";
    Send(sender, "5000");
    Send(sender, "3");
    EXPECT_EQ(EvalIn(receiver, "@got"), "[[\"Frame\", 4096], [\"Frame\", 3]]");
    EXPECT_EQ(EvalIn(receiver, "@first.size"), "3") << "the receiver's frame is the bridge's one, refilled";
    EXPECT_EQ(EvalIn(receiver, "@first.to_array"), "[0.0, 0.0, 0.0]") << "a stream that never ran is silence";
}

TEST_F(RubyStreamBridgeTest, BlockFramesFollowEachRenderedBlock)
{
    auto* bridge = Add<CInstStreamToRuby>(CInstStreamToRuby::kBlockFramesTypeId, 40, 10);
    CInstRubyEdit* receiver = Receiver(bridge, 0);
    bridge->OnBlockRendered(64);
    bridge->OnBlockRendered(0);
    bridge->OnBlockRendered(5000);
    FireDueEvents(clock, synth);
    EXPECT_EQ(EvalIn(receiver, "@got"), "[[\"Frame\", 64], [\"Frame\", 4096]]");
}

TEST_F(RubyStreamBridgeTest, ArraysAndFramesFromRubyEndOneLargestBlockAfterTheReadPosition)
{
    auto* bridge = Add<CInstStreamRubyToMono>(CInstStreamRubyToMono::kValueInputTypeId, 40, 10);
    ASSERT_EQ(bridge->GetLargestBlock(), 256);
    ASSERT_EQ(bridge->GetReadPosition(), 0);
    CInstRubyEdit* sender = Sender(bridge, 0, kSendCode);

    Send(sender, "(1..10).to_a");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bridge->RingAt(246 + i), static_cast<float>(i + 1)) << i;
    EXPECT_EQ(bridge->RingAt(245), 0.0f);
    EXPECT_EQ(bridge->RingAt(256), 0.0f);

    // Elements by kind: Float, Integer, the leading number of a String, true, others 0.
    Send(sender, "[1.5, 2, '3.25x', true, nil, :a]");
    const float converted[] = {1.5f, 2.0f, 3.25f, 1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bridge->RingAt(250 + i), converted[i]) << i;

    // A larger block moves the end; a Frame's samples are copied the same way.
    bridge->OnBlockStart(512);
    Send(sender, "f = Frame.new(2); f[0] = 0.25; f[1] = -0.5; f");
    EXPECT_EQ(bridge->RingAt(510), 0.25f);
    EXPECT_EQ(bridge->RingAt(511), -0.5f);

    // Longer than largest: it starts before the read position and wraps.
    Send(sender, "Array.new(520) { |i| i + 1000 }");
    EXPECT_EQ(bridge->RingAt(8192 - 8), 1000.0f);
    EXPECT_EQ(bridge->RingAt(8191), 1007.0f);
    EXPECT_EQ(bridge->RingAt(0), 1008.0f);
    EXPECT_EQ(bridge->RingAt(511), 1519.0f);

    // nil, false and other values write nothing.
    Send(sender, "nil");
    Send(sender, "false");
    Send(sender, "42");
    EXPECT_EQ(bridge->RingAt(511), 1519.0f);
}

TEST_F(RubyStreamBridgeTest, TheRequestingBridgeAsksForEachBlock)
{
    auto* bridge = Add<CInstStreamRubyToMono>(CInstStreamRubyToMono::kRequestingTypeId, 40, 10);
    ASSERT_EQ(bridge->GetOutputCount(), 2);
    CInstRubyEdit* receiver = AddRuby("def event(c, v)\n (@asked ||= []) << v if v\nend", 60, 10);
    receiver->SetInputType(0, ctValue);
    Connect(bridge, 1, receiver, 0);
    bridge->OnBlockStart(64);
    bridge->OnBlockStart(128);
    FireDueEvents(clock, synth);
    EXPECT_EQ(EvalIn(receiver, "@asked"), "[64, 128]");
    EXPECT_EQ(bridge->GetLargestBlock(), 256) << "the largest block seen, 256 to start";
}

} // namespace
} // namespace qmtest
