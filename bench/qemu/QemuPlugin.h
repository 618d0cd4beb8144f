// The few entry points of QEMU's plug-in interface (version 1) that the
// plug-ins of this folder use, declared here so that they build without
// QEMU's headers, and the entry by which QEMU starts such a plug-in.

#ifndef QM_BENCH_QEMU_PLUGIN_H
#define QM_BENCH_QEMU_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

typedef uint64_t qemu_plugin_id_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;
struct qemu_info_t;
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS, QEMU_PLUGIN_CB_R_REGS, QEMU_PLUGIN_CB_RW_REGS };
typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, struct qemu_plugin_tb* tb);
typedef void (*qemu_plugin_vcpu_udata_cb_t)(unsigned int vcpu_index, void* userdata);
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void* userdata);

void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb* tb);
struct qemu_plugin_insn* qemu_plugin_tb_get_insn(const struct qemu_plugin_tb* tb, size_t idx);
const char* qemu_plugin_insn_symbol(const struct qemu_plugin_insn* insn);
// Where the emulator holds the instruction's bytes in its own memory.
void* qemu_plugin_insn_haddr(const struct qemu_plugin_insn* insn);
void qemu_plugin_register_vcpu_tb_exec_cb(struct qemu_plugin_tb* tb, qemu_plugin_vcpu_udata_cb_t cb,
                                          enum qemu_plugin_cb_flags flags, void* userdata);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void* userdata);
void qemu_plugin_outs(const char* string);

// A plug-in that hears of every translated block and of the program's exit:
// QEMU_PLUGIN_ENTRY(OnTranslate, OnExit) once in its source; with
// QEMU_PLUGIN_ENTRY_AFTER(Setup, OnTranslate, OnExit) the plug-in first
// reads its settings in int Setup(void), which answers 0 to go on.
#define QEMU_PLUGIN_ENTRY_AFTER(setup, onTranslate, onExit)                                                            \
    __attribute__((visibility("default"))) int qemu_plugin_version = 1;                                                \
    __attribute__((visibility("default"))) int qemu_plugin_install(                                                    \
        qemu_plugin_id_t id, const struct qemu_info_t* info, int argc, char** argv)                                    \
    {                                                                                                                  \
        (void)info;                                                                                                    \
        (void)argc;                                                                                                    \
        (void)argv;                                                                                                    \
        if (setup() != 0)                                                                                              \
            return -1;                                                                                                 \
        qemu_plugin_register_vcpu_tb_trans_cb(id, onTranslate);                                                        \
        qemu_plugin_register_atexit_cb(id, onExit, NULL);                                                              \
        return 0;                                                                                                      \
    }

static inline int QemuPluginNoSetup(void)
{
    return 0;
}
#define QEMU_PLUGIN_ENTRY(onTranslate, onExit) QEMU_PLUGIN_ENTRY_AFTER(QemuPluginNoSetup, onTranslate, onExit)

#endif
