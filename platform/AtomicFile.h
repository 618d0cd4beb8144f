#pragma once

// Whole-file writes that never leave a truncated file behind: the bytes go
// to a temporary file beside the target, are synced, and the temporary file
// is renamed over the target. An interrupted write leaves the old file.
// Paths are the system's own (UTF-8).

#include <cstddef>
#include <string>

bool WriteFileReplacing(const std::string& path, const void* data, std::size_t size);

// Copies source to destination the same way; false when the source cannot
// be read or the destination cannot be written.
bool CopyFileReplacing(const std::string& source, const std::string& destination);

// Creates a new empty file named stem + "-" + six random characters +
// suffix and answers its path; empty when none could be made. Two
// processes never get the same file.
std::string CreateUniqueFile(const std::string& stem, const std::string& suffix);
