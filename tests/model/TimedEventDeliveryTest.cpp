#include "ModelFixture.h"

#include "engine/TimedEventString.h"

#include <vector>

namespace qmtest {
namespace {

// A receiver that records the text of each string event it gets and then
// overwrites it, as a component that reuses the event would.
class CTextReceiver : public CProbe {
public:
    using CProbe::CProbe;

    void T_Event(CTimedEventBase* event, short index) override
    {
        auto* text = static_cast<CTimedEventString*>(event);
        seen.emplace_back(text->GetString());
        indexes.push_back(index);
        text->SetString("changed");
    }

    std::vector<CString> seen;
    std::vector<short> indexes;
};

class TimedEventDelivery : public ModelTest {
protected:
    CTextReceiver* AddReceiver()
    {
        auto receiver = std::make_unique<CTextReceiver>(kProbeType, &synth, root.get(), 10, 10);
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

    CTimedEventString event(source);
    event.SetString("note");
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

    CTimedEventString event(source);
    event.SetString("note");
    source->GetOutput(0)->SendTimedEvent(&event);

    EXPECT_EQ(only->seen, std::vector<CString>{CString("note")});
    EXPECT_EQ(event.GetString(), CString("changed")); // no copy was restored
}

} // namespace
} // namespace qmtest
