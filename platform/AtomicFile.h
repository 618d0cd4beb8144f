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

// For a file built in steps: copies source to a new temporary file beside
// path, named path + ".tmp-" + six random characters (its own for every
// call, also across processes), and answers the temporary file's path;
// empty, with nothing left behind, when source cannot be read or the copy
// cannot be made. The copy of a source its owner may run may be run too
// (mode 0755, else 0644). The caller appends to it, then commits or
// removes it.
std::string CopyToTemporaryBeside(const std::string& source, const std::string& path);
// Syncs the temporary file and renames it over path; removes it when that
// fails, so that path stays as it was.
bool CommitTemporary(const std::string& temporary, const std::string& path);
