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
    if (m_poly && size >= DataBlock::IsPolyProcess + 16)
        std::memset(m_buffer + DataBlock::IsPolyProcess, 0xFF, 16);
    return true;
}

bool CSoundProcessData::Contains(DWORD offset, DWORD bytes) const
{
    const DWORD size = static_cast<DWORD>(m_size);
    return m_buffer && offset <= size && bytes <= size - offset;
}
