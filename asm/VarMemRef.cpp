/*
 * Describes connector-fed memory blocks in the flat layout that stream code reads from a data
 * block. Each InitLane clears its storage, pulls the current value from the connector and writes
 * addresses and sizes, not samples, so the delivered memory must outlive its use. The array kind
 * adds one indirection: its storage points to side tables that the variable itself owns. It
 * inherits Save and Load, which handle only settings and never the pulled values.
 */
#include "asm/VarMemRef.h"

#include "asm/SoundProcessData.h"
#include "asm/VarConnector.h"

#include <algorithm>
#include <cstring>

namespace {

// Byte positions of the side tables in their allocation.
constexpr size_t kDataAddresses = 0;                     // 256 x 64-bit
// Each table starts where the one before it ends: 256 x 8 = 2048 bytes of addresses, then 256 x 4
// = 1024 bytes for each of the others.
constexpr size_t kChannelCounts = kDataAddresses + 2048; // 256 x 32-bit
constexpr size_t kSizes = kChannelCounts + 1024;         // 256 x 32-bit
constexpr size_t kLastIndexes = kSizes + 1024;           // 256 x float
constexpr size_t kTablesBytes = kLastIndexes + 1024;

// Copying bytes stores any plain value in a raw buffer without breaking aliasing or alignment
// rules.
template <class T>
void Put(BYTE* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

ULONGLONG AddressOf(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// The index of the block's last frame: two interleaved channels take 8
// bytes per frame, one channel 4.
float LastFrameIndex(const VarMemBlock& block)
{
    // 4096 bytes give 512 frames and last index 511 with two channels, 1024 frames and 1023 with
    // one. The count is signed, so an empty block gives -1 instead of wrapping round.
    const LONGLONG frames = block.channelCount == 2 ? block.byteSize / 8 : block.byteSize / 4;
    return static_cast<float>(frames - 1);
}

} // namespace

void CVarMemRef::InitLane(int runtimeId, CSoundProcessData& data, int lane)
{
    BYTE* storage = StorageIn(data);
    if (!storage || lane != 0)
        return;
    // Cleared before the pull, so that without a connector or a value the address is null and the
    // sizes are 0 rather than left over from an earlier run.
    std::memset(storage, 0, GetByteSize());
    IVarConnector* connector = GetConnector();
    const std::optional<VarMemBlock> block = connector ? connector->GetMem(runtimeId) : std::nullopt;
    if (!block)
        return;
    Put<ULONGLONG>(storage + 0, AddressOf(block->data));
    Put<ULONGLONG>(storage + 8, block->byteSize);
    Put<ULONGLONG>(storage + 16, block->byteSize / 4);
    Put<ULONGLONG>(storage + 24, block->channelCount);
    for (int j = 0; j < 4; ++j)
        Put<float>(storage + 32 + 4 * j, LastFrameIndex(*block));
}

void CVarMemRef::Save(CArchive& ar) const
{
    SaveKindAndName(ar);
    ar << GetDataOffset();
    SaveReferences(ar);
    ar << m_inputIndex;
}

// Starts at the name, as the kind was already read to choose the class. The rest must follow the
// order of Save.
void CVarMemRef::Load(CArchive& ar, int version)
{
    LoadName(ar);
    DWORD offset = 0;
    ar >> offset;
    SetDataOffset(offset);
    LoadReferences(ar, version);
    ar >> m_inputIndex;
}

void CVarMemRef::CopyMemBaseTo(CVarMemRef& copy) const
{
    copy.m_inputIndex = m_inputIndex;
    CopyBaseTo(copy);
}

CVarOwner CVarMemRef::CloneIn(CAsmCode* newOwner, std::pmr::memory_resource* memory) const
{
    CVarOwner copy = MakeVariable<CVarMemRef>(memory, newOwner, GetName());
    CopyMemBaseTo(static_cast<CVarMemRef&>(*copy));
    return copy;
}

CString CVarMemRef::GetDeclarationText() const
{
    return GetName() + "\r\n" + GetReferencesText();
}

void CVarMemArrayRef::InitLane(int runtimeId, CSoundProcessData& data, int lane)
{
    BYTE* storage = StorageIn(data);
    if (!storage || lane != 0)
        return;
    std::memset(storage, 0, GetByteSize());
    IVarConnector* connector = GetConnector();
    const auto blocks = connector ? connector->GetMemArray(runtimeId) : std::nullopt;
    if (!blocks)
        return;
    // Allocated at the first delivery and then reused, so the addresses already written into data
    // blocks stay valid for as long as this variable lives.
    if (!m_tables) {
        m_tables.reset(static_cast<BYTE*>(::operator new[](kTablesBytes, std::align_val_t{16})));
        std::memset(m_tables.get(), 0, kTablesBytes);
    }
    BYTE* tables = m_tables.get();
    // Entries from n upwards are not written, so readers must keep their index below n.
    const int n = static_cast<int>(std::min<size_t>(blocks->size(), kMaxBlocks));
    for (int i = 0; i < n; ++i) {
        // A missing entry keeps its position but gets a null address, zero sizes and last index 0,
        // so later blocks do not move down.
        const VarMemBlock block = (*blocks)[static_cast<size_t>(i)].value_or(VarMemBlock{});
        const bool present = (*blocks)[static_cast<size_t>(i)].has_value();
        Put<ULONGLONG>(tables + kDataAddresses + 8 * i, AddressOf(block.data));
        Put<DWORD>(tables + kChannelCounts + 4 * i, block.channelCount);
        Put<DWORD>(tables + kSizes + 4 * i, block.byteSize);
        Put<float>(tables + kLastIndexes + 4 * i, present ? LastFrameIndex(block) : 0.0f);
    }
    for (int j = 0; j < 4; ++j) {
        Put<LONG>(storage + 4 * j, n);
        Put<float>(storage + 16 + 4 * j, static_cast<float>(n - 1));
    }
    Put<ULONGLONG>(storage + 32, AddressOf(tables + kChannelCounts));
    Put<ULONGLONG>(storage + 40, AddressOf(tables + kDataAddresses));
    Put<ULONGLONG>(storage + 48, AddressOf(tables + kSizes));
    Put<ULONGLONG>(storage + 56, AddressOf(tables + kLastIndexes));
}

CVarOwner CVarMemArrayRef::CloneIn(CAsmCode* newOwner, std::pmr::memory_resource* memory) const
{
    // The tables are not copied: the clone allocates its own at its first delivery, so each
    // variable frees only what it owns.
    CVarOwner copy = MakeVariable<CVarMemArrayRef>(memory, newOwner, GetName());
    CopyMemBaseTo(static_cast<CVarMemArrayRef&>(*copy));
    return copy;
}
