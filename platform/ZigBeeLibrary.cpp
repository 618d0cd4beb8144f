/*
 * Expands the header's call list into one lookup per entry, so the table and its loading cannot
 * drift apart.
 */
#include "platform/ZigBeeLibrary.h"

#include "platform/EntryPointTable.h"

const ZigBeeLibrary* GetZigBeeLibrary()
{
    return LoadEntryPointTable<ZigBeeLibrary>(kZigBeeLibraryFile, [](HMODULE module, ZigBeeLibrary& table) {
        bool all = true;
// The lookup stands left of the && so that it still runs after an earlier miss.
#define QM_ZIGBEE_RESOLVE(member, name, ...) all = ResolveProc(module, #name, table.member) && all;
        QM_ZIGBEE_CALLS(QM_ZIGBEE_RESOLVE)
#undef QM_ZIGBEE_RESOLVE
        return all;
    });
}
