// A QEMU user-mode plug-in that counts the guest instructions a program
// executes, per thread, and prints them at exit: "instructions: N" for the
// first thread (the one that runs main), then "thread K: N" for each other
// one that ran. Other threads (timers, waits) run for as long as the
// program does, so only the first thread's count repeats from run to run.
// It declares the entry points of QEMU's plug-in interface it uses
// (QemuPlugin.h), so it builds without QEMU's headers; build it for the host:
//   gcc -shared -fPIC -O2 -o libinstructioncount.so InstructionCount.c

#include "QemuPlugin.h"

#include <stdio.h>

// Each thread is a virtual CPU of its own; later threads beyond the table share its last row.
#define THREADS 256
static uint64_t s_counts[THREADS];

static void OnBlock(unsigned int vcpu, void* instructions)
{
    s_counts[vcpu < THREADS ? vcpu : THREADS - 1] += (uint64_t)(uintptr_t)instructions;
}

static void OnTranslate(qemu_plugin_id_t id, struct qemu_plugin_tb* tb)
{
    (void)id;
    qemu_plugin_register_vcpu_tb_exec_cb(tb, OnBlock, QEMU_PLUGIN_CB_NO_REGS,
                                         (void*)(uintptr_t)qemu_plugin_tb_n_insns(tb));
}

static void OnExit(qemu_plugin_id_t id, void* userdata)
{
    (void)id;
    (void)userdata;
    char text[64];
    snprintf(text, sizeof text, "instructions: %llu\n", (unsigned long long)s_counts[0]);
    qemu_plugin_outs(text);
    for (int i = 1; i < THREADS; ++i) {
        if (!s_counts[i])
            continue;
        snprintf(text, sizeof text, "thread %d: %llu\n", i, (unsigned long long)s_counts[i]);
        qemu_plugin_outs(text);
    }
}

QEMU_PLUGIN_ENTRY(OnTranslate, OnExit)
