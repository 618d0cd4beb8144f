// A QEMU user-mode plug-in that says which of the program's own functions
// the first thread's instructions are spent under: each instruction counts
// for the last function of the program (not of a shared library, and not
// one of the drawing layer's or the standard library's wrappers, whose names
// the table below lists) that ran before it. So the instructions run in
// cairo, pixman or pango count for the program's function that asked for
// them. At exit it prints the 40 largest shares, "instructions NAME" with
// the mangled names (pipe the log through c++filt), and the total.
//   gcc -shared -fPIC -O2 -o libcallerprofile.so CallerProfile.c
//   qemu-i386 -plugin ./libcallerprofile.so -d plugin -D log PROGRAM ...
// Names come from the program's own symbol table, so build it with them
// (RelWithDebInfo does); the program's static libraries count as its own.

#include "QemuPlugin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Prefixes of mangled names that pass their work on rather than own it.
static const char* const kWrappers[] = {
    "_ZN7Gdiplus",
    "_ZNK7Gdiplus",
    "_ZNSt",
    "_ZNKSt",
    "_ZSt",
    "_ZN9__gnu_cxx",
    "__x86",
    "_Znwj",
    "_ZdlPv",
    "_ZN7CString",
    "_ZNK7CString",
    "_Z12Utf16ToUtf8",
    "_Z13Cp1252ToUtf16",
};

// One row per function of the program. The emulator hands out the same
// text of its symbol table for every block of a function, so the text's
// address finds the row.
typedef struct {
    const char* name;
    uint64_t instructions;
} Owner;

#define OWNERS 65536
static Owner s_owners[OWNERS];
static size_t s_ownerCount;
static Owner s_unnamed = {"(before any function of the program)", 0};
static Owner* s_current = &s_unnamed; // first thread only

// What a translated block is: its length and the function it starts in,
// when that function owns its instructions.
typedef struct {
    uint32_t instructions;
    Owner* owner; // null: a library's or a wrapper's block
} Block;

static Owner* OwnerNamed(const char* name)
{
    for (size_t i = 0; i < s_ownerCount; ++i)
        if (s_owners[i].name == name)
            return &s_owners[i];
    if (s_ownerCount == OWNERS)
        return &s_unnamed;
    s_owners[s_ownerCount].name = name;
    return &s_owners[s_ownerCount++];
}

static int IsWrapper(const char* name)
{
    for (size_t i = 0; i < sizeof kWrappers / sizeof kWrappers[0]; ++i)
        if (strncmp(name, kWrappers[i], strlen(kWrappers[i])) == 0)
            return 1;
    return 0;
}

static void OnBlock(unsigned int vcpu, void* userdata)
{
    if (vcpu != 0)
        return;
    const Block* block = userdata;
    if (block->owner)
        s_current = block->owner;
    s_current->instructions += block->instructions;
}

static void OnTranslate(qemu_plugin_id_t id, struct qemu_plugin_tb* tb)
{
    (void)id;
    // Blocks are translated again after a cache flush; each translation
    // keeps its own small record for the rest of the run.
    Block* block = calloc(1, sizeof *block);
    if (!block)
        return;
    block->instructions = (uint32_t)qemu_plugin_tb_n_insns(tb);
    const char* name = block->instructions ? qemu_plugin_insn_symbol(qemu_plugin_tb_get_insn(tb, 0)) : NULL;
    if (name && !IsWrapper(name))
        block->owner = OwnerNamed(name);
    qemu_plugin_register_vcpu_tb_exec_cb(tb, OnBlock, QEMU_PLUGIN_CB_NO_REGS, block);
}

static int Larger(const void* a, const void* b)
{
    const uint64_t x = ((const Owner*)a)->instructions, y = ((const Owner*)b)->instructions;
    return x < y ? 1 : x > y ? -1 : 0;
}

static void OnExit(qemu_plugin_id_t id, void* userdata)
{
    (void)id;
    (void)userdata;
    qsort(s_owners, s_ownerCount, sizeof s_owners[0], Larger);
    uint64_t total = s_unnamed.instructions;
    for (size_t i = 0; i < s_ownerCount; ++i)
        total += s_owners[i].instructions;
    char text[512];
    snprintf(text, sizeof text, "total %llu\n", (unsigned long long)total);
    qemu_plugin_outs(text);
    for (size_t i = 0; i < s_ownerCount && i < 40; ++i) {
        snprintf(text, sizeof text, "%llu %s\n", (unsigned long long)s_owners[i].instructions, s_owners[i].name);
        qemu_plugin_outs(text);
    }
}

QEMU_PLUGIN_ENTRY(OnTranslate, OnExit)
