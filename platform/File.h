#pragma once

// Files of the system: CFile over an operating-system file and CMemFile, a
// file held in one growing memory buffer. Both are the byte streams under a
// CArchive. Positions and lengths are 64-bit; a memory file stays below 4 GiB.

#include "platform/CString.h"

#include <exception>
#include <string>

// Whether the CP1252 path names an existing file (a folder is no file), or
// an existing folder.
bool FileExists(const CString& path);
bool FolderExists(const CString& path);

class CFileException : public std::exception {
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        badSeek,
        hardIO,
        diskFull,
        endOfFile,
        notRegularFile, // regularFileOnly refused a FIFO, a device, a socket or a folder
    };

    CFileException() = default;
    CFileException(Cause cause, int osError, const CString& fileName);

    // The cause of an errno value of a failed call.
    static Cause CauseOfErrno(int error);

    Cause m_cause = none;
    int m_lOsError = 0;    // errno of the failed call, 0 when none
    CString m_strFileName; // CP1252, as the caller named the file

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};

class CFile {
public:
    // Open flags: one access mode, or'ed with any of the others. The share
    // modes are accepted for the callers' sake; Linux has no mandatory
    // sharing, so other processes are not kept out. Files are always binary.
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        // Opens only a regular file, and never waits in the open: a FIFO or
        // a device (/dev/zero, a terminal) is refused with notRegularFile.
        // For readers of documents, which must end: a FIFO can block the
        // open and a device can deliver bytes for ever.
        regularFileOnly = 0x100000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens or throws CFileException.
    CFile(LPCSTR fileName, UINT openFlags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // The file name is CP1252 and is handed to the system as UTF-8. On
    // failure returns false and fills *error when given; never throws.
    virtual bool Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr);

    // Reads up to count bytes; returns the number read, 0 at the end.
    virtual UINT Read(void* buffer, UINT count);
    // Writes all count bytes or throws.
    virtual void Write(const void* buffer, UINT count);
    // Returns the new position; a position before the start throws badSeek.
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG GetPosition() const;
    virtual void SetLength(ULONGLONG newLength);
    // Commits written data to the disk.
    virtual void Flush();
    // Closes the file; throws when the system reports a failure.
    virtual void Close();
    // Closes the file and ignores every failure.
    virtual void Abort();

    bool IsOpen() const { return m_fd >= 0; }
    const CString& GetFilePath() const { return m_fileName; }

protected:
    [[noreturn]] void ThrowErrno(int error) const;

private:
    int Descriptor() const;

    int m_fd = -1;
    CString m_fileName;
};

// A file in memory. The buffer comes from malloc and grows in steps of the
// growth given at construction: each growth adds whole steps until the data
// fits, so the step bounds the number of reallocations. A memory file made
// with growth 0 over a caller's buffer never grows: writing past its end
// throws diskFull. Bytes between the old end and a later write or SetLength
// are zero.
class CMemFile : public CFile {
public:
    explicit CMemFile(UINT growBytes = 1024);
    CMemFile(BYTE* buffer, UINT bufferSize, UINT growBytes = 0);
    ~CMemFile() override;

    // Takes a buffer over. With growBytes 0 the file is the bufferSize bytes
    // of the buffer, which stays the caller's. Otherwise the file is empty at
    // position 0, uses the buffer as its first storage and owns it: it must
    // come from malloc (or Detach), and the file reallocates and frees it.
    // A buffer the file held before is released first.
    void Attach(BYTE* buffer, UINT bufferSize, UINT growBytes = 0);
    // Hands the buffer to the caller (free() it when owned, see Attach) and
    // leaves the file empty. Its first GetLength() bytes are the data.
    BYTE* Detach();

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override { return m_fileSize; }
    ULONGLONG GetPosition() const override { return m_position; }
    void SetLength(ULONGLONG newLength) override;
    void Flush() override {}
    // Releases the buffer; the file is empty afterwards.
    void Close() override;
    void Abort() override { Close(); }

    UINT GetBufferSize() const { return m_bufferSize; }

private:
    void GrowTo(ULONGLONG needed);
    void ZeroFill(UINT from, UINT to);

    BYTE* m_buffer = nullptr;
    UINT m_bufferSize = 0;
    UINT m_fileSize = 0;
    UINT m_position = 0;
    UINT m_growBytes = 0;
    bool m_ownsBuffer = false;
};
