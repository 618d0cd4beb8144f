/*
 * Converts float samples to the bytes of one of five stored formats and builds a RIFF/WAVE file
 * around them. Open writes the header with sizes of 0; WriteFloats converts piece by piece and
 * hands the bytes to WriteBytes, which gathers them in m_buffer until Flush moves them to disk.
 * Close then goes back and fills in the two sizes from m_dataBytes. A failed disk write sets
 * m_failed, and from then on samples are refused until another Open succeeds.
 */
#include "components/media/WaveFileWriter.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kBufferBytes = 1u << 16;
constexpr std::uint32_t kRiffSizeOffset = 4;
// A data chunk's size is 32 bits; the RIFF size holds it and the header.
constexpr std::uint64_t kLargestData = 0xFFFFFFFFull - 64u;

// One row per format code: tag, bits per sample, "fmt " chunk size.
struct FormatRow {
    std::uint16_t tag;
    std::uint16_t bits;
    std::uint32_t formatBytes;
};
constexpr FormatRow kFormats[] = {
    {1, 8, 16},  // 0 unsigned 8-bit
    {1, 16, 16}, // 1 signed 16-bit
    {1, 24, 16}, // 2 signed 24-bit
    {1, 32, 16}, // 3 signed 32-bit
    {3, 32, 18}, // 4 float, with an extra size of 0
};
constexpr int kFormatCount = static_cast<int>(std::size(kFormats));

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// x scaled and truncated toward zero, held within lowest to highest.
std::int64_t Scaled(double x, double scale, std::int64_t lowest, std::int64_t highest)
{
    // NaN would pass both comparisons below and reach an integer cast with no defined result.
    // Infinities need no such case, as the comparisons hold them at the bounds.
    if (std::isnan(x))
        return 0;
    const double v = std::trunc(x * scale);
    if (v <= static_cast<double>(lowest))
        return lowest;
    // At 16 bits, 1.0 gives 32768, which is held at 32767, while -1.0 gives -32768 and fits.
    if (v >= static_cast<double>(highest))
        return highest;
    return static_cast<std::int64_t>(v);
}

} // namespace

unsigned CWaveFileWriter::BytesPerSample(int formatCode)
{
    return formatCode >= 0 && formatCode < kFormatCount ? kFormats[formatCode].bits / 8u : 0u;
}

void CWaveFileWriter::Convert(float sample, int formatCode, std::uint8_t* out)
{
    const double x = sample;
    constexpr std::int64_t kLow32 = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kHigh32 = std::numeric_limits<std::int32_t>::max();
    switch (formatCode) {
    // Eight-bit samples are unsigned with silence in the middle: -1.0 is stored as 0, 0.0 as 128,
    // and 1.0 gives 256, held at 255.
    case kUnsigned8: out[0] = static_cast<std::uint8_t>(Scaled(x + 1.0, 128.0, 0, 255)); break;
    case kSigned16: {
        // Going through an unsigned type keeps the two's complement bits, so -32768 becomes
        // 0xFFFF8000 and is stored as 00 80.
        const auto v = static_cast<std::uint32_t>(Scaled(x, 32768.0, -32768, 32767));
        out[0] = static_cast<std::uint8_t>(v);
        out[1] = static_cast<std::uint8_t>(v >> 8);
        break;
    }
    case kSigned24: {
        // The upper three bytes of the 32-bit value.
        const auto v = static_cast<std::uint32_t>(Scaled(x, 2147483648.0, kLow32, kHigh32));
        // The lowest byte is dropped: 0.5 gives 0x40000000 and is stored as 00 00 40.
        out[0] = static_cast<std::uint8_t>(v >> 8);
        out[1] = static_cast<std::uint8_t>(v >> 16);
        out[2] = static_cast<std::uint8_t>(v >> 24);
        break;
    }
    case kSigned32: {
        const auto v = static_cast<std::uint32_t>(Scaled(x, 2147483648.0, kLow32, kHigh32));
        for (int k = 0; k < 4; ++k)
            out[k] = static_cast<std::uint8_t>(v >> (8 * k));
        break;
    }
    // Floats are stored bit for bit, without scaling or a limit, so values beyond full scale
    // survive.
    default: std::memcpy(out, &sample, 4); break;
    }
}

bool CWaveFileWriter::Open(const CString& path, int formatCode, int sampleRate, int channels)
{
    // An earlier file must be finished before the fields below change, because Close works out its
    // sizes from m_formatCode and m_dataBytes.
    Close();
    m_path = path;
    m_path.Trim();
    m_formatCode = formatCode;
    m_sampleRate = sampleRate;
    m_channels = channels;
    // No file is opened with a code outside the table, so the other methods may index kFormats by
    // m_formatCode whenever IsOpen holds.
    if (formatCode < 0 || formatCode >= kFormatCount || channels < 1 || channels > 0xFFFF)
        return false;
    if (!m_file.Open(m_path.GetString(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary))
        return false;
    const FormatRow& row = kFormats[formatCode];
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels) * (row.bits / 8u);
    m_buffer.clear();
    m_buffer.insert(m_buffer.end(), {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(m_buffer, row.formatBytes);
    Put16(m_buffer, row.tag);
    Put16(m_buffer, static_cast<std::uint32_t>(channels));
    Put32(m_buffer, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second: 44100 Hz in 16-bit stereo has a blockAlign of 4 and gives 176400.
    Put32(m_buffer, static_cast<std::uint32_t>(sampleRate) * blockAlign);
    Put16(m_buffer, blockAlign & 0xFFFF);
    Put16(m_buffer, row.bits);
    if (row.formatBytes == 18)
        Put16(m_buffer, 0);
    m_buffer.insert(m_buffer.end(), {'d', 'a', 't', 'a', 0, 0, 0, 0});
    m_dataBytes = 0;
    m_failed = false;
    // The header goes out at once and is not counted in m_dataBytes. After a failure the file is
    // closed directly, since there is no header whose sizes Close could fill in.
    if (!Flush()) {
        m_file.Close();
        return false;
    }
    return true;
}

bool CWaveFileWriter::WriteFloats(const float* samples, unsigned count)
{
    if (!IsOpen() || count == 0 || !samples)
        return false;
    const unsigned width = BytesPerSample(m_formatCode);
    std::vector<std::uint8_t> bytes(std::min<std::size_t>(kBufferBytes, std::size_t{count} * width));
    // Only whole samples go into a piece: at 24 bits, 65536 bytes hold 21845 samples, with one
    // byte left over.
    const unsigned perPiece = static_cast<unsigned>(bytes.size() / width);
    for (unsigned done = 0; done < count;) {
        const unsigned n = std::min(perPiece, count - done);
        for (unsigned k = 0; k < n; ++k)
            Convert(samples[done + k], m_formatCode, bytes.data() + std::size_t{k} * width);
        if (!WriteBytes(bytes.data(), n * width))
            return false;
        done += n;
    }
    return true;
}

bool CWaveFileWriter::WriteBytes(const std::uint8_t* bytes, unsigned length)
{
    if (!IsOpen() || length == 0 || !bytes || m_failed)
        return false;
    // The sum is taken in 64 bits and cannot wrap. A block that would pass the limit is refused
    // whole, which keeps both sizes in Close within 32 bits.
    if (m_dataBytes + length > kLargestData)
        return false;
    m_buffer.insert(m_buffer.end(), bytes, bytes + length);
    m_dataBytes += length;
    return m_buffer.size() < kBufferBytes || Flush();
}

bool CWaveFileWriter::Flush()
{
    try {
        if (!m_buffer.empty())
            m_file.Write(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
        m_buffer.clear();
        return true;
    } catch (const CFileException&) {
        m_failed = true;
        // The bytes are dropped rather than kept for another try; m_failed makes WriteBytes refuse
        // whatever would follow the gap.
        m_buffer.clear();
        return false;
    }
}

void CWaveFileWriter::Close()
{
    if (!IsOpen())
        return;
    // An odd data chunk is padded to an even length, as RIFF wants.
    if (m_dataBytes % 2 != 0)
        m_buffer.push_back(0);
    // The buffered bytes must be written before the seeks below, while the file position is still
    // at the end.
    Flush();
    const std::uint32_t formatBytes = kFormats[m_formatCode].formatBytes;
    const auto dataSize = static_cast<std::uint32_t>(m_dataBytes);
    const std::uint32_t dataSizeOffset = 12 + 8 + formatBytes + 4;
    // The pad byte counts here but not in the data size: three 8-bit samples give a data size of 3
    // and a RIFF size of 4 + 8 + 16 + 8 + 3 + 1 = 40.
    const std::uint32_t riffSize = 4 + 8 + formatBytes + 8 + dataSize + (dataSize & 1u);
    try {
        std::vector<std::uint8_t> size;
        Put32(size, riffSize);
        m_file.Seek(kRiffSizeOffset, CFile::begin);
        m_file.Write(size.data(), 4);
        size.clear();
        Put32(size, dataSize);
        m_file.Seek(dataSizeOffset, CFile::begin);
        m_file.Write(size.data(), 4);
    } catch (const CFileException&) {
        m_failed = true;
    }
    m_file.Close();
}
