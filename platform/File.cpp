/*
 * Turns POSIX calls and a growable memory block into byte streams that report failures as
 * CFileException. An opened disk file lives in one descriptor, with -1 meaning closed; its reads,
 * writes, seeks and length calls fetch it through a check that throws when no file is open, and
 * failed system calls pass their errno on to be mapped to a cause. The memory file overrides those
 * operations and keeps a capacity, a data length and a position, where the position may lie past
 * the data and the gap is zeroed only by the next write. Two path tests at the end answer without
 * an open file.
 */
#include "platform/File.h"

#include "platform/Cp1252.h"

#include <cerrno>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* CauseText(CFileException::Cause cause)
{
    switch (cause) {
    case CFileException::none: return "no error";
    case CFileException::genericException: return "file error";
    case CFileException::fileNotFound: return "file not found";
    case CFileException::badPath: return "bad path";
    case CFileException::tooManyOpenFiles: return "too many open files";
    case CFileException::accessDenied: return "access denied";
    case CFileException::invalidFile: return "invalid file";
    case CFileException::badSeek: return "bad seek";
    case CFileException::hardIO: return "hardware I/O error";
    case CFileException::diskFull: return "disk full";
    case CFileException::endOfFile: return "end of file";
    case CFileException::notRegularFile: return "not a regular file";
    }
    // Reached only by a value that is no enumerator, such as one cast from an int.
    return "file error";
}

// Access bits other than write or read-write, including 3, open read-only. Share and type flags
// have no effect here, and modeNoTruncate counts only together with modeCreate: 0x1001 gives
// O_WRONLY, O_CREAT and O_TRUNC, while 0x3001 leaves out O_TRUNC and keeps old contents.
int OpenFlagsOf(UINT flags)
{
    int result = O_CLOEXEC;
    switch (flags & 0x3) {
    case CFile::modeWrite: result |= O_WRONLY; break;
    case CFile::modeReadWrite: result |= O_RDWR; break;
    default: result |= O_RDONLY; break;
    }
    if (flags & CFile::modeCreate)
        result |= (flags & CFile::modeNoTruncate) ? O_CREAT : O_CREAT | O_TRUNC;
    // A FIFO without a writer would hold the open until one comes.
    // A terminal opened here must not become the process's own.
    if (flags & CFile::regularFileOnly)
        result |= O_NONBLOCK | O_NOCTTY;
    return result;
}

} // namespace

CFileException::CFileException(Cause cause, int osError, const CString& fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
{
    // The text is built once here so that what() can hand out a pointer without allocating; it
    // reads like "file not found: a.txt".
    m_what = CauseText(cause);
    if (!fileName.IsEmpty())
        m_what += ": " + Cp1252ToUtf8(fileName);
}

// Several errno values share a cause, so the exact one survives only in m_lOsError. Values not
// listed, 0 among them, give genericException.
CFileException::Cause CFileException::CauseOfErrno(int error)
{
    switch (error) {
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return accessDenied;
    case EBADF: return invalidFile;
    case EINVAL:
    case ESPIPE:
    case EOVERFLOW: return badSeek;
    case EIO: return hardIO;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    default: return genericException;
    }
}

// ---------------------------------------------------------------- CFile

CFile::CFile(LPCSTR fileName, UINT openFlags)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        throw error;
}

CFile::~CFile()
{
    Abort();
}

bool CFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error)
{
    // The old file is closed before the new name is tried, so a failed Open leaves the object
    // closed, though still with its earlier m_fileName.
    Abort();
    const CString name(fileName);
    auto fail = [&](int errnoValue) {
        if (error)
            *error = CFileException(CFileException::CauseOfErrno(errnoValue), errnoValue, name);
        return false;
    };
    if (name.IsEmpty())
        return fail(ENOENT);
    const int fd = ::open(Cp1252ToUtf8(name).c_str(), OpenFlagsOf(openFlags), 0666);
    if (fd < 0)
        return fail(errno);
    // Linux opens folders for reading; as a file a folder is not accessible.
    struct stat64 info;
    const bool known = ::fstat64(fd, &info) == 0;
    // With regularFileOnly a folder is left to the next test, which reports notRegularFile instead
    // of accessDenied.
    if (known && S_ISDIR(info.st_mode) && !(openFlags & regularFileOnly)) {
        ::close(fd);
        return fail(EISDIR);
    }
    if (openFlags & regularFileOnly) {
        if (!known || !S_ISREG(info.st_mode)) {
            ::close(fd);
            if (error)
                *error = CFileException(CFileException::notRegularFile, 0, name);
            return false;
        }
        // Reads of a regular file never wait; the flag goes so that nothing
        // later sees EAGAIN.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    // Set only after every check has passed; the failing paths above close their local fd
    // themselves.
    m_fd = fd;
    m_fileName = name;
    return true;
}

int CFile::Descriptor() const
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, EBADF, m_fileName);
    return m_fd;
}

void CFile::ThrowErrno(int error) const
{
    throw CFileException(CFileException::CauseOfErrno(error), error, m_fileName);
}

UINT CFile::Read(void* buffer, UINT count)
{
    // Fetched before the loop, so a closed file throws even when count is 0.
    const int fd = Descriptor();
    UINT done = 0;
    // One read may deliver less than asked, so the loop goes on behind the bytes it has: if 60 of
    // 100 arrive, the next call asks for 40 at buffer + 60. An error after that throws, and the
    // caller does not learn of the 60.
    while (done < count) {
        const ssize_t n = ::read(fd, static_cast<BYTE*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowErrno(errno);
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    const int fd = Descriptor();
    UINT done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, static_cast<const BYTE*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowErrno(errno);
        if (n == 0)
            ThrowErrno(ENOSPC); // the system took nothing and reported no error
        done += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    // A from value other than current or end counts as begin.
    const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    const off64_t position = ::lseek64(Descriptor(), offset, whence);
    if (position < 0)
        ThrowErrno(errno);
    return static_cast<ULONGLONG>(position);
}

ULONGLONG CFile::GetLength() const
{
    struct stat64 info;
    if (::fstat64(Descriptor(), &info) != 0)
        ThrowErrno(errno);
    return static_cast<ULONGLONG>(info.st_size);
}

ULONGLONG CFile::GetPosition() const
{
    const off64_t position = ::lseek64(Descriptor(), 0, SEEK_CUR);
    if (position < 0)
        ThrowErrno(errno);
    return static_cast<ULONGLONG>(position);
}

void CFile::SetLength(ULONGLONG newLength)
{
    // Checked before the cast, since a larger value would not fit the signed off64_t.
    if (newLength > static_cast<ULONGLONG>(std::numeric_limits<off64_t>::max()))
        ThrowErrno(EFBIG);
    if (::ftruncate64(Descriptor(), static_cast<off64_t>(newLength)) != 0)
        ThrowErrno(errno);
}

void CFile::Flush()
{
    if (::fsync(Descriptor()) != 0 && errno != EINVAL) // EINVAL: a pipe or device
        ThrowErrno(errno);
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // Cleared before the close, so that a throw leaves the file closed and the destructor cannot
    // close a number the system may have given out again. EINTR is no failure and is not retried,
    // because Linux has released the descriptor by then.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        ThrowErrno(errno);
}

void CFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// ---------------------------------------------------------------- CMemFile

CMemFile::CMemFile(UINT growBytes) : m_growBytes(growBytes), m_ownsBuffer(true) {}

CMemFile::CMemFile(BYTE* buffer, UINT bufferSize, UINT growBytes)
{
    Attach(buffer, bufferSize, growBytes);
}

CMemFile::~CMemFile()
{
    // CMemFile must free its buffer here: by the time ~CFile runs, its Abort call reaches only
    // CFile's version.
    Close();
}

void CMemFile::Attach(BYTE* buffer, UINT bufferSize, UINT growBytes)
{
    if (!buffer && bufferSize > 0)
        throw CFileException(CFileException::invalidFile, EINVAL, CString());
    // Comes after the argument check, so a refused call keeps the old file, and before
    // m_ownsBuffer changes, because Close frees according to the old buffer's ownership.
    Close();
    m_buffer = buffer;
    m_bufferSize = bufferSize;
    m_growBytes = growBytes;
    // Growth and ownership go together: GrowTo refuses growth 0, so realloc never touches a
    // caller's buffer.
    m_ownsBuffer = growBytes != 0;
    m_fileSize = growBytes == 0 ? bufferSize : 0;
    m_position = 0;
}

BYTE* CMemFile::Detach()
{
    BYTE* buffer = m_buffer;
    // Growth step and ownership stay as they were, so a growing file can be written again and
    // starts a new buffer.
    m_buffer = nullptr;
    m_bufferSize = m_fileSize = m_position = 0;
    return buffer;
}

void CMemFile::Close()
{
    if (m_ownsBuffer)
        std::free(m_buffer);
    m_buffer = nullptr;
    m_bufferSize = m_fileSize = m_position = 0;
}

void CMemFile::GrowTo(ULONGLONG needed)
{
    if (needed <= m_bufferSize)
        return;
    if (m_growBytes == 0 || needed > std::numeric_limits<UINT>::max())
        throw CFileException(CFileException::diskFull, ENOSPC, CString());
    // Rounds the shortfall up to whole steps: with a capacity of 0, a step of 1024 and 1500 bytes
    // needed, (1500 + 1023) / 1024 is 2, so the capacity becomes 2048. The sum is 64-bit and is
    // then capped to what a UINT holds.
    const ULONGLONG steps = (needed - m_bufferSize + m_growBytes - 1) / m_growBytes;
    const ULONGLONG size = std::min<ULONGLONG>(m_bufferSize + steps * m_growBytes, std::numeric_limits<UINT>::max());
    // Kept apart from m_buffer because a failed realloc leaves the old block valid. Added bytes
    // are not zeroed; callers do that where the file grows over them.
    void* grown = std::realloc(m_buffer, static_cast<size_t>(size));
    if (!grown)
        throw std::bad_alloc();
    m_buffer = static_cast<BYTE*>(grown);
    m_bufferSize = static_cast<UINT>(size);
}

void CMemFile::ZeroFill(UINT from, UINT to)
{
    if (to > from)
        std::memset(m_buffer + from, 0, to - from);
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    // Also keeps the unsigned subtraction below from wrapping when the position is past the end.
    if (m_position >= m_fileSize)
        return 0;
    const UINT n = std::min(count, m_fileSize - m_position);
    std::memcpy(buffer, m_buffer + m_position, n);
    m_position += n;
    return n;
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    // Summed in 64 bits so that a position near 4 GiB cannot wrap; GrowTo then throws before
    // anything has changed.
    const ULONGLONG end = static_cast<ULONGLONG>(m_position) + count;
    GrowTo(end);
    // Fills the gap left by a seek past the end: with 10 bytes of data and the position at 20,
    // bytes 10 to 19 become zero. They could otherwise show data from before a shrink.
    ZeroFill(m_fileSize, m_position);
    std::memcpy(m_buffer + m_position, buffer, count);
    m_position = static_cast<UINT>(end);
    m_fileSize = std::max(m_fileSize, m_position);
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    const LONGLONG base = from == current ? m_position : from == end ? m_fileSize : 0;
    const LONGLONG position = base + offset;
    // Past the end is allowed up to the largest UINT and does not grow the file; a refused seek
    // keeps the old position.
    if (position < 0 || position > std::numeric_limits<UINT>::max())
        throw CFileException(CFileException::badSeek, EINVAL, CString());
    m_position = static_cast<UINT>(position);
    return m_position;
}

void CMemFile::SetLength(ULONGLONG newLength)
{
    GrowTo(newLength);
    // Loses nothing, as GrowTo has thrown for lengths beyond a UINT. Shrinking keeps the capacity
    // and only pulls the position back to the new end.
    const UINT length = static_cast<UINT>(newLength);
    ZeroFill(m_fileSize, length);
    m_fileSize = length;
    m_position = std::min(m_position, length);
}

bool FileExists(const CString& path)
{
    // Taking an error_code keeps the filesystem queries from throwing, so a path that cannot be
    // examined counts as absent. Anything existing that is not a folder passes, devices and FIFOs
    // included.
    std::error_code error;
    const std::filesystem::path os(Cp1252ToUtf8(path));
    return !path.IsEmpty() && std::filesystem::exists(os, error) && !std::filesystem::is_directory(os, error);
}

bool FolderExists(const CString& path)
{
    std::error_code error;
    return !path.IsEmpty() && std::filesystem::is_directory(std::filesystem::path(Cp1252ToUtf8(path)), error);
}
