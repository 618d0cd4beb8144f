/*
 * Keeps fixed-size blocks on a lock-free stack linked by block index rather than pointer, so that
 * the top and its change count fit one 64-bit exchange. Take pops a block and adds a reference to
 * the pool; Give pushes it back and drops that reference. Create and TopUp add memory in chunks,
 * which stay allocated until the last reference goes.
 */
#include "model/TimedEventPool.h"

#include <new>

// The blocks pass between threads through the atomic top alone, which
// helgrind does not follow: it is told that a push happens before the takes
// that read the top after it, so that it sees the block's contents handed
// over with it.
#if __has_include(<valgrind/helgrind.h>)
#include <valgrind/helgrind.h>
#else
#define ANNOTATE_HAPPENS_BEFORE(object)
#define ANNOTATE_HAPPENS_AFTER(object)
#endif

namespace {

constexpr std::uint64_t kIndexMask = 0xFFFFFFFFu;

std::uint64_t Top(std::uint32_t index, std::uint64_t changes)
{
    return (changes << 32) | index;
}

} // namespace

CTimedEventPool* CTimedEventPool::Create(std::size_t blocks)
{
    auto* pool = new CTimedEventPool;
    // Grows by whole chunks: a request for 300 blocks makes 512, and one above 16384 stops there.
    while (pool->Capacity() < blocks && pool->m_chunks.load() < kMaxChunks)
        pool->AddChunk();
    return pool;
}

CTimedEventPool::~CTimedEventPool()
{
    for (std::size_t i = 0; i < m_chunks.load(); ++i)
        ::operator delete(m_chunk[i].load(), std::align_val_t{alignof(Header)});
}

void CTimedEventPool::Release()
{
    Unref();
}

void CTimedEventPool::Unref()
{
    // Acquire-release ordering lets the thread that drops the last reference see the others'
    // earlier writes before it deletes the pool.
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

CTimedEventPool::Header* CTimedEventPool::BlockAt(std::uint32_t index) const
{
    unsigned char* chunk = m_chunk[index / kBlocksPerChunk].load(std::memory_order_acquire);
    // Index 517 is block 5 of chunk 2: 517 / 256 = 2, remainder 5.
    return reinterpret_cast<Header*>(chunk + (index % kBlocksPerChunk) * kStride);
}

void* CTimedEventPool::Take(std::size_t bytes)
{
    if (bytes > kBlockBytes)
        return nullptr;
    std::uint64_t top = m_head.load(std::memory_order_acquire);
    for (;;) {
        ANNOTATE_HAPPENS_AFTER(&m_head);
        const auto index = static_cast<std::uint32_t>(top & kIndexMask);
        if (index == kNone) {
            m_dryTakes.fetch_add(1, std::memory_order_relaxed);
            m_wasDry.store(true, std::memory_order_relaxed);
            return nullptr;
        }
        // The block may be taken by another thread meanwhile: then its next
        // is stale, and the exchange fails on the changed count.
        Header* block = BlockAt(index);
        // The read stays within valid memory even if the block was just taken, because chunks are
        // not freed while the pool lives.
        const std::uint32_t next = block->next.load(std::memory_order_relaxed);
        if (m_head.compare_exchange_weak(top, Top(next, (top >> 32) + 1), std::memory_order_acquire,
                                         std::memory_order_acquire)) {
            m_free.fetch_sub(1, std::memory_order_relaxed);
            m_references.fetch_add(1, std::memory_order_relaxed);
            block->pool = this;
            return block + 1;
        }
    }
}

void CTimedEventPool::Push(Header* block)
{
    std::uint64_t top = m_head.load(std::memory_order_relaxed);
    do {
        block->next.store(static_cast<std::uint32_t>(top & kIndexMask), std::memory_order_relaxed);
        ANNOTATE_HAPPENS_BEFORE(&m_head);
    } while (!m_head.compare_exchange_weak(top, Top(block->index, (top >> 32) + 1), std::memory_order_release,
                                           std::memory_order_relaxed));
    m_free.fetch_add(1, std::memory_order_relaxed);
}

void CTimedEventPool::Give(void* object)
{
    Header* block = static_cast<Header*>(object) - 1;
    // Read before the push, after which another thread may own the block. The reference is dropped
    // last, since that may delete the pool.
    CTimedEventPool* pool = block->pool;
    pool->Push(block);
    pool->Unref();
}

void CTimedEventPool::AddChunk()
{
    const std::size_t n = m_chunks.load();
    auto* chunk = static_cast<unsigned char*>(
        ::operator new(kStride * kBlocksPerChunk, std::align_val_t{alignof(Header)}));
    // Stored before the blocks are pushed, because a Take can pop one at once and look it up
    // through BlockAt.
    m_chunk[n].store(chunk, std::memory_order_release);
    m_chunks.store(n + 1, std::memory_order_release);
    for (std::size_t i = 0; i < kBlocksPerChunk; ++i) {
        auto* block = new (chunk + i * kStride) Header{this, static_cast<std::uint32_t>(n * kBlocksPerChunk + i), kNone};
        Push(block);
    }
}

void CTimedEventPool::TopUp()
{
    std::lock_guard lock(m_growing);
    const bool wasDry = m_wasDry.exchange(false);
    // A dry take forces one more chunk even if enough blocks have come back since; wasDry stays
    // true, so the break ends the loop.
    while ((m_free.load() < kLowWater || wasDry) && m_chunks.load() < kMaxChunks) {
        AddChunk();
        if (m_free.load() >= kLowWater)
            break;
    }
}
