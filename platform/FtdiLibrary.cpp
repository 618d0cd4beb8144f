/*
 * Keeps one record of the FTDI library: its file name, its module and the table of resolved entry
 * points. GetFtdiLibrary fills the record on its first call and hands out the table;
 * UseFtdiLibraryFile empties it for another file. The table stays at one address, so a pointer
 * handed out earlier sees the change.
 */
#include "platform/FtdiLibrary.h"

#include "platform/DynamicLibrary.h"

#include <string>

namespace {

struct LoadedFtdi {
    std::string file = "libftdi1.so.2";
    bool tried = false;
    HMODULE module = nullptr;
    FtdiLibrary table;
};

LoadedFtdi& Loaded()
{
    static LoadedFtdi loaded;
    return loaded;
}

bool Resolve(HMODULE module, FtdiLibrary& f)
{
    // The chain stops at the first name that fails and leaves the table partly filled;
    // GetFtdiLibrary then unloads the module and returns null.
    return ResolveProc(module, "ftdi_new", f.create) && ResolveProc(module, "ftdi_free", f.destroy)
           && ResolveProc(module, "ftdi_usb_open_desc_index", f.openIndex)
           && ResolveProc(module, "ftdi_usb_close", f.close) && ResolveProc(module, "ftdi_usb_reset", f.reset)
           && ResolveProc(module, "ftdi_set_baudrate", f.setBaudRate)
           && ResolveProc(module, "ftdi_set_line_property2", f.setLineProperty)
           && ResolveProc(module, "ftdi_setflowctrl", f.setFlowControl) && ResolveProc(module, "ftdi_setrts", f.setRts)
           && ResolveProc(module, "ftdi_tcioflush", f.purge) && ResolveProc(module, "ftdi_write_data", f.write);
}

} // namespace

void UseFtdiLibraryFile(const char* fileName)
{
    LoadedFtdi& loaded = Loaded();
    if (loaded.file == fileName)
        return;
    FreeLibrary(loaded.module);
    loaded = LoadedFtdi{};
    loaded.file = fileName;
}

const FtdiLibrary* GetFtdiLibrary()
{
    LoadedFtdi& loaded = Loaded();
    if (!loaded.tried) {
        // Set before loading, so that a failed load is remembered too and later calls return null
        // without trying again.
        loaded.tried = true;
        loaded.module = LoadLibraryA(loaded.file.c_str());
        if (loaded.module && !Resolve(loaded.module, loaded.table)) {
            FreeLibrary(loaded.module);
            loaded.module = nullptr;
        }
    }
    return loaded.module ? &loaded.table : nullptr;
}
