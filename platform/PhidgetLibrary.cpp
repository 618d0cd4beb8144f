/*
 * Fills the table of Phidget functions by expanding both entry point lists into one symbol lookup
 * for each row.
 */
#include "platform/PhidgetLibrary.h"

#include "platform/EntryPointTable.h"

#include <string>

namespace {

std::string& LibraryFile()
{
    static std::string file = "libphidget21.so.0";
    return file;
}

} // namespace

void UsePhidgetLibraryFile(const char* fileName)
{
    LibraryFile() = fileName;
}

const PhidgetLibrary* GetPhidgetLibrary()
{
    return LoadEntryPointTable<PhidgetLibrary>(LibraryFile().c_str(), [](HMODULE module, PhidgetLibrary& table) {
        bool all = true;
// The lookup stands left of &&, so the remaining members are still looked up after a failure,
// while all stays false from then on.
#define QM_PHIDGET_RESOLVE(member, name, ...) all = ResolveProc(module, #name, table.member) && all;
        QM_PHIDGET_CALLS(QM_PHIDGET_RESOLVE)
#undef QM_PHIDGET_RESOLVE
#define QM_PHIDGET_RESOLVE_CREATE(member, name) all = ResolveProc(module, #name, table.member) && all;
        QM_PHIDGET_CREATES(QM_PHIDGET_RESOLVE_CREATE)
#undef QM_PHIDGET_RESOLVE_CREATE
        return all;
    });
}
