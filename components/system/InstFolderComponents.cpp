/*
 * Gives folder texts on request and keeps one folder the user picked. The first three components
 * store nothing: they fire when initialised and work out the text anew at each pull, from the
 * system, an input, the preferences or the engine. The folder dialog stores its choice instead;
 * SetData is where the folder is replaced and output 0 fires, so a restored state is announced
 * like a new one.
 */
#include "components/system/InstFolderComponents.h"

#include "components/data/memory/MemPins.h"
#include "components/system/ComponentPaths.h"
#include "engine/Folders.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/RunMode.h"
#include "platform/FolderPicker.h"

#include <memory>

namespace {

// Every output fires, all with one new run-time id.
void FireAll(CInst& component)
{
    const int id = component.NewTriggerId();
    for (int i = 0; i < component.GetOutputCount(); ++i)
        Fire(component, i, id);
}

bool IsLinked(CInst& component, int input)
{
    CConnectorIn* connector = component.GetInput(input);
    return connector && connector->HasLinks();
}

} // namespace

// ---- System folders ---------------------------------------------------------------------

CInstSystemFolders::CInstSystemFolders(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstSystemFolders::Initialise()
{
    FireAll(*this);
}

CString CInstSystemFolders::R2L_GetString(int id, short index)
{
    switch (index) {
    case 0: return GetDocumentsFolder();
    case 1: return GetAppDataFolder();
    case 2: {
        // The number is read at the time of the pull, with the puller's id; -1 is sorted out
        // before GetShellFolder sees it.
        const int folder = PullInt(*this, 0, id);
        return folder == -1 ? GetExeFolder() : GetShellFolder(folder);
    }
    default: return CString();
    }
}

void CInstSystemFolders::L2R_TriggerId(int id, short /*index*/)
{
    // Only output 2 depends on the input, so the two fixed folders stay quiet; the incoming id is
    // passed on.
    Fire(*this, 2, id);
}

// ---- Plug-in folder ---------------------------------------------------------------------

CInstPluginFolder::CInstPluginFolder(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstPluginFolder::Initialise()
{
    Fire(*this, 0, NewTriggerId());
}

CString CInstPluginFolder::R2L_GetString(int id, short /*index*/)
{
    // The run mode decides first: in a plug-in or export even a linked input 0 is ignored.
    if (IsPluginOrExportRunMode())
        return GetPluginFolder();
    if (IsLinked(*this, 0))
        return PullString(*this, 0, id);
    return CPreferences::Get().m_vst2[0].m_pluginsFolder;
}

void CInstPluginFolder::L2R_TriggerId(int id, short index)
{
    if (index == 0)
        Fire(*this, 0, id);
}

// ---- Schematic folder -------------------------------------------------------------------

CInstSchematicFolder::CInstSchematicFolder(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstSchematicFolder::Initialise()
{
    FireAll(*this);
}

CString CInstSchematicFolder::R2L_GetString(int /*id*/, short index)
{
    CSynth* synth = SynthOf(GetEngine());
    if (!synth)
        return CString();
    const CString& path = synth->GetSchematicLocation();
    return index == 0 ? GetPathFolder(path) : GetPathFileName(path);
}

// ---- Folder dialog ----------------------------------------------------------------------

void CInstFolderDialog::L2R_TriggerId(int id, short index)
{
    if (index != 0)
        return;
    const CString title = IsLinked(*this, 1) ? PullString(*this, 1, id) : CString("Choose Folder");
    const bool startLinked = IsLinked(*this, 2);
    CString folder = startLinked ? PullString(*this, 2, id) : CString();
    CSynth* synth = SynthOf(GetEngine());
    // startLinked doubles as emptyIsDefault: a linked but empty text falls back to the default
    // folder, while an unlinked input does not ask for that.
    folder = CompleteFolderPath(synth, folder, startLinked);

    CString chosen;
    if (PickFolder(synth ? synth->GetViewWindow() : nullptr, title, folder, chosen)) {
        // The choice is a step the schematic window can undo; an engine
        // without one takes it plainly.
        auto record = std::make_unique<CFolderDialogStateData>(chosen);
        // RecordStateChange takes over ownership of the record; on the plain path SetData copies
        // the folder out and the record is freed at the end of this block.
        if (synth && synth->GetSchematicView())
            RecordStateChange(std::move(record));
        else
            SetData(record.get());
        Fire(*this, 1, NewTriggerId());
    } else {
        // When the picker returns false, m_folder stays as it was and only output 2 tells of it.
        Fire(*this, 2, NewTriggerId());
    }
    if (synth)
        synth->InvalidateView();
}

void CInstFolderDialog::SetData(CStateData* data)
{
    // Data of another type, or null, leaves the folder alone, but output 0 fires all the same.
    if (auto* record = dynamic_cast<CFolderDialogStateData*>(data))
        m_folder = record->m_folder;
    Fire(*this, 0, NewTriggerId());
}

CStateData* CInstFolderDialog::GetData()
{
    // The caller receives a new object holding a copy of the folder and has to take ownership of
    // it.
    return new CFolderDialogStateData(m_folder);
}

CString CInstFolderDialog::R2L_GetString(int /*id*/, short /*index*/)
{
    return m_folder;
}

REGISTER_COMPONENT_CLASS(CInstSystemFolders, CreateComponentOf<CInstSystemFolders>);
REGISTER_COMPONENT_CLASS(CInstPluginFolder, CreateComponentOf<CInstPluginFolder>);
REGISTER_COMPONENT_CLASS(CInstSchematicFolder, CreateComponentOf<CInstSchematicFolder>);
REGISTER_COMPONENT_CLASS(CInstFolderDialog, CreateComponentOf<CInstFolderDialog>);
