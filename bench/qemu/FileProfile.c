// A QEMU user-mode plug-in that says where in some mapped files (a plug-in
// library that the program loads, the C library) a program's instructions
// run, all threads together: at exit it prints "FILE OFFSET N" for every
// translated block that starts in one of the files, N the instructions it
// ran and OFFSET its start in the file, in hexadecimal. A block counts for
// the function it starts in: bench/qemu/count-open.sh sums the lines per
// function from the file's symbol table. The files are named by
// QM_PROFILE_FILES (full paths as the program maps them, separated by ":").
//   gcc -shared -fPIC -O2 -o libfileprofile.so FileProfile.c

#include "MappedFiles.h"
#include "QemuPlugin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static MappedFiles s_files;

// One record per translated block in the files; blocks are translated again
// after a cache flush, and the lines of the same start are summed later.
typedef struct Block {
    uint64_t instructions; // run, all threads
    uint32_t size;         // instructions in the block
    unsigned long offset;
    int file;
    struct Block* next;
} Block;
static Block* s_blocks;

static void OnBlock(unsigned int vcpu, void* userdata)
{
    (void)vcpu;
    Block* block = userdata;
    // Threads may race on a block's count: a lost add now and then does not
    // move a profile.
    block->instructions += block->size;
}

static void OnTranslate(qemu_plugin_id_t id, struct qemu_plugin_tb* tb)
{
    (void)id;
    const size_t instructions = qemu_plugin_tb_n_insns(tb);
    if (!instructions)
        return;
    const uintptr_t host = (uintptr_t)qemu_plugin_insn_haddr(qemu_plugin_tb_get_insn(tb, 0));
    unsigned long offset;
    const int file = FindMappedFile(&s_files, host, &offset);
    if (file < 0)
        return;
    Block* block = calloc(1, sizeof *block);
    if (!block)
        return;
    block->size = (uint32_t)instructions;
    block->offset = offset;
    block->file = file;
    block->next = s_blocks;
    s_blocks = block;
    qemu_plugin_register_vcpu_tb_exec_cb(tb, OnBlock, QEMU_PLUGIN_CB_NO_REGS, block);
}

static void OnExit(qemu_plugin_id_t id, void* userdata)
{
    (void)id;
    (void)userdata;
    char text[1024];
    for (const Block* block = s_blocks; block; block = block->next)
        if (block->instructions) {
            snprintf(text, sizeof text, "%s %lx %llu\n", s_files.files[block->file], block->offset,
                     (unsigned long long)block->instructions);
            qemu_plugin_outs(text);
        }
}

static int Setup(void)
{
    const char* files = getenv("QM_PROFILE_FILES");
    if (!files)
        return -1;
    char* copy = strdup(files);
    for (char* file = strtok(copy, ":"); file && s_files.fileCount < MAPPED_FILES; file = strtok(NULL, ":"))
        s_files.files[s_files.fileCount++] = file;
    return 0;
}

QEMU_PLUGIN_ENTRY_AFTER(Setup, OnTranslate, OnExit)
