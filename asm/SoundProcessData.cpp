/*
 * Manages one aligned byte block: Allocate replaces it, clears it and presets its constant lanes.
 * The poly flag is read during Allocate, so a later SetPoly leaves the lanes of an existing block
 * as they are.
 */
#include "asm/SoundProcessData.h"

#include "asm/DataBlockLayout.h"

#include <cstring>
#include <new>

namespace {
constexpr std::align_val_t kBlockAlignment{16};
}

CSoundProcessData::~CSoundProcessData()
{
    Free();
}

void CSoundProcessData::Free()
{
    // The aligned form of delete must get the same alignment that new was given.
    if (m_buffer)
        ::operator delete[](m_buffer, kBlockAlignment);
    m_buffer = nullptr;
    m_size = 0;
}

bool CSoundProcessData::Allocate(int size)
{
    Free();
    if (size < 1)
        return false;
    void* memory = ::operator new[](static_cast<std::size_t>(size), kBlockAlignment, std::nothrow);
    if (!memory)
        return false;
    m_buffer = static_cast<BYTE*>(memory);
    m_size = size;
    std::memset(m_buffer, 0, static_cast<std::size_t>(size));
    // The ones that Boolean links turn their masks into, made once here
    // instead of every sample by the snippets.
    if (size >= DataBlock::OneDoubles + 16) {
        static constexpr float kOneFloats[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        static constexpr double kOneDoubles[2] = {1.0, 1.0};
        std::memcpy(m_buffer + DataBlock::OneFloats, kOneFloats, sizeof kOneFloats);
        std::memcpy(m_buffer + DataBlock::OneDoubles, kOneDoubles, sizeof kOneDoubles);
    }
    // Must follow the memset to zero, which would wipe the lanes.
    if (m_poly && size >= DataBlock::IsPolyProcess + 16)
        std::memset(m_buffer + DataBlock::IsPolyProcess, 0xFF, 16);
    return true;
}

// Subtracting from size avoids a wrapping sum: with size 64, offset 60 and 8 bytes, 8 exceeds 4,
// so the answer is false.
bool CSoundProcessData::Contains(DWORD offset, DWORD bytes) const
{
    const DWORD size = static_cast<DWORD>(m_size);
    return m_buffer && offset <= size && bytes <= size - offset;
}
