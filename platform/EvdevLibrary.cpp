/*
 * Loads libevdev at run time into a table of function pointers and keeps the two settings that say
 * which file to load and where the event nodes are. The file name is used only by the first
 * GetEvdevLibrary call, successful or not. The folder is read afresh by each caller.
 */
#include "platform/EvdevLibrary.h"

#include "platform/EntryPointTable.h"

#include <string>

namespace {

// A function-local static is built on first use, so it is ready even for callers running during
// static initialisation.
std::string& LibraryFile()
{
    static std::string file = "libevdev.so.2";
    return file;
}

std::string& InputFolder()
{
    static std::string folder = "/dev/input";
    return folder;
}

} // namespace

void UseEvdevLibraryFile(const char* fileName)
{
    LibraryFile() = fileName;
}

void UseEvdevInputFolder(const char* folder)
{
    InputFolder() = folder;
}

// The pointer is into the stored string, so a later UseEvdevInputFolder may invalidate it.
const char* GetEvdevInputFolder()
{
    return InputFolder().c_str();
}

const EvdevLibrary* GetEvdevLibrary()
{
    return LoadEntryPointTable<EvdevLibrary>(LibraryFile().c_str(), [](HMODULE module, EvdevLibrary& t) {
        // The chain stops at the first entry not found, and the partly filled table is then
        // discarded.
        return ResolveProc(module, "libevdev_new_from_fd", t.newFromFd) && ResolveProc(module, "libevdev_free", t.free)
               && ResolveProc(module, "libevdev_get_name", t.getName)
               && ResolveProc(module, "libevdev_get_phys", t.getPhys)
               && ResolveProc(module, "libevdev_get_uniq", t.getUniq)
               && ResolveProc(module, "libevdev_get_id_bustype", t.getIdBustype)
               && ResolveProc(module, "libevdev_get_id_vendor", t.getIdVendor)
               && ResolveProc(module, "libevdev_get_id_product", t.getIdProduct)
               && ResolveProc(module, "libevdev_get_id_version", t.getIdVersion)
               && ResolveProc(module, "libevdev_has_event_code", t.hasEventCode)
               && ResolveProc(module, "libevdev_get_abs_info", t.getAbsInfo)
               && ResolveProc(module, "libevdev_get_event_value", t.getEventValue)
               && ResolveProc(module, "libevdev_next_event", t.nextEvent) && ResolveProc(module, "ioctl", t.ioctl);
    });
}
