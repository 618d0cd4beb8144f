// A QEMU user-mode plug-in that says which functions of a plug-in library
// call the C library's allocator, and what those calls cost: every
// instruction from the entry of malloc, free, calloc, realloc or an aligned
// allocation until execution leaves the C library (as AllocatorShare.c
// counts them) is given to the block of the plug-in library that ran last
// before the entry, blocks in the skipped ranges passed over (operator new
// and delete, the standard library's templates, the call stubs), so a call
// counts for the function that asked for the memory. All threads together.
// At exit it prints "OFFSET CALLS INSTRUCTIONS" per caller block, OFFSET
// its start in the library's file (hexadecimal), "none CALLS INSTRUCTIONS"
// for the calls before the library ran, and "end";
// bench/qemu/count-open.sh sums the lines of the last process per function.
// Settings from the environment: QM_ALLOCATOR_LIBRARY and
// QM_ALLOCATOR_ENTRIES as AllocatorShare.c reads them, QM_PROFILE_FILES the
// plug-in library's path, QM_CALLER_SKIP a file of "START END" lines
// (hexadecimal file offsets, sorted, not overlapping) of the ranges to
// pass over.
//   gcc -shared -fPIC -O2 -o liballocatorcallers.so AllocatorCallers.c

#include "MappedFiles.h"
#include "QemuPlugin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define ENTRIES 16
static unsigned long s_entries[ENTRIES];
static int s_entryCount;
static MappedFiles s_files; // 0: the C library, 1: the plug-in library

#define SKIPS 65536
static unsigned long s_skipStart[SKIPS], s_skipEnd[SKIPS];
static int s_skipCount;

enum { kOutside = 0, kInLibrary = 1, kEntry = 2, kCaller = 3 };

typedef struct Block {
    uint32_t size; // instructions in the block
    int kind;
    unsigned long offset;  // in the plug-in library, for callers
    uint64_t calls;        // allocator entries after this block
    uint64_t instructions; // allocator instructions after this block
    struct Block* next;
} Block;
static Block* s_blocks;

#define THREADS 256
static Block* s_lastCaller[THREADS];
static int s_inAllocator[THREADS];
static Block s_noCaller = {0, kCaller, 0, 0, 0, NULL};

static void OnBlock(unsigned int vcpu, void* userdata)
{
    if (vcpu >= THREADS)
        vcpu = THREADS - 1;
    Block* block = userdata;
    Block* caller = s_lastCaller[vcpu] ? s_lastCaller[vcpu] : &s_noCaller;
    if (block->kind == kEntry) {
        s_inAllocator[vcpu] = 1;
        ++caller->calls;
    } else if (block->kind != kInLibrary) {
        s_inAllocator[vcpu] = 0;
    }
    if (s_inAllocator[vcpu])
        caller->instructions += block->size;
    if (block->kind == kCaller)
        s_lastCaller[vcpu] = block;
}

// The ranges come sorted by their start and do not overlap.
static int Skipped(unsigned long offset)
{
    int low = 0, high = s_skipCount;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (s_skipEnd[middle] <= offset)
            low = middle + 1;
        else
            high = middle;
    }
    return low < s_skipCount && offset >= s_skipStart[low];
}

static void OnTranslate(qemu_plugin_id_t id, struct qemu_plugin_tb* tb)
{
    (void)id;
    const size_t instructions = qemu_plugin_tb_n_insns(tb);
    if (!instructions)
        return;
    Block* block = calloc(1, sizeof *block);
    if (!block)
        return;
    block->size = (uint32_t)instructions;
    const uintptr_t host = (uintptr_t)qemu_plugin_insn_haddr(qemu_plugin_tb_get_insn(tb, 0));
    unsigned long offset;
    const int file = FindMappedFile(&s_files, host, &offset);
    if (file == 0) {
        block->kind = kInLibrary;
        for (int i = 0; i < s_entryCount; ++i)
            if (offset == s_entries[i])
                block->kind = kEntry;
    } else if (file == 1 && !Skipped(offset)) {
        block->kind = kCaller;
        block->offset = offset;
    }
    block->next = s_blocks;
    s_blocks = block;
    qemu_plugin_register_vcpu_tb_exec_cb(tb, OnBlock, QEMU_PLUGIN_CB_NO_REGS, block);
}

static void OnExit(qemu_plugin_id_t id, void* userdata)
{
    (void)id;
    (void)userdata;
    char text[128];
    for (const Block* block = s_blocks; block; block = block->next)
        if (block->kind == kCaller && block->calls) {
            snprintf(text, sizeof text, "%lx %llu %llu\n", block->offset, (unsigned long long)block->calls,
                     (unsigned long long)block->instructions);
            qemu_plugin_outs(text);
        }
    snprintf(text, sizeof text, "none %llu %llu\n", (unsigned long long)s_noCaller.calls,
             (unsigned long long)s_noCaller.instructions);
    qemu_plugin_outs(text);
    // A forked child prints its own lines (and the counts it inherited)
    // when it exits: each process's lines end with this one.
    qemu_plugin_outs("end\n");
}

static int Setup(void)
{
    s_files.files[0] = getenv("QM_ALLOCATOR_LIBRARY");
    s_files.files[1] = getenv("QM_PROFILE_FILES");
    s_files.fileCount = 2;
    const char* entries = getenv("QM_ALLOCATOR_ENTRIES");
    const char* skip = getenv("QM_CALLER_SKIP");
    if (!s_files.files[0] || !s_files.files[1] || !entries)
        return -1;
    for (char* end; *entries && s_entryCount < ENTRIES; entries = *end ? end + 1 : end) {
        s_entries[s_entryCount++] = strtoul(entries, &end, 16);
        if (end == entries)
            break;
    }
    FILE* ranges = skip ? fopen(skip, "r") : NULL;
    if (ranges) {
        while (s_skipCount < SKIPS
               && fscanf(ranges, "%lx %lx", &s_skipStart[s_skipCount], &s_skipEnd[s_skipCount]) == 2)
            ++s_skipCount;
        fclose(ranges);
    }
    return 0;
}

QEMU_PLUGIN_ENTRY_AFTER(Setup, OnTranslate, OnExit)
