#include "engine/PluginEntry.h"

#include "engine/EmbeddedFileTable.h"
#include "engine/EmbeddedLibraries.h"
#include "engine/Folders.h"
#include "engine/PluginStream.h"
#include "engine/Vst2Synth.h"
#include "model/InstCustom.h"
#include "model/RunMode.h"
#include "platform/Archive.h"
#include "platform/DebugOutput.h"
#include "platform/GuiThread.h"
#include "platform/MessageBox.h"
#include "platform/TextException.h"

#include <exception>
#include <mutex>
#include <string>

namespace {

// Start-up state; GUI thread only (see the header).
std::unique_ptr<CMemFile> embeddedSchematicStream;
bool embeddedFilesLoaded = false;
// The libraries for the waiting stream, and the set that the instances of
// the last file read hold, which a later read of the same file shares.
std::shared_ptr<CEmbeddedLibraries> waitingLibraries;
std::weak_ptr<CEmbeddedLibraries> sharedLibraries;
int pluginInstanceCount = 0;

// Orders making instances against stopping the GUI thread after the last
// one closed, for hosts that open and close plug-ins on several threads.
std::mutex instanceLifetimeMutex;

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

// The GUI thread ends with the last plug-in object, so that nothing of the
// library runs once the host has closed every instance and unloads it.
// Callers hold instanceLifetimeMutex and are not on the GUI thread.
void StopGuiThreadUnlessInstancesLive()
{
    if (CVst2Synth::GetLiveInstanceCount() == 0)
        StopGuiThread();
}

} // namespace

void LoadEmbeddedFiles()
{
    if (embeddedFilesLoaded)
        return;
    const CString path = GetModulePath();
    std::shared_ptr<CEmbeddedLibraries> libraries = sharedLibraries.lock();
    const bool loaded = libraries && libraries->GetPath() == path;
    CEmbeddedFileTable table(path, loaded ? CEmbeddedFileTable::Dlls::Skip : CEmbeddedFileTable::Dlls::Load);
    if (!loaded) {
        libraries = std::make_shared<CEmbeddedLibraries>(path, std::move(table.GetDllMap()));
        sharedLibraries = libraries;
    }
    auto& schematics = table.GetSchematicStreams();
    if (schematics.empty())
        throw CTextException(kFileCorrupted);
    // Unpacked here, once, for both readings of start-up.
    std::unique_ptr<CMemFile> stream = UnpackPluginStream(std::move(schematics.front()));

    waitingLibraries = std::move(libraries);
    embeddedSchematicStream = std::move(stream);
    embeddedFilesLoaded = true;
}

CMemFile* GetEmbeddedSchematicStream()
{
    return embeddedSchematicStream.get();
}

std::unique_ptr<CMemFile> TakeEmbeddedSchematicStream()
{
    embeddedFilesLoaded = false;
    waitingLibraries.reset();
    return std::move(embeddedSchematicStream);
}

bool AreEmbeddedFilesLoaded()
{
    return embeddedFilesLoaded;
}

const std::map<CString, HMEMORYMODULE>& GetEmbeddedDllMap()
{
    static const std::map<CString, HMEMORYMODULE> none;
    return waitingLibraries ? waitingLibraries->GetImages() : none;
}

std::shared_ptr<CEmbeddedLibraries> ShareEmbeddedLibraries()
{
    return waitingLibraries;
}

int GetPluginInstanceCount()
{
    return pluginInstanceCount;
}

AEffect* CreatePluginInstance(audioMasterCallback host)
{
    if (host == nullptr)
        return nullptr;
    std::lock_guard lifetime(instanceLifetimeMutex);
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
                // Shown, as the other failures are: a host says no more
                // than that the plug-in made no effect.
                AfxMessageBox((std::string("Plug-in not created: ") + error.what()).c_str(), MB_OK);
            }
        });
    } catch (...) {
        OutputDebugStringA("Plug-in not created: the GUI thread failed");
        effect = nullptr;
    }
    if (effect == nullptr)
        StopGuiThreadUnlessInstancesLive();
    return effect;
}

void StopGuiThreadAfterClose()
{
    // A close that a host callback made on the GUI thread leaves it running.
    if (GetGuiThread().IsCurrent())
        return;
    std::lock_guard lifetime(instanceLifetimeMutex);
    StopGuiThreadUnlessInstancesLive();
}
