/*
 * Keeps a list of sample blocks with a rate and a frame count for each, and changes them on
 * triggers. L2R_TriggerId pulls the values a change needs and hands over to one method per action.
 * m_entries owns the blocks, while m_blocks holds plain pointers to them for output 0, so
 * UpdateBlocks must follow each change to m_entries and come before firing. m_rates and m_frames
 * are indexed like m_entries and have to keep its length. Replaced blocks wait in a local variable
 * until the outputs have fired, because receivers may still hold their pointers.
 */
#include "components/media/InstWaveFileArray.h"

#include "components/media/AudioFileReader.h"
#include "components/media/MediaFilePaths.h"
#include "components/data/memory/MemPins.h"
#include "components/media/SavedSamples.h"
#include "model/ComponentFactory.h"
#include "platform/Archive.h"

namespace {

// Archives from version 85 on store the channel count, and from 88 on also a rate and a frame
// count per entry.
constexpr WORD kChannelsVersion = 85, kRatesVersion = 88;

// The frames of in (c channels) as a block of C channels; the mean for one.
OwnedMemBlock ConvertFrames(const float* in, unsigned frames, int c, int C)
{
    // The size is in bytes: 100 frames for two channels take 800. If the allocation fails, the
    // caller gets an empty block.
    OwnedMemBlock out = OwnedMemBlock::Allocate(static_cast<int>(frames * static_cast<unsigned>(C) * 4u), C);
    if (!out.Get())
        return out;
    float* to = out.block->GetFloats();
    for (unsigned i = 0; i < frames; ++i) {
        const float* frame = in + std::size_t{i} * static_cast<unsigned>(c);
        // Any C other than 1 is written as two channels. In the mean, a frame of 0.2 and 0.6
        // becomes 0.4.
        if (C == 1) {
            float sum = 0.0f;
            for (int k = 0; k < c; ++k)
                sum += frame[k];
            to[i] = sum * (1.0f / static_cast<float>(c));
        } else {
            to[2 * i] = frame[0];
            to[2 * i + 1] = c == 1 ? frame[0] : frame[1];
        }
    }
    return out;
}

} // namespace

CInstWaveFileArray::CInstWaveFileArray(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

// Empty entries are published as null pointers, so that an index means the same entry in the
// blocks, rates and frame counts.
void CInstWaveFileArray::UpdateBlocks()
{
    m_blocks.clear();
    for (const OwnedMemBlock& entry : m_entries)
        m_blocks.push_back(entry.Get());
}

// The blocks fire first under blocksId; rates and frame counts then share the id renewed by
// AssignNewId.
void CInstWaveFileArray::FireArrays(int blocksId, int id)
{
    Fire(*this, 0, blocksId);
    AssignNewId(id);
    Fire(*this, 1, id);
    Fire(*this, 2, id);
}

void CInstWaveFileArray::LoadData(CArchive& ar, WORD version)
{
    // The published pointers are emptied together with the entries, so none refers to a freed
    // block while the archive is read.
    m_entries.clear();
    m_rates.clear();
    m_frames.clear();
    UpdateBlocks();
    int channels = 2;
    if (version >= kChannelsVersion)
        ar >> channels;
    m_channels = channels;
    int count = 0;
    ar >> count;
    for (int k = 0; k < count; ++k) {
        int floats = 0;
        ar >> floats;
        OwnedMemBlock entry = ReadSavedSamples(ar, floats, channels);
        // Defaults for archives before version 88: the rate is 0 and the frames come from the
        // sample count, so 8820 floats in two channels make 4410 frames.
        int rate = 0, frames = channels > 0 ? floats / channels : 0;
        if (version >= kRatesVersion)
            ar >> rate >> frames;
        m_entries.push_back(std::move(entry));
        m_rates.push_back(rate);
        m_frames.push_back(frames);
    }
    UpdateBlocks();
}

// The order of the fields must match LoadData. Without samples the entry count is still written,
// so the array comes back with its length but with empty entries.
void CInstWaveFileArray::SaveData(CArchive& ar)
{
    const bool withoutSamples = PullBoolean(*this, 8, NewTriggerId());
    ar << m_channels << static_cast<int>(m_entries.size());
    for (std::size_t k = 0; k < m_entries.size(); ++k) {
        const CMemBlock* block = m_entries[k].Get();
        const int floats = block && !withoutSamples ? block->GetSize() / 4 : 0;
        ar << floats;
        if (floats > 0)
            ar.Write(block->GetData(), static_cast<UINT>(floats) * 4u);
        ar << (withoutSamples ? 0 : m_rates[k]) << (withoutSamples ? 0 : m_frames[k]);
    }
}

void CInstWaveFileArray::Initialise()
{
    Fire(*this, 0, NewTriggerId());
}

int CInstWaveFileArray::R2L_GetInt(int, short index)
{
    return index == 3 ? m_channels : 0;
}

// Hands out the live member, not a copy, so later changes show through the same pointer.
IntArray* CInstWaveFileArray::R2L_GetIntArray(int, short index)
{
    return index == 1 ? &m_rates : index == 2 ? &m_frames : nullptr;
}

MemArray* CInstWaveFileArray::R2L_GetMemArray(int, short)
{
    return &m_blocks;
}

void CInstWaveFileArray::L2R_TriggerId(int id, short index)
{
    const int size = static_cast<int>(m_entries.size());
    switch (index) {
    case 1: {
        // An equal count does nothing, and a negative one empties the array.
        const int count = PullInt(*this, 0, NewTriggerId());
        if (count > size)
            Grow(count, id);
        else if (count < size)
            Shrink(std::max(count, 0), id);
        break;
    }
    case 2: {
        const int at = PullInt(*this, 3, NewTriggerId());
        if (at >= 0 && at < size)
            ClearEntry(at, id);
        break;
    }
    case 5: {
        const CString path = PullString(*this, 4, NewTriggerId());
        const int at = PullInt(*this, 3, NewTriggerId());
        if (at >= 0 && at < size)
            LoadEntry(path, at, id);
        break;
    }
    case 6: {
        const bool mono = PullBoolean(*this, 6, NewTriggerId());
        if (mono && m_channels == 2)
            Convert(1, id);
        else if (!mono && m_channels == 1)
            Convert(2, id);
        break;
    }
    case 7: ClearAll(id); break;
    default: break;
    }
}

void CInstWaveFileArray::Grow(int count, int id)
{
    m_entries.resize(static_cast<std::size_t>(count));
    m_rates.resize(static_cast<std::size_t>(count), 0);
    m_frames.resize(static_cast<std::size_t>(count), 0);
    UpdateBlocks();
    FireArrays(NewTriggerId(), id);
}

// With five entries and a count of 3, entries 3 and 4 move to removed and are freed when the
// method returns, after the outputs have fired.
void CInstWaveFileArray::Shrink(int count, int id)
{
    std::vector<OwnedMemBlock> removed;
    for (std::size_t k = static_cast<std::size_t>(count); k < m_entries.size(); ++k)
        removed.push_back(std::move(m_entries[k]));
    m_entries.resize(static_cast<std::size_t>(count));
    m_rates.resize(static_cast<std::size_t>(count));
    m_frames.resize(static_cast<std::size_t>(count));
    UpdateBlocks();
    FireArrays(NewTriggerId(), id);
}

void CInstWaveFileArray::ClearEntry(int index, int id)
{
    OwnedMemBlock old = std::exchange(m_entries[index], {});
    m_rates[index] = 0;
    m_frames[index] = 0;
    UpdateBlocks();
    FireArrays(NewTriggerId(), id);
}

// Both failures return before anything is changed, so the entry keeps its old samples, rate and
// frame count.
void CInstWaveFileArray::LoadEntry(const CString& text, int index, int id)
{
    const CString path = ResolveMediaPath(*this, text);
    CString error;
    std::unique_ptr<AudioFile::CAbstractAudioFileReader> reader = CreateAudioFileReader(path, &error);
    if (!reader) {
        ReportMediaError("Wave File Array", "cannot open \"" + path + "\" (" + error + ")");
        return;
    }
    AudioFileContents contents;
    if (!ReadWholeAudioFile(*reader, contents, error) || contents.channels < 1) {
        ReportMediaError("Wave File Array", "cannot read \"" + path + "\" (" + error + ")");
        return;
    }
    const int rate = contents.sampleRate, c = contents.channels;
    // Counts the floats of all channels together, hence the division by c to get frames.
    const unsigned n = contents.samples;
    MemBuffer& samples = contents.buffer;
    OwnedMemBlock next;
    if (c != m_channels) {
        next =
            ConvertFrames(reinterpret_cast<const float*>(samples.get()), n / static_cast<unsigned>(c), c, m_channels);
    } else {
        // With matching channels the file's buffer is taken over without copying, and the block
        // refers to its memory.
        next.buffer = std::move(samples);
        next.block = std::make_unique<CMemBlock>(next.buffer.get(), static_cast<int>(n * 4u), m_channels);
    }
    // Counted from the block actually stored: 88200 floats in a stereo array give 44100 frames.
    const int held = next.Get() ? next.Get()->GetSize() / 4 : 0;
    OwnedMemBlock old = std::exchange(m_entries[index], std::move(next));
    m_rates[index] = rate;
    m_frames[index] = held / m_channels;
    UpdateBlocks();
    FireArrays(id, id);
}

// Rates and frame counts stay as they are, so only outputs 0 and 3 fire. Going to mono and back
// does not restore the stereo image: both channels then hold the mean.
void CInstWaveFileArray::Convert(int channels, int id)
{
    std::vector<OwnedMemBlock> next;
    for (const OwnedMemBlock& entry : m_entries) {
        const CMemBlock* block = entry.Get();
        if (!block) {
            next.emplace_back();
            continue;
        }
        const unsigned frames = static_cast<unsigned>(block->GetSize()) / 4u / static_cast<unsigned>(m_channels);
        next.push_back(ConvertFrames(block->GetFloats(), frames, m_channels, channels));
    }
    std::vector<OwnedMemBlock> old = std::exchange(m_entries, std::move(next));
    // Set only after the loop, which needs the old count to work out the frames: 800 bytes in two
    // channels are 100 frames.
    m_channels = channels;
    UpdateBlocks();
    AssignNewId(id);
    Fire(*this, 0, id);
    Fire(*this, 3, id);
}

void CInstWaveFileArray::ClearAll(int id)
{
    // The new list has as many entries as the old, so clearing empties the entries but keeps the
    // array's length.
    std::vector<OwnedMemBlock> old = std::exchange(m_entries, std::vector<OwnedMemBlock>(m_entries.size()));
    std::fill(m_rates.begin(), m_rates.end(), 0);
    std::fill(m_frames.begin(), m_frames.end(), 0);
    UpdateBlocks();
    FireArrays(NewTriggerId(), id);
}

REGISTER_COMPONENT_CLASS(CInstWaveFileArray, CreateComponentOf<CInstWaveFileArray>);
