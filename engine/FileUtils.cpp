/*
 * Wraps file system, reading and process calls for callers that use CP1252 texts: paths become
 * UTF-8 on the way to the system, and entry names and process output become CP1252 on the way
 * back. The two recursive walks take their order from SortedEntries and use EnterFolder to keep a
 * stack of the folders they are inside, which ends loops of links. The one piece of shared state
 * is the message pump, an atomic that SetProcessMessagePump stores and RunProcessWithOutput loads.
 */
#include "engine/FileUtils.h"

#include "engine/TextUtils.h"
#include "platform/Cp1252.h"
#include "platform/Process.h"
#include "platform/TextException.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <utility>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kMaxCommandLine = 1023;
constexpr UINT kTextPiece = 100;

std::atomic<MessagePump> g_messagePump{nullptr};

fs::path OsPath(const CString& path)
{
    return fs::path(Cp1252ToUtf8(path));
}

CString Join(const CString& folder, const CString& name)
{
    return folder + kPathSeparator + name;
}

// The entries of a folder in name order, as CP1252 names; empty when the
// folder cannot be read.
std::vector<fs::directory_entry> SortedEntries(const CString& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    // The error code overloads do not throw for a file system error: a failed open or step ends
    // the loop and the entries found so far are kept. The list is complete before a caller acts on
    // it, so files that a copy adds to the same folder do not turn up in it.
    for (fs::directory_iterator it(OsPath(folder), error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

CString EntryName(const fs::directory_entry& entry)
{
    return Utf8ToCp1252(entry.path().filename().string());
}

bool IsFolderEntry(const fs::directory_entry& entry)
{
    // Links are followed, so a link to a folder counts as a folder. An entry that cannot be
    // examined, such as a broken link, counts as a file.
    std::error_code error;
    return entry.is_directory(error);
}

} // namespace

bool IsFileUnlocked(const CString& path)
{
    if (!FileExists(path))
        throw CTextException("Assumed existing file, actually doesn't exist");
    int fd = open(Cp1252ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    // A file that this process may not read is reported as locked.
    if (fd < 0)
        return false;
    // A read lease is refused while any process has the file open for
    // writing; files of other users cannot be leased and count as unlocked.
    bool writtenElsewhere = fcntl(fd, F_SETLEASE, F_RDLCK) != 0 && (errno == EAGAIN || errno == EBUSY);
    // Gives back the lease just taken, so that it does not hold up a writer opening the file.
    // Where none was granted, this call merely fails.
    if (!writtenElsewhere)
        fcntl(fd, F_SETLEASE, F_UNLCK);
    close(fd);
    return !writtenElsewhere;
}

bool CreateFolderPath(const CString& path)
{
    if (FolderExists(path))
        return true;
    std::error_code error;
    // The search starts at index 1 to pass over a leading separator. For "/a/b/c" the loop handles
    // "/a" and "/a/b", and the call after it creates the last folder.
    for (int slash = path.Find(kPathSeparator, 1); slash >= 0; slash = path.Find(kPathSeparator, slash + 1)) {
        CString above = path.Left(slash);
        if (!FolderExists(above))
            fs::create_directory(OsPath(above), error);
    }
    fs::create_directory(OsPath(path), error);
    // False only says that the folder was not there before; a failed creation gives the same
    // answer.
    return false;
}

namespace {

// The folders on the path of a recursive walk, by device and inode: a link
// back to one of them is listed but not followed again, so a loop of links
// ends.
using FolderIds = std::vector<std::pair<dev_t, ino_t>>;

// On true the folder's id has been pushed and the caller must pop it when it leaves; on false
// nothing was pushed. stat follows links, so a link has the id of its target. Only folders on the
// current path are compared, so one that is reached through two sibling links is walked both
// times.
bool EnterFolder(FolderIds& onPath, const CString& folder)
{
    struct stat info {};
    if (stat(Cp1252ToUtf8(folder).c_str(), &info) != 0)
        return false;
    for (const auto& [device, inode] : onPath)
        if (device == info.st_dev && inode == info.st_ino)
            return false;
    onPath.emplace_back(info.st_dev, info.st_ino);
    return true;
}

void CopyFolderTreeWalk(const CString& source, const CString& destination, bool overwrite, FolderIds& onPath)
{
    if (!EnterFolder(onPath, source))
        return;
    for (const fs::directory_entry& entry : SortedEntries(source)) {
        CString name = EntryName(entry);
        std::error_code error;
        if (IsFolderEntry(entry)) {
            // Made before the walk descends, because copy_file creates no parent folders. A folder
            // that is already there is kept and merged into.
            fs::create_directory(OsPath(Join(destination, name)), error);
            CopyFolderTreeWalk(Join(source, name), Join(destination, name), overwrite, onPath);
        } else {
            fs::copy_file(entry.path(), OsPath(Join(destination, name)),
                          overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::skip_existing, error);
        }
    }
    onPath.pop_back();
}

void ListSubfoldersWalk(const CString& folder, std::vector<CString>& paths, std::vector<int>& depths, int& depth,
                        FolderIds& onPath)
{
    bool entered = EnterFolder(onPath, folder);
    for (const fs::directory_entry& entry : entered ? SortedEntries(folder) : std::vector<fs::directory_entry>()) {
        if (!IsFolderEntry(entry))
            continue;
        // The nested walk lowers depth again when it ends, so siblings get the same number:
        // starting from 0, the folders a, a/b and c are recorded with 1, 2 and 1.
        ++depth;
        CString path = Join(folder, EntryName(entry));
        paths.push_back(path);
        depths.push_back(depth);
        ListSubfoldersWalk(path, paths, depths, depth, onPath);
    }
    if (entered)
        onPath.pop_back();
    --depth;
}

} // namespace

void CopyFolderTree(const CString& source, const CString& destination, bool overwrite)
{
    FolderIds onPath;
    CopyFolderTreeWalk(source, destination, overwrite, onPath);
}

void ListSubfoldersRecursive(const CString& folder, std::vector<CString>& paths, std::vector<int>& depths, int& depth)
{
    FolderIds onPath;
    ListSubfoldersWalk(folder, paths, depths, depth, onPath);
}

void ReadFileIntoBuffer(const CString& path, void* buffer, LONG& length)
{
    CFile file;
    if (!buffer || length <= 0 || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
        length = -1;
        return;
    }
    BYTE* out = static_cast<BYTE*>(buffer);
    UINT total = 0;
    const UINT wanted = static_cast<UINT>(length);
    try {
        // A read may deliver less than was asked for, so this goes on until the buffer is full or
        // a read of 0 bytes marks the end of the file.
        while (total < wanted) {
            UINT got = file.Read(out + total, wanted - total);
            if (got == 0)
                break;
            total += got;
        }
    } catch (const CFileException&) {
        // What was read before the error stays.
    }
    length = static_cast<LONG>(total);
}

bool ReadTextFile(const CString& path, CString& text, ULONGLONG maxBytes, TextFileError* error)
{
    auto fail = [error](TextFileError why) {
        if (error)
            *error = why;
        return false;
    };
    CFile file;
    CFileException openError;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary | CFile::regularFileOnly,
                   &openError))
        return fail(openError.m_cause == CFileException::notRegularFile ? TextFileError::NotRegularFile
                                                                        : TextFileError::NotOpened);
    try {
        // Refuses an oversized file before anything is read; the running total below covers one
        // that grows afterwards.
        if (file.GetLength() > maxBytes)
            return fail(TextFileError::TooLong);
        // Read in large blocks, taken apart in the 100-byte pieces whose
        // text ends at their first zero byte.
        std::vector<char> block(kTextPiece * 640);
        // The caller's text may already hold something; this length lets a refusal cut off only
        // what was added here.
        const int before = text.GetLength();
        ULONGLONG total = 0;
        for (;;) {
            const UINT got = file.Read(block.data(), static_cast<UINT>(block.size()));
            total += got;
            if (total > maxBytes) {
                // The file grew while it was read: none of it is kept.
                text = text.Left(before);
                return fail(TextFileError::TooLong);
            }
            // The block is 640 whole pieces and only the last one read can be short, so pieces
            // start at multiples of 100 in the file. With 250 bytes they are 100, 100 and 50 long;
            // a zero at byte 30 drops bytes 30 to 99, and the text goes on at byte 100.
            for (UINT at = 0; at < got; at += kTextPiece) {
                const UINT piece = std::min(kTextPiece, got - at);
                text += CString(block.data() + at, static_cast<int>(strnlen(block.data() + at, piece)));
            }
            if (got < block.size())
                break;
        }
    } catch (const CFileException&) {
    }
    if (error)
        *error = TextFileError::None;
    return true;
}

bool GetDiskFreeSpaceInfo(const CString& path, LONG& kilobytes, LONG& megabytes, float& gigabytes)
{
    struct statvfs info {};
    if (statvfs(Cp1252ToUtf8(path).c_str(), &info) != 0)
        return false;
    // Widened before multiplying, so that the product is formed in 64 bits. 1,000,000 free blocks
    // of 4096 bytes give 4,000,000 kilobytes, 3906 megabytes and about 3.81 gigabytes.
    ULONGLONG freeKilobytes = static_cast<ULONGLONG>(info.f_bfree) * info.f_frsize / 1024;
    kilobytes = static_cast<LONG>(std::min<ULONGLONG>(freeKilobytes, INT_MAX));
    // Both larger units come from the capped kilobytes, so they stop at 2,097,151 megabytes and
    // 2048 gigabytes.
    megabytes = kilobytes / 1024;
    gigabytes = static_cast<float>(kilobytes) / 1048576.0f;
    return true;
}

bool IsZipStream(CFile* stream)
{
    if (!stream)
        return false;
    char magic[2] = {};
    UINT got = 0;
    try {
        stream->SeekToBegin();
        got = stream->Read(magic, 2);
        stream->SeekToBegin();
    } catch (const CFileException&) {
        return false;
    }
    // The count rules out a stream shorter than two bytes. No more of the zip header is looked at,
    // so other data that starts with these letters passes too.
    return got == 2 && magic[0] == 'P' && magic[1] == 'K';
}

bool IsZipFile(const CString& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        return false;
    return IsZipStream(&file);
}

void SetProcessMessagePump(MessagePump pump)
{
    // Storing null turns pumping off for later runs.
    g_messagePump.store(pump);
}

CString RunProcessWithOutput(const CString& program, const CString& arguments, const CString& workingFolder,
                             bool pumpMessages)
{
    // The 1 counts the space between the two: a program of 20 characters leaves 1002 for the
    // arguments.
    if (program.GetLength() + 1 + arguments.GetLength() > kMaxCommandLine)
        return CString();
    // The program is the first argument as it stands, so a path with spaces
    // needs no quotes.
    std::vector<std::string> argv{Cp1252ToUtf8(program)};
    for (std::string& argument : SplitCommandLine(Cp1252ToUtf8(arguments)))
        argv.push_back(std::move(argument));
    std::string output;
    // Loaded once, so a run keeps the pump it started with even if another is installed meanwhile.
    MessagePump pump = pumpMessages ? g_messagePump.load() : nullptr;
    RunProcessCapturingOutput(argv, Cp1252ToUtf8(workingFolder), output, [pump] {
        if (pump)
            pump();
    });
    return Utf8ToCp1252(output);
}
