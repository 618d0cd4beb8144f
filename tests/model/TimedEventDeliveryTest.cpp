#include "ModelFixture.h"

#include "model/TimedEventBase.h"

#include <vector>

namespace qmtest {
namespace {

// An event that carries a text and keeps a copy of it while it is stashed,
// as the engine's value events do.
class CTextEvent : public CTimedEventBase {
public:
    explicit CTextEvent(ITimedEventTarget* target) : CTimedEventBase(target, 0.0) {}
    void StashValue() override { backup = text; }
    void UnstashValue() override { text = backup; }

    CString text;
    CString backup;
};

// A receiver that records the text of each event it gets and then
// overwrites it, as a component that reuses the event would.
class CTextReceiver : public CProbe {
public:
    using CProbe::CProbe;

    void T_Event(CTimedEventBase* event, short index) override
    {
        auto* text = static_cast<CTextEvent*>(event);
        seen.emplace_back(text->text);
        indexes.push_back(index);
        text->text = "changed";
    }

    std::vector<CString> seen;
    std::vector<short> indexes;
};

class TimedEventDelivery : public ModelTest {
protected:
    CTextReceiver* AddReceiver()
    {
        auto receiver = std::make_unique<CTextReceiver>(kProbeType, &engine, root.get(), 10, 10);
        CTextReceiver* raw = receiver.get();
        root->GetContents().AddComponent(std::move(receiver));
        return raw;
    }
};

TEST_F(TimedEventDelivery, EveryReceiverSeesTheValueTheEventFiredWith)
{
    CProbe* source = AddProbe();
    CTextReceiver* first = AddReceiver();
    CTextReceiver* second = AddReceiver();
    CTextReceiver* third = AddReceiver();
    Connect(source, 0, first, 1);
    Connect(source, 0, second, 2);
    Connect(source, 0, third, 0);

    CTextEvent event(source);
    event.text = "note";
    source->GetOutput(0)->SendTimedEvent(&event);

    for (CTextReceiver* receiver : {first, second, third})
        ASSERT_EQ(receiver->seen, std::vector<CString>{CString("note")});
    EXPECT_EQ(first->indexes, std::vector<short>{1});
    EXPECT_EQ(second->indexes, std::vector<short>{2});
    EXPECT_EQ(third->indexes, std::vector<short>{0});
}

TEST_F(TimedEventDelivery, ASingleReceiverGetsTheEventItself)
{
    CProbe* source = AddProbe();
    CTextReceiver* only = AddReceiver();
    Connect(source, 0, only, 3);

    CTextEvent event(source);
    event.text = "note";
    source->GetOutput(0)->SendTimedEvent(&event);

    EXPECT_EQ(only->seen, std::vector<CString>{CString("note")});
    EXPECT_EQ(event.text, CString("changed")); // no copy was restored
}

} // namespace
} // namespace qmtest
