// A QEMU user-mode plug-in that counts how many of a program's instructions
// (all threads: a plug-in may open on a thread of the host's or of its
// own) run in the C library's allocator: from the entry of malloc,
// free, calloc, realloc or one of the aligned allocations until execution
// leaves the C library again (the return to its caller; a caller inside the
// library, such as fclose calling free, counts until the library is left).
// At exit it prints "instructions: N" and "allocator: M".
// The 32-bit C library's file and the file offsets of those entries come
// from the environment: QM_ALLOCATOR_LIBRARY (the path the program maps,
// such as /lib/i386-linux-gnu/libc.so.6) and QM_ALLOCATOR_ENTRIES (the
// offsets in hexadecimal, separated by commas; bench/qemu/count-open.sh
// reads them with nm).
//   gcc -shared -fPIC -O2 -o liballocatorshare.so AllocatorShare.c

#include "MappedFiles.h"
#include "QemuPlugin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define ENTRIES 16
static unsigned long s_entries[ENTRIES];
static int s_entryCount;
static MappedFiles s_library; // the C library alone

// Each thread is a virtual CPU of its own; later threads beyond the table share its last row.
#define THREADS 256
static uint64_t s_total[THREADS], s_allocator[THREADS];
static int s_inAllocator[THREADS];

enum { kOutside = 0, kInLibrary = 1, kEntry = 2 };

static void OnBlock(unsigned int vcpu, void* userdata)
{
    if (vcpu >= THREADS)
        vcpu = THREADS - 1;
    const uintptr_t block = (uintptr_t)userdata;
    const uint64_t instructions = block >> 2;
    const int kind = (int)(block & 3);
    if (kind == kEntry)
        s_inAllocator[vcpu] = 1;
    else if (kind == kOutside)
        s_inAllocator[vcpu] = 0;
    s_total[vcpu] += instructions;
    if (s_inAllocator[vcpu])
        s_allocator[vcpu] += instructions;
}

static void OnTranslate(qemu_plugin_id_t id, struct qemu_plugin_tb* tb)
{
    (void)id;
    const size_t instructions = qemu_plugin_tb_n_insns(tb);
    int kind = kOutside;
    if (instructions) {
        const uintptr_t host = (uintptr_t)qemu_plugin_insn_haddr(qemu_plugin_tb_get_insn(tb, 0));
        unsigned long offset;
        if (FindMappedFile(&s_library, host, &offset) == 0) {
            kind = kInLibrary;
            for (int i = 0; i < s_entryCount; ++i)
                if (offset == s_entries[i])
                    kind = kEntry;
        }
    }
    qemu_plugin_register_vcpu_tb_exec_cb(tb, OnBlock, QEMU_PLUGIN_CB_NO_REGS,
                                         (void*)(uintptr_t)((instructions << 2) | (size_t)kind));
}

static void OnExit(qemu_plugin_id_t id, void* userdata)
{
    (void)id;
    (void)userdata;
    uint64_t total = 0, allocator = 0;
    for (int i = 0; i < THREADS; ++i) {
        total += s_total[i];
        allocator += s_allocator[i];
    }
    char text[128];
    snprintf(text, sizeof text, "instructions: %llu\nallocator: %llu\n", (unsigned long long)total,
             (unsigned long long)allocator);
    qemu_plugin_outs(text);
}

static int Setup(void)
{
    s_library.files[0] = getenv("QM_ALLOCATOR_LIBRARY");
    s_library.fileCount = 1;
    const char* entries = getenv("QM_ALLOCATOR_ENTRIES");
    if (!s_library.files[0] || !entries)
        return -1;
    for (char* end; *entries && s_entryCount < ENTRIES; entries = *end ? end + 1 : end) {
        s_entries[s_entryCount++] = strtoul(entries, &end, 16);
        if (end == entries)
            break;
    }
    return 0;
}

QEMU_PLUGIN_ENTRY_AFTER(Setup, OnTranslate, OnExit)
