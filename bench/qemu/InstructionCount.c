// A QEMU user-mode plug-in that counts the guest instructions a program
// executes, per thread, and prints them at exit: "instructions: N" for the
// first thread (the one that runs main), then "thread K: N" for each other
// one that ran. Other threads (timers, waits) run for as long as the
// program does, so only the first thread's count repeats from run to run.
// It declares the few entry points of QEMU's plug-in interface (version 1)
// it uses, so it builds without QEMU's headers; build it for the host:
//   gcc -shared -fPIC -O2 -o libinstructioncount.so InstructionCount.c

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

typedef uint64_t qemu_plugin_id_t;
struct qemu_plugin_tb;
struct qemu_info_t;
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS, QEMU_PLUGIN_CB_R_REGS, QEMU_PLUGIN_CB_RW_REGS };
typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, struct qemu_plugin_tb* tb);
typedef void (*qemu_plugin_vcpu_udata_cb_t)(unsigned int vcpu_index, void* userdata);
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void* userdata);

void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb* tb);
void qemu_plugin_register_vcpu_tb_exec_cb(struct qemu_plugin_tb* tb, qemu_plugin_vcpu_udata_cb_t cb,
                                          enum qemu_plugin_cb_flags flags, void* userdata);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void* userdata);
void qemu_plugin_outs(const char* string);

__attribute__((visibility("default"))) int qemu_plugin_version = 1;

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

__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id, const struct qemu_info_t* info,
                                                               int argc, char** argv)
{
    (void)info;
    (void)argc;
    (void)argv;
    qemu_plugin_register_vcpu_tb_trans_cb(id, OnTranslate);
    qemu_plugin_register_atexit_cb(id, OnExit, NULL);
    return 0;
}
