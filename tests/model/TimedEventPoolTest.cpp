// The timed-event pool: events made from it go back to it when deleted, a
// dry pool or an event too large for a block falls back to the heap, the
// pool grows only when TopUp is called, lives on while its events do, and
// keeps every block with one owner when threads take and give at once.

#include "model/TimedEventMIDI.h"
#include "model/TimedEventPool.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct PoolOwner {
    explicit PoolOwner(std::size_t blocks = CTimedEventPool::kBlocksPerChunk) : pool(CTimedEventPool::Create(blocks)) {}
    ~PoolOwner()
    {
        if (pool)
            pool->Release();
    }
    CTimedEventPool* pool;
};

// An event larger than a pool block.
class CLargeEvent : public CTimedEventBase {
public:
    CLargeEvent() : CTimedEventBase(nullptr, 0.0) {}
    std::array<char, CTimedEventPool::kBlockBytes + 1> payload{};
};

TEST(TimedEventPool, EventsComeFromThePoolAndGoBackToIt)
{
    static_assert(sizeof(CTimedEventMIDI) <= CTimedEventPool::kBlockBytes);
    PoolOwner owner;
    CTimedEventPool& pool = *owner.pool;
    const std::size_t capacity = pool.Capacity();
    EXPECT_EQ(capacity, CTimedEventPool::kBlocksPerChunk);
    EXPECT_EQ(pool.FreeCount(), capacity);
    {
        std::vector<std::unique_ptr<CTimedEventBase>> events;
        for (int i = 0; i < 10; ++i) {
            auto event = std::unique_ptr<CTimedEventMIDI>(new (pool) CTimedEventMIDI(nullptr, i * 0.5));
            event->m_message = CMidiMessage(0x90, 1, 60 + i, 100);
            events.push_back(std::move(event));
        }
        EXPECT_EQ(pool.FreeCount(), capacity - 10);
        // Each event holds what it was made with: no two share a block.
        for (int i = 0; i < 10; ++i) {
            auto& midi = static_cast<CTimedEventMIDI&>(*events[static_cast<std::size_t>(i)]);
            EXPECT_EQ(midi.m_message.m_data1, 60 + i);
            EXPECT_DOUBLE_EQ(midi.m_time, i * 0.5);
        }
    }
    EXPECT_EQ(pool.FreeCount(), capacity);
    EXPECT_EQ(pool.DryTakes(), 0u);
    // Events made without a pool still come from the heap and delete as usual.
    auto heap = std::make_unique<CTimedEventMIDI>(nullptr, 1.0);
    heap.reset();
    EXPECT_EQ(pool.FreeCount(), capacity);
}

TEST(TimedEventPool, ADryPoolFallsBackToTheHeapAndGrowsOnlyInTopUp)
{
    PoolOwner owner;
    CTimedEventPool& pool = *owner.pool;
    const std::size_t capacity = pool.Capacity();
    std::vector<std::unique_ptr<CTimedEventBase>> events;
    for (std::size_t i = 0; i < capacity + 3; ++i)
        events.emplace_back(new (pool) CTimedEventMIDI(nullptr, 0.0));
    // The three past the capacity came from the heap: nothing was lost.
    EXPECT_EQ(events.size(), capacity + 3);
    EXPECT_EQ(pool.FreeCount(), 0u);
    EXPECT_EQ(pool.DryTakes(), 3u);
    EXPECT_EQ(pool.Capacity(), capacity);
    pool.TopUp();
    EXPECT_EQ(pool.Capacity(), 2 * capacity);
    EXPECT_EQ(pool.FreeCount(), capacity);
    events.clear(); // pool and heap events alike
    EXPECT_EQ(pool.FreeCount(), 2 * capacity);
    // With plenty free, TopUp leaves the pool alone.
    pool.TopUp();
    EXPECT_EQ(pool.Capacity(), 2 * capacity);
    // An event too large for a block comes from the heap; the pool was not
    // dry, so growing it would not help and the take is not counted.
    std::unique_ptr<CTimedEventBase> large(new (pool) CLargeEvent);
    EXPECT_EQ(pool.FreeCount(), 2 * capacity);
    EXPECT_EQ(pool.DryTakes(), 3u);
}

TEST(TimedEventPool, TopUpKeepsTheLowWaterMarkFree)
{
    PoolOwner owner;
    CTimedEventPool& pool = *owner.pool;
    std::vector<std::unique_ptr<CTimedEventBase>> events;
    while (pool.FreeCount() >= CTimedEventPool::kLowWater)
        events.emplace_back(new (pool) CTimedEventMIDI(nullptr, 0.0));
    pool.TopUp();
    EXPECT_GE(pool.FreeCount(), CTimedEventPool::kLowWater);
    EXPECT_EQ(pool.DryTakes(), 0u);
}

TEST(TimedEventPool, ThePoolOutlivesItsOwnerWhileAnEventLives)
{
    PoolOwner owner;
    std::unique_ptr<CTimedEventMIDI> event(new (*owner.pool) CTimedEventMIDI(nullptr, 2.0));
    owner.pool->Release();
    owner.pool = nullptr;
    // The block is still the event's (memcheck tells a freed one).
    event->m_message = CMidiMessage(0x80, 1, 64, 0);
    EXPECT_EQ(event->m_message.m_data1, 64);
    event.reset(); // the last block back: the pool goes
}

TEST(TimedEventPool, ThreadsTakingAndGivingAtOnceNeverShareABlock)
{
    PoolOwner owner;
    CTimedEventPool& pool = *owner.pool;
    constexpr int kThreads = 4, kRounds = 20000, kHeld = 16;
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::vector<std::unique_ptr<CTimedEventMIDI>> held;
            for (int round = 0; round < kRounds; ++round) {
                const int mark = t * kRounds + round;
                auto event = std::unique_ptr<CTimedEventMIDI>(new (pool) CTimedEventMIDI(nullptr, mark));
                held.push_back(std::move(event));
                if (held.size() == kHeld) {
                    // Every event still holds the mark its thread wrote.
                    for (std::size_t i = 0; i < held.size(); ++i)
                        if (held[i]->m_time != mark - static_cast<int>(kHeld - 1 - i))
                            ++clashes;
                    held.clear();
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(pool.FreeCount(), pool.Capacity());
    EXPECT_EQ(pool.DryTakes(), 0u);
}

} // namespace
