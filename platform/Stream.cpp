/*
 * Keeps a byte stream in a vector with one position that reads, writes and seeks share. The
 * creator starts with the single reference and ends the stream through Release, as the destructor
 * is private. ReadWholeStream works on any IStream, using a seek to the end to learn the size
 * before it rewinds and reads.
 */
#include "platform/Stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

class CMemoryStream final : public IStream {
public:
    CMemoryStream(const BYTE* init, UINT size) : m_bytes(init, init + (init ? size : 0)) {}

    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        // Seek may leave the position past the end; the test keeps the unsigned subtraction from
        // wrapping. With 10 bytes and position 8, a read of 4 copies 2 and answers S_FALSE.
        const std::size_t available = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
        const std::size_t n = std::min<std::size_t>(cb, available);
        if (n)
            std::memcpy(pv, m_bytes.data() + m_position, n);
        m_position += n;
        if (pcbRead)
            *pcbRead = static_cast<ULONG>(n);
        return n == cb ? S_OK : S_FALSE;
    }

    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        try {
            // Growing also fills a gap left by a seek with zeros: 4 bytes, position 6 and a write
            // of 2 give 8 bytes, with bytes 4 and 5 zero.
            if (m_position + cb > m_bytes.size())
                m_bytes.resize(m_position + cb);
        } catch (const std::bad_alloc&) {
            if (pcbWritten)
                *pcbWritten = 0;
            return E_FAIL;
        }
        if (cb)
            std::memcpy(m_bytes.data() + m_position, pv, cb);
        m_position += cb;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }

    HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) override
    {
        LONGLONG base = 0;
        if (origin == STREAM_SEEK_CUR)
            base = static_cast<LONGLONG>(m_position);
        else if (origin == STREAM_SEEK_END)
            base = static_cast<LONGLONG>(m_bytes.size());
        else if (origin != STREAM_SEEK_SET)
            return STG_E_INVALIDFUNCTION;
        if (base + move < 0)
            return STG_E_INVALIDFUNCTION;
        m_position = static_cast<std::size_t>(base + move);
        if (newPosition)
            *newPosition = m_position;
        return S_OK;
    }

private:
    ~CMemoryStream() override = default;

    std::vector<BYTE> m_bytes;
    std::size_t m_position = 0;
    ULONG m_references = 1;
};

} // namespace

IStream* SHCreateMemStream(const BYTE* init, UINT size)
{
    try {
        return new CMemoryStream(init, size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::vector<BYTE> ReadWholeStream(IStream* stream)
{
    std::vector<BYTE> bytes;
    ULONGLONG size = 0;
    if (!stream || stream->Seek(0, STREAM_SEEK_END, &size) != S_OK || stream->Seek(0, STREAM_SEEK_SET, nullptr) != S_OK)
        return bytes;
    bytes.resize(static_cast<std::size_t>(size));
    ULONG read = 0;
    // A short read answers S_FALSE, and the buffer is cut to the count delivered.
    if (size && stream->Read(bytes.data(), static_cast<ULONG>(size), &read) != S_OK)
        bytes.resize(read);
    return bytes;
}
