#pragma once

// CArchive: the typed byte stream of schematic files, over a CFile. A
// loading archive reads, a storing archive writes, both through a buffer
// of 4096 bytes. Values are little-endian with their natural width: BYTE,
// char and bool one byte (bool 0 or 1, any non-zero reads as true), WORD
// and short two, DWORD, int, unsigned, LONG and float four, LONGLONG,
// ULONGLONG and double eight; float and double as IEEE bytes.
//
// A CString is stored as a length prefix and its bytes: one byte below
// 255; else 0xFF and a 16-bit length below 0xFFFE; else 0xFF, 0xFFFF and a
// 32-bit length. Reading also accepts the wide form, the marker 0xFF 0xFFFE
// followed by a length prefix of the same kind counting UTF-16 units and
// then the UTF-16LE units, and converts it to CP1252.

#include "platform/CString.h"
#include "platform/File.h"

#include <bit>
#include <concepts>
#include <cstring>
#include <exception>
#include <optional>
#include <type_traits>
#include <vector>

class CArchiveException : public std::exception {
public:
    enum Cause {
        none,
        genericException,
        readOnly,  // a value written into a loading archive
        endOfFile, // a value read past the end of the data
        writeOnly, // a value read from a storing archive
        badIndex,
        badClass,
        badSchema,
    };

    explicit CArchiveException(Cause cause = none, const CString& fileName = CString())
        : m_cause(cause), m_strFileName(fileName)
    {}

    Cause m_cause;
    CString m_strFileName;

    const char* what() const noexcept override;
};

// The types an archive reads and writes as plain values.
template <class T>
concept ArchiveValue =
    (std::integral<T> || std::same_as<T, float> || std::same_as<T, double>)&&!std::same_as<
        T, wchar_t> && !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1 };
    static constexpr UINT kBufferSize = 4096;

    // The file is borrowed; it must outlive the archive or its Close().
    CArchive(CFile* file, UINT mode, UINT bufferSize = kBufferSize);
    // Flushes a storing archive that was not closed; errors are dropped
    // here, so callers that must know of them call Close() first.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_loading; }
    bool IsStoring() const { return !m_loading; }
    CFile* GetFile() const { return m_file; }

    // Storing: writes the buffer to the file. Loading: drops the buffered
    // bytes and moves the file back to the first byte not read yet.
    void Flush();
    // Flushes and lets go of the file (which stays open).
    void Close();
    // Lets go of the file without writing the buffer; never throws.
    void Abort();

    // Reads up to count bytes; returns the number read (short at the end).
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);

    template <ArchiveValue T>
    CArchive& operator<<(T value)
    {
        static_assert(std::endian::native == std::endian::little);
        if constexpr (std::same_as<T, bool>) {
            const BYTE byte = value ? 1 : 0;
            WriteValue(&byte, 1);
        } else {
            WriteValue(&value, sizeof value);
        }
        return *this;
    }

    template <ArchiveValue T>
    CArchive& operator>>(T& value)
    {
        if constexpr (std::same_as<T, bool>) {
            BYTE byte;
            ReadExactly(&byte, 1);
            value = byte != 0;
        } else {
            ReadExactly(&value, sizeof value);
        }
        return *this;
    }

    CArchive& operator<<(const CString& text);
    CArchive& operator<<(LPCSTR text) { return *this << CString(text); }
    CArchive& operator>>(CString& text);

private:
    // The units of a string to read and whether they are UTF-16.
    struct StringLength {
        ULONGLONG units;
        bool wide;
    };

    // Values that lie wholly in the buffer take the short path.
    void ReadExactly(void* buffer, UINT count)
    {
        if (m_loading && m_file && m_end - m_current >= count) {
            std::memcpy(buffer, m_buffer.data() + m_current, count);
            m_current += count;
        } else if (Read(buffer, count) != count) {
            Throw(CArchiveException::endOfFile);
        }
    }
    void WriteValue(const void* buffer, UINT count)
    {
        if (!m_loading && m_file && m_buffer.size() - m_current > count) {
            std::memcpy(m_buffer.data() + m_current, buffer, count);
            m_current += count;
        } else {
            Write(buffer, count);
        }
    }
    void FillBuffer();
    void WriteLength(ULONGLONG length);
    StringLength ReadLength();
    // Bytes still readable, when the file can tell its length.
    std::optional<ULONGLONG> Remaining() const;
    // Throws endOfFile when fewer than byteCount bytes remain.
    void RequireRemaining(ULONGLONG byteCount) const;
    void RequireMode(bool loading) const;
    [[noreturn]] void Throw(CArchiveException::Cause cause) const;

    CFile* m_file; // borrowed
    bool m_loading;
    std::vector<BYTE> m_buffer;
    UINT m_current = 0; // next byte to read or write in m_buffer
    UINT m_end = 0;     // loading: end of the bytes read into m_buffer
};
