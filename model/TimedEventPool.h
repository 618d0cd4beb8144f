#pragma once

// Storage for timed events that the audio thread makes (a MIDI message from
// the host, an event a component schedules while a block renders), so that
// the audio thread never calls the allocator: blocks of kBlockBytes are
// taken and given back without a lock, and only TopUp, called off the audio
// thread (the engine's timer, the GUI thread), makes new ones.
//
// When the pool runs dry an event is made on the heap instead (counted in
// DryTakes): nothing is lost, the audio thread pays one allocator call, and
// the next TopUp grows the pool. The pool holds at most kMaxBlocks blocks;
// past that every further event comes from the heap.
//
// The owner makes the pool with Create and gives it up with Release; the
// pool lives on until the last of its blocks has come back, so an event
// released after its engine has gone still has somewhere to go.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class CTimedEventPool {
public:
    // Room for the event object itself (the header is extra).
    static constexpr std::size_t kBlockBytes = 96;
    static constexpr std::size_t kBlocksPerChunk = 256;
    static constexpr std::size_t kMaxChunks = 64;
    static constexpr std::size_t kMaxBlocks = kBlocksPerChunk * kMaxChunks;
    // TopUp grows the pool while fewer blocks than this are free.
    static constexpr std::size_t kLowWater = kBlocksPerChunk / 2;

    // A pool with at least `blocks` free blocks.
    static CTimedEventPool* Create(std::size_t blocks = kBlocksPerChunk);
    // The owner's release; the pool goes when its last block comes back.
    void Release();

    // Any thread, no allocator call: a block for an object of `bytes`, or
    // null when the pool is dry or the object too large (DryTakes counts
    // the dry takes).
    void* Take(std::size_t bytes);
    // Any thread, no allocator call: gives back a block that Take returned.
    static void Give(void* object);

    // Off the audio thread: grows the pool while fewer than kLowWater
    // blocks are free (or while a take found it dry since the last TopUp).
    void TopUp();

    std::size_t FreeCount() const { return m_free.load(); }
    std::size_t Capacity() const { return m_chunks.load() * kBlocksPerChunk; }
    std::size_t DryTakes() const { return m_dryTakes.load(); }

    // What precedes every event object made through CTimedEventBase's
    // allocation functions: the pool it came from (null for the heap) and,
    // for a pool block, its index and the next free index while it is free.
    struct alignas(16) Header {
        CTimedEventPool* pool;
        std::uint32_t index;
        std::atomic<std::uint32_t> next;
    };

private:
    CTimedEventPool() = default;
    ~CTimedEventPool();
    CTimedEventPool(const CTimedEventPool&) = delete;
    CTimedEventPool& operator=(const CTimedEventPool&) = delete;

    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::size_t kStride = sizeof(Header) + kBlockBytes;

    Header* BlockAt(std::uint32_t index) const;
    void Push(Header* block);
    void AddChunk();
    void Unref();

    // The free list's top: the index in the low half, a count of changes in
    // the high half, so that a top taken and given back between another
    // thread's read and its exchange does not pass for unchanged.
    std::atomic<std::uint64_t> m_head{kNone};
    std::atomic<unsigned char*> m_chunk[kMaxChunks] = {};
    std::atomic<std::size_t> m_chunks{0};
    std::atomic<std::size_t> m_free{0};
    std::atomic<std::size_t> m_dryTakes{0};
    std::atomic<bool> m_wasDry{false};
    // The owner's reference and one for each block handed out.
    std::atomic<std::size_t> m_references{1};
    std::mutex m_growing; // one TopUp at a time

    // The top's changes take no lock. Asked of the compiler for an object
    // of the size at its natural alignment, which std::atomic gives it:
    // clang's is_always_lock_free says no for 8 bytes on i386, where a
    // plain long long aligns to 4, though it uses cmpxchg8b all the same.
    static_assert(__atomic_always_lock_free(sizeof(std::uint64_t), 0));
    static_assert(alignof(std::atomic<std::uint64_t>) == sizeof(std::uint64_t));
};
