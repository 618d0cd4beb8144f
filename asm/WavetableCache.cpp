#include "asm/WavetableCache.h"

#include "asm/WavetableBuild.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string CacheFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/Quillmere";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.cache/Quillmere";
    return std::string();
}

// A name next to the final file that no other writer uses.
std::string TemporaryPath(const std::string& path, int attempt)
{
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto thread = std::hash<std::thread::id>()(std::this_thread::get_id());
    return path + ".tmp-" + std::to_string(thread) + "-" + std::to_string(stamp) + "-" + std::to_string(attempt);
}

} // namespace

std::string GetWavetableCachePath(bool doublePrecision, const char* shapeSuffix)
{
    const std::string folder = CacheFolder();
    if (folder.empty())
        return std::string();
    char name[64];
    std::snprintf(name, sizeof name, "qm_%dx%d%s%s", Wavetable::kTableCount, Wavetable::kTableLength,
                  doublePrecision ? "_d" : "_f", shapeSuffix);
    return folder + "/" + name;
}

bool ReadWavetableCache(const std::string& path, void* storage, size_t bytes)
{
    std::error_code error;
    if (path.empty() || fs::file_size(path, error) != bytes || error)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool complete = std::fread(storage, 1, bytes, file) == bytes;
    std::fclose(file);
    return complete;
}

bool WriteWavetableCache(const std::string& path, const void* storage, size_t bytes)
{
    if (path.empty())
        return false;
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (error)
        return false;
    std::string temporary;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 8 && !file; ++attempt) {
        temporary = TemporaryPath(path, attempt);
        file = std::fopen(temporary.c_str(), "wbx"); // "x": never an existing file
    }
    if (!file)
        return false;
    bool written = std::fwrite(storage, 1, bytes, file) == bytes;
    written = std::fclose(file) == 0 && written;
    if (written)
        fs::rename(temporary, path, error);
    if (!written || error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}
