/*
 * Packs and unpacks a schematic through a memory file, so that the archive itself works on plain
 * bytes. Loading unzips the source into m_memory first and then opens the archive on it. Storing
 * gathers everything in m_memory, and nothing reaches the target until Close runs StoreIntoTarget.
 */
#include "engine/SchematicArchive.h"

#include "engine/ZipMemory.h"
#include "platform/TextException.h"

#include <climits>
#include <vector>

namespace {

// The rest of a stream from its position on.
std::vector<BYTE> ReadRest(CFile& file)
{
    ULONGLONG position = file.GetPosition();
    ULONGLONG length = file.GetLength();
    std::vector<BYTE> bytes;
    if (length <= position)
        return bytes;
    ULONGLONG rest = length - position;
    if (rest > UINT_MAX)
        throw CFileException(CFileException::diskFull, EFBIG, file.GetFilePath());
    bytes.resize(static_cast<std::size_t>(rest));
    UINT total = 0;
    while (total < bytes.size()) {
        UINT got = file.Read(bytes.data() + total, static_cast<UINT>(bytes.size() - total));
        if (got == 0)
            break;
        total += got;
    }
    // A source that ends before its reported length yields just the bytes read, without a
    // zero-filled tail.
    bytes.resize(total);
    return bytes;
}

void WriteWhole(CFile& target, const BYTE* bytes, std::size_t size)
{
    // Truncating matters on the second write: 400 zipped bytes over 1000 plain ones would
    // otherwise leave 600 stale bytes behind.
    target.SetLength(0);
    target.SeekToBegin();
    if (size > 0)
        target.Write(bytes, static_cast<UINT>(size));
}

} // namespace

SchematicArchive::~SchematicArchive()
{
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; callers that need to know call Close().
    }
}

void SchematicArchive::Open(CFile* target, bool loading)
{
    Close(); // an archive still open ends as Close() would end it
    m_target = target;
    m_loading = loading;
    m_memory.SetLength(0);
    m_memory.SeekToBegin();
    if (loading && target)
        UnzipRest(*target, m_memory);
    m_archive = std::make_unique<CArchive>(&m_memory, loading ? CArchive::load : CArchive::store);
}

void SchematicArchive::OpenPath(const CString& path)
{
    Close();
    m_path = path;
    m_target = nullptr;
    m_loading = true;
    m_memory.SetLength(0);
    m_memory.SeekToBegin();
    CFile file;
    // A file that cannot be opened raises nothing here: the archive is made over empty memory.
    if (file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        UnzipRest(file, m_memory);
    m_archive = std::make_unique<CArchive>(&m_memory, CArchive::load);
}

void SchematicArchive::UnzipRest(CFile& source, CMemFile& memory)
{
    memory.SetLength(0);
    memory.SeekToBegin();
    const std::vector<BYTE> zipped = ReadRest(source);
    if (UnzipFirstEntry(zipped.data(), zipped.size(), memory, kExtractChunk, kMaxUnpackedSize) == UnzipResult::TooLarge)
        throw CTextException("File corrupted!");
    memory.SeekToBegin();
}

void SchematicArchive::Close()
{
    if (!m_archive)
        return;
    // Moving the archive out first makes IsOpen() false even if a later step throws, so the
    // destructor does not store again.
    std::unique_ptr<CArchive> archive = std::move(m_archive);
    archive->Close();
    if (!m_loading && m_target)
        StoreIntoTarget();
    m_memory.SetLength(0);
    m_target = nullptr;
}

void SchematicArchive::StoreIntoTarget()
{
    m_memory.SeekToBegin();
    std::vector<BYTE> plain = ReadRest(m_memory);
    // The plain bytes go out first, so the target holds a complete archive if zipping fails.
    WriteWhole(*m_target, plain.data(), plain.size());
    std::vector<BYTE> zipped;
    // A zip that reaches the plain size is of no use, so the buffer stops there.
    if (ZipSingleEntry(plain.data(), plain.size(), kEntryName, plain.size(), zipped) && zipped.size() < plain.size())
        WriteWhole(*m_target, zipped.data(), zipped.size());
}
