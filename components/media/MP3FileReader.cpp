/*
 * Decodes MPEG audio into floats by pushing file bytes through libmpg123. Open sets up the decoder
 * and decodes one frame, which fixes the reported channels and rate; its values wait in m_pcm for
 * the first Read. Read takes values from m_pcm and calls DecodeFrame when they run out,
 * DecodeFrame feeds the window to the decoder, and Refill loads the window from the file. ReadAll
 * gathers the output of Read into one buffer, starting from wherever earlier reads stopped.
 */
#include "components/media/MP3FileReader.h"

#include "platform/DynamicLibrary.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace AudioFile {

// The few calls of libmpg123 the reader makes, with their published
// signatures (the handle is opaque; offsets are the library's native long).
struct Mpg123Functions {
    int (*init)();
    void* (*create)(const char* decoder, int* error);
    void (*destroy)(void* handle);
    int (*param)(void* handle, int type, long value, double fvalue);
    int (*formatNone)(void* handle);
    int (*format)(void* handle, long rate, int channels, int encodings);
    int (*openFeed)(void* handle);
    int (*feed)(void* handle, const unsigned char* in, std::size_t size);
    // audio receives a pointer into the library's own memory, so the bytes must be copied before
    // the next call on the handle.
    int (*decodeFrame)(void* handle, long* frame, unsigned char** audio, std::size_t* bytes);
    int (*getFormat)(void* handle, long* rate, int* channels, int* encoding);
};

namespace {

constexpr const char* kLibraryName = "libmpg123.so.0";
// Values of the library's interface.
constexpr int kOk = 0, kNeedMore = -10, kNewFormat = -11;
constexpr int kParamAddFlags = 2, kParamRemoveFlags = 13, kFlagQuiet = 0x20, kFlagGapless = 0x40;
constexpr int kMonoAndStereo = 3, kSigned16 = 0xD0;
constexpr long kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

const Mpg123Functions* LoadMpg123()
{
    // Runs once per process, and a failure is remembered too: if the library is absent at the
    // first call, later calls also return null.
    static const std::unique_ptr<Mpg123Functions> functions = []() -> std::unique_ptr<Mpg123Functions> {
        HMODULE library = LoadLibraryA(kLibraryName);
        if (!library)
            return nullptr;
        auto table = std::make_unique<Mpg123Functions>();
        const bool complete = ResolveProc(library, "mpg123_init", table->init)
                              && ResolveProc(library, "mpg123_new", table->create)
                              && ResolveProc(library, "mpg123_delete", table->destroy)
                              && ResolveProc(library, "mpg123_param", table->param)
                              && ResolveProc(library, "mpg123_format_none", table->formatNone)
                              && ResolveProc(library, "mpg123_format", table->format)
                              && ResolveProc(library, "mpg123_open_feed", table->openFeed)
                              && ResolveProc(library, "mpg123_feed", table->feed)
                              && ResolveProc(library, "mpg123_decode_frame", table->decodeFrame)
                              && ResolveProc(library, "mpg123_getformat", table->getFormat);
        if (!complete) {
            FreeLibrary(library);
            return nullptr;
        }
        table->init();
        return table;
    }();
    return functions.get();
}

} // namespace

bool CMP3FileReader::Open(const CString& path)
{
    Close();
    ClearError();
    m_library = LoadMpg123();
    if (!m_library)
        return Fail("MP3 files need libmpg123, which is not installed");
    if (!OpenFile(m_file, path))
        return false;
    int error = 0;
    m_decoder = m_library->create(nullptr, &error);
    if (!m_decoder) {
        Close();
        return Fail("the MP3 decoder cannot be created");
    }
    m_library->param(m_decoder, kParamAddFlags, kFlagQuiet, 0.0);
    m_library->param(m_decoder, kParamRemoveFlags, kFlagGapless, 0.0);
    // With all formats cleared first, only signed 16-bit output at the listed rates is allowed.
    // DecodeFrame relies on this when it takes the bytes as std::int16_t.
    m_library->formatNone(m_decoder);
    for (long rate : kRates)
        m_library->format(m_decoder, rate, kMonoAndStereo, kSigned16);
    if (m_library->openFeed(m_decoder) != kOk) {
        Close();
        return Fail("the MP3 decoder cannot be created");
    }
    // A non-empty window is what IsOpen tests. Its size stays kWindowBytes until Close, because
    // Refill writes through data() and does not resize.
    m_window.assign(kWindowBytes, 0);
    bool ok = false;
    try {
        ok = Refill() && DecodeFrame();
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        Close();
        return Fail("no MPEG audio frame in the file");
    }
    // Kept apart from m_channels and m_rate, which a later format change overwrites, so the
    // reported values stay those of the first frame.
    m_firstChannels = m_channels;
    m_firstRate = m_rate;
    return true;
}

void CMP3FileReader::Close()
{
    if (m_decoder)
        m_library->destroy(m_decoder);
    m_decoder = nullptr;
    if (m_file.IsOpen())
        m_file.Close();
    m_window.clear();
    m_window.shrink_to_fit();
    m_fill = m_readPosition = m_frameValues = m_nextValue = 0;
    m_pcm.clear();
    m_channels = m_rate = m_firstChannels = m_firstRate = 0;
}

// Keeps the unread part of the window and fills the rest from the file;
// true when bytes were read.
bool CMP3FileReader::Refill()
{
    // Both positions are unsigned, so a read position past m_fill would make the length below wrap
    // to a huge number.
    if (m_readPosition > m_fill)
        throw std::logic_error("Read pointer of MP3 buffer beyond actual data");
    // With 32768 bytes held and 20000 used, the 12768 unread bytes move to the front and 20000
    // become free.
    if (m_readPosition > kWindowBytes / 2 || m_readPosition == m_fill) {
        std::memmove(m_window.data(), m_window.data() + m_readPosition, m_fill - m_readPosition);
        m_fill -= m_readPosition;
        m_readPosition = 0;
    }
    if (m_fill == kWindowBytes)
        return false;
    const UINT got = m_file.Read(m_window.data() + m_fill, kWindowBytes - m_fill);
    m_fill += got;
    return got > 0;
}

// The next frame's values into the PCM buffer; false at the end of the
// data. The decoder takes the window's unread bytes as it asks for more;
// a frame that the data ends in the middle of is dropped.
bool CMP3FileReader::DecodeFrame()
{
    // The decoder is asked before it is fed, so frames it can build from bytes it already has come
    // out before more of the file is read. kNewFormat brings only the rate and channels, and the
    // loop then asks again for the values.
    for (;;) {
        long frame = 0;
        unsigned char* audio = nullptr;
        std::size_t bytes = 0;
        const int result = m_library->decodeFrame(m_decoder, &frame, &audio, &bytes);
        if (result == kOk) {
            // Values of all channels together: 4608 bytes are 2304 values, or 1152 stereo frames.
            const std::size_t values = bytes / sizeof(std::int16_t);
            m_pcm.resize(values);
            if (values > 0)
                std::memcpy(m_pcm.data(), audio, values * sizeof(std::int16_t));
            m_frameValues = static_cast<unsigned>(values);
            m_nextValue = 0;
            return true;
        }
        if (result == kNewFormat) {
            long rate = 0;
            int channels = 0, encoding = 0;
            m_library->getFormat(m_decoder, &rate, &channels, &encoding);
            m_rate = static_cast<int>(rate);
            m_channels = channels;
            continue;
        }
        if (result != kNeedMore)
            return false;
        if (m_readPosition == m_fill && !Refill())
            return false;
        if (m_library->feed(m_decoder, m_window.data() + m_readPosition, m_fill - m_readPosition) != kOk)
            return false;
        // mpg123_feed copies what it is given, so the whole window counts as used and Refill may
        // overwrite it.
        m_readPosition = m_fill;
    }
}

unsigned CMP3FileReader::Read(float* out, unsigned count)
{
    if (!IsOpen())
        return 0;
    unsigned done = 0;
    try {
        for (; done < count; ++done) {
            // A loop, since a decoded frame may hold no values.
            while (m_nextValue >= m_frameValues)
                if (!DecodeFrame())
                    return done;
            // -32768 becomes -1.0 and 16384 becomes 0.5; 32767 stays just below 1.0.
            out[done] = static_cast<float>(m_pcm[m_nextValue++]) * (1.0f / 32768.0f);
        }
    } catch (const std::exception& error) {
        Fail(error.what());
    }
    return done;
}

unsigned CMP3FileReader::ReadAll(MemBuffer& out, unsigned maxCount)
{
    out.reset();
    if (!IsOpen())
        return 0;
    std::vector<std::unique_ptr<float[]>> blocks;
    blocks.reserve(1024);
    std::uint64_t total = 0;
    unsigned last = kBlockSamples;
    // The length is not known beforehand, so blocks are gathered until one comes back short. For a
    // maxCount of 300000 the reads ask for 262144 and then 37856 values.
    while (last == kBlockSamples && total < maxCount) {
        std::unique_ptr<float[]> block(new (std::nothrow) float[kBlockSamples]);
        if (!block)
            break;
        last = Read(block.get(), static_cast<unsigned>(std::min<std::uint64_t>(kBlockSamples, maxCount - total)));
        if (last == 0)
            break;
        total += last;
        blocks.push_back(std::move(block));
    }
    if (total == 0)
        return 0;
    // The byte size is passed on as an int; 536870907 floats are the most that fit under this
    // limit.
    if (total * 4u > static_cast<std::uint64_t>(INT_MAX) - 16u) {
        Fail("too many samples for one memory block");
        return 0;
    }
    MemBuffer buffer = AllocateMemBuffer(static_cast<int>(total * 4u));
    if (!buffer) {
        Fail("not enough memory for the samples");
        return 0;
    }
    std::uint64_t at = 0;
    for (auto& block : blocks) {
        // Only the last block can be partly filled, and total - at is then its length.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSamples, total - at));
        std::memcpy(buffer.get() + at * 4u, block.get(), n * 4u);
        at += n;
        // Freed as soon as it is copied, so memory use falls while the copy goes on.
        block.reset();
    }
    out = std::move(buffer);
    return static_cast<unsigned>(total);
}

} // namespace AudioFile
