/*
 * Fills the table of LabJack entry points by expanding the header's call list into one lookup by
 * exported name per member.
 */
#include "platform/LabJackLibrary.h"

#include "platform/EntryPointTable.h"

const LabJackLibrary* GetLabJackLibrary()
{
    return LoadEntryPointTable<LabJackLibrary>(kLabJackLibraryFile, [](HMODULE module, LabJackLibrary& table) {
        bool all = true;
#define QM_LABJACK_RESOLVE(member, name, ...) all = ResolveProc(module, #name, table.member) && all;
        QM_LABJACK_CALLS(QM_LABJACK_RESOLVE)
#undef QM_LABJACK_RESOLVE
        return all;
    });
}
