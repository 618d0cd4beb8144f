/*
 * Keeps the program count, the current program, the program names and the lock, and passes changes
 * of them through output 0 to the linked preset components, which hold the values themselves.
 * Requests come in as input triggers or as calls for parameters, programs and chunks. Program
 * changes from either side meet in SelectProgram, which brackets the switch on the engine and
 * fires the outputs in a fixed order. Host parameters go through a table with one entry per slot,
 * so BuildParameterTable has to run before an index can reach its component. Chunks carry the
 * names and component data, and a load ends in SelectProgram as well.
 */
#include "engine/presets/InstPresetManager.h"

#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "engine/presets/InstPresetBase.h"
#include "engine/presets/PresetChunk.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/RunTimeId.h"
#include "platform/ArchiveLists.h"
#include "sound/EngineMutex.h"

#include <algorithm>

namespace {

// The values are the connector indexes given to GetInput and compared in L2R_TriggerId, so their
// order has to match the component's inputs. A new entry in the middle would shift all those after
// it.
enum Input {
    inProgramCount,
    inProgram,
    inName,
    inLock,
    inStore,
    inNames,
    inChangeOptions,
    inLowestVersion,
    inHighestVersion,
    inReset,
    inReapply,
};
enum Output {
    outPresets,
    outProgram,
    outProgramName,
    outProgramNames,
    outChangeBegins,
    outChangeApplied,
    outChunkLoaded,
    outChunkRefused,
    outChunkVersion,
};

constexpr WORD kLockVersion = 23;         // read in versions above it
constexpr WORD kProgramCountVersion = 63; // read in versions above it

// Raises the run state's program-change mark for a scope and puts the
// previous state back.
class CProgramChangeMark {
public:
    explicit CProgramChangeMark(CSynth* synth) : m_synth(synth)
    {
        // The earlier state is kept because a trigger fired during a program change can start
        // another one. The inner mark then saves true and puts true back, and the outer change
        // stays marked until its own end.
        if (m_synth)
            m_saved = m_synth->GetRunState().SetProgramChanging(true);
    }
    ~CProgramChangeMark()
    {
        if (m_synth)
            m_synth->GetRunState().SetProgramChanging(m_saved);
    }
    // A copy would put the saved state back a second time, possibly while another change is still
    // running.
    CProgramChangeMark(const CProgramChangeMark&) = delete;
    CProgramChangeMark& operator=(const CProgramChangeMark&) = delete;

private:
    CSynth* m_synth;
    bool m_saved = false;
};

// The stored entry, which is empty for a program without a name of its own.
CString StoredName(const CStringVector& names, int index)
{
    // The list may be shorter than the program count, as it grows only when a program is named, so
    // an index past its end counts as unnamed.
    return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)] : CString();
}

} // namespace

CInstPresetManager::CInstPresetManager(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPresetStorage(typeId, engine, parent, x, y)
{
    Register();
    RegisterWithParent();
    QueueForInit();
}

CInstPresetManager::~CInstPresetManager()
{
    Unregister();
}

// The module records its manager, and the engine lists it for refreshes.
void CInstPresetManager::Register()
{
    // The module has room for one manager, so the one that registers last takes the place.
    if (m_parent)
        m_parent->SetPresetManager(this);
    if (CSynth* synth = GetSynth())
        synth->AddListener<CInstPresetManager>(this);
}

void CInstPresetManager::Unregister()
{
    // The module's entry is cleared only while it still points here. Another manager may have
    // registered since, and removing this one must not take that one away.
    if (m_parent && m_parent->GetPresetManager() == this)
        m_parent->SetPresetManager(nullptr);
    if (CSynth* synth = GetSynth())
        synth->RemoveListener<CInstPresetManager>(this);
}

CString CInstPresetManager::GetName()
{
    return "Preset Manager";
}

CString CInstPresetManager::GetDescription()
{
    return "Programs and host parameters of the preset components linked to it";
}

// The order is names, lock, program count, as SaveData writes it. Fields an older version lacks
// keep their present values: version 40, for example, reads the lock but leaves the program count
// alone. A stored count is limited to 1 to kMaxProgramCount before anything uses it.
void CInstPresetManager::LoadData(CArchive& ar, WORD version)
{
    // Every name takes at least its length byte.
    ReadArchiveList(ar, m_names);
    if (version > kLockVersion)
        ar >> m_lock;
    if (version > kProgramCountVersion) {
        ar >> m_programCount;
        m_programCount = std::clamp(m_programCount, 1, kMaxProgramCount);
    }
}

void CInstPresetManager::SaveData(CArchive& ar)
{
    // Names past the program count are left out, so with ten names and four programs only four are
    // written. The number in front must equal the names that follow, or the lock and count would
    // be read from the wrong place.
    const int count = std::min(static_cast<int>(m_names.size()), m_programCount);
    ar << count;
    for (int i = 0; i < count; ++i)
        ar << m_names[static_cast<std::size_t>(i)];
    ar << m_lock << m_programCount;
}

void CInstPresetManager::DetachLinks()
{
    CInstPresetStorage::DetachLinks();
    OnRemoved();
    UnregisterFromParent();
}

void CInstPresetManager::AttachLinks()
{
    CInstPresetStorage::AttachLinks();
    OnInserted();
    RegisterWithParent();
}

void CInstPresetManager::OnRemoved()
{
    CInstPresetStorage::OnRemoved();
    Unregister();
}

void CInstPresetManager::OnInserted()
{
    CInstPresetStorage::OnInserted();
    Register();
}

void CInstPresetManager::Initialise()
{
    CInstPresetStorage::Initialise();
    Refresh();
}

void CInstPresetManager::OnOutputLinksChanged(short index)
{
    CInstPresetStorage::OnOutputLinksChanged(index);
    CConnectorOut* presets = GetOutput(outPresets);
    if (index == outPresets && presets && presets->HasLinks()) {
        // A component linked later has missed the earlier broadcasts, so the count and lock are
        // sent again whenever the links of output 0 change and at least one remains.
        BroadcastProgramCount(m_programCount, false);
        BroadcastLock(m_lock);
    }
}

bool CInstPresetManager::IsInputActive(int index)
{
    // The two trigger inputs are reported as inactive even when linked. The others are active
    // exactly when they have a link.
    if (index == inReset || index == inReapply)
        return false;
    CConnectorIn* input = GetInput(index);
    return input && input->HasLinks();
}

int CInstPresetManager::R2L_GetInt(int /*id*/, short index)
{
    switch (index) {
    case outPresets:
    case outProgram: return m_currentProgram;
    case outChunkVersion: return m_chunkVersion;
    default: return 0;
    }
}

CString CInstPresetManager::R2L_GetString(int /*id*/, short index)
{
    switch (index) {
    case outPresets:
        if (m_programCount < 1)
            return "PRESET no programs";
        // Program numbers are zero-based here, unlike in the default names: the third of eight
        // programs gives "PRESET prog=2/7 total=8".
        return FormatString("PRESET prog=%d/%d total=%d", m_currentProgram, m_programCount - 1, m_programCount);
    case outProgramName: return GetCurrentProgramName();
    case outProgramNames: {
        CStringVector names;
        for (int i = 0; i < m_programCount; ++i)
            names.push_back(GetProgramName(i));
        CString text;
        JoinStrings(names, text, "\r\n", false);
        return text;
    }
    default: return CString();
    }
}

void CInstPresetManager::R2L_PresetFloatAutomation(int parameter, float value, short /*index*/)
{
    CSynth* synth = GetSynth();
    // While m_parameterCount is negative, before the table is built, no index passes this test and
    // nothing is sent to the host.
    if (synth && parameter >= 0 && parameter < m_parameterCount)
        synth->SetParameterAutomated(parameter, value);
}

void CInstPresetManager::R2L_PresetFloatAutomationRecording(int parameter, bool editing, short /*index*/)
{
    CSynth* synth = GetSynth();
    if (synth && parameter >= 0 && parameter < m_parameterCount)
        synth->BeginEndParameterEdit(parameter, editing);
}

void CInstPresetManager::L2R_TriggerId(int id, short index)
{
    // A trigger id already handled is dropped, which stops a trigger that comes back round through
    // the schematic. Store has its own last id, so a store still runs when another input was
    // handled under the same id.
    if (!UpdateIfChanged(id, index == inStore ? m_lastStoreId : m_lastTriggerId))
        return;
    switch (index) {
    case inProgramCount: OnProgramCountInput(id); break;
    case inProgram: {
        CConnectorIn* input = GetInput(inProgram);
        if (!input || !input->HasLinks())
            return;
        const int program = input->GetInt(id);
        // A program out of range or already current is ignored here. Loading the current program
        // again is the task of the reapply input.
        if (program >= 0 && program < m_programCount && program != m_currentProgram)
            SelectProgram(program, true, true);
        break;
    }
    case inName: OnNameInput(id); break;
    case inLock: OnLockInput(id); break;
    case inStore: OnStoreInput(id); break;
    case inNames: OnNamesInput(id); break;
    case inReset: OnResetInput(id); break;
    case inReapply:
        BroadcastProgramCount(m_programCount, true);
        SelectProgram(m_currentProgram, true, true);
        break;
    default: break;
    }
}

void CInstPresetManager::OnProgramCountInput(int id)
{
    CConnectorIn* input = GetInput(inProgramCount);
    if (!input || !input->HasLinks())
        return;
    const int count = input->GetInt(id);
    // A count out of range is ignored, not limited, so the old count stays in force.
    if (count < 1 || count > kMaxProgramCount || count == m_programCount)
        return;
    m_programCount = count;
    const int previous = m_currentProgram;
    // With program 6 current and a count going from 8 to 4, the current program becomes 3. The
    // components get the new count first, and the selection follows only because the number
    // changed.
    m_currentProgram = std::clamp(m_currentProgram, 0, count - 1);
    BroadcastProgramCount(count, false);
    if (m_currentProgram != previous)
        SelectProgram(m_currentProgram, true, true);
    for (int output : {outProgram, outProgramName, outProgramNames})
        TriggerOutput(output, id);
}

void CInstPresetManager::OnNameInput(int id)
{
    CConnectorIn* input = GetInput(inName);
    if (!input || !input->HasLinks() || m_currentProgram < 0)
        return;
    const CString name = input->GetString(id).Left(kMaxProgramNameLength);
    // The comparison uses the stored name, not the one shown. Entering "Program 3" for an unnamed
    // third program is therefore a change and fires the outputs, while sending the same name again
    // does not.
    const bool changed = StoredName(m_names, m_currentProgram) != name;
    RenameProgram(m_currentProgram, name);
    if (changed) {
        TriggerOutput(outProgramName, id);
        TriggerOutput(outProgramNames, id);
    }
}

void CInstPresetManager::OnLockInput(int id)
{
    CConnectorIn* input = GetInput(inLock);
    const bool lock = input && input->GetBoolean(id);
    // On unlocking, the live values and the linked name are saved into the current program. This
    // happens before the components hear of the unlock and while m_lock still holds the old state.
    if (m_lock && !lock) {
        BroadcastSave();
        if (CConnectorIn* name = GetInput(inName); name && name->HasLinks())
            RenameCurrentProgram(name->GetString(id), true);
    }
    BroadcastLock(lock);
    m_lock = lock;
}

void CInstPresetManager::OnStoreInput(int id)
{
    BroadcastSave();
    CConnectorIn* input = GetInput(inName);
    if (!input || !input->HasLinks())
        return;
    const CString name = input->GetString(id);
    if (name != StoredName(m_names, m_currentProgram))
        RenameCurrentProgram(name, true);
}

void CInstPresetManager::OnNamesInput(int id)
{
    CConnectorIn* input = GetInput(inNames);
    if (!input || !input->HasLinks())
        return;
    // The new list replaces the old one entirely. Programs beyond its end show their default
    // names: "Lead,Pad" with four programs gives Lead, Pad, Program 3 and Program 4.
    m_names.clear();
    SplitString(input->GetString(id), m_names, ",", true, true);
    TriggerOutput(outProgramName, id);
    TriggerOutput(outProgramNames, id);
}

// Every component's current program back to its default, inside a full
// change bracket. Both ends of the bracket take the mute option read at
// its start, so that the busy count they raise and lower stays balanced.
void CInstPresetManager::OnResetInput(int id)
{
    CSynth* synth = GetSynth();
    const CChangeOptions options(ReadIntInput(inChangeOptions, id));
    if (synth)
        synth->BeginChange(true, options.mute, options.discardPolyCode);
    TriggerOutput(outChangeBegins, id);
    if (CConnectorOut* presets = GetOutput(outPresets))
        presets->ClearCurrentProg(true);
    if (!synth) {
        TriggerOutput(outChangeApplied, id);
        return;
    }
    {
        // The inner block releases the engine lock before EndChange is called.
        CEngineLock lock;
        TriggerOutput(outChangeApplied, id);
    }
    // The options are read again under a new id, so what the schematic sets in answer to the two
    // triggers can still decide the rebuild.
    const CChangeOptions atEnd(ReadIntInput(inChangeOptions, NewTriggerId()));
    synth->EndChange(true, options.mute, true, atEnd.rebuild);
}

int CInstPresetManager::ReadIntInput(int index, int id)
{
    CConnectorIn* input = GetInput(index);
    return input ? input->GetInt(id) : 0;
}

void CInstPresetManager::BroadcastProgramCount(int count, bool clear)
{
    if (CConnectorOut* presets = GetOutput(outPresets))
        presets->SetNProgs(count, clear);
}

void CInstPresetManager::BroadcastCurrentProgram(int program, bool force)
{
    if (CConnectorOut* presets = GetOutput(outPresets))
        presets->SetCurrentProg(program, force);
}

void CInstPresetManager::BroadcastLock(bool lock)
{
    if (CConnectorOut* presets = GetOutput(outPresets))
        presets->SetLock(lock);
}

void CInstPresetManager::BroadcastSave()
{
    if (CConnectorOut* presets = GetOutput(outPresets))
        presets->SaveCurrentProg();
}

// The program count and current program from inputs 0 and 1 to the
// components. An unlinked input keeps the manager's own value, so that the
// programs a schematic stores survive its loading.
void CInstPresetManager::Refresh()
{
    if (!GetSynth())
        return;
    const int id = NewTriggerId();
    int count = m_programCount;
    if (CConnectorIn* input = GetInput(inProgramCount); input && input->HasLinks()) {
        // A linked count below 1 is raised to 1, but one above the maximum ends the refresh before
        // anything is stored or sent.
        count = std::max(input->GetInt(id), 1);
        if (count > kMaxProgramCount)
            return;
    }
    m_programCount = count;
    BroadcastProgramCount(count, false);
    if (CConnectorIn* input = GetInput(inProgram); input && input->HasLinks())
        m_currentProgram = input->GetInt(id);
    // The program is sent after the count, so that components already have the right number of
    // programs. Unlike SelectProgram, this opens no change bracket and fires no outputs.
    if (m_currentProgram >= 0 && m_currentProgram < count)
        BroadcastCurrentProgram(m_currentProgram, false);
}

// ---- Host parameters --------------------------------------------------------------------

void CInstPresetManager::BuildParameterTable()
{
    m_parameterTable.clear();
    int first = 0, hostParameters = 0;
    for (CInstPresetBase* component : CollectForHost()) {
        const int slots = component->GetParameterSlotCount();
        component->SetFirstHostIndex(first);
        first += slots;
        if (component->IsHostParameter())
            hostParameters += slots;
        m_parameterTable.insert(m_parameterTable.end(), static_cast<std::size_t>(slots), component);
    }
    m_parameterCount = hostParameters;
}

int CInstPresetManager::GetParameterCount()
{
    if (m_parameterCount >= 0)
        return m_parameterCount;
    // Until the table is built, the slots are counted afresh from the components and the result is
    // not stored.
    int count = 0;
    for (CInstPresetBase* component : CollectPresetComponents())
        if (component->IsHostParameter())
            count += component->GetParameterSlotCount();
    return count;
}

CInstPresetBase* CInstPresetManager::ParameterAt(int index)
{
    // The component receives the host index unchanged and works out its own slot from its first
    // index.
    if (index < 0 || index >= m_parameterCount || index >= static_cast<int>(m_parameterTable.size()))
        return nullptr;
    return m_parameterTable[static_cast<std::size_t>(index)];
}

float CInstPresetManager::GetParameterValue(int index)
{
    CInstPresetBase* component = ParameterAt(index);
    return component ? component->GetHostValue(index) : 0.0f;
}

void CInstPresetManager::SetParameter(int index, float value)
{
    if (CInstPresetBase* component = ParameterAt(index))
        component->SetFromHost(index, value);
}

CString CInstPresetManager::GetParameterName(int index)
{
    CInstPresetBase* component = ParameterAt(index);
    return component ? component->GetHostName(index) : CString();
}

CString CInstPresetManager::GetParameterDisplay(int index)
{
    CInstPresetBase* component = ParameterAt(index);
    return component ? component->GetHostDisplay(index) : CString();
}

CString CInstPresetManager::GetParameterLabel(int index)
{
    CInstPresetBase* component = ParameterAt(index);
    return component ? component->GetHostLabel(index) : CString();
}

// ---- Programs -------------------------------------------------------------------------

CString CInstPresetManager::GetProgramName(int index)
{
    const CString name = StoredName(m_names, index);
    // The default name counts from 1, so index 2 without a stored name gives "Program 3".
    return name.IsEmpty() ? FormatString("Program %d", index + 1) : name;
}

CString CInstPresetManager::GetCurrentProgramName()
{
    return GetProgramName(m_currentProgram);
}

void CInstPresetManager::RenameCurrentProgram(const CString& name, bool notify)
{
    if (m_currentProgram < 0)
        return;
    RenameProgram(m_currentProgram, name);
    if (notify) {
        TriggerOutput(outProgramName, NewTriggerId());
        TriggerOutput(outProgramNames, NewTriggerId());
    }
}

void CInstPresetManager::RenameProgram(int index, const CString& name)
{
    if (index < 0)
        return;
    // Renaming past the end fills the gap with empty entries, which still read as unnamed.
    if (index >= static_cast<int>(m_names.size()))
        m_names.resize(static_cast<std::size_t>(index) + 1);
    m_names[static_cast<std::size_t>(index)] = name;
}

// Switches programs in the order begin trigger, component broadcast, program and name outputs,
// applied trigger. Without notify only the engine bracket and the broadcast remain. The options
// are read once, so BeginChange and EndChange get the same mute value.
void CInstPresetManager::SelectProgram(int index, bool notify, bool redraw)
{
    if (m_programCount < 1)
        return;
    // An index past the end selects the last program, which matters when a chunk names a program
    // beyond the present count.
    index = std::min(index, m_programCount - 1);
    const CChangeOptions options(ReadIntInput(inChangeOptions, NewTriggerId()));
    CSynth* synth = GetSynth();
    CProgramChangeMark mark(synth);
    if (synth)
        synth->BeginChange(notify, options.mute, options.discardPolyCode);
    m_currentProgram = index;
    if (notify) {
        // Remembering the id before firing makes L2R_TriggerId drop this same trigger if the
        // schematic leads it back to an input.
        m_lastTriggerId = NewTriggerId();
        TriggerOutput(outChangeBegins, m_lastTriggerId);
    }
    // The change is forced because callers such as reapply and SetChunk often select the program
    // that is already current, whose values must still be loaded again.
    BroadcastCurrentProgram(index, true);
    if (notify) {
        TriggerOutput(outProgram, NewTriggerId());
        TriggerOutput(outProgramName, NewTriggerId());
        if (!synth) {
            TriggerOutput(outChangeApplied, NewTriggerId());
            return;
        }
        // The lock lasts to the end of the notify block, so it is released before EndChange.
        CEngineLock lock;
        TriggerOutput(outChangeApplied, NewTriggerId());
    }
    if (synth)
        synth->EndChange(notify, options.mute, redraw, options.rebuild);
}

// ---- Chunks ---------------------------------------------------------------------------

int CInstPresetManager::GetPluginVersion()
{
    CSynth* synth = GetSynth();
    IVstPlugin* plugin = synth ? synth->GetPluginInterface() : nullptr;
    const int version = plugin ? plugin->GetVendorVersion() : 0;
    return version < 1 ? 0 : version;
}

int CInstPresetManager::GetChunk(void** data, bool single)
{
    CMemFile memory;
    CArchive ar(&memory, CArchive::store);
    WriteChunkVersionHeader(ar, GetPluginVersion());
    CStringVector names;
    if (single) {
        names.push_back(GetCurrentProgramName());
    } else {
        // The names written are those shown, so an unnamed third program goes into the chunk as
        // "Program 3".
        for (int i = 0; i < m_programCount; ++i)
            names.push_back(GetProgramName(i));
    }
    WriteChunk(ar, names, single, true);
    // Closing the archive flushes its buffer into the memory file, so the length is right only
    // after this. It must also be taken before Detach, which leaves the file empty.
    ar.Close();
    const auto length = static_cast<int>(memory.GetLength());
    // The manager owns the bytes, and the pointer handed out stays valid only until the next
    // GetChunk replaces them.
    m_chunk.reset(memory.Detach());
    if (data)
        *data = m_chunk.get();
    return length;
}

bool CInstPresetManager::SetChunk(const void* data, int length, bool single)
{
    CSynth* synth = GetSynth();
    int target = m_currentProgram;
    bool loaded = false;
    if (synth) {
        // The busy count stays raised through the selection and the triggers below, while the
        // engine lock covers only the reading.
        synth->RaiseBusyCount();
        CEngineLock lock;
        loaded = ReadChunkBytes(data, length, single, target);
    } else {
        loaded = ReadChunkBytes(data, length, single, target);
    }
    if (!synth)
        return loaded;
    // This also runs after a refused chunk that left the target alone, and then reloads the
    // program that was current before.
    SelectProgram(target, true, true);
    TriggerOutput(outProgramNames, NewTriggerId());
    const int id = NewTriggerId();
    // The version goes out before the loaded or refused trigger, so it is already known when the
    // schematic reacts. A refused chunk gives 0.
    TriggerOutput(outChunkVersion, id);
    TriggerOutput(loaded ? outChunkLoaded : outChunkRefused, id);
    synth->LowerBusyCount();
    synth->InvalidateView();
    return loaded;
}

bool CInstPresetManager::ReadChunkBytes(const void* data, int length, bool single, int& target)
{
    const int remembered = m_currentProgram;
    target = remembered;
    m_chunkVersion = 0;
    if (data == nullptr || length <= 0)
        return false;
    // Read in place: a memory file over the host's bytes never writes them.
    CMemFile memory(static_cast<BYTE*>(const_cast<void*>(data)), static_cast<UINT>(length));
    CArchive ar(&memory, CArchive::load);
    const CChunkVersionRange accepted = ReadChunkVersionRange(*this, inLowestVersion, inHighestVersion, NewTriggerId());
    int version = 0;
    try {
        // A version outside the accepted range still passes if it equals the plugin's own. A chunk
        // without a version header skips the check.
        if (ReadChunkVersionHeader(ar, version) && !accepted.Contains(version) && version != GetPluginVersion())
            return false;
    } catch (const CArchiveException&) {
        return false; // the header ends inside its version
    }
    CStringVector names;
    const int current = ReadChunk(ar, names, single);
    // Names and version are taken over only after ReadChunk succeeds, so a refused chunk renames
    // nothing.
    if (current < 0)
        return false;
    if (single) {
        RenameProgram(remembered, names.front());
    } else {
        for (std::size_t i = 0; i < names.size(); ++i)
            RenameProgram(static_cast<int>(i), names[i]);
    }
    // A single program loads into the one that was current, whereas a full chunk brings its own
    // current program.
    target = single ? remembered : current;
    m_chunkVersion = version;
    return true;
}

REGISTER_COMPONENT_CLASS(CInstPresetManager, CreateComponentOf<CInstPresetManager>);
