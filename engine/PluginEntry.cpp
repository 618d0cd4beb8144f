#include "engine/PluginEntry.h"

#include "engine/EmbeddedFileTable.h"
#include "engine/Folders.h"
#include "engine/PluginStream.h"
#include "engine/Vst2Synth.h"
#include "model/InstCustom.h"
#include "model/RunMode.h"
#include "platform/Archive.h"
#include "platform/Cp1252.h"
#include "platform/DebugOutput.h"
#include "platform/DynamicLibrary.h"
#include "platform/GuiThread.h"
#include "platform/MessageBox.h"
#include "platform/TextException.h"

#include <exception>
#include <string>

namespace {

// Start-up state; GUI thread only (see the header).
std::unique_ptr<CMemFile> embeddedSchematicStream;
bool embeddedFilesLoaded = false;
std::map<CString, HMEMORYMODULE> embeddedDllMap;
int pluginInstanceCount = 0;

constexpr const char* kFileCorrupted = "File corrupted!";

// The first two fields of the plug-in header: program and parameter counts.
struct HeaderCounts {
    short programs = 0;
    short parameters = 0;
};

HeaderCounts ReadHeaderCounts(CMemFile& stream)
{
    HeaderCounts counts;
    ReadPluginStream(stream, [&](CArchive& ar) { ar >> counts.programs >> counts.parameters; });
    return counts;
}

AEffect* CreateOnGuiThread(audioMasterCallback host)
{
    LoadEmbeddedFiles();
    SetRunMode(2);
    ++pluginInstanceCount;

    const HeaderCounts counts = ReadHeaderCounts(*embeddedSchematicStream);

    // A host that reports no VST version gets no plug-in; the stream stays
    // waiting for the next call.
    if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;

    auto plugin = std::make_unique<CVst2Synth>(host, counts.programs, counts.parameters);
    // A front panel needs its editor: a plug-in without one is not handed out.
    CInstCustom* module = plugin->GetSchematicModule();
    if (module && module->HasFrontPanelGui() && !plugin->getEditor()) {
        AfxMessageBox("Editor couldn't get instantiated", MB_OK);
        return nullptr;
    }
    return plugin.release()->getAeffect(); // the host's effClose deletes it
}

} // namespace

void LoadEmbeddedFiles()
{
    if (embeddedFilesLoaded)
        return;
    const CString path = GetModulePath();
    CEmbeddedFileTable table(path);
    auto& schematics = table.GetSchematicStreams();
    if (schematics.empty())
        throw CTextException(kFileCorrupted);
    // Unpacked here, once, for both readings of start-up.
    std::unique_ptr<CMemFile> stream = UnpackPluginStream(std::move(schematics.front()));

    // The images behind the old map stay loaded; only the names go.
    embeddedDllMap.clear();
    embeddedDllMap.swap(table.GetDllMap());
    embeddedSchematicStream = std::move(stream);
    embeddedFilesLoaded = true;

    // Keeps the library mapped until the process ends: its GUI thread and
    // the appended images outlive the host's unloading.
    LoadLibraryA(Cp1252ToUtf8(path).c_str());
}

CMemFile* GetEmbeddedSchematicStream()
{
    return embeddedSchematicStream.get();
}

std::unique_ptr<CMemFile> TakeEmbeddedSchematicStream()
{
    embeddedFilesLoaded = false;
    return std::move(embeddedSchematicStream);
}

bool AreEmbeddedFilesLoaded()
{
    return embeddedFilesLoaded;
}

const std::map<CString, HMEMORYMODULE>& GetEmbeddedDllMap()
{
    return embeddedDllMap;
}

int GetPluginInstanceCount()
{
    return pluginInstanceCount;
}

AEffect* CreatePluginInstance(audioMasterCallback host)
{
    if (host == nullptr)
        return nullptr;
    AEffect* effect = nullptr;
    try {
        GetGuiThread().RunSync([&] {
            // The boundary of the entry: nothing thrown on the way reaches
            // the host, whose only sign of failure is a null result.
            try {
                effect = CreateOnGuiThread(host);
            } catch (const CTextException& error) {
                AfxMessageBox(error.GetText(), MB_OK);
            } catch (const CArchiveException&) {
                AfxMessageBox(kFileCorrupted, MB_OK);
            } catch (const std::exception& error) {
                OutputDebugStringA((std::string("Plug-in not created: ") + error.what()).c_str());
            }
        });
    } catch (...) {
        OutputDebugStringA("Plug-in not created: the GUI thread failed");
        effect = nullptr;
    }
    return effect;
}
