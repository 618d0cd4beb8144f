#include "engine/PluginStream.h"

#include "engine/FileUtils.h"
#include "engine/SchematicArchive.h"

void ReadPluginStream(CFile& stream, const std::function<void(CArchive&)>& read)
{
    stream.Seek(0, CFile::begin);
    if (IsZipStream(&stream)) {
        stream.Seek(0, CFile::begin);
        SchematicArchive archive;
        archive.Open(&stream, true);
        read(archive.Archive());
        archive.Close();
        return;
    }
    stream.Seek(0, CFile::begin);
    CArchive archive(&stream, CArchive::load, CArchive::kBufferSize);
    read(archive);
    archive.Close();
}
