#pragma once

// Cache files of the large wavetables: the whole table as raw
// little-endian values, table 0 first, no header, in the user's cache
// folder ($XDG_CACHE_HOME, by default ~/.cache, then "Quillmere").

#include <cstddef>
#include <string>

// The path of a cache file, for example ".../qm_1024x2048_f_saw.dat";
// empty when the system gives no cache folder.
std::string GetWavetableCachePath(bool doublePrecision, const char* shapeSuffix);

// Fills the storage from the file when the file has exactly that many
// bytes; a missing file or one of another size gives false.
bool ReadWavetableCache(const std::string& path, void* storage, size_t bytes);

// Writes the file through a temporary file that is renamed over it, so
// that an interrupted write never leaves a short file. Creates the
// folders it needs. False when any step fails (nothing is left behind).
bool WriteWavetableCache(const std::string& path, const void* storage, size_t bytes);
