/*
 * Reads an exported schematic back into an engine, in steps that follow the order of the stream.
 * ReadExportedModule loads the module into the root module; ReadPresetManagerPath then reads the
 * path stored behind it, so it needs the same archive and the module just returned.
 * FinishExportedLoad ends the load once the reading is done.
 */
#include "engine/ExportedModule.h"

#include "engine/EmbeddedLibraries.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/BitmapTable.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "model/ModuleRef.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"

#include <atomic>
#include <memory>

void AddEmbeddedLibraries(CSynth& engine, const CEmbeddedLibraries* libraries)
{
    if (!libraries)
        return;
    for (const auto& [name, image] : libraries->GetImages())
        if (image != nullptr)
            engine.GetRunState().GetDllCache().AddMemoryModule(name, image);
}

CInstCustom* ReadExportedModule(CArchive& ar, CSynth& engine)
{
    short moduleTypeId = 0;
    ar >> moduleTypeId; // the record's own type id; the module is always type 0
    CInstCustom& root = *engine.GetRootModule();
    // Held here until Load has finished: if that throws, the half-read module is destroyed and the
    // root module never receives it.
    auto module = std::make_unique<CInstCustom>(kExportedModuleTypeId, &engine, &root, kExportedModulePosition,
                                                kExportedModulePosition);
    {
        // The destructor lowers the flag, so it also goes down when Load throws.
        struct DropSourcesScope {
            std::atomic<bool>& drop;
            explicit DropSourcesScope(std::atomic<bool>& flag) : drop(flag) { drop = true; }
            ~DropSourcesScope() { drop = false; }
        } dropSources(engine.m_dropStreamCodeSource);
        module->Load(ar, kExportedModuleFileVersion);
    }
    return static_cast<CInstCustom*>(root.GetContents().AddComponent(std::move(module)));
}

std::vector<int> ReadComponentPath(CArchive& ar)
{
    // A count of 0 or less reads no indexes and gives an empty path, for which FindByPath returns
    // null.
    int count = 0;
    ar >> count;
    std::vector<int> path;
    for (int i = 0; i < count; ++i) {
        int index = 0;
        ar >> index;
        path.push_back(index);
    }
    return path;
}

CInst* FindByPath(CInstCustom* module, const std::vector<int>& path)
{
    CModuleRef found;
    if (path.empty() || !found.ResolvePath(CModuleRef(module), path, false))
        return nullptr;
    return found.GetComponent();
}

void ReadPresetManagerPath(CArchive& ar, CInstCustom* module)
{
    constexpr short kPresetManagerTypeId = 190;
    // The path is read in full whether or not it leads anywhere, which leaves the archive at the
    // field after it.
    if (CInst* found = FindByPath(module, ReadComponentPath(ar))) {
        if (found->GetTypeId() == kPresetManagerTypeId)
            module->SetPresetManager(found);
        else
            AfxMessageBox("Could not find preset manager", MB_OK);
    }
}

void FinishExportedLoad(CSynth& engine)
{
    if (CInstCustom* root = engine.GetRootModule())
        root->ResolveLoadedWirelessOuts();
    // The queue is cleared only after the components are initialised, and the loading mark stays
    // up until both are done.
    engine.InitialiseLoadedComponents();
    engine.ClearInitQueue();
    engine.SetLoading(false);
    engine.GetBitmapTable()->CollectUnused();
}
