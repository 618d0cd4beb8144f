/*
 * Keeps a list of borrowed referrers for a block of bytes and tells them when the block ends, and
 * allocates zeroed buffers with a block over them. Destruction works on a copy of the list, so
 * callbacks may change the member list freely.
 */
#include "model/MemBlock.h"

#include <algorithm>
#include <cstring>
#include <new>

CMemBlock::CMemBlock(void* data, int size, int channels)
    : m_data(static_cast<BYTE*>(data)), m_size(size), m_channels(channels)
{}

CMemBlock::~CMemBlock()
{
    // A referrer may leave the list while it hears of the end.
    const std::vector<IMemBlockReferrer*> referrers = std::move(m_referrers);
    // A moved-from vector has no promised content, so it is emptied explicitly before callbacks
    // can search it.
    m_referrers.clear();
    for (IMemBlockReferrer* referrer : referrers)
        referrer->OnMemBlockReleased(this);
}

void CMemBlock::AddReferrer(IMemBlockReferrer* referrer)
{
    // Duplicates are dropped, so a referrer is told once however often it registers.
    if (referrer && !HasReferrer(referrer))
        m_referrers.push_back(referrer);
}

void CMemBlock::RemoveReferrer(IMemBlockReferrer* referrer)
{
    std::erase(m_referrers, referrer);
}

bool CMemBlock::HasReferrer(const IMemBlockReferrer* referrer) const
{
    return std::find(m_referrers.begin(), m_referrers.end(), referrer) != m_referrers.end();
}

MemBuffer AllocateMemBuffer(int bytes)
{
    if (bytes <= 0)
        return nullptr;
    constexpr std::size_t kAlignment = 16;
    // std::aligned_alloc wants a multiple of the alignment: 20 bytes become 35 / 16 * 16 = 32.
    const std::size_t padded = (static_cast<std::size_t>(bytes) + kAlignment - 1) / kAlignment * kAlignment;
    auto* data = static_cast<BYTE*>(std::aligned_alloc(kAlignment, padded));
    if (!data)
        throw std::bad_alloc();
    std::memset(data, 0, padded);
    return MemBuffer(data);
}

OwnedMemBlock OwnedMemBlock::Allocate(int size, int channels)
{
    OwnedMemBlock owned;
    owned.buffer = AllocateMemBuffer(size);
    if (owned.buffer)
        owned.block = std::make_unique<CMemBlock>(owned.buffer.get(), size, channels);
    return owned;
}
