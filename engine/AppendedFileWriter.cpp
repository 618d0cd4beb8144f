#include "engine/AppendedFileWriter.h"

#include "engine/TextUtils.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <stdexcept>

namespace {

// Copies up to size bytes from source to the file and answers the number
// copied; memory entries are scrambled on the way. The pieces are a whole
// number of scramble periods long, so each piece starts at position 0 of
// the scramble table.
LONG CopyBlock(CFile& source, CFile& file, LONG size, bool scrambled)
{
    constexpr UINT kPiece = 1 << 16;
    static_assert(kPiece % 4 == 0);
    std::vector<BYTE> buffer(std::min<UINT>(kPiece, static_cast<UINT>(size)));
    UINT total = 0;
    while (total < static_cast<UINT>(size)) {
        UINT wanted = std::min<UINT>(kPiece, static_cast<UINT>(size) - total);
        UINT got = ReadUpTo(source, buffer.data(), wanted);
        if (scrambled)
            WriteScrambledEntry(file, buffer.data(), got);
        else
            file.Write(buffer.data(), got);
        total += got;
        if (got < wanted)
            break;
    }
    return static_cast<LONG>(total);
}

LONG CurrentOffset(CFile& file)
{
    ULONGLONG position = file.GetPosition();
    // Offsets are 32-bit: the plug-in file stays below 2 GiB.
    if (position > static_cast<ULONGLONG>(INT_MAX))
        throw CFileException(CFileException::diskFull, EFBIG, file.GetFilePath());
    return static_cast<LONG>(position);
}

} // namespace

CAppendedFileWriter::CAppendedFileWriter(const CString& runtimePath) : m_runtimePath(runtimePath) {}

bool CAppendedFileWriter::AddFile(const CString& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        return false;
    ULONGLONG length = file.GetLength();
    if (length > static_cast<ULONGLONG>(INT_MAX))
        return false;
    m_entries.push_back({path, static_cast<LONG>(length), 0, nullptr});
    return true;
}

bool CAppendedFileWriter::AddMemoryFile(CFile* stream, const CString& name)
{
    if (!stream || stream->GetLength() > static_cast<ULONGLONG>(INT_MAX))
        return false;
    m_entries.push_back({name, static_cast<LONG>(stream->GetLength()), 0, stream});
    return true;
}

CAppendedFileWriter::Result CAppendedFileWriter::WriteAll(const CString& destinationPath)
{
    if (m_entries.empty())
        return kNoEntries;
    // The work copy lies beside the destination and has a name of its own,
    // so that writings at the same time never build in one file and the
    // finished file is renamed into place whole.
    const std::string destination = Cp1252ToUtf8(destinationPath);
    const std::string temporary = CopyToTemporaryBeside(Cp1252ToUtf8(m_runtimePath), destination);
    if (temporary.empty())
        return kCopyFailed;
    Result result = kWriteFailed;
    {
        CFile file;
        if (file.Open(Utf8ToCp1252(temporary), CFile::modeWrite | CFile::modeNoTruncate | CFile::typeBinary)) {
            try {
                file.SeekToEnd();
                result = WriteEntries(file);
                file.Close();
            } catch (const CFileException&) {
                result = kWriteFailed;
            }
        }
    }
    if (result != kWritten) {
        std::remove(temporary.c_str());
        return result;
    }
    return CommitTemporary(temporary, destination) ? kWritten : kCopyFailed;
}

CAppendedFileWriter::Result CAppendedFileWriter::WriteEntries(CFile& file)
{
    try {
        for (CAppendedFileEntry& entry : m_entries) {
            if (entry.size < 0)
                throw std::invalid_argument("negative entry size");
            // The directory records what was actually written, so that a
            // source that changed since it was added cannot misplace the
            // blocks after it.
            if (entry.stream) {
                entry.offset = CurrentOffset(file);
                entry.size = CopyBlock(*entry.stream, file, entry.size, true);
                continue;
            }
            CFile source;
            if (!source.Open(entry.name, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
                return kEntryFileMissing;
            entry.offset = CurrentOffset(file);
            entry.size = CopyBlock(source, file, entry.size, false);
        }
        for (const CAppendedFileEntry& entry : m_entries) {
            LONG nameLength = entry.name.GetLength();
            file.Write(&entry.offset, sizeof entry.offset);
            file.Write(&entry.size, sizeof entry.size);
            file.Write(entry.name.GetString(), static_cast<UINT>(nameLength));
            file.Write(&nameLength, sizeof nameLength);
        }
        LONG count = static_cast<LONG>(m_entries.size());
        file.Write(&count, sizeof count);
        file.Write(kAppendedFileMagic, sizeof kAppendedFileMagic);
    } catch (const CFileException&) {
        return kWriteFailed;
    }
    return kWritten;
}
