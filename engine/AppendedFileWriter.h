#pragma once

// Builds a plug-in file: a copy of the runtime library with entries and
// their directory appended (AppendedFileTable.h).

#include "engine/AppendedFileTable.h"

#include <vector>

class CAppendedFileWriter {
public:
    enum Result {
        kWritten = 0,
        kNoEntries = 1,
        kCopyFailed = 2,       // runtime -> temporary file, or temporary file -> destination
        kWriteFailed = 3,      // the temporary file could not be opened or written
        kEntryFileMissing = 4, // the file of an entry added from disk could not be opened
    };

    explicit CAppendedFileWriter(const CString& runtimePath);

    // An entry from disk, named by its path and stored as it is. False when
    // the file cannot be opened or is 2 GiB or larger.
    bool AddFile(const CString& path);
    // An entry from memory, stored scrambled; the stream is read from its
    // position at writing time and must outlive WriteAll. False without a
    // stream or for 2 GiB or more.
    bool AddMemoryFile(CFile* stream, const CString& name);

    // Writes the destination whole, through a temporary file beside it that
    // is renamed into place, so that a failure leaves it as it was and
    // writings at the same time, also into one folder, never mix.
    Result WriteAll(const CString& destinationPath);
    // Writes blocks, directory, count and magic at the end of the open file.
    Result WriteEntries(CFile& file);

    const std::vector<CAppendedFileEntry>& GetEntries() const { return m_entries; }

private:
    CString m_runtimePath;
    std::vector<CAppendedFileEntry> m_entries;
};
