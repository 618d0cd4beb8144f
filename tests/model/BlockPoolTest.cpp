#include "ModelFixture.h"

#include "model/BlockPool.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace qmtest {
namespace {

// Blocks of odd sizes, several chunks of them: each block keeps the bytes
// written into it while all the others are written too, and lies at the
// alignment asked for.
TEST(BlockPoolTest, BlocksDoNotOverlapAndKeepTheirAlignment)
{
    struct Case {
        std::size_t size, alignment, perChunk;
    };
    for (const Case c : {Case{1, 1, 1}, Case{13, 4, 3}, Case{24, 8, 4}, Case{100, 8, 256}, Case{40, 16, 5}}) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, alignment " << c.alignment);
        CBlockPool pool(c.size, c.alignment, c.perChunk);
        EXPECT_GE(pool.GetBlockSize(), c.size);
        std::vector<unsigned char*> blocks;
        for (int b = 0; b < 11; ++b) {
            blocks.push_back(static_cast<unsigned char*>(pool.Allocate()));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back()) % c.alignment, 0u);
            std::memset(blocks.back(), b + 1, c.size);
        }
        for (int b = 0; b < 11; ++b)
            for (std::size_t i = 0; i < c.size; ++i)
                ASSERT_EQ(blocks[b][i], b + 1) << "block " << b << " byte " << i;
        EXPECT_EQ(pool.GetBlocksInUse(), 11u);
        if (!pool.IsPassThrough()) {
            EXPECT_EQ(pool.GetChunkCount(), (11 + c.perChunk - 1) / c.perChunk);
        }
        for (unsigned char* block : blocks)
            pool.Free(block);
        EXPECT_EQ(pool.GetBlocksInUse(), 0u);
        EXPECT_EQ(pool.GetChunkCount(), 0u) << "the chunks go back once every block is free";
    }
}

// Freed blocks serve the next requests before a new chunk is taken; a block
// given out again is whole (its free-list link does not leak into the
// object's bytes after the object writes them).
TEST(BlockPoolTest, FreedBlocksAreUsedAgainBeforeANewChunk)
{
    CBlockPool pool(32, 8, 4);
    std::vector<void*> held;
    for (int b = 0; b < 4; ++b)
        held.push_back(pool.Allocate());
    pool.Free(held[1]);
    pool.Free(held[3]);
    pool.Free(nullptr); // ignored
    EXPECT_EQ(pool.GetBlocksInUse(), 2u);
    held[1] = pool.Allocate();
    held[3] = pool.Allocate();
    if (!pool.IsPassThrough()) {
        EXPECT_EQ(pool.GetChunkCount(), 1u);
    }
    for (int b = 0; b < 4; ++b)
        std::memset(held[b], 0x40 + b, 32);
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(static_cast<unsigned char*>(held[b])[0], 0x40 + b);
    for (void* block : held)
        pool.Free(block);
    EXPECT_EQ(pool.GetChunkCount(), 0u);
}

// Two threads make and free blocks at once, each checking its own bytes:
// the counts end where they began and no block was handed out twice.
TEST(BlockPoolTest, ThreadsShareOnePool)
{
    CBlockPool pool(16, 4, 8);
    void* kept = pool.Allocate(); // keeps the chunks from being freed between rounds
    const auto work = [&pool](unsigned char mark, bool* intact) {
        for (int round = 0; round < 200; ++round) {
            unsigned char* blocks[10];
            for (unsigned char*& block : blocks) {
                block = static_cast<unsigned char*>(pool.Allocate());
                std::memset(block, mark, 16);
            }
            for (unsigned char* block : blocks) {
                for (int i = 0; i < 16; ++i)
                    *intact = *intact && block[i] == mark;
                pool.Free(block);
            }
        }
    };
    bool intactA = true, intactB = true;
    std::thread a(work, 0xA5, &intactA);
    std::thread b(work, 0x5A, &intactB);
    a.join();
    b.join();
    EXPECT_TRUE(intactA);
    EXPECT_TRUE(intactB);
    EXPECT_EQ(pool.GetBlocksInUse(), 1u);
    pool.Free(kept);
    EXPECT_EQ(pool.GetBlocksInUse(), 0u);
}

struct Pooled : CPooledObject<Pooled> {
    explicit Pooled(bool fail)
    {
        if (fail)
            throw std::runtime_error("construction failed");
    }
    virtual ~Pooled() = default;
    double value = 1.0;
};

struct Larger : Pooled {
    Larger() : Pooled(false) {}
    double more[4] = {};
};

// A pooled class takes its blocks from its pool, also back when its
// constructor throws; a derived class of another size goes to the C
// library, also when it is deleted through the base.
TEST(BlockPoolTest, PooledObjectsUseThePoolOfTheirOwnSize)
{
    CBlockPool& pool = CPooledObject<Pooled>::Pool();
    const std::size_t before = pool.GetBlocksInUse();
    std::unique_ptr<Pooled> one = std::make_unique<Pooled>(false);
    EXPECT_EQ(pool.GetBlocksInUse(), before + 1);
    EXPECT_THROW(static_cast<void>(std::make_unique<Pooled>(true)), std::runtime_error);
    EXPECT_EQ(pool.GetBlocksInUse(), before + 1);
    std::unique_ptr<Pooled> larger = std::make_unique<Larger>();
    EXPECT_EQ(pool.GetBlocksInUse(), before + 1);
    larger.reset();
    one.reset();
    EXPECT_EQ(pool.GetBlocksInUse(), before);
}

// A schematic's connectors and links give back every block when the
// components and links go, however they went (deleted link, removed and
// destroyed component, cleared contents).
TEST_F(ModelTest, ConnectorsAndLinksGiveTheirBlocksBack)
{
    CBlockPool& links = CPooledObject<CLink>::Pool();
    CBlockPool& inputs = CPooledObject<CConnectorIn>::Pool();
    CBlockPool& outputs = CPooledObject<CConnectorOut>::Pool();
    const std::size_t linksBefore = links.GetBlocksInUse();
    const std::size_t inputsBefore = inputs.GetBlocksInUse();
    const std::size_t outputsBefore = outputs.GetBlocksInUse();

    CProbe* a = AddProbe();
    CProbe* b = AddProbe();
    CProbe* c = AddProbe();
    EXPECT_EQ(inputs.GetBlocksInUse(), inputsBefore + 12);
    EXPECT_EQ(outputs.GetBlocksInUse(), outputsBefore + 12);
    CLink* deleted = Connect(a, 0, b, 0);
    Connect(a, 0, b, 1);
    Connect(b, 0, c, 0);
    Connect(a, 1, c, 0);
    EXPECT_EQ(links.GetBlocksInUse(), linksBefore + 4);
    deleted->Delete();
    EXPECT_EQ(links.GetBlocksInUse(), linksBefore + 3);
    root->GetContents().RemoveComponent(c).reset();
    EXPECT_EQ(links.GetBlocksInUse(), linksBefore + 1);
    EXPECT_EQ(inputs.GetBlocksInUse(), inputsBefore + 8);
    root->GetContents().Clear();
    EXPECT_EQ(links.GetBlocksInUse(), linksBefore);
    EXPECT_EQ(inputs.GetBlocksInUse(), inputsBefore);
    EXPECT_EQ(outputs.GetBlocksInUse(), outputsBefore);
}

} // namespace
} // namespace qmtest
