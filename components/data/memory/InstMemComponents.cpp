/*
 * Implements components that create, inspect, change, copy and fetch memory blocks. Triggers
 * arrive through L2R_TriggerId, which pulls the inputs it needs and fires the outputs; receivers
 * then pull results through the R2L methods. Some components keep their result from the last
 * trigger, while the byte reader and CInstMemArrayGetAt work it out at every pull. Blocks made
 * here are owned by their component, whereas pulled blocks are borrowed, and the byte writer and
 * the copier change those in place.
 */
#include "components/data/memory/InstMemComponents.h"

#include "components/data/memory/MemPins.h"
#include "model/ComponentFactory.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr WORD kCreateChannelsVersion = 106;
// Both markers lie outside 0 to 255, so they can't be confused with a byte that was read.
constexpr int kOutsideBlock = 9999;
constexpr int kNoBlock = -9999;

// Reads the bytes in pieces, so that a size beyond the file's end fails at
// the end of the file before anything of that size is allocated.
std::vector<BYTE> ReadBytes(CArchive& ar, int size)
{
    constexpr int kPiece = 1 << 16;
    std::vector<BYTE> bytes;
    while (static_cast<int>(bytes.size()) < size) {
        // A size of 150000 is read as 65536, 65536 and 18928 bytes. A size of zero or less skips
        // the loop and gives an empty vector.
        const int piece = std::min(kPiece, size - static_cast<int>(bytes.size()));
        const std::size_t at = bytes.size();
        bytes.resize(at + piece);
        if (ar.Read(bytes.data() + at, static_cast<UINT>(piece)) != static_cast<UINT>(piece))
            throw CArchiveException(CArchiveException::endOfFile);
    }
    return bytes;
}

} // namespace

// ---- Block creator -------------------------------------------------------------

CInstMemCreate::CInstMemCreate(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstMemCreate::LoadData(CArchive& ar, WORD version)
{
    int size = 0;
    ar >> size;
    // SaveData writes a lone zero when there is no block, so no channel count or bytes may be read
    // after it.
    if (size <= 0)
        return;
    int channels = 1;
    if (version >= kCreateChannelsVersion)
        ar >> channels;
    const std::vector<BYTE> bytes = ReadBytes(ar, size);
    OwnedMemBlock loaded = OwnedMemBlock::Allocate(size, channels);
    std::memcpy(loaded.buffer.get(), bytes.data(), bytes.size());
    // The member is replaced only after all the reads, so an exception from a short file leaves
    // the present block as it was.
    m_block = std::move(loaded);
}

void CInstMemCreate::SaveData(CArchive& ar)
{
    const CMemBlock* block = m_block.Get();
    if (!block) {
        ar << 0;
        return;
    }
    // Size, channels, bytes is the order LoadData expects.
    ar << block->GetSize() << block->GetChannels();
    ar.Write(block->GetData(), static_cast<UINT>(block->GetSize()));
}

void CInstMemCreate::Initialise()
{
    Fire(*this, 0, NewTriggerId());
}

CMemBlock* CInstMemCreate::R2L_GetMem(int, short)
{
    return m_block.Get();
}

void CInstMemCreate::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case 1: {
        const int size = PullInt(*this, 0, NewTriggerId());
        OwnedMemBlock next;
        // A size of zero or less leaves next empty, so creating with it publishes no block, just
        // as the clear input does.
        if (size > 0)
            next = OwnedMemBlock::Allocate(size, PullBoolean(*this, 3, id) ? 2 : 1);
        PublishMem(*this, m_block, std::move(next), id);
        break;
    }
    case 2: PublishMem(*this, m_block, {}, id); break;
    case 3:
        if (CMemBlock* block = m_block.Get()) {
            // A new block object over the same bytes; the old object goes
            // after the trigger, the buffer stays.
            const int channels = PullBoolean(*this, 3, id) ? 2 : 1;
            auto next = std::make_unique<CMemBlock>(block->GetData(), block->GetSize(), channels);
            // Only the block object is exchanged. m_block.buffer must stay, since the new object
            // points into it, and the local keeps the old object alive until Fire has returned.
            std::unique_ptr<CMemBlock> old = std::exchange(m_block.block, std::move(next));
            AssignNewId(id);
            Fire(*this, 0, id);
        }
        break;
    default: break;
    }
}

// ---- Block info -------------------------------------------------------------------

int CInstMemInfo::R2L_GetInt(int, short index)
{
    // Returns what the last trigger recorded; the block itself isn't pulled again here.
    return index >= 0 && index < 4 ? m_values[index] : 0;
}

void CInstMemInfo::L2R_TriggerId(int id, short index)
{
    if (index != 0)
        return;
    const CMemBlock* block = PullMem(*this, 0, NewTriggerId());
    if (block) {
        const auto address = static_cast<int>(reinterpret_cast<std::uintptr_t>(block->GetData()));
        // Repeats the sign of the 32-bit value in m_values[1]: an address with low bits 0x80000000
        // or above gives -1, a lower one 0.
        m_values[0] = address < 0 ? -1 : 0;
        m_values[1] = address;
        m_values[2] = block->GetSize();
        m_values[3] = block->GetChannels();
    } else {
        std::fill(std::begin(m_values), std::end(m_values), 0);
    }
    AssignNewId(id);
    for (int output = 0; output < 4; ++output)
        Fire(*this, output, id);
}

void CInstMemInfo::L2R_UpdateStreamType(int id, short index)
{
    // A change of stream type refreshes the values and fires all four outputs like a trigger,
    // again for input 0 alone.
    L2R_TriggerId(id, index);
}

// ---- Bytes ------------------------------------------------------------------------

int CInstMemReadByte::R2L_GetInt(int, short index)
{
    if (index != 0)
        return kNoBlock;
    // Position and block are pulled anew for every read, so a byte written in between shows up
    // without a trigger.
    const int position = PullInt(*this, 1, NewTriggerId());
    const CMemBlock* block = PullMem(*this, 0, NewTriggerId());
    if (!block)
        return kNoBlock;
    // In a block of 16 bytes the valid positions are 0 to 15.
    if (position < 0 || position >= block->GetSize())
        return kOutsideBlock;
    return block->GetData()[position];
}

void CInstMemReadByte::L2R_TriggerId(int id, short)
{
    Fire(*this, 0, id);
}

void CInstMemWriteByte::L2R_TriggerId(int, short index)
{
    if (index != 3)
        return;
    CMemBlock* block = PullMem(*this, 0, NewTriggerId());
    const int position = PullInt(*this, 1, NewTriggerId());
    const int value = PullInt(*this, 2, NewTriggerId());
    // Writes straight into the borrowed block, so everyone who shares it sees the change, and no
    // output is fired to announce it. Only the low eight bits are kept: 256 is stored as 0 and -1
    // as 255.
    if (block && position >= 0 && position < block->GetSize())
        block->GetData()[position] = static_cast<BYTE>(value & 0xFF);
}

// ---- Copy and section ---------------------------------------------------------------

void CInstMemCopy::L2R_TriggerId(int id, short index)
{
    if (index != 3)
        return;
    CMemBlock* destination = PullMem(*this, 0, id);
    const CMemBlock* source = PullMem(*this, 2, id);
    const int offset = std::max(0, PullInt(*this, 1, id));
    if (!destination || !source || source->GetSize() < 1 || offset >= destination->GetSize())
        return;
    // Clips the copy to the room left: a 50-byte source at offset 90 of a 100-byte destination
    // copies 10 bytes. The offset test above guarantees at least one byte of room.
    const int count = std::min(destination->GetSize() - offset, source->GetSize());
    // Both inputs may deliver the same block, and memmove allows the ranges to overlap where
    // memcpy does not.
    std::memmove(destination->GetData() + offset, source->GetData(), static_cast<std::size_t>(count));
}

CMemBlock* CInstMemSection::R2L_GetMem(int, short)
{
    return m_section.Get();
}

void CInstMemSection::L2R_TriggerId(int id, short index)
{
    if (index != 3)
        return;
    const CMemBlock* block = PullMem(*this, 0, id);
    const int offset = std::max(0, PullInt(*this, 1, id));
    int length = PullInt(*this, 2, id);
    OwnedMemBlock next;
    if (block && offset < block->GetSize()) {
        // A length below 1 means everything up to the end. With 16 bytes, offset 10 and length 0,
        // the length becomes 16 and is then cut to 6.
        if (length < 1)
            length = block->GetSize();
        length = std::min(length, block->GetSize() - offset);
        if (length >= 1) {
            next = OwnedMemBlock::Allocate(length, block->GetChannels());
            std::memcpy(next.buffer.get(), block->GetData() + offset, static_cast<std::size_t>(length));
        }
    }
    // Reached on failure too: with no block, or an offset at or past its end, an empty section is
    // published.
    PublishMem(*this, m_section, std::move(next), id);
}

// ---- Floats -----------------------------------------------------------------------

FloatArray* CInstMemToFloatArray::R2L_GetFloatArray(int, short)
{
    return &m_floats;
}

int CInstMemToFloatArray::R2L_GetInt(int, short)
{
    // The float count that belongs to the array R2L_GetFloatArray hands out.
    return static_cast<int>(m_floats.size());
}

void CInstMemToFloatArray::L2R_TriggerId(int id, short index)
{
    if (index != 3)
        return;
    // Clearing first means that a missing block or a start past the end leaves an empty array,
    // which is still announced below.
    m_floats.clear();
    if (const CMemBlock* block = PullMem(*this, 0, id)) {
        const int floats = block->GetSize() / 4;
        const int first = std::max(0, PullInt(*this, 1, id));
        if (first < floats) {
            int count = PullInt(*this, 2, id);
            if (count < 1)
                count = floats;
            // Start and count are in floats, not bytes. A 40-byte block has 10 floats, so starting
            // at 8 with a count of 0 gives the last 2.
            count = std::min(count, floats - first);
            const float* samples = block->GetFloats() + first;
            m_floats.assign(samples, samples + count);
        }
    }
    Fire(*this, 0, NewTriggerId());
}

// ---- Wave overview ------------------------------------------------------------------

void CInstMemStereoToFloatArray::OnInputLinksChanged(short index)
{
    // The link's index is passed on, so only changes at the wave or the frames per point recompute
    // the overview.
    L2R_TriggerId(NewTriggerId(), index);
}

int CInstMemStereoToFloatArray::R2L_GetInt(int, short index)
{
    return index == 4 ? m_points : 0;
}

FloatArray* CInstMemStereoToFloatArray::R2L_GetFloatArray(int, short index)
{
    return index >= 0 && index < 4 ? &m_sides[index] : nullptr;
}

void CInstMemStereoToFloatArray::L2R_TriggerId(int, short index)
{
    if (index != 0 && index != 1)
        return;
    for (FloatArray& side : m_sides)
        side.clear();
    const CMemBlock* block = PullMem(*this, 0, NewTriggerId());
    const int framesPerPoint = PullInt(*this, 1, NewTriggerId());
    const int samples = block ? block->GetSize() / 4 : 0;
    const bool mono = block && block->GetChannels() == 1;
    // Whatever isn't mono is read as interleaved pairs, so 10 samples are 5 frames.
    const int frames = mono ? samples : samples / 2;
    // A block too small for one frame has no points (and no bucket width).
    if (block && framesPerPoint > 0 && frames > 0) {
        // A step wider than the wave shrinks to it, which gives a single point.
        const int step = std::min(framesPerPoint, frames);
        const float quotient = static_cast<float>(frames) / static_cast<float>(step);
        // Rounds up so that a partly filled last bucket gets its point: 10 frames in steps of 4
        // give 2.5, hence 3 points covering frames 0-3, 4-7 and 8-9.
        int points = static_cast<int>(quotient);
        if (quotient > static_cast<float>(points))
            ++points;
        for (FloatArray& side : m_sides)
            side.resize(static_cast<std::size_t>(points));
        const float* data = block->GetFloats();
        float low[2] = {}, high[2] = {};
        std::size_t next = 0;
        for (int i = 0; i < frames; ++i) {
            // A mono sample serves as both left and right, so outputs 2 and 3 then equal outputs 0
            // and 1.
            const float frame[2] = {mono ? data[i] : data[2 * i], mono ? data[i] : data[2 * i + 1]};
            for (int side = 0; side < 2; ++side) {
                // The first frame of a bucket restarts both extremes, so nothing carries over from
                // the bucket before.
                if (i % step == 0) {
                    low[side] = high[side] = frame[side];
                } else {
                    low[side] = std::min(low[side], frame[side]);
                    high[side] = std::max(high[side], frame[side]);
                }
            }
            // Closes a bucket at its last frame, or at the wave's last frame when the bucket is
            // cut short.
            if (i % step == step - 1 || i == frames - 1) {
                // The order must match the outputs, since m_sides is indexed by output number.
                const float bucket[4] = {low[0], high[0], low[1], high[1]};
                for (int k = 0; k < 4; ++k) {
                    // The point count came from a float division, which can round down on very
                    // long waves: 16777217 frames in steps of 1 give 16777216. Growing here keeps
                    // the last point.
                    if (next >= m_sides[k].size())
                        m_sides[k].resize(next + 1);
                    m_sides[k][next] = bucket[k];
                }
                ++next;
            }
        }
    }
    m_points = static_cast<int>(m_sides[0].size());
    for (int output = 0; output < 5; ++output)
        Fire(*this, output, NewTriggerId());
}

// ---- Fetching from block arrays ------------------------------------------------------

namespace {

// Gives null for a missing array or an index out of range; an entry may itself be null when its
// slot is empty.
CMemBlock* EntryAt(const MemArray* array, int index)
{
    if (!array || index < 0 || static_cast<std::size_t>(index) >= array->size())
        return nullptr;
    return (*array)[static_cast<std::size_t>(index)];
}

} // namespace

CInstMemGetAt::~CInstMemGetAt()
{
    // Without this the block would keep a referrer that no longer exists and call it on release.
    if (m_fetched)
        m_fetched->RemoveReferrer(this);
}

CMemBlock* CInstMemGetAt::R2L_GetMem(int, short)
{
    return m_fetched;
}

void CInstMemGetAt::L2R_TriggerId(int, short index)
{
    if (index != 0 && index != 2)
        return;
    const MemArray* array = PullMemArray(*this, 0, NewTriggerId());
    CMemBlock* fetched = EntryAt(array, PullInt(*this, 1, NewTriggerId()));
    // The component is registered with exactly the block in m_fetched, so the two change together:
    // leave the old block, then join the new one. Fetching the same block again must not register
    // twice.
    if (fetched != m_fetched) {
        if (m_fetched)
            m_fetched->RemoveReferrer(this);
        m_fetched = fetched;
        if (m_fetched)
            m_fetched->AddReferrer(this);
    }
    Fire(*this, 0, NewTriggerId());
    Fire(*this, 1, NewTriggerId());
}

void CInstMemGetAt::OnMemBlockReleased(CMemBlock* block)
{
    // Forgetting the pointer makes later pulls return null. It also lets a new block at the same
    // address count as different in L2R_TriggerId, so that it gets registered.
    if (block == m_fetched)
        m_fetched = nullptr;
}

CMemBlock* CInstMemArrayGetAt::R2L_GetMem(int id, short)
{
    // Nothing is stored between pulls, so unlike CInstMemGetAt no referrer is needed; the array
    // and index are looked up under the id of the pull.
    const MemArray* array = PullMemArray(*this, 0, id);
    return EntryAt(array, PullInt(*this, 1, id));
}

void CInstMemArrayGetAt::L2R_TriggerId(int id, short)
{
    Fire(*this, 0, id);
}

REGISTER_COMPONENT_CLASS(CInstMemCreate, CreateComponentOf<CInstMemCreate>);
REGISTER_COMPONENT_CLASS(CInstMemInfo, CreateComponentOf<CInstMemInfo>);
REGISTER_COMPONENT_CLASS(CInstMemReadByte, CreateComponentOf<CInstMemReadByte>);
REGISTER_COMPONENT_CLASS(CInstMemWriteByte, CreateComponentOf<CInstMemWriteByte>);
REGISTER_COMPONENT_CLASS(CInstMemCopy, CreateComponentOf<CInstMemCopy>);
REGISTER_COMPONENT_CLASS(CInstMemSection, CreateComponentOf<CInstMemSection>);
REGISTER_COMPONENT_CLASS(CInstMemToFloatArray, CreateComponentOf<CInstMemToFloatArray>);
REGISTER_COMPONENT_CLASS(CInstMemStereoToFloatArray, CreateComponentOf<CInstMemStereoToFloatArray>);
REGISTER_COMPONENT_CLASS(CInstMemGetAt, CreateComponentOf<CInstMemGetAt>);
REGISTER_COMPONENT_CLASS(CInstMemArrayGetAt, CreateComponentOf<CInstMemArrayGetAt>);
