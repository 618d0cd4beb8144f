#include "asm/CrashRecord.h"

#include "asm/CodeOwners.h"
#include "platform/CString.h"
#include "platform/DebugOutput.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

namespace {

// Written on the thread that ran the code, read on the GUI thread; the
// crash address is stored last, so a reader that sees it sees the rest.
std::atomic<DWORD> g_codeStart{0};
std::atomic<DWORD> g_codeSize{0};
std::atomic<DWORD> g_crashAddress{0};

struct CodeReports {
    std::mutex mutex;
    std::deque<std::string> kept;
    unsigned posted = 0;
    ~CodeReports();
};

// A report that comes after the list is gone (at exit or unload) is
// written but not kept.
std::atomic<bool> g_reportsGone{false};
std::atomic<unsigned> g_reportsPosted{0};

CodeReports::~CodeReports()
{
    g_reportsGone.store(true, std::memory_order_release);
}

CodeReports* Reports()
{
    static CodeReports reports;
    return g_reportsGone.load(std::memory_order_acquire) ? nullptr : &reports;
}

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
    const std::string owner = FindGeneratedCodeOwner(crashAddress);
    char report[96];
    std::snprintf(report, sizeof report, " crashed at 0x%08X; its sound stops", static_cast<unsigned>(crashAddress));
    PostGeneratedCodeReport((owner.empty() ? std::string("Generated code") : "The code of " + owner) + report);
}

void PostGeneratedCodeReport(const std::string& text)
{
    const std::string line = text + "\n";
    OutputDebugStringA(line.c_str());
    if (!qm::IsDebugOutputToStderr()) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    CodeReports* reports = Reports();
    if (!reports)
        return;
    std::lock_guard<std::mutex> lock(reports->mutex);
    if (reports->kept.size() == kKeptCodeReports)
        reports->kept.pop_front();
    reports->kept.push_back(text);
    ++reports->posted;
    g_reportsPosted.store(reports->posted, std::memory_order_release);
}

std::vector<std::string> GeneratedCodeReportsSince(unsigned& seen)
{
    std::vector<std::string> fresh;
    CodeReports* reports = Reports();
    if (!reports)
        return fresh;
    std::lock_guard<std::mutex> lock(reports->mutex);
    const unsigned first = reports->posted - static_cast<unsigned>(reports->kept.size());
    for (unsigned n = std::max(seen, first); n < reports->posted; ++n)
        fresh.push_back(reports->kept[n - first]);
    seen = reports->posted;
    return fresh;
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

unsigned GeneratedCodeReportCount()
{
    return g_reportsPosted.load(std::memory_order_acquire);
}
