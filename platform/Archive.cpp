/*
 * Moves typed values between memory and a borrowed file through one buffer whose meaning depends
 * on the mode. When storing, the bytes before m_current wait to be written; when loading, those
 * from m_current to m_end are read from the file but not yet consumed, so the file's own position
 * runs ahead of the archive's. Flush brings the two back together, and Close does so before
 * letting go of the file. Strings add a length prefix, which is checked against the data left
 * before memory is taken for it.
 */
#include "platform/Archive.h"

#include "platform/Cp1252.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* CauseText(CArchiveException::Cause cause)
{
    switch (cause) {
    case CArchiveException::none: return "no archive error";
    case CArchiveException::genericException: return "archive error";
    case CArchiveException::readOnly: return "archive is loading: cannot write";
    case CArchiveException::endOfFile: return "unexpected end of archive";
    case CArchiveException::writeOnly: return "archive is storing: cannot read";
    case CArchiveException::badIndex: return "bad index in archive";
    case CArchiveException::badClass: return "bad class in archive";
    case CArchiveException::badSchema: return "bad schema in archive";
    }
    // Reached only by a value outside the enumerators.
    return "archive error";
}

// A string longer than this cannot be held by a CString.
constexpr ULONGLONG kMaxStringBytes = 0x7FFFFFFF;
// Reading a string of unknown remaining size grows it by this much at a time,
// so a false length prefix costs at most one step beyond the real data.
constexpr UINT kStringChunk = 65536;

} // namespace

const char* CArchiveException::what() const noexcept
{
    return CauseText(m_cause);
}

// Only the load bit of mode counts; without it the archive stores. The buffer has at least 16
// bytes, so an 8-byte value still goes through it and not straight to the file.
CArchive::CArchive(CFile* file, UINT mode, UINT bufferSize)
    : m_file(file), m_loading((mode & load) != 0), m_buffer(std::max(bufferSize, 16u))
{
    if (!file)
        throw CArchiveException(CArchiveException::genericException);
}

CArchive::~CArchive()
{
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; Close() reports the error to callers that ask.
    }
}

void CArchive::Throw(CArchiveException::Cause cause) const
{
    throw CArchiveException(cause, m_file ? m_file->GetFilePath() : CString());
}

// The argument is the direction the caller wants. The cause names what the archive is: writing to
// a loading one throws readOnly, reading from a storing one writeOnly. A closed or aborted archive
// fails first, whatever its mode.
void CArchive::RequireMode(bool loading) const
{
    if (!m_file)
        Throw(CArchiveException::genericException);
    if (loading != m_loading)
        Throw(m_loading ? CArchiveException::readOnly : CArchiveException::writeOnly);
}

void CArchive::Flush()
{
    if (!m_file)
        return;
    if (m_loading) {
        // Steps back over the bytes read ahead: with 10 of 4096 consumed, the file moves back by
        // 4086.
        if (m_end > m_current)
            m_file->Seek(-static_cast<LONGLONG>(m_end - m_current), CFile::current);
        m_current = m_end = 0;
    } else if (m_current > 0) {
        const UINT count = m_current;
        // Emptied before the write, so that if Write throws, the Close() in the destructor does
        // not write the same bytes a second time.
        m_current = 0;
        m_file->Write(m_buffer.data(), count);
    }
}

void CArchive::Close()
{
    Flush();
    m_file = nullptr;
}

void CArchive::Abort()
{
    m_file = nullptr;
    m_current = m_end = 0;
}

// Call only when the buffer is used up, since it overwrites what is there. An m_end of 0
// afterwards means the end of the file.
void CArchive::FillBuffer()
{
    m_current = 0;
    m_end = m_file->Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
}

UINT CArchive::Read(void* buffer, UINT count)
{
    RequireMode(true);
    BYTE* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_current == m_end) {
            // Large blocks go straight from the file into the caller's memory.
            if (count - done >= m_buffer.size())
                return done + m_file->Read(out + done, count - done);
            FillBuffer();
            if (m_end == 0)
                break;
        }
        const UINT n = std::min(count - done, m_end - m_current);
        std::memcpy(out + done, m_buffer.data() + m_current, n);
        m_current += n;
        done += n;
    }
    return done;
}

void CArchive::Write(const void* buffer, UINT count)
{
    RequireMode(false);
    const BYTE* in = static_cast<const BYTE*>(buffer);
    // Large blocks skip the buffer, but what is waiting in it must reach the file first to keep
    // the order.
    if (count >= m_buffer.size()) {
        Flush();
        m_file->Write(in, count);
        return;
    }
    while (count > 0) {
        const UINT n = std::min(count, static_cast<UINT>(m_buffer.size()) - m_current);
        std::memcpy(m_buffer.data() + m_current, in, n);
        m_current += n;
        in += n;
        count -= n;
        // A full buffer is flushed at once, so m_current stays below the buffer size between calls
        // and the next round has room for at least one byte.
        if (m_current == m_buffer.size())
            Flush();
    }
}

std::optional<ULONGLONG> CArchive::Remaining() const
{
    try {
        const ULONGLONG length = m_file->GetLength();
        const ULONGLONG position = m_file->GetPosition();
        // The file's position is already past the buffered bytes, so they are added back. A
        // position beyond the end counts as nothing left instead of wrapping round.
        return (m_end - m_current) + (length > position ? length - position : 0);
    } catch (const CFileException&) {
        return std::nullopt; // a pipe or device: its length is unknown
    }
}

void CArchive::RequireRemaining(ULONGLONG byteCount) const
{
    // An unknown length passes; missing data then shows when the bytes themselves are read.
    const std::optional<ULONGLONG> remaining = Remaining();
    if (remaining && *remaining < byteCount)
        Throw(CArchiveException::endOfFile);
}

// Length 254 is the single byte FE, 255 becomes FF, FF 00, and 65534 takes the 32-bit form,
// because FFFE as a 16-bit length is the mark of a wide string.
void CArchive::WriteLength(ULONGLONG length)
{
    if (length < 0xFF) {
        *this << static_cast<BYTE>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(length);
    }
}

// Each all-ones value leads to the next wider field, up to 64 bits. The wide mark restarts at one
// byte: FF, FE FF, 05 means 5 UTF-16 units.
CArchive::StringLength CArchive::ReadLength()
{
    BYTE byteLength;
    *this >> byteLength;
    if (byteLength < 0xFF)
        return {byteLength, false};
    WORD wordLength;
    *this >> wordLength;
    bool wide = false;
    if (wordLength == 0xFFFE) {
        wide = true;
        *this >> byteLength;
        if (byteLength < 0xFF)
            return {byteLength, true};
        *this >> wordLength;
    }
    if (wordLength < 0xFFFF)
        return {wordLength, wide};
    DWORD dwordLength;
    *this >> dwordLength;
    if (dwordLength < 0xFFFFFFFF)
        return {dwordLength, wide};
    ULONGLONG longLength;
    *this >> longLength;
    return {longLength, wide};
}

CArchive& CArchive::operator<<(const CString& text)
{
    WriteLength(static_cast<ULONGLONG>(text.GetLength()));
    Write(text.GetString(), static_cast<UINT>(text.GetLength()));
    return *this;
}

// The text is assigned only after all bytes are read, so a string cut short throws and leaves it
// unchanged.
CArchive& CArchive::operator>>(CString& text)
{
    RequireMode(true);
    const StringLength length = ReadLength();
    // Tested before doubling, so the multiplication below cannot overflow.
    if (length.units > kMaxStringBytes)
        Throw(CArchiveException::endOfFile); // more than any file of ours can hold
    const ULONGLONG byteCount = length.units * (length.wide ? 2 : 1);
    // A length read from the file is checked against the bytes that are
    // really there before any memory is taken for it.
    if (byteCount > m_end - m_current)
        RequireRemaining(byteCount);
    // Catches wide strings whose unit count passed but whose bytes do not: 0x40000000 units are
    // 0x80000000 bytes.
    if (byteCount > kMaxStringBytes)
        Throw(CArchiveException::endOfFile);

    std::string bytes;
    while (bytes.size() < byteCount) {
        const size_t from = bytes.size();
        // 150000 bytes arrive as 65536, 65536 and 18928.
        const UINT n = static_cast<UINT>(std::min<ULONGLONG>(byteCount - from, kStringChunk));
        bytes.resize(from + n);
        ReadExactly(bytes.data() + from, n);
    }
    if (!length.wide) {
        text = CString(std::move(bytes));
    } else {
        std::u16string units(static_cast<size_t>(length.units), u'\0');
        std::memcpy(units.data(), bytes.data(), bytes.size()); // UTF-16LE, as x86 holds it
        text = Utf16ToCp1252(units);
    }
    return *this;
}
