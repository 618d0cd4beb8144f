#include "tools/qmhost/PluginLoader.h"

#include "tools/common/SchematicFiles.h"
#include "tools/qmhost/HostError.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

constexpr const char* kRuntimeName = "quillmere.so";

std::string LastDlError()
{
    const char* text = dlerror();
    return text == nullptr ? "unknown error" : text;
}

// The entry point, when the library itself defines it: a name found in one of
// the libraries it depends on is not its entry.
void* FindOwnSymbol(void* library, const char* name)
{
    void* symbol = dlsym(library, name);
    if (symbol == nullptr)
        return nullptr;
    link_map* map = nullptr;
    Dl_info info{};
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || dladdr(symbol, &info) == 0 || info.dli_fname == nullptr
        || map == nullptr || map->l_name == nullptr || std::strcmp(info.dli_fname, map->l_name) != 0)
        return nullptr;
    return symbol;
}

// The library name (DT_SONAME) that a 32-bit shared object records, or
// empty: the runtime library, and so every plug-in exported from it, is
// "quillmere.so" whatever its file is called.
std::string SharedObjectName(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const auto read = [&](std::uint32_t offset, void* into, std::size_t size) {
        file.seekg(offset);
        return static_cast<bool>(file.read(static_cast<char*>(into), static_cast<std::streamsize>(size)));
    };
    Elf32_Ehdr header{};
    if (!read(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS32 || header.e_shentsize != sizeof(Elf32_Shdr))
        return std::string();
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf32_Shdr dynamic{}, strings{};
        if (!read(header.e_shoff + i * sizeof dynamic, &dynamic, sizeof dynamic))
            return std::string();
        if (dynamic.sh_type != SHT_DYNAMIC
            || !read(header.e_shoff + dynamic.sh_link * sizeof strings, &strings, sizeof strings))
            continue;
        for (std::uint32_t at = 0; at + sizeof(Elf32_Dyn) <= dynamic.sh_size; at += sizeof(Elf32_Dyn)) {
            Elf32_Dyn entry{};
            if (!read(dynamic.sh_offset + at, &entry, sizeof entry) || entry.d_tag == DT_NULL)
                break;
            if (entry.d_tag != DT_SONAME || entry.d_un.d_val >= strings.sh_size)
                continue;
            char name[256] = {};
            file.seekg(strings.sh_offset + entry.d_un.d_val);
            file.read(name, sizeof name - 1);
            return name;
        }
    }
    return std::string();
}

} // namespace

CPluginLoader::CPluginLoader(const std::string& path, audioMasterCallback host)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw CHostError("cannot load " + path + ": it is a folder");
    if (!std::filesystem::is_regular_file(path, error))
        throw CHostError("cannot load " + path + ": no such file");
    // A name without a folder would be looked up in the library path.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    m_library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_library == nullptr)
        throw CHostError("cannot load " + path + ": " + LastDlError());

    void* entry = nullptr;
    for (const char* name : {"VSTPluginMain", "main"}) {
        entry = FindOwnSymbol(m_library, name);
        if (entry != nullptr) {
            m_entryName = name;
            break;
        }
    }
    if (entry == nullptr) {
        dlclose(m_library);
        throw CHostError(path + " is not a VST 2 plug-in: it exports neither VSTPluginMain nor main");
    }

    m_effect = reinterpret_cast<VstPluginMainProc>(entry)(host);
    if (m_effect == nullptr) {
        dlclose(m_library);
        // The runtime library alone says only that its file is damaged.
        if (SharedObjectName(path) == kRuntimeName && AppendedSchematic(path).empty())
            throw CHostError(path + " is the plug-in runtime without a schematic: qmexport makes a plug-in of it");
        throw CHostError(path + ": the plug-in's " + m_entryName + " made no effect");
    }
    if (m_effect->magic != kEffectMagic || m_effect->dispatcher == nullptr) {
        // Not an effect record: nothing in it may be called, not even to close it.
        dlclose(m_library);
        throw CHostError(path + " is not a VST 2 plug-in: its " + m_entryName + " returned no effect record");
    }
    Dispatch(effOpen);
}

CPluginLoader::~CPluginLoader()
{
    Close();
    if (m_library != nullptr)
        dlclose(m_library);
}

VstIntPtr CPluginLoader::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const
{
    return m_effect == nullptr ? 0 : m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
}

void CPluginLoader::Close()
{
    if (m_effect == nullptr)
        return;
    Dispatch(effClose);
    m_effect = nullptr;
}
