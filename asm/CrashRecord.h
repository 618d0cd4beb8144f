#pragma once

// The crash record of generated code: one per process. When machine code
// from the assembler raises a processor exception, the guard around the
// call records where, so that no routine is called again until the record
// is cleared (the engine clears it when it starts an audio driver) and the
// editor can show a report.

#include "platform/WinTypes.h"

#include <atomic>

struct GeneratedCodeCrashRecord {
    DWORD codeStart;    // the routine that was running
    DWORD codeSize;     // its size in bytes
    DWORD crashAddress; // the faulting instruction; 0: no crash recorded
};

// Records the crash and writes "Assembler Exception at 0x%08X\r\n" with the
// crash address to the debug output.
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
