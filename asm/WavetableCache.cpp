/*
 * Stores computed wavetables between runs as raw bytes, with the file size as the only check on
 * reading. An empty path, as given when there is no cache folder, makes both reading and writing
 * return false.
 */
#include "asm/WavetableCache.h"

#include "asm/WavetableBuild.h"
#include "platform/AtomicFile.h"
#include "platform/KnownFolders.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string GetWavetableCachePath(bool doublePrecision, const char* shapeSuffix)
{
    const std::string cache = GetXdgFolder(XdgFolder::Cache);
    if (cache.empty())
        return std::string();
    const std::string folder = cache + "/Quillmere";
    char name[64];
    std::snprintf(name, sizeof name, "qm_%dx%d%s%s", Wavetable::kTableCount, Wavetable::kTableLength,
                  doublePrecision ? "_d" : "_f", shapeSuffix);
    return folder + "/" + name;
}

bool ReadWavetableCache(const std::string& path, void* storage, size_t bytes)
{
    std::error_code error;
    // With an error code, file_size reports a missing file there instead of throwing.
    if (path.empty() || fs::file_size(path, error) != bytes || error)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    // A short read may already have changed the storage, so after false the caller must refill all
    // of it.
    const bool complete = std::fread(storage, 1, bytes, file) == bytes;
    std::fclose(file);
    return complete;
}

bool WriteWavetableCache(const std::string& path, const void* storage, size_t bytes)
{
    if (path.empty() || !CreateOsFolderPath(fs::path(path).parent_path().string()))
        return false;
    return WriteFileReplacing(path, storage, bytes);
}
