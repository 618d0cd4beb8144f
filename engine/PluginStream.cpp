/*
 * Turns a schematic stream into a plain archive and hands that archive to a callback from its
 * first byte.
 */
#include "engine/PluginStream.h"

#include "engine/FileUtils.h"
#include "engine/SchematicArchive.h"

std::unique_ptr<CMemFile> UnpackPluginStream(std::unique_ptr<CMemFile> stream)
{
    stream->Seek(0, CFile::begin);
    if (!IsZipStream(stream.get()))
        return stream;
    // The zip test may have moved the position, and UnzipRest needs the stream from its beginning.
    stream->Seek(0, CFile::begin);
    auto plain = std::make_unique<CMemFile>(SchematicArchive::kMemoryGrowth);
    SchematicArchive::UnzipRest(*stream, *plain);
    return plain;
}

void ReadPluginStream(CFile& stream, const std::function<void(CArchive&)>& read)
{
    stream.Seek(0, CFile::begin);
    CArchive archive(&stream, CArchive::load, CArchive::kBufferSize);
    read(archive);
    archive.Close();
}
