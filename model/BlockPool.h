#pragma once

// CBlockPool: memory for objects of one size that a schematic makes and
// frees by the ten thousand (connectors, links). Blocks are carved from
// chunks of many blocks and a freed block goes on a free list for the next
// request, so opening and closing a schematic pays one C library allocation
// per chunk instead of one (and a free) per object; the C library's cost
// for such numbers of small blocks was a quarter of the whole. When the
// last block in use is freed, the chunks go back to the C library, so a
// closed schematic leaves nothing behind.
//
// Any thread may allocate and free (a plug-in opens on a thread of its
// own while another instance is edited); one lock guards the lists. It is
// held for a few instructions at a time, so a waiter spins (yielding)
// rather than going through the C library's mutex, whose calls cost more
// than the pool's own work; under a memory checker it is that mutex, which
// the thread checkers know.
// Under AddressSanitizer or valgrind every block is an allocation of its
// own, so that their checks of leaks and stray accesses see each object.
//
// CPooledObject<T>: a base that gives T an operator new and delete through
// a pool of sizeof(T) blocks. A class derived from T has another size and
// goes to the C library as before.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
#include <thread>

class CBlockPool {
public:
    // Blocks of blockSize bytes (raised to hold a free-list link and
    // rounded to alignment, at most the default new alignment),
    // blocksPerChunk to a chunk.
    CBlockPool(std::size_t blockSize, std::size_t alignment, std::size_t blocksPerChunk);
    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;
    // Frees the chunks; blocks still in use become invalid.
    ~CBlockPool();

    // Throws std::bad_alloc when the C library has no memory for a chunk.
    void* Allocate();
    // Takes back a block that Allocate gave; null is ignored.
    void Free(void* block) noexcept;

    std::size_t GetBlockSize() const { return m_blockSize; }
    // Blocks handed out and not freed.
    std::size_t GetBlocksInUse() const;
    // Chunks held from the C library (0 when each block is its own allocation).
    std::size_t GetChunkCount() const;
    // Each block is an allocation of its own (under a memory checker).
    bool IsPassThrough() const { return m_passThrough; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Chunk {
        Chunk* next;
    };

    class CLock {
    public:
        explicit CLock(bool checked) : m_checked(checked) {}
        void lock() noexcept
        {
            if (m_checked) {
                m_mutex.lock();
                return;
            }
            while (m_held.exchange(true, std::memory_order_acquire))
                while (m_held.load(std::memory_order_relaxed))
                    std::this_thread::yield();
        }
        void unlock() noexcept
        {
            if (m_checked)
                m_mutex.unlock();
            else
                m_held.store(false, std::memory_order_release);
        }

    private:
        const bool m_checked;
        std::atomic<bool> m_held{false};
        std::mutex m_mutex;
    };

    void ReleaseChunks();

    const std::size_t m_blockSize;
    const std::size_t m_blocksPerChunk;
    const std::size_t m_headerSize; // the chunk link, rounded to the alignment
    // Set once at construction: every block straight from the C library.
    const bool m_passThrough;

    mutable CLock m_lock{m_passThrough}; // guards everything below
    FreeBlock* m_free = nullptr;
    Chunk* m_chunks = nullptr; // owned; the newest first
    char* m_fresh = nullptr;   // the newest chunk's blocks not yet handed out
    char* m_freshEnd = nullptr;
    std::size_t m_inUse = 0;
    std::size_t m_chunkCount = 0;
};

template <class T>
class CPooledObject {
public:
    static void* operator new(std::size_t size) { return size == sizeof(T) ? Pool().Allocate() : ::operator new(size); }
    static void operator delete(void* block, std::size_t size) noexcept
    {
        if (size == sizeof(T))
            Pool().Free(block);
        else
            ::operator delete(block);
    }
    static CBlockPool& Pool()
    {
        // Never destroyed: an object freed during the program's exit, after
        // static destructors ran, still finds its pool. Its chunks are
        // freed when its last block is.
        static CBlockPool* const pool = new CBlockPool(sizeof(T), alignof(T), kBlocksPerChunk);
        return *pool;
    }

private:
    // About 16 to 32 kB a chunk for the connectors and links.
    static constexpr std::size_t kBlocksPerChunk = 256;
};
