/*
 * Keeps a resizable list of owned wave blocks and passes them on as an array of plain pointers.
 * Triggers on the inputs store, clear, resize or convert slots; each of these changes m_slots,
 * rebuilds the pointer list with SyncBlocks and only then fires the outputs, because receivers
 * pull the list while they are being triggered. Replaced blocks are held in a local until the
 * method returns, so they outlive those triggers. m_frames runs parallel to m_slots and must keep
 * the same length.
 */
#include "components/data/memory/InstMemArraySetAt.h"

#include "components/data/memory/MemPins.h"
#include "model/ComponentFactory.h"
#include "platform/Archive.h"

#include <algorithm>
#include <iterator>

namespace {

// The mode is in files from version 85 on, the frame counts from version 88 itself, hence the
// different comparisons in LoadData.
constexpr WORD kModeSavedAfter = 84;
constexpr WORD kFramesSavedSince = 88;

// The wave's samples in the array's mode: stereo pairs averaged into mono,
// mono samples doubled into stereo pairs, else as they are.
std::vector<float> Converted(const CMemBlock& wave, int channels, int mode)
{
    const float* samples = wave.GetFloats();
    const int floats = wave.GetSize() / 4;
    std::vector<float> values;
    if (channels == 2 && mode == 1) {
        // The integer division drops an unpaired last sample, so five floats give two mono values.
        // A pair of 0.2 and 0.6 becomes 0.4.
        for (int k = 0; k < floats / 2; ++k)
            values.push_back((samples[2 * k] + samples[2 * k + 1]) * 0.5f);
    } else if (channels == 1 && mode == 2) {
        // k / 2 runs 0, 0, 1, 1 and so on, which puts each mono sample on both sides.
        for (int k = 0; k < floats * 2; ++k)
            values.push_back(samples[k / 2]);
    } else {
        values.assign(samples, samples + floats);
    }
    return values;
}

OwnedMemBlock BlockOf(const std::vector<float>& values, int channels)
{
    OwnedMemBlock owned = OwnedMemBlock::Allocate(static_cast<int>(values.size() * 4), channels);
    if (owned.block)
        std::copy(values.begin(), values.end(), owned.block->GetFloats());
    return owned;
}

} // namespace

CInstMemArraySetAt::CInstMemArraySetAt(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

// Rebuilds the borrowed pointers from the owners, with one entry per slot so that indices match.
// It must run after every change to m_slots, or m_blocks would keep pointers to blocks that are
// about to be destroyed.
void CInstMemArraySetAt::SyncBlocks()
{
    m_blocks.clear();
    for (const OwnedMemBlock& slot : m_slots)
        m_blocks.push_back(slot.Get());
}

void CInstMemArraySetAt::LoadData(CArchive& ar, WORD version)
{
    m_slots.clear();
    m_frames.clear();
    m_blocks.clear();
    if (version > kModeSavedAfter)
        ar >> m_mode;
    int count = 0;
    ar >> count;
    for (int slot = 0; slot < count; ++slot) {
        int floats = 0;
        ar >> floats;
        std::vector<float> values;
        for (int k = 0; k < floats; ++k) {
            float value = 0.0f;
            ar >> value;
            values.push_back(value);
        }
        int frames = 0;
        // Older files have no frame count, so it is derived from the floats: 8 floats in stereo
        // give 4 frames. The count is needed for each slot, even an empty one, to keep m_frames in
        // step.
        if (version >= kFramesSavedSince)
            ar >> frames;
        else
            frames = m_mode > 0 ? std::max(0, floats) / m_mode : 0;
        m_slots.push_back(BlockOf(values, m_mode));
        m_frames.push_back(frames);
    }
    SyncBlocks();
}

void CInstMemArraySetAt::SaveData(CArchive& ar)
{
    // The order here is the one LoadData reads for current versions: mode, slot count, then per
    // slot the float count, the floats and the frame count. A slot without a block is written as
    // zero floats.
    ar << m_mode << static_cast<int>(m_slots.size());
    for (std::size_t slot = 0; slot < m_slots.size(); ++slot) {
        const CMemBlock* block = m_slots[slot].Get();
        const int floats = block ? block->GetSize() / 4 : 0;
        ar << floats;
        for (int k = 0; k < floats; ++k)
            ar << block->GetFloats()[k];
        ar << m_frames[slot];
    }
}

void CInstMemArraySetAt::Initialise()
{
    Fire(*this, 0, NewTriggerId());
}

int CInstMemArraySetAt::R2L_GetInt(int, short index)
{
    return index == 2 ? m_mode : 0;
}

CString CInstMemArraySetAt::R2L_GetString(int, short)
{
    if (m_slots.empty())
        return "Empty wave array";
    CString text;
    text.Format("%d Waves\r\n", static_cast<int>(m_slots.size()));
    text += "index\tbytes\tsamples\tchannels\r\n";
    for (std::size_t slot = 0; slot < m_slots.size(); ++slot) {
        text.AppendFormat("%d\t\t", static_cast<int>(slot));
        if (const CMemBlock* block = m_slots[slot].Get()) {
            const int channels = block->GetChannels();
            // Samples are counted per channel: 4000 bytes in stereo are 500.
            text.AppendFormat("%d\t%d\t%d", block->GetSize(), channels > 0 ? block->GetSize() / (channels * 4) : 0,
                              channels);
        } else {
            text += "<empty>";
        }
        text += "\r\n";
    }
    return text;
}

IntArray* CInstMemArraySetAt::R2L_GetIntArray(int, short index)
{
    return index == 1 ? &m_frames : nullptr;
}

MemArray* CInstMemArraySetAt::R2L_GetMemArray(int, short)
{
    return &m_blocks;
}

void CInstMemArraySetAt::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case 1: Resize(id); break;
    case 2: ClearSlot(id); break;
    case 5: Store(id); break;
    case 6: SwitchMode(id); break;
    default: break;
    }
}

void CInstMemArraySetAt::Store(int id)
{
    const CMemBlock* wave = PullMem(*this, 4, NewTriggerId());
    const int index = PullInt(*this, 3, id);
    if (!wave || index < 0 || static_cast<std::size_t>(index) >= m_slots.size())
        return;
    // The samples are copied out before the slot changes, so a wave that comes from this same slot
    // can be stored back into it.
    const std::vector<float> values = Converted(*wave, wave->GetChannels(), m_mode);
    const auto slot = static_cast<std::size_t>(index);
    OwnedMemBlock old = std::exchange(m_slots[slot], BlockOf(values, m_mode));
    m_frames[slot] = m_mode > 0 ? static_cast<int>(values.size()) / m_mode : 0;
    SyncBlocks();
    AssignNewId(id);
    Fire(*this, 0, id);
    Fire(*this, 1, id);
}

void CInstMemArraySetAt::Resize(int id)
{
    // A negative count empties the array.
    const auto count = static_cast<std::size_t>(std::max(0, PullInt(*this, 0, id)));
    if (count == m_slots.size())
        return;
    // Takes over the blocks cut off at the end; resize alone would destroy them before the
    // receivers had been triggered.
    std::vector<OwnedMemBlock> removed;
    if (count > m_slots.size()) {
        m_slots.resize(count);
    } else {
        std::move(m_slots.begin() + static_cast<std::ptrdiff_t>(count), m_slots.end(), std::back_inserter(removed));
        m_slots.resize(count);
    }
    m_frames.resize(count, 0);
    SyncBlocks();
    Fire(*this, 0, NewTriggerId());
    AssignNewId(id);
    Fire(*this, 1, id);
}

void CInstMemArraySetAt::ClearSlot(int id)
{
    const int index = PullInt(*this, 3, id);
    if (index < 0 || static_cast<std::size_t>(index) >= m_slots.size())
        return;
    const auto slot = static_cast<std::size_t>(index);
    OwnedMemBlock old = std::exchange(m_slots[slot], OwnedMemBlock{});
    SyncBlocks();
    Fire(*this, 0, NewTriggerId());
    m_frames[slot] = 0;
    AssignNewId(id);
    Fire(*this, 1, id);
}

void CInstMemArraySetAt::SwitchMode(int id)
{
    const int mode = PullBoolean(*this, 6, id) ? 1 : 2;
    // Acts only on a real change between mono and stereo; any other m_mode leaves the slots
    // untouched.
    if (!(mode == 1 && m_mode == 2) && !(mode == 2 && m_mode == 1))
        return;
    std::vector<OwnedMemBlock> old = std::move(m_slots);
    m_slots.clear();
    for (const OwnedMemBlock& slot : old) {
        const CMemBlock* block = slot.Get();
        // Conversion still needs the old m_mode as the source's channel count, so the member
        // changes after the loop. Frame counts stay valid: 8 stereo floats and the 4 mono floats
        // made from them are both 4 frames.
        m_slots.push_back(block ? BlockOf(Converted(*block, m_mode, mode), mode) : OwnedMemBlock{});
    }
    m_mode = mode;
    SyncBlocks();
    AssignNewId(id);
    Fire(*this, 0, id);
    Fire(*this, 2, id);
}

REGISTER_COMPONENT_CLASS(CInstMemArraySetAt, CreateComponentOf<CInstMemArraySetAt>);
