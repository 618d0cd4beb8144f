#include "engine/ZipMemory.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

namespace {

// A buffer that minizip reads or writes as if it were a file. Writes stop
// at the limit; the zip then fails to close.
struct MemoryStream {
    const BYTE* readData = nullptr;         // reading
    std::vector<BYTE>* writeData = nullptr; // writing
    std::size_t size = 0;
    std::size_t position = 0;
    std::size_t limit = 0;
    bool failed = false;
};

MemoryStream& StreamOf(voidpf opaque)
{
    return *static_cast<MemoryStream*>(opaque);
}

voidpf ZCALLBACK OpenStream(voidpf opaque, const void*, int)
{
    return opaque;
}

uLong ZCALLBACK ReadStream(voidpf opaque, voidpf, void* buffer, uLong count)
{
    MemoryStream& stream = StreamOf(opaque);
    const BYTE* data = stream.readData ? stream.readData : stream.writeData->data();
    std::size_t available = stream.position < stream.size ? stream.size - stream.position : 0;
    std::size_t n = std::min<std::size_t>(count, available);
    if (n > 0)
        std::memcpy(buffer, data + stream.position, n);
    stream.position += n;
    return static_cast<uLong>(n);
}

uLong ZCALLBACK WriteStream(voidpf opaque, voidpf, const void* buffer, uLong count)
{
    MemoryStream& stream = StreamOf(opaque);
    if (!stream.writeData || stream.position > stream.limit || count > stream.limit - stream.position) {
        stream.failed = true;
        return 0;
    }
    std::size_t end = stream.position + count;
    if (end > stream.writeData->size())
        stream.writeData->resize(end);
    std::memcpy(stream.writeData->data() + stream.position, buffer, count);
    stream.position = end;
    stream.size = std::max(stream.size, end);
    return count;
}

ZPOS64_T ZCALLBACK TellStream(voidpf opaque, voidpf)
{
    return StreamOf(opaque).position;
}

long ZCALLBACK SeekStream(voidpf opaque, voidpf, ZPOS64_T offset, int origin)
{
    MemoryStream& stream = StreamOf(opaque);
    ZPOS64_T base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? stream.position
                    : origin == ZLIB_FILEFUNC_SEEK_END ? stream.size
                                                       : 0;
    if (offset > stream.size || base > stream.size - offset)
        return -1;
    stream.position = static_cast<std::size_t>(base + offset);
    return 0;
}

int ZCALLBACK CloseStream(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK StreamError(voidpf opaque, voidpf)
{
    return StreamOf(opaque).failed ? 1 : 0;
}

zlib_filefunc64_def FunctionsFor(MemoryStream& stream)
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenStream;
    functions.zread_file = ReadStream;
    functions.zwrite_file = WriteStream;
    functions.ztell64_file = TellStream;
    functions.zseek64_file = SeekStream;
    functions.zclose_file = CloseStream;
    functions.zerror_file = StreamError;
    functions.opaque = &stream;
    return functions;
}

// minizip asks for a name to open; the callbacks ignore it.
constexpr const char* kMemoryName = "memory";

UnzipResult ExtractCurrentEntry(unzFile zip, CMemFile& out, std::size_t chunkSize, ULONGLONG sizeLimit)
{
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return UnzipResult::Damaged;
    // A small zip can record a huge entry (deflate packs up to some 1,000
    // to 1); its size is known before anything is unpacked.
    if (info.uncompressed_size > sizeLimit)
        return UnzipResult::TooLarge;
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return UnzipResult::Damaged;
    bool ok = true;
    ZPOS64_T total = 0;
    try {
        std::vector<BYTE> chunk(chunkSize);
        for (;;) {
            int got = unzReadCurrentFile(zip, chunk.data(), static_cast<unsigned>(chunk.size()));
            if (got < 0) {
                ok = false;
                break;
            }
            if (got == 0)
                break;
            total += static_cast<ZPOS64_T>(got);
            // An entry never gives more than its recorded size.
            if (total > info.uncompressed_size) {
                ok = false;
                break;
            }
            out.Write(chunk.data(), static_cast<UINT>(got));
        }
    } catch (const std::exception&) {
        // An entry that unpacks to more than memory can hold (a memory file
        // stays below 4 GiB) is treated like a damaged one.
        ok = false;
    }
    // Closing compares the check sum of what was read, but only when the
    // entry gave all the bytes its directory records: a deflated stream that
    // ends early is caught by its size alone.
    ok = ok && total == info.uncompressed_size;
    ok = unzCloseCurrentFile(zip) == UNZ_OK && ok;
    return ok ? UnzipResult::Unpacked : UnzipResult::Damaged;
}

} // namespace

UnzipResult UnzipFirstEntry(const BYTE* data, std::size_t size, CMemFile& out, std::size_t chunkSize,
                            ULONGLONG sizeLimit)
{
    MemoryStream stream;
    stream.readData = data;
    stream.size = size;
    zlib_filefunc64_def functions = FunctionsFor(stream);
    unzFile zip = unzOpen2_64(kMemoryName, &functions);
    if (!zip)
        return UnzipResult::Damaged;
    UnzipResult result = unzGoToFirstFile(zip) == UNZ_OK
                             ? ExtractCurrentEntry(zip, out, std::max<std::size_t>(chunkSize, 1), sizeLimit)
                             : UnzipResult::Damaged;
    unzClose(zip);
    if (result != UnzipResult::Unpacked) {
        // Half an entry is no schematic: leave nothing to parse.
        out.SetLength(0);
        out.SeekToBegin();
    }
    return result;
}

bool ZipSingleEntry(const BYTE* data, std::size_t size, const char* entryName, std::size_t limit,
                    std::vector<BYTE>& zipped)
{
    zipped.clear();
    // The smallest zip of one entry: local header, central header and end
    // record around the name (and the 64-bit sizes of a large entry). Below
    // it the local header may not fit, and minizip, whose entry then never
    // opens, would keep the central header it has built for good.
    const bool large = size >= 0xFFFFFFFFu;
    const std::size_t name = std::strlen(entryName);
    if (limit < 30 + name + (large ? 20 : 0) + 46 + name + 22)
        return false;
    MemoryStream stream;
    stream.writeData = &zipped;
    stream.limit = limit;
    zlib_filefunc64_def functions = FunctionsFor(stream);
    zipFile zip = zipOpen2_64(kMemoryName, APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip)
        return false;
    zip_fileinfo info{};
    bool ok = zipOpenNewFileInZip64(zip, entryName, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, large)
              == ZIP_OK;
    // Written in pieces: the length argument is an unsigned int.
    for (std::size_t done = 0; ok && done < size;) {
        unsigned piece = static_cast<unsigned>(std::min<std::size_t>(size - done, 1u << 30));
        ok = zipWriteInFileInZip(zip, data + done, piece) == ZIP_OK;
        done += piece;
    }
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    ok = zipClose(zip, nullptr) == ZIP_OK && ok && !stream.failed;
    zipped.resize(stream.size);
    return ok;
}
