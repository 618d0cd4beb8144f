/*
 * Wraps one libsndfile handle, which the object owns from its factory function until Close or the
 * destructor. Both factories throw before an object exists, so a new one starts with an open file.
 * Read and Write share m_interleaved as scratch space, so calls on one object must not overlap.
 */
#include "tools/qmhost/WavFile.h"

#include "tools/qmhost/HostError.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

CWavFile::CWavFile(SNDFILE* file, std::string path, int channels, double sampleRate, std::int64_t frames)
    : m_file(file), m_path(std::move(path)), m_channels(channels), m_sampleRate(sampleRate), m_frames(frames)
{}

CWavFile::CWavFile(CWavFile&& other) noexcept
    : m_file(other.m_file), m_path(std::move(other.m_path)), m_channels(other.m_channels),
      m_sampleRate(other.m_sampleRate), m_frames(other.m_frames), m_interleaved(std::move(other.m_interleaved))
{
    // Without this, both destructors would close the same handle.
    other.m_file = nullptr;
}

CWavFile::~CWavFile()
{
    // The result of sf_close is dropped here; call Close first to learn of a failure.
    if (m_file != nullptr)
        sf_close(m_file);
}

CWavFile CWavFile::OpenForReading(const std::string& path)
{
    CheckInputFile(path);
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        throw CHostError("cannot read " + path + ": " + sf_strerror(nullptr));
    if (info.channels < 1 || info.samplerate < 1) {
        // No CWavFile owns the handle yet, so no destructor would close it after the throw.
        sf_close(file);
        throw CHostError("cannot read " + path + ": no channels or no sample rate");
    }
    return CWavFile(file, path, info.channels, info.samplerate, info.frames);
}

CWavFile CWavFile::CreateForWriting(const std::string& path, int channels, double sampleRate)
{
    SF_INFO info{};
    info.channels = channels;
    // libsndfile takes a whole rate: 44100.6 becomes 44101, which SampleRate() then returns too.
    info.samplerate = static_cast<int>(std::lround(sampleRate));
    // Float samples: whatever the plug-in gives, also beyond full scale.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        throw CHostError("cannot write " + path + ": " + sf_strerror(nullptr));
    return CWavFile(file, path, channels, info.samplerate, 0);
}

void CWavFile::Read(float* const* channels, int frames)
{
    // assign clears the whole buffer, where resize would keep the last block's samples. With 2
    // channels, frame 3 of channel 1 lies at 3 * 2 + 1 = 7.
    m_interleaved.assign(static_cast<std::size_t>(frames) * m_channels, 0.0f);
    // Frames after the end of the file stay as they were cleared: silent.
    sf_readf_float(m_file, m_interleaved.data(), frames);
    for (int ch = 0; ch < m_channels; ++ch)
        for (int i = 0; i < frames; ++i)
            channels[ch][i] = m_interleaved[static_cast<std::size_t>(i) * m_channels + ch];
}

void CWavFile::Write(const float* const* channels, int frames)
{
    m_interleaved.resize(static_cast<std::size_t>(frames) * m_channels);
    for (int ch = 0; ch < m_channels; ++ch)
        for (int i = 0; i < frames; ++i)
            m_interleaved[static_cast<std::size_t>(i) * m_channels + ch] = channels[ch][i];
    if (sf_writef_float(m_file, m_interleaved.data(), frames) != frames)
        throw CHostError("cannot write " + m_path + ": " + sf_strerror(m_file));
    // Reached only when the whole block was written.
    m_frames += frames;
}

void CWavFile::Close()
{
    if (m_file == nullptr)
        return;
    SNDFILE* file = m_file;
    // Cleared before sf_close, so that after a throw neither the destructor nor a second Close
    // closes it again.
    m_file = nullptr;
    if (sf_close(file) != 0)
        throw CHostError("cannot finish " + m_path);
}
