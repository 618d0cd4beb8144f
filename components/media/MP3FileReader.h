#pragma once

// MPEG audio files (layers 1 to 3), decoded by libmpg123 frame by frame as
// signed 16-bit values scaled by 1/32768. The library is loaded by name the
// first time an MP3 file is opened; without it no MP3 file opens. Encoder
// delay and padding are not trimmed (no gapless decoding), so every decoded
// frame is delivered. The file is fed to the decoder through a window of
// kWindowBytes that is refilled once more than half of it has been used.

#include "components/media/AudioFileReader.h"
#include "platform/File.h"

#include <cstdint>
#include <vector>

namespace AudioFile {

struct Mpg123Functions;

class CMP3FileReader : public CAbstractAudioFileReader {
public:
    static constexpr unsigned kWindowBytes = 32768;
    static constexpr unsigned kBlockSamples = 262144;

    ~CMP3FileReader() override { Close(); }
    bool Open(const CString& path) override;
    bool IsOpen() const override { return !m_window.empty(); }
    void Close() override;
    unsigned Read(float* out, unsigned count) override;
    unsigned ReadAll(MemBuffer& out, unsigned maxCount) override;
    // Those of the first frame; 2 and 44,100 when it gave none.
    int GetChannels() const override { return m_firstChannels > 0 ? m_firstChannels : 2; }
    int GetSampleRate() const override { return m_firstRate > 0 ? m_firstRate : 44100; }

private:
    bool Refill();
    bool DecodeFrame();

    const Mpg123Functions* m_library = nullptr; // loaded once per process, never freed
    void* m_decoder = nullptr;                  // owned: the library's handle
    CFile m_file;
    std::vector<std::uint8_t> m_window;
    unsigned m_fill = 0;
    unsigned m_readPosition = 0;
    std::vector<std::int16_t> m_pcm;
    unsigned m_frameValues = 0;
    unsigned m_nextValue = 0;
    int m_channels = 0;
    int m_rate = 0;
    int m_firstChannels = 0;
    int m_firstRate = 0;
};

} // namespace AudioFile
