#include "platform/MemoryModule.h"

#include "platform/WinError.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

struct CMemoryModule {
    void* handle;  // of the dynamic loader
    link_map* map; // the loader's record: load address and dynamic section
    int imageFile; // the memory file, open while loaded so that its name
                   // (/proc/self/fd/N) stays unique among loaded images
};

namespace {

bool IsSharedObjectFor32BitX86(const void* image, std::size_t size)
{
    if (!image || size < sizeof(Elf32_Ehdr))
        return false;
    Elf32_Ehdr header;
    std::memcpy(&header, image, sizeof header);
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS32
           && header.e_ident[EI_DATA] == ELFDATA2LSB && header.e_type == ET_DYN && header.e_machine == EM_386;
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The loader reports why an image did not open only as text.
DWORD ErrorOfLoaderMessage(const char* message)
{
    std::string text = message ? message : "";
    if (text.find("cannot open shared object file") != std::string::npos)
        return ERROR_MOD_NOT_FOUND;
    if (text.find("undefined symbol") != std::string::npos)
        return ERROR_PROC_NOT_FOUND;
    return ERROR_BAD_EXE_FORMAT;
}

// The dynamic symbol table of a loaded object.
struct DynamicSymbols {
    const Elf32_Sym* symbols = nullptr;
    const char* strings = nullptr;
    Elf32_Word stringsSize = 0;
    Elf32_Word count = 0;
};

// The number of symbols of a GNU hash table: one past the last symbol of
// the chain of the highest bucket.
Elf32_Word CountGnuHashSymbols(const Elf32_Word* table)
{
    Elf32_Word bucketCount = table[0];
    Elf32_Word firstSymbol = table[1];
    Elf32_Word bloomWords = table[2];
    const Elf32_Word* buckets = table + 4 + bloomWords; // 32-bit bloom words
    Elf32_Word last = 0;
    for (Elf32_Word i = 0; i < bucketCount; ++i)
        if (buckets[i] > last)
            last = buckets[i];
    if (last < firstSymbol)
        return firstSymbol;
    const Elf32_Word* chain = buckets + bucketCount;
    while (!(chain[last - firstSymbol] & 1))
        ++last;
    return last + 1;
}

DynamicSymbols FindDynamicSymbols(const link_map* map)
{
    DynamicSymbols table;
    const Elf32_Word* sysvHash = nullptr;
    const Elf32_Word* gnuHash = nullptr;
    // The loader usually rebases these addresses in place; an address below
    // the load address has not been rebased yet.
    auto address = [map](Elf32_Addr value) { return value < map->l_addr ? map->l_addr + value : value; };
    for (const Elf32_Dyn* entry = map->l_ld; entry && entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
        case DT_SYMTAB: table.symbols = reinterpret_cast<const Elf32_Sym*>(address(entry->d_un.d_ptr)); break;
        case DT_STRTAB: table.strings = reinterpret_cast<const char*>(address(entry->d_un.d_ptr)); break;
        case DT_STRSZ: table.stringsSize = entry->d_un.d_val; break;
        case DT_HASH: sysvHash = reinterpret_cast<const Elf32_Word*>(address(entry->d_un.d_ptr)); break;
        case DT_GNU_HASH: gnuHash = reinterpret_cast<const Elf32_Word*>(address(entry->d_un.d_ptr)); break;
        default: break;
        }
    }
    if (sysvHash)
        table.count = sysvHash[1]; // nchain: one entry per symbol
    else if (gnuHash)
        table.count = CountGnuHashSymbols(gnuHash);
    if (!table.symbols || !table.strings)
        table.count = 0;
    return table;
}

bool IsExportedDefinition(const Elf32_Sym& symbol)
{
    int type = ELF32_ST_TYPE(symbol.st_info);
    int binding = ELF32_ST_BIND(symbol.st_info);
    return symbol.st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK)
           && (type == STT_FUNC || type == STT_OBJECT || type == STT_GNU_IFUNC)
           && ELF32_ST_VISIBILITY(symbol.st_other) != STV_HIDDEN;
}

} // namespace

HMEMORYMODULE MemoryLoadLibrary(const void* image, std::size_t size)
{
    if (!IsSharedObjectFor32BitX86(image, size)) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    int fd = memfd_create("quillmere-image", MFD_CLOEXEC);
    if (fd < 0) {
        SetLastError(ERROR_OUTOFMEMORY);
        return nullptr;
    }
    if (!WriteAll(fd, image, size)) {
        close(fd);
        SetLastError(ERROR_OUTOFMEMORY);
        return nullptr;
    }
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // The loader has unmapped whatever it mapped before it failed.
        DWORD error = ErrorOfLoaderMessage(dlerror());
        close(fd);
        SetLastError(error);
        return nullptr;
    }
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) {
        dlclose(handle);
        close(fd);
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    return new CMemoryModule{handle, map, fd};
}

void* MemoryGetProcAddress(HMEMORYMODULE module, const char* name)
{
    if (module && name) {
        DynamicSymbols table = FindDynamicSymbols(module->map);
        for (Elf32_Word i = 0; i < table.count; ++i) {
            const Elf32_Sym& symbol = table.symbols[i];
            if (!IsExportedDefinition(symbol) || symbol.st_name >= table.stringsSize)
                continue;
            const char* symbolName = table.strings + symbol.st_name;
            if (strcasecmp(symbolName, name) != 0)
                continue;
            // The loader resolves the exact name, with indirect functions
            // and symbol versions taken care of.
            if (void* address = dlsym(module->handle, symbolName))
                return address;
        }
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

void MemoryFreeLibrary(HMEMORYMODULE module)
{
    if (!module)
        return;
    dlclose(module->handle);
    close(module->imageFile);
    delete module;
}
