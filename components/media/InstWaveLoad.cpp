/*
 * Turns an audio file into a memory block on a trigger and announces the result to whatever is
 * connected. L2R_TriggerId sends input 1 to Load and input 2 to Clear; Clear, and Load once the
 * file is read, swap m_block, announce the values through FireValues and then fire the status on
 * output 4 by itself. Values are read back through R2L_GetMem and R2L_GetInt, so a member must be
 * set before its output fires. SaveData and LoadData carry the samples themselves, so a stored
 * block comes back without its audio file.
 */
#include "components/media/InstWaveLoad.h"

#include "components/media/AudioFileReader.h"
#include "components/media/MediaFilePaths.h"
#include "components/data/memory/MemPins.h"
#include "components/media/SavedSamples.h"
#include "model/ComponentFactory.h"
#include "platform/Archive.h"

#include <cstring>

CInstWaveLoad::CInstWaveLoad(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstWaveLoad::LoadData(CArchive& ar, WORD)
{
    // Read in the order SaveData writes them. Locals hold them until the samples are in, so an
    // exception from ReadSavedSamples leaves the members as they were.
    int rate = 0, channels = 0, samples = 0;
    ar >> rate >> channels >> samples;
    OwnedMemBlock loaded = ReadSavedSamples(ar, samples, channels);
    m_sampleRate = rate;
    m_channels = channels;
    m_samples = loaded.Get() ? samples : 0;
    m_block = std::move(loaded);
    m_status = m_block.Get() ? kLoaded : kNothing;
}

void CInstWaveLoad::SaveData(CArchive& ar)
{
    const CMemBlock* block = m_block.Get();
    // Without a block the count is written as 0, and LoadData then reads no sample bytes.
    const int samples = block ? m_samples : 0;
    ar << m_sampleRate << m_channels << samples;
    if (samples > 0)
        ar.Write(block->GetData(), static_cast<UINT>(samples) * 4u);
}

void CInstWaveLoad::Initialise()
{
    Fire(*this, 0, NewTriggerId());
}

int CInstWaveLoad::R2L_GetInt(int, short index)
{
    switch (index) {
    case 1: return m_sampleRate;
    case 2: return m_channels;
    // m_samples counts the values of all channels: 88200 over 2 channels are 44100 frames. After
    // Clear the channels are 0, which must not divide.
    case 3: return m_channels != 0 ? m_samples / m_channels : 0;
    case 4: return m_status;
    default: return 0;
    }
}

CMemBlock* CInstWaveLoad::R2L_GetMem(int, short)
{
    return m_block.Get();
}

void CInstWaveLoad::L2R_TriggerId(int id, short index)
{
    if (index == 1)
        Load(id);
    else if (index == 2)
        Clear(id);
}

void CInstWaveLoad::FireValues(int id)
{
    AssignNewId(id);
    for (int output = 0; output < 4; ++output)
        Fire(*this, output, id);
}

void CInstWaveLoad::Load(int id)
{
    const CString path = ResolveMediaPath(*this, PullString(*this, 0, NewTriggerId()));
    CString error;
    std::unique_ptr<AudioFile::CAbstractAudioFileReader> reader = CreateAudioFileReader(path, &error);
    // A failed open or read returns with the earlier block and its values still in place; only the
    // status changes.
    if (!reader) {
        ReportMediaError("Wave Load", "cannot open \"" + path + "\" (" + error + ")");
        m_status = kNotOpened;
        Fire(*this, 4, NewTriggerId());
        return;
    }
    m_status = kLoading;
    Fire(*this, 4, NewTriggerId());

    AudioFileContents contents;
    if (!ReadWholeAudioFile(*reader, contents, error)) {
        ReportMediaError("Wave Load", "cannot read \"" + path + "\" (" + error + ")");
        m_status = kUnreadable;
        Fire(*this, 4, NewTriggerId());
        return;
    }
    reader.reset();
    const int channels = contents.channels;
    const unsigned n = contents.samples;
    MemBuffer& samples = contents.buffer;
    m_sampleRate = contents.sampleRate;
    const int choice = PullInt(*this, 3, NewTriggerId());
    OwnedMemBlock next;
    // The choice matters only for a file with several channels. With 2 channels, 2 takes frame[1],
    // -1 takes the mean, and 0 or 3 keeps both interleaved.
    if (channels > 1 && choice <= channels && choice != 0) {
        const unsigned frames = n / static_cast<unsigned>(channels);
        next.buffer = AllocateMemBuffer(static_cast<int>(frames * 4u));
        const auto* in = reinterpret_cast<const float*>(samples.get());
        auto* out = reinterpret_cast<float*>(next.buffer.get());
        for (unsigned i = 0; i < frames && out; ++i) {
            const float* frame = in + std::size_t{i} * static_cast<unsigned>(channels);
            if (choice > 0) {
                out[i] = frame[choice - 1];
            } else {
                float sum = 0.0f;
                for (int c = 0; c < channels; ++c)
                    sum += frame[c];
                out[i] = sum / static_cast<float>(channels);
            }
        }
        next.block = std::make_unique<CMemBlock>(next.buffer.get(), static_cast<int>(frames * 4u), 1);
        m_samples = static_cast<int>(frames);
        m_channels = 1;
    } else {
        next.buffer = std::move(samples);
        next.block = std::make_unique<CMemBlock>(next.buffer.get(), static_cast<int>(n * 4u), channels);
        m_samples = static_cast<int>(n);
        m_channels = channels;
    }
    // The new block is out before the old one goes.
    OwnedMemBlock old = std::exchange(m_block, std::move(next));
    // Receivers can fetch the new block here while old still holds the one they may point to; the
    // status stays kLoading until that one is freed.
    FireValues(id);
    old = {};
    m_status = kLoaded;
    Fire(*this, 4, NewTriggerId());
}

void CInstWaveLoad::Clear(int id)
{
    // m_block is empty before the outputs fire, so R2L_GetMem already answers null while the old
    // block still exists.
    OwnedMemBlock old = std::exchange(m_block, {});
    m_sampleRate = m_channels = m_samples = 0;
    FireValues(id);
    m_status = kNothing;
    Fire(*this, 4, NewTriggerId());
}

REGISTER_COMPONENT_CLASS(CInstWaveLoad, CreateComponentOf<CInstWaveLoad>);
