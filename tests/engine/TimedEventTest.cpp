/*
 * Checks which receiver a timed event reaches when it fires, what a newly built event holds, and
 * that a string event gets its stashed text back.
 */
#include "SchedulerFakes.h"
#include "engine/TimedEventString.h"

#include <gtest/gtest.h>

namespace {

TEST(TimedEventTest, FireGoesOverTheConnectorElseToTheTarget)
{
    FakeEngine engine;
    FakeComponent sender(engine, "sender");
    FakeComponent receiver(engine, "receiver");
    FakeOutput output(sender, receiver);

    CTimedEventBase toTarget(&sender, 0.0);
    toTarget.m_index = 3;
    toTarget.Fire();
    CTimedEventBase overLink(&sender, 0.0);
    // The target stays sender, yet the fire must land at receiver; the logged 5 is not this
    // event's m_index, which is still 0.
    overLink.m_connector = &output;
    overLink.Fire();
    // With neither target nor connector, Fire must return without adding a log entry.
    CTimedEventBase toNobody(nullptr, 0.0);
    toNobody.Fire();

    EXPECT_EQ(engine.log, (std::vector<std::string>{"sender#3@0", "receiver#5@0"}));
    EXPECT_EQ(overLink.GetComponent(), &sender);
    EXPECT_EQ(toTarget.GetComponent(), &sender);
    EXPECT_EQ(toNobody.GetComponent(), nullptr);
}

TEST(TimedEventTest, KindsNamesAndConstructionOrder)
{
    CTimedEventBase base(nullptr, 1.5);
    CTimedEventString text(nullptr);
    EXPECT_EQ(base.GetKind(), 0);
    EXPECT_STREQ(base.GetName(), "None");
    EXPECT_EQ(text.GetKind(), 4);
    EXPECT_STREQ(text.GetName(), "String");
    // Depends on base being declared before text.
    EXPECT_TRUE(SequenceBefore(base.GetSequence(), text.GetSequence()));
    EXPECT_EQ(base.m_index, 0);
    EXPECT_FALSE(base.m_carriesRubyWork);
    EXPECT_EQ(base.m_connector, nullptr);
}

TEST(TimedEventTest, StringUnstashRestoresWhatAReceiverChanged)
{
    CTimedEventString text(nullptr);
    text.SetString("dial 7");
    text.StashValue();
    // One stash serves both passes, so UnstashValue must leave the stashed text in place, even
    // after an empty string.
    for (const char* change : {"first receiver", ""}) {
        text.SetString(change);
        text.UnstashValue();
        EXPECT_STREQ(text.GetString(), "dial 7");
    }
}

} // namespace
