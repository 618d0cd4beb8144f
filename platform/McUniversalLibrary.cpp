/*
 * Fills the table of Universal Library entry points, one lookup for each row of the header's call
 * list.
 */
#include "platform/McUniversalLibrary.h"

#include "platform/EntryPointTable.h"

const McUniversalLibrary* GetMcUniversalLibrary()
{
    return LoadEntryPointTable<McUniversalLibrary>(kMcUniversalLibraryFile,
                                                   [](HMODULE module, McUniversalLibrary& table) {
                                                       bool all = true;
// ResolveProc stands before && so that the remaining names are still looked up after one is
// missing.
#define QM_MCUL_RESOLVE(member, name, ...) all = ResolveProc(module, #name, table.member) && all;
                                                       QM_MCUL_CALLS(QM_MCUL_RESOLVE)
#undef QM_MCUL_RESOLVE
                                                       return all;
                                                   });
}
