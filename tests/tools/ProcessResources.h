#pragma once

// What a process holds, for leak checks where valgrind cannot run: heap
// bytes in use (every malloc arena, and blocks malloc mapped on its own),
// memory mappings (count and bytes), threads and open file descriptors.
// A check runs a cycle a number of times to warm up, then many more times,
// and compares; whatever grows with the cycles is a leak.

#include "tests/support/Valgrind.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct CProcessResources {
    long long heapBytes = 0;
    int mappings = 0;
    long long mappedBytes = 0;
    int threads = 0;
    int descriptors = 0;

    static CProcessResources Now()
    {
        CProcessResources now;
        now.threads = CountEntries("/proc/self/task");
        now.descriptors = CountEntries("/proc/self/fd") - 1; // the one that lists them
        ReadMappings(now);
        // Last, after every block used for reading was freed.
        const struct mallinfo2 heap = mallinfo2();
        now.heapBytes = static_cast<long long>(heap.uordblks + heap.hblkhd);
        return now;
    }

private:
    static int CountEntries(const char* folder)
    {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++count;
        return count;
    }

    // One line per mapping: "start-end perms ...". The program break
    // ("[heap]") is left out: it is the main malloc arena, which the heap
    // figure measures, and its top grows by 128 KiB of padding at a time, so
    // a leak of a few heap blocks would count as a mapping leak as well,
    // depending on where earlier tests left the top.
    static void ReadMappings(CProcessResources& into)
    {
        const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        close(fd);
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            std::uint64_t start = 0, stop = 0;
            const bool programBreak = text.compare(end - std::min<std::size_t>(end - at, 6), 6, "[heap]") == 0;
            if (!programBreak && std::sscanf(text.c_str() + at, "%" SCNx64 "-%" SCNx64, &start, &stop) == 2) {
                ++into.mappings;
                into.mappedBytes += static_cast<long long>(stop - start);
            }
            at = end + 1;
        }
    }
};

// The growth of each resource over the measured cycles, and what counts as
// a leak: any thread or descriptor more; heap growth of half a minimum
// block (8 bytes) per cycle; mapped memory of 1 KiB per cycle (the heap's
// top may move a little); two mappings more.
struct CLeakReport {
    int cycles = 0;
    CProcessResources before, after;

    long long Heap() const { return after.heapBytes - before.heapBytes; }
    long long MappedBytes() const { return after.mappedBytes - before.mappedBytes; }
    int Mappings() const { return after.mappings - before.mappings; }
    int Threads() const { return after.threads - before.threads; }
    int Descriptors() const { return after.descriptors - before.descriptors; }

    // The names of the resources that leaked, empty when none did. Under
    // valgrind the heap and the mappings are its own (memcheck reports heap
    // leaks itself), so only threads and descriptors are judged there.
    std::vector<std::string> Leaks() const
    {
        std::vector<std::string> leaks;
        const bool valgrind = RunningOnValgrind();
        if (!valgrind && Heap() > 8LL * cycles)
            leaks.push_back("heap");
        if (!valgrind && (Mappings() > 2 || MappedBytes() > 1024LL * cycles))
            leaks.push_back("mapping");
        if (Threads() > 0)
            leaks.push_back("thread");
        if (Descriptors() > 0)
            leaks.push_back("descriptor");
        return leaks;
    }

    std::string Describe() const
    {
        char text[256];
        std::snprintf(text, sizeof text,
                      "over %d cycles: heap %+lld bytes, %+d mappings (%+lld bytes), %+d threads, "
                      "%+d descriptors",
                      cycles, Heap(), Mappings(), MappedBytes(), Threads(), Descriptors());
        return text;
    }
};

// Threads told to stop may still be on their way out of the task list (the
// emulator the tests may run under adds its own delay): waits up to about
// two seconds for the count to fall to at most threads.
inline void WaitForThreadsToLeave(int threads)
{
    for (int wait = 0; wait < 200 && CProcessResources::Now().threads > threads; ++wait)
        usleep(10 * 1000);
}

// Under valgrind, which judges the heap itself, at most 20 cycles are
// measured: a thread or a descriptor left by each shows in any number.
inline CLeakReport CheckForLeaks(const std::function<void()>& cycle, int warmUp, int cycles)
{
    if (RunningOnValgrind())
        cycles = std::min(cycles, 20);
    for (int i = 0; i < warmUp; ++i)
        cycle();
    // The steady thread count is the lowest seen over a moment.
    int steadyThreads = CProcessResources::Now().threads;
    for (int wait = 0; wait < 50; ++wait) {
        usleep(10 * 1000);
        steadyThreads = std::min(steadyThreads, CProcessResources::Now().threads);
    }
    CLeakReport report;
    report.cycles = cycles;
    report.before = CProcessResources::Now();
    report.before.threads = std::min(report.before.threads, steadyThreads);
    for (int i = 0; i < cycles; ++i)
        cycle();
    WaitForThreadsToLeave(report.before.threads);
    report.after = CProcessResources::Now();
    return report;
}
