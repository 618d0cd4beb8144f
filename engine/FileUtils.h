#pragma once

// Small file chores: existence tests, folder creation and copying,
// whole-file reads, free disk space, the zip test and child processes whose
// output is captured. Paths are CP1252 texts.

#include "platform/CString.h"
#include "platform/File.h"

#include <vector>

// False while another process holds the file open for writing. Throws
// CTextException "Assumed existing file, actually doesn't exist" for a path
// that is missing or a folder.
bool IsFileUnlocked(const CString& path);

// Creates the folder and every missing one above it; true when the folder
// existed already. Creation errors are ignored.
bool CreateFolderPath(const CString& path);

// Copies the contents of source into the existing destination folder,
// recursively; existing files are replaced only with overwrite.
void CopyFolderTree(const CString& source, const CString& destination, bool overwrite);

// Every folder below folder, depth first in name order, with its depth
// (depth + 1 for the first level). depth is back at its value on return.
void ListSubfoldersRecursive(const CString& folder, std::vector<CString>& paths, std::vector<int>& depths, int& depth);

// Reads up to length bytes from the start of the file; length := the bytes
// read, or -1 without a buffer, for a length of 0 or a file that cannot be
// opened.
void ReadFileIntoBuffer(const CString& path, void* buffer, LONG& length);

// Why ReadTextFile read nothing.
enum class TextFileError { None, NotOpened, NotRegularFile, TooLong };

// Appends the file's text (each 100-byte piece up to its first zero byte);
// false when the file cannot be opened, is no regular file (a FIFO or a
// device such as /dev/zero is never read, as it may not end) or is longer
// than maxBytes; error (when given) says which.
bool ReadTextFile(const CString& path, CString& text, ULONGLONG maxBytes = ~0ULL, TextFileError* error = nullptr);

// The disk's free bytes as kilobytes (at most 2,147,483,647), megabytes and
// gigabytes; false when they cannot be read.
bool GetDiskFreeSpaceInfo(const CString& path, LONG& kilobytes, LONG& megabytes, float& gigabytes);

// The stream begins with "PK"; it is at position 0 before and after.
bool IsZipStream(CFile* stream);
bool IsZipFile(const CString& path);

// Runs program with the arguments (split by the Windows command-line rules)
// in workingFolder unless empty, and returns everything it wrote to standard
// output and standard error. Program and arguments together are limited to
// 1023 characters; a longer command starts nothing and gives the empty text.
// With pumpMessages, the installed message pump runs after each piece read.
CString RunProcessWithOutput(const CString& program, const CString& arguments, const CString& workingFolder,
                             bool pumpMessages);

// The function that dispatches waiting window messages, installed by the
// window layer; RunProcessWithOutput calls it when asked to pump.
using MessagePump = void (*)();
void SetProcessMessagePump(MessagePump pump);
