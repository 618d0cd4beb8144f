/*
 * Reads the samples of a RIFF/WAVE file as floats. Open finds the format and the data chunk and
 * leaves the file at the first sample; from there RawRead takes samples in file order, while
 * m_consumed counts the data bytes used. RawRead puts the bytes of a sample into a 4-byte slot of
 * the caller's float array, and ConvertSlots turns integer slots into floats in place. Read joins
 * the two steps, and ReadAll does the same into a block it allocates. Counts are single samples,
 * not frames.
 */
#include "components/media/WaveFileReader.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace AudioFile {

namespace {

constexpr std::uint16_t kTagPcm = 1, kTagFloat = 3, kTagExtensible = 0xFFFE;
constexpr std::uint32_t kRiffHeaderBytes = 12, kChunkHeaderBytes = 8, kFormatBytes = 16;
// An extensible record carries its sub-format's tag 24 bytes into the chunk.
constexpr std::uint32_t kSubFormatOffset = 24, kExtensibleFormatBytes = 26;

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The casts come before the shifts: a top byte of 0x80 or more, shifted by 24, would not fit an
// int.
std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
           | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

bool CWaveFileReader::Open(const CString& path)
{
    Close();
    ClearError();
    CString trimmed = path;
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return Fail("no file name");
    if (!OpenFile(m_file, trimmed))
        return false;
    m_open = true;
    bool ok = false;
    try {
        ok = ReadHeader();
    } catch (const CFileException&) {
        ok = Fail("the file cannot be read");
    }
    if (!ok) {
        // The reason is copied before Close resets the reader and set again afterwards, so the
        // caller still finds it.
        const CString error = GetError();
        Close();
        Fail(error);
    }
    return ok;
}

void CWaveFileReader::Close()
{
    if (m_file.IsOpen())
        m_file.Close();
    m_open = false;
    m_format = Format();
    m_float = false;
    m_dataOffset = 0;
    m_dataSize = 0;
    m_consumed = 0;
    m_piece.clear();
    // clear alone would keep the capacity of the piece buffer.
    m_piece.shrink_to_fit();
}

// Walks the chunks of the RIFF chunk (never past the end of the file) for
// the first "fmt " and "data" chunks, in whichever order they come.
bool CWaveFileReader::ReadHeader()
{
    std::uint8_t header[kRiffHeaderBytes];
    if (m_file.Read(header, kRiffHeaderBytes) != kRiffHeaderBytes || std::memcmp(header, "RIFF", 4) != 0
        || std::memcmp(header + 8, "WAVE", 4) != 0)
        return Fail("not a RIFF/WAVE file");
    const std::uint64_t fileLength = m_file.GetLength();
    // The RIFF size leaves out the 8 bytes before the form type: with 1036 stated the chunks end
    // at 1044, or at the file's end if that comes first.
    const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{U32(header + 4)} + 8, fileLength);
    bool haveFormat = false, haveData = false;
    for (std::uint64_t at = kRiffHeaderBytes; at + kChunkHeaderBytes <= end && !(haveFormat && haveData);) {
        // Positions the file anew for every chunk, since skipped bodies are not read and
        // ReadFormat may stop inside its chunk.
        m_file.Seek(static_cast<LONGLONG>(at), CFile::begin);
        std::uint8_t chunk[kChunkHeaderBytes];
        if (m_file.Read(chunk, kChunkHeaderBytes) != kChunkHeaderBytes)
            break;
        const std::uint32_t size = U32(chunk + 4);
        if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
            if (!ReadFormat(size))
                return false;
            haveFormat = true;
        } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
            // With a 16-byte format chunk in front, the samples start at 12 + 24 + 8 = 44. The
            // size is kept as stated, even if the file is shorter; ReadAll checks for that, while
            // RawRead just gets a short read.
            m_dataOffset = at + kChunkHeaderBytes;
            m_dataSize = size;
            haveData = true;
        }
        // RIFF pads odd chunks to an even length; 64-bit, so no size wraps.
        at += kChunkHeaderBytes + std::uint64_t{size} + (size & 1u);
    }
    if (!haveFormat)
        return Fail("no \"fmt \" chunk");
    if (!haveData)
        return Fail("no \"data\" chunk");
    // RawRead reads on from the file position without seeking, so the position must be the first
    // sample even when the format chunk came after the data.
    m_file.Seek(static_cast<LONGLONG>(m_dataOffset), CFile::begin);
    m_consumed = 0;
    return true;
}

bool CWaveFileReader::ReadFormat(std::uint32_t size)
{
    if (size < kFormatBytes)
        return Fail("the \"fmt \" chunk is shorter than 16 bytes");
    std::uint8_t record[kExtensibleFormatBytes] = {};
    // Anything beyond the first 26 bytes of the chunk is left unread.
    const UINT wanted = std::min(size, kExtensibleFormatBytes);
    if (m_file.Read(record, wanted) != wanted)
        return Fail("the \"fmt \" chunk is cut off");
    m_format.tag = U16(record);
    m_format.channels = U16(record + 2);
    m_format.sampleRate = U32(record + 4);
    m_format.blockAlign = U16(record + 12);
    m_format.bitsPerSample = U16(record + 14);
    if (m_format.tag == kTagExtensible && size >= kExtensibleFormatBytes)
        m_format.subFormatTag = U16(record + kSubFormatOffset);
    if (m_format.tag != kTagPcm && m_format.tag != kTagFloat && m_format.tag != kTagExtensible)
        return Fail("the sample format is neither PCM nor float");
    if (m_format.channels == 0)
        return Fail("the file states 0 channels");
    const unsigned bytes = GetBytesPerSample();
    if (bytes == 0)
        return Fail("fewer than 8 bits per sample");
    // Two channels of 3-byte samples, for example, must state a frame size of 6.
    if (m_format.blockAlign != m_format.channels * bytes)
        return Fail("the frame size does not match channels times sample size");
    m_float = m_format.tag == kTagFloat || (m_format.tag == kTagExtensible && m_format.subFormatTag == kTagFloat);
    return true;
}

// Stores samples unconverted, in the low bytes of their slots, and answers how many are complete.
// Fewer than asked for means that the data ended or a read failed.
unsigned CWaveFileReader::RawRead(float* out, unsigned count)
{
    const unsigned bytes = GetBytesPerSample();
    if (!m_open || count == 0 || !out || m_consumed >= m_dataSize || bytes > 4)
        return 0;
    // Only whole samples count: 10 bytes left at 3 bytes each give 3 samples. The cut also keeps
    // the byte counts below within the data size, so they cannot overflow.
    count = std::min(count, (m_dataSize - m_consumed) / bytes);
    auto* slots = reinterpret_cast<std::uint8_t*>(out);
    unsigned done = 0;
    try {
        if (bytes == 4) {
            const UINT got = m_file.Read(slots, count * 4u);
            m_consumed += got;
            return got / 4u;
        }
        // Rounded down to a multiple of the sample size, so that no sample is split between two
        // pieces.
        m_piece.resize(kPieceBytes - kPieceBytes % bytes);
        while (done < count) {
            const unsigned samples = std::min<unsigned>(count - done, static_cast<unsigned>(m_piece.size()) / bytes);
            const UINT got = m_file.Read(m_piece.data(), samples * bytes);
            m_consumed += got;
            const unsigned whole = got / bytes;
            for (unsigned k = 0; k < whole; ++k) {
                std::uint8_t* slot = slots + std::size_t{done + k} * 4u;
                // Clears the bytes a narrow sample does not fill, as ConvertSlots reads all four
                // of a 24-bit slot: 56 34 12 becomes 56 34 12 00.
                std::memset(slot, 0, 4);
                std::memcpy(slot, m_piece.data() + std::size_t{k} * bytes, bytes);
            }
            done += whole;
            if (whole < samples)
                break;
        }
    } catch (const CFileException&) {
        // Samples finished in earlier pieces are still counted in the answer.
        Fail("the file cannot be read");
    }
    return done;
}

// Expects slots as RawRead leaves them. Working in place is possible because a slot is read in
// full before its float is written over it. Float data keeps the bits it has.
void CWaveFileReader::ConvertSlots(float* out, unsigned count) const
{
    if (m_float)
        return;
    auto* slots = reinterpret_cast<std::uint8_t*>(out);
    for (unsigned k = 0; k < count; ++k) {
        const std::uint8_t* slot = slots + std::size_t{k} * 4u;
        float value = 0.0f;
        switch (m_format.bitsPerSample) {
        // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives
        // 0.9921875.
        case 8: value = static_cast<float>(slot[0]) * 0.0078125f - 1.0f; break;
        case 16: value = static_cast<float>(static_cast<std::int16_t>(U16(slot))) * (1.0f / 32768.0f); break;
        // The shift moves the sample's sign bit to the top of the 32-bit integer, so the scale is
        // the one for 32 bits: 0x400000 becomes 0x40000000 and gives 0.5, 0x800000 gives -1.
        case 24:
            value = static_cast<float>(static_cast<double>(static_cast<std::int32_t>(U32(slot) << 8)) * 0x1p-31);
            break;
        default: value = static_cast<float>(static_cast<double>(static_cast<std::int32_t>(U32(slot))) * 0x1p-31);
        }
        out[k] = value;
    }
}

unsigned CWaveFileReader::Read(float* out, unsigned count)
{
    const unsigned got = RawRead(out, count);
    ConvertSlots(out, got);
    return got;
}

// Starts where earlier reads stopped, not at the first sample. The answer is 0 with out empty on
// failure, and also, without an error, when no whole sample is left or maxCount is 0.
unsigned CWaveFileReader::ReadAll(MemBuffer& out, unsigned maxCount)
{
    out.reset();
    if (!m_open)
        return 0;
    const unsigned bytes = GetBytesPerSample();
    if (bytes > 4) {
        Fail("samples wider than 32 bits are not read");
        return 0;
    }
    const std::uint32_t left = m_dataSize - m_consumed;
    // A data chunk that claims more than the file holds cannot be read
    // whole: found before the buffer for its stated size is allocated.
    if (m_dataOffset + m_consumed + left > m_file.GetLength()) {
        Fail("the \"data\" chunk runs past the end of the file");
        return 0;
    }
    const unsigned n = std::min(left / bytes, maxCount);
    if (n == 0)
        return 0;
    // The byte count is passed on as an int, so at most 536870907 samples are accepted; the
    // product is formed in 64 bits so that it cannot wrap before the test.
    if (std::uint64_t{n} * 4u > static_cast<std::uint64_t>(INT_MAX) - 16u) {
        Fail("too many samples for one memory block");
        return 0;
    }
    MemBuffer buffer = AllocateMemBuffer(static_cast<int>(n * 4u));
    if (!buffer) {
        Fail("not enough memory for the samples");
        return 0;
    }
    // A partial read counts as failure: the local buffer is dropped and out stays empty.
    if (Read(reinterpret_cast<float*>(buffer.get()), n) < n) {
        Fail("the samples cannot be read");
        return 0;
    }
    out = std::move(buffer);
    return n;
}

} // namespace AudioFile
