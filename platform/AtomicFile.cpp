/*
 * Replaces files so that a reader of the path finds either the old content or the complete new
 * one. New content goes to a temporary file in the same folder, is synced to disk, and is then
 * renamed over the target; a failure before the rename leaves the target as it was. This happens
 * in one call, or in two steps, where CopyToTemporaryBeside prepares the file and CommitTemporary
 * puts it in place.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// write() may take fewer bytes than asked, so the loop goes on from where it stopped. An
// interrupted call wrote nothing and is repeated with the same bytes.
bool WriteAll(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies what is left of in to out.
bool CopyAll(int in, int out)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(got)))
            return false;
    }
}

// Opens a fresh temporary file in the target's folder, so that the final
// rename stays on one file system.
int OpenTemporaryBeside(const std::string& path, std::string& temporary)
{
    temporary = path + ".tmp-XXXXXX";
    // mkstemp fills in the X's in place, so temporary holds the real name afterwards. It creates
    // the file for its owner alone; fchmod then lets others read it.
    int fd = mkstemp(temporary.data());
    if (fd >= 0)
        fchmod(fd, 0644);
    return fd;
}

// Writes through the callback, syncs and renames; removes the temporary file
// on every failure.
template <typename WriteBody>
bool ReplaceWith(const std::string& path, WriteBody writeBody)
{
    std::string temporary;
    int fd = OpenTemporaryBeside(path, temporary);
    if (fd < 0)
        return false;
    // The sync comes before the rename, so that the final name does not come to stand for data
    // that is not yet on disk.
    bool ok = writeBody(fd) && fsync(fd) == 0;
    // close() stands first so that it runs even after a failure; its own error counts as well.
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}

} // namespace

bool WriteFileReplacing(const std::string& path, const void* data, std::size_t size)
{
    return ReplaceWith(path, [&](int fd) { return WriteAll(fd, data, size); });
}

// The destination gets mode 0644 whatever the source's mode is.
bool CopyFileReplacing(const std::string& source, const std::string& destination)
{
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    bool ok = ReplaceWith(destination, [&](int out) { return CopyAll(in, out); });
    close(in);
    return ok;
}

// Returns the temporary's name, which the caller then owns, or an empty string on failure. Nothing
// is synced here; CommitTemporary does that.
std::string CopyToTemporaryBeside(const std::string& source, const std::string& path)
{
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return {};
    std::string temporary;
    int out = OpenTemporaryBeside(path, temporary);
    // A program stays a program: the copy of an executable source may be run.
    struct stat status {};
    if (out >= 0 && fstat(in, &status) == 0 && (status.st_mode & S_IXUSR) != 0)
        fchmod(out, 0755);
    bool ok = out >= 0 && CopyAll(in, out);
    close(in);
    if (out >= 0)
        ok = close(out) == 0 && ok;
    if (ok)
        return temporary;
    if (out >= 0)
        unlink(temporary.c_str());
    return {};
}

bool CommitTemporary(const std::string& temporary, const std::string& path)
{
    // Opened only to sync: fsync covers the file's data, including what was written through an
    // earlier descriptor.
    int fd = open(temporary.c_str(), O_WRONLY | O_CLOEXEC);
    bool ok = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0)
        ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}
