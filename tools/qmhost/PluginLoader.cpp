#include "tools/qmhost/PluginLoader.h"

#include "tools/qmhost/HostError.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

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

} // namespace

CPluginLoader::CPluginLoader(const std::string& path, audioMasterCallback host)
{
    std::error_code error;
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
