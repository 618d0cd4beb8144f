#include "asm/CrashRecord.h"

#include "platform/CString.h"
#include "platform/DebugOutput.h"

#include <atomic>

namespace {

// Written on the thread that ran the code, read on the GUI thread; the
// crash address is stored last, so a reader that sees it sees the rest.
std::atomic<DWORD> g_codeStart{0};
std::atomic<DWORD> g_codeSize{0};
std::atomic<DWORD> g_crashAddress{0};

} // namespace

// Set with every report: a jump to address 0 crashes at address 0, and
// that crash must stop further calls all the same.
std::atomic<bool> GeneratedCodeCrashed{false};

void ReportGeneratedCodeCrash(DWORD codeStart, DWORD codeSize, DWORD crashAddress)
{
    g_codeStart.store(codeStart, std::memory_order_relaxed);
    g_codeSize.store(codeSize, std::memory_order_relaxed);
    g_crashAddress.store(crashAddress, std::memory_order_release);
    GeneratedCodeCrashed.store(true, std::memory_order_release);
    CString text;
    text.Format("Assembler Exception at 0x%08X\r\n", static_cast<unsigned>(crashAddress));
    OutputDebugStringA(text);
}

GeneratedCodeCrashRecord GetGeneratedCodeCrashRecord()
{
    GeneratedCodeCrashRecord record;
    record.crashAddress = g_crashAddress.load(std::memory_order_acquire);
    record.codeStart = g_codeStart.load(std::memory_order_relaxed);
    record.codeSize = g_codeSize.load(std::memory_order_relaxed);
    return record;
}

void ClearGeneratedCodeCrashRecord()
{
    GeneratedCodeCrashed.store(false, std::memory_order_release);
    g_crashAddress.store(0, std::memory_order_release);
    g_codeStart.store(0, std::memory_order_relaxed);
    g_codeSize.store(0, std::memory_order_relaxed);
}
