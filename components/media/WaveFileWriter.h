#pragma once

// Writes interleaved float samples to a RIFF/WAVE file as 8, 16, 24 or
// 32-bit integer PCM or as 32-bit float. The header is written at Open with
// sizes of 0 and the sizes are set by Close. Integer samples beyond full
// scale are held at the largest value of their width rather than wrapped,
// so that +1.0 stays the loudest positive sample.

#include "platform/CString.h"
#include "platform/File.h"

#include <cstdint>
#include <vector>

class CWaveFileWriter {
public:
    // Format codes.
    enum : int { kUnsigned8 = 0, kSigned16 = 1, kSigned24 = 2, kSigned32 = 3, kFloat32 = 4 };

    virtual ~CWaveFileWriter() { Close(); }

    // Creates the file (folder and all must exist). False for an unknown
    // code, a channel count outside 1 to 65535 or a file that cannot be
    // created; then no file is open.
    bool Open(const CString& path, int formatCode, int sampleRate, int channels);
    bool WriteFloats(const float* samples, unsigned count);
    bool WriteBytes(const std::uint8_t* bytes, unsigned length);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }

    // The bytes of one sample in the format code (1, 2, 3 or 4).
    static unsigned BytesPerSample(int formatCode);
    // One sample's stored bytes, low byte first.
    static void Convert(float sample, int formatCode, std::uint8_t* out);

private:
    bool Flush();

    CString m_path;
    int m_formatCode = kSigned16;
    int m_sampleRate = 44100;
    int m_channels = 2;
    CFile m_file;
    std::uint64_t m_dataBytes = 0;
    bool m_failed = false;
    std::vector<std::uint8_t> m_buffer; // bytes not yet written
};
