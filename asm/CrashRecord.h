#pragma once

// The crash record of generated code: one per process. When machine code
// from the assembler raises a processor exception, the guard around the
// call records where, so that no routine is called again until the record
// is cleared (the engine clears it when it starts an audio driver) and the
// editor can show a report.

#include "platform/WinTypes.h"

#include <atomic>
#include <string>
#include <vector>

struct GeneratedCodeCrashRecord {
    DWORD codeStart;    // the routine that was running
    DWORD codeSize;     // its size in bytes
    DWORD crashAddress; // the faulting instruction; 0: no crash recorded
};

// Records the crash and writes "Assembler Exception at 0x%08X\r\n" with the
// crash address to the debug output, then posts a report that names the
// component whose code faulted (CodeOwners.h), when one is known.
void ReportGeneratedCodeCrash(DWORD codeStart, DWORD codeSize, DWORD crashAddress);
GeneratedCodeCrashRecord GetGeneratedCodeCrashRecord();
void ClearGeneratedCodeCrashRecord();

// Set with every report until the record is cleared. Asked before every
// routine call, so it is read inline.
extern std::atomic<bool> GeneratedCodeCrashed;
inline bool IsGeneratedCodeCrashRecorded()
{
    return GeneratedCodeCrashed.load(std::memory_order_acquire);
}

// Reports of generated code that went wrong (a fault, NaN samples), a line
// each: written once to the debug output and to stderr, where a plug-in's
// host keeps what its plug-ins say, and kept, numbered, for those who pass
// them on (a plug-in to its host). The last kKeptCodeReports are kept.
inline constexpr unsigned kKeptCodeReports = 16;
void PostGeneratedCodeReport(const std::string& text);
// The reports posted after the seen-th, which becomes the count posted;
// those no longer kept are skipped.
std::vector<std::string> GeneratedCodeReportsSince(unsigned& seen);
// The count posted so far; lock-free, for a check on the audio thread.
unsigned GeneratedCodeReportCount();
