#include "model/BlockPool.h"

#include <algorithm>
#include <mutex>
#include <vector>

#if defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool UnderChecker()
{
#if defined(RUNNING_ON_VALGRIND)
    if (RUNNING_ON_VALGRIND)
        return true;
#endif
    return kSanitized;
}

std::size_t RoundUp(std::size_t size, std::size_t alignment)
{
    return (size + alignment - 1) / alignment * alignment;
}

std::size_t BlockAlignment(std::size_t alignment)
{
    return std::clamp<std::size_t>(alignment, alignof(void*), __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}

// The pools made in this library. Each pool is made on the heap when its
// class first needs it and is never destroyed while the library runs (an
// object freed late in the program's exit still finds it); when the library
// is unloaded, the pools that hold no block any more go with it, so that a
// plug-in loaded and unloaded again and again leaves nothing behind.
class CPoolRegistry {
public:
    void Add(CBlockPool* pool)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_pools.push_back(pool);
    }
    void Remove(CBlockPool* pool)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_pools.erase(std::remove(m_pools.begin(), m_pools.end(), pool), m_pools.end());
    }
    ~CPoolRegistry()
    {
        std::vector<CBlockPool*> pools;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            pools.swap(m_pools);
        }
        for (CBlockPool* pool : pools)
            if (pool->GetBlocksInUse() == 0)
                delete pool;
    }

private:
    std::mutex m_lock;
    std::vector<CBlockPool*> m_pools;
};

// Constant-initialised, so that it is there before any pool is made.
constinit CPoolRegistry g_pools;

} // namespace

CBlockPool::CBlockPool(std::size_t blockSize, std::size_t alignment, std::size_t blocksPerChunk)
    : m_blockSize(RoundUp(std::max(blockSize, sizeof(FreeBlock)), BlockAlignment(alignment))),
      m_blocksPerChunk(std::max<std::size_t>(blocksPerChunk, 1)),
      m_headerSize(RoundUp(sizeof(Chunk), BlockAlignment(alignment))), m_passThrough(UnderChecker())
{
    g_pools.Add(this);
}

CBlockPool::~CBlockPool()
{
    g_pools.Remove(this);
    ReleaseChunks();
}

void* CBlockPool::Allocate()
{
    if (m_passThrough) {
        void* block = ::operator new(m_blockSize);
        const std::lock_guard<CLock> guard(m_lock);
        ++m_inUse;
        return block;
    }
    const std::lock_guard<CLock> guard(m_lock);
    void* block;
    if (m_free) {
        block = m_free;
        m_free = m_free->next;
    } else {
        if (m_fresh == m_freshEnd) {
            // Taken before anything changes: a failure leaves the pool as it was.
            char* memory = static_cast<char*>(::operator new(m_headerSize + m_blocksPerChunk * m_blockSize));
            Chunk* chunk = reinterpret_cast<Chunk*>(memory);
            chunk->next = m_chunks;
            m_chunks = chunk;
            ++m_chunkCount;
            m_fresh = memory + m_headerSize;
            m_freshEnd = m_fresh + m_blocksPerChunk * m_blockSize;
        }
        block = m_fresh;
        m_fresh += m_blockSize;
    }
    ++m_inUse;
    return block;
}

void CBlockPool::Free(void* block) noexcept
{
    if (!block)
        return;
    if (m_passThrough) {
        ::operator delete(block);
        const std::lock_guard<CLock> guard(m_lock);
        --m_inUse;
        return;
    }
    const std::lock_guard<CLock> guard(m_lock);
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = m_free;
    m_free = freed;
    if (--m_inUse == 0)
        ReleaseChunks();
}

std::size_t CBlockPool::GetBlocksInUse() const
{
    const std::lock_guard<CLock> guard(m_lock);
    return m_inUse;
}

std::size_t CBlockPool::GetChunkCount() const
{
    const std::lock_guard<CLock> guard(m_lock);
    return m_chunkCount;
}

void CBlockPool::ReleaseChunks()
{
    while (m_chunks) {
        Chunk* next = m_chunks->next;
        ::operator delete(m_chunks);
        m_chunks = next;
    }
    m_chunkCount = 0;
    m_free = nullptr;
    m_fresh = m_freshEnd = nullptr;
}
