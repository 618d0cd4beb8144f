#pragma once

// CMemBlock: the value behind Mem connectors, a view of bytes that the
// component publishing it owns (block object and buffer alike). The block
// never frees its data. Components that build views of a block's bytes
// register as its referrers; destroying the block tells each of them, so
// that none touches the block or its bytes afterwards.

#include "model/InstTypes.h"

#include <cstdlib>
#include <memory>
#include <vector>

class CMemBlock;

class IMemBlockReferrer {
public:
    // The block is being destroyed: forget it and everything built over it.
    virtual void OnMemBlockReleased(CMemBlock* block) = 0;

protected:
    ~IMemBlockReferrer() = default;
};

class CMemBlock {
public:
    // Channels: 1 mono, 2 stereo interleaved left then right, 0 not stated.
    CMemBlock(void* data, int size, int channels);
    ~CMemBlock();
    CMemBlock(const CMemBlock&) = delete;
    CMemBlock& operator=(const CMemBlock&) = delete;

    BYTE* GetData() const { return m_data; }
    float* GetFloats() const { return reinterpret_cast<float*>(m_data); }
    int GetSize() const { return m_size; }
    int GetChannels() const { return m_channels; }

    void AddReferrer(IMemBlockReferrer* referrer);
    void RemoveReferrer(IMemBlockReferrer* referrer);
    bool HasReferrer(const IMemBlockReferrer* referrer) const;

private:
    BYTE* m_data;
    int m_size;
    int m_channels;
    std::vector<IMemBlockReferrer*> m_referrers;
};

struct MemBufferFree {
    void operator()(BYTE* data) const { std::free(data); }
};
using MemBuffer = std::unique_ptr<BYTE[], MemBufferFree>;

// A zero-filled buffer on a 16-byte boundary, its length padded up to a
// multiple of 16; none for a length of 0 or less.
MemBuffer AllocateMemBuffer(int bytes);

// A block with the buffer behind it, as a producer owns them. The block is
// destroyed before its buffer is freed, also when another pair is assigned
// over it: its referrers hear of its end while its bytes are still there.
struct OwnedMemBlock {
    MemBuffer buffer;
    std::unique_ptr<CMemBlock> block;

    OwnedMemBlock() = default;
    OwnedMemBlock(OwnedMemBlock&&) noexcept = default;
    OwnedMemBlock& operator=(OwnedMemBlock&& other) noexcept
    {
        if (this != &other) {
            block.reset();
            buffer = std::move(other.buffer);
            block = std::move(other.block);
        }
        return *this;
    }

    // A new zero-filled buffer of the size with a block over it; empty for
    // a size of 0 or less.
    static OwnedMemBlock Allocate(int size, int channels);
    CMemBlock* Get() const { return block.get(); }
};
