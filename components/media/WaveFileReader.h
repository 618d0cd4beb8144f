#pragma once

// RIFF/WAVE files: 8, 16, 24 and 32-bit integer PCM and 32-bit float, plain
// or in the extensible format record. The file is read in pieces of
// kPieceBytes straight into the caller's samples, so that a large file
// takes its float buffer and one piece of memory, never a second copy.

#include "components/media/AudioFileReader.h"
#include "platform/File.h"

#include <cstdint>
#include <vector>

namespace AudioFile {

class CWaveFileReader : public CAbstractAudioFileReader {
public:
    static constexpr unsigned kPieceBytes = 1u << 16;

    ~CWaveFileReader() override { Close(); }
    // The path is trimmed of white space at both ends first.
    bool Open(const CString& path) override;
    bool IsOpen() const override { return m_open; }
    void Close() override;
    unsigned Read(float* out, unsigned count) override;
    unsigned ReadAll(MemBuffer& out, unsigned maxCount) override;
    // 0 without a format record.
    int GetChannels() const override { return m_open ? m_format.channels : 0; }
    int GetSampleRate() const override { return m_open ? static_cast<int>(m_format.sampleRate) : 44100; }
    int GetBitsPerSample() const { return m_format.bitsPerSample; }
    bool IsFloat() const { return m_float; }

private:
    // The fields of the "fmt " chunk that reading needs.
    struct Format {
        std::uint16_t tag = 0;
        std::uint16_t channels = 0;
        std::uint32_t sampleRate = 0;
        std::uint16_t blockAlign = 0;
        std::uint16_t bitsPerSample = 0;
        std::uint16_t subFormatTag = 0; // the first two bytes of an extensible record's sub-format
    };

    bool ReadHeader();
    bool ReadFormat(std::uint32_t size);
    // Copies the next count samples' bytes, one sample to the low bytes of
    // each 4-byte slot of out; the number of whole slots written.
    unsigned RawRead(float* out, unsigned count);
    unsigned GetBytesPerSample() const { return m_format.bitsPerSample / 8u; }
    void ConvertSlots(float* out, unsigned count) const;

    CFile m_file;
    bool m_open = false;
    Format m_format;
    bool m_float = false;
    std::uint64_t m_dataOffset = 0;
    std::uint32_t m_dataSize = 0;
    std::uint32_t m_consumed = 0;
    std::vector<std::uint8_t> m_piece;
};

} // namespace AudioFile
