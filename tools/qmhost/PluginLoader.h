#pragma once

// Loads a VST 2 plug-in library with dlopen, makes its effect through the
// library's entry point ("VSTPluginMain", else "main"), opens it, and closes
// and unloads it again.

#include "platform/vst/AEffect.h"

#include <string>

class CPluginLoader {
public:
    // Throws CHostError when the file cannot be loaded, is not a plug-in or
    // makes no effect.
    CPluginLoader(const std::string& path, audioMasterCallback host);
    // Closes the effect if Close has not, then unloads the library.
    ~CPluginLoader();

    CPluginLoader(const CPluginLoader&) = delete;
    CPluginLoader& operator=(const CPluginLoader&) = delete;

    AEffect* Effect() const { return m_effect; }
    const std::string& EntryName() const { return m_entryName; }

    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const;

    // effClose; the effect is gone afterwards.
    void Close();

private:
    void* m_library = nullptr;
    AEffect* m_effect = nullptr;
    std::string m_entryName;
};
