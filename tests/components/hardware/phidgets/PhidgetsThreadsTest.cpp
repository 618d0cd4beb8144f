// Components created, opened and deleted while the fake library's storm
// thread calls every data handler of every open device thousands of times
// a second: deleting a component closes and deletes its device, after
// which the library reaches none of its handlers, and events still queued
// for it are dropped.

#include "FakePhidgets.h"

#include <chrono>
#include <thread>

namespace {

using namespace qmtest;

class PhidgetsThreadsTest : public PhidgetsFixture {};

TEST_F(PhidgetsThreadsTest, ComponentsComeAndGoWhileTheLibraryFiresTenThousandEventsASecond)
{
    // Type id and device id of the families with data handlers.
    const std::pair<short, int> kinds[] = {{645, 69}, {577, 62}, {575, 123}, {578, 75}, {1030, 59}, {570, 126}};
    int serial = 1;
    for (const auto& kind : kinds)
        fake.plug(serial++, kind.second);
    fake.storm(10000);

    std::vector<std::pair<CInst*, PhidgetHandle>> live;
    std::vector<PhidgetHandle> deleted;
    for (int round = 0; round < 12; ++round) {
        for (std::size_t k = 0; k < std::size(kinds); ++k) {
            CInst* component = Component(kinds[k].first, std::to_string(k + 1).c_str());
            live.emplace_back(component, OpenAttached(component));
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        while (std::chrono::steady_clock::now() < until)
            DrainSyncEvents();
        // Every other component goes, its events still in the queue.
        for (std::size_t i = 0; i < live.size(); i += 2) {
            root->GetContents().RemoveComponent(live[i].first).reset();
            deleted.push_back(live[i].second);
        }
        std::vector<std::pair<CInst*, PhidgetHandle>> kept;
        for (std::size_t i = 1; i < live.size(); i += 2)
            kept.push_back(live[i]);
        live = kept;
    }
    DrainSyncEvents();
    const long calls = fake.storm(0);
    DrainSyncEvents();
    EXPECT_GT(calls, 1000);
    for (PhidgetHandle handle : deleted) {
        const std::vector<std::string> log = fake.Log(handle);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "CPhidget_delete");
        EXPECT_EQ(fake.callsAfterDelete(handle), 0);
    }
    // Those that stay still attached and report.
    for (const auto& [component, handle] : live)
        EXPECT_TRUE(component->R2L_GetBoolean(Id(), 0));
}

} // namespace
