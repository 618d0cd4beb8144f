/*
 * Holds one engine together: it builds the scheduler, run state, device tables and module tree,
 * and takes them down in an order that first cuts off the timer, the audio drivers and the MIDI
 * inputs. Many of the other methods pass a call on to one of these parts, to the plug-in or to the
 * preferences. The engine mutex covers the teardown of drivers and components, while the run
 * state's mutex covers the notes kept on modules to redraw.
 */
#include "engine/Synth.h"

#include "engine/CodeChangeNotification.h"

#include "engine/ExportSettings.h"
#include "engine/Folders.h"
#include "engine/Preferences.h"
#include "engine/SynthListenerSide.h"
#include "engine/SynthMidiDevices.h"
#include "engine/SynthRunState.h"
#include "engine/SynthStreamSide.h"
#include "model/BitmapTable.h"
#include "model/InstCustom.h"
#include "model/RunMode.h"
#include "platform/DebugOutput.h"
#include "sound/EngineMutex.h"
#include "sound/devices/AsioHost.h"
#include "sound/devices/CpuMeter.h"
#include "sound/devices/DirectSoundHost.h"

CSynth* SynthOf(IModelEngine* engine)
{
    // Null when engine is null or another implementation, so callers must test the result.
    return dynamic_cast<CSynth*>(engine);
}

CSynth::CSynth(SynthOwnerInterface* owner, IClock& clock) : m_owner(owner), m_cpuMeter(std::make_unique<CCpuMeter>())
{
    // The scheduler starts its 10 ms timer at once; the run state sets the
    // links' feedback limits from the "Trigger Limit" preference.
    m_scheduler = std::make_unique<CTimedEventScheduler>(*this, clock);
    m_runState = std::make_unique<CSynthRunState>(CPreferences::Get().m_triggerLimit);
    m_streamSide = std::make_unique<CSynthStreamSide>(*this);
    m_listenerSide = std::make_unique<CSynthListenerSide>(*this);
    m_midiDevices = std::make_unique<CSynthMidiDevices>(*this);
    m_bitmapTable = std::make_unique<CBitmapTable>();
    // The root has no parent. It receives this engine before construction has ended, so the parts
    // it could ask for are built first.
    m_rootModule = std::make_unique<CInstCustom>(0, this, nullptr, 10, 10);
    m_viewedModule = m_rootModule.get();
    Rebuild();
}

CSynth::~CSynth()
{
    // 1. From now on the scheduler's ticks and blocks return at once.
    m_scheduler->SetStopping();
    m_closing = true;
    // 2. The audio drivers' threads render this engine no more.
    {
        CEngineLock lock;
        // The shared driver state is reset only when this engine is the active one; another
        // engine's state is left as it is.
        if (AsioGetActiveEngine() == this) {
            ActiveAsioInput = nullptr;
            ActiveAsioOutput = nullptr;
            AudioDriverState = adsNone;
        }
        AsioReleaseEngine(this);
        if (DirectSoundGetActiveEngine() == this)
            AudioDriverState = adsNone;
        DirectSoundReleaseEngine(this);
    }
    // 3. The MIDI inputs deliver to this engine no more.
    m_midiDevices->DetachFromDevices();
    // 4. The components go, and with them their listeners and links.
    {
        CEngineLock lock;
        ClearPolyCode();
        // The viewed module may lie inside the tree, so the pointer is cleared before the tree is
        // deleted. The run state must still exist here, as ForgetDirtyModule locks its mutex.
        m_viewedModule = nullptr;
        m_rootModule.reset();
    }
    // 3. Outside EngineMutex: a running tick may be waiting for it.
    m_runState.reset();
    m_scheduler->Shutdown();
    m_scheduler.reset();
}

// ---- Ids ----------------------------------------------------------------------

WORD CSynth::NextUniqueId()
{
    CInstCustom* root = m_rootModule.get();
    // The tree is searched only once the counter has wrapped; until then ids come back unchecked.
    // 0 means that none is free.
    const WORD id = m_syncIds.Next([root](WORD taken) { return CInstCustom::ContainsSyncId(taken, root, nullptr); });
    if (id == 0)
        OutputDebugStringA("Every synchronisation id is in use: the new copy is not synchronised\n");
    return id;
}

// ---- Sample rate ------------------------------------------------------------------

bool CSynth::SetSampleRate(float rate, bool force)
{
    // At 44100, setting 44100 again returns false and tells nobody, unless force is set.
    if (!force && rate == m_sampleRate.load())
        return false;
    // Stored before notifying, so a listener that reads the rate back gets the new one.
    m_sampleRate = rate;
    Listeners<ISampleRateListener>().Notify([](ISampleRateListener* listener) { listener->OnSampleRateChanged(); });
    return true;
}

void CSynth::RefreshSampleRate(bool force)
{
    // Starts from the current rate and takes a driver's rate only while this engine is the active
    // one there. A 0 from either source becomes kDefaultSampleRate.
    float rate = m_sampleRate.load();
    if (AudioDriverState.load() == adsAsio && AsioGetActiveEngine() == this)
        rate = AsioGetSampleRate();
    else if (AudioDriverState.load() == adsDirectSound && DirectSoundGetActiveEngine() == this)
        rate = DirectSoundGetSampleRate();
    if (rate == 0.0f)
        rate = kDefaultSampleRate;
    SetSampleRate(rate, force);
}

// ---- Relays to the plug-in ------------------------------------------------------------

void CSynth::SetInitialDelay(int samples)
{
    // The lambda holds its arguments by reference, so it must run before this method returns; the
    // same goes for the relays below.
    WithPluginInterface([&](IVstPlugin& plugin) { plugin.SetInitialDelay(samples); });
}

void CSynth::BeginEndParameterEdit(int index, bool begin)
{
    WithPluginInterface([&](IVstPlugin& plugin) { plugin.BeginEndParameterEdit(index, begin); });
}

void CSynth::SetParameterAutomated(int index, float value)
{
    WithPluginInterface([&](IVstPlugin& plugin) { plugin.SetParameterAutomated(index, value); });
}

void CSynth::SendMidiToHost(const CMidiMessage& message)
{
    WithPluginInterface([&](IVstPlugin& plugin) { plugin.SendMidi(message); });
}

IMidiDeviceTables& CSynth::GetMidiDeviceTables()
{
    return *m_midiDevices;
}

void CSynth::SetModified(bool modified)
{
    // Stored first, then reported on every call, changed or not; an engine may have no owner.
    m_modified = modified;
    if (m_owner)
        m_owner->OnModifiedChanged(modified);
}

// ---- Scheduling ---------------------------------------------------------------------

void CSynth::ScheduleEvent(std::unique_ptr<CTimedEventBase> event)
{
    // A null event is ignored; otherwise ownership passes to the scheduler.
    if (event)
        m_scheduler->Schedule(std::move(event));
}

void CSynth::ScheduleGuiEvent(std::unique_ptr<CTimedEventBase> event)
{
    if (event)
        m_scheduler->ScheduleOnGuiThread(std::move(event));
}

void CSynth::CancelEventsOf(const ITimedEventTarget* component, bool discard)
{
    m_scheduler->CancelEventsOf(component, discard);
}

// ---- State the component model reads ---------------------------------------------------

TriggerLimitMode CSynth::GetTriggerLimitMode() const
{
    // The run state keeps the raw setting, which is translated into a mode at each read.
    return TriggerLimitModeForSetting(m_runState->GetTriggerLimitMode());
}

bool CSynth::IsModuleAnimationOn() const
{
    return CPreferences::Get().m_animateModules;
}

int CSynth::GetModuleAnimationSpeed() const
{
    return CPreferences::Get().m_moduleAnimationSpeed;
}

void CSynth::SetTriggerLimitMode(int setting)
{
    m_runState->SetTriggerLimitMode(setting);
}

void CSynth::LockAudio()
{
    // Not scoped, unlike CEngineLock: each call needs its own UnlockAudio, on early returns too.
    LockEngine();
}

void CSynth::UnlockAudio()
{
    UnlockEngine();
}

void CSynth::ForgetDirtyModule(CInst* component)
{
    // These stores hold bare pointers, so a component must be taken out of them before it is
    // deleted. The one lock covers all the removals, so other holders of this mutex never see them
    // half done.
    CSingleLock lock(&m_runState->m_mutex, TRUE);
    m_dirtyModules.erase(component);
    m_runState->m_dirtyRects.erase(component);
    if (m_mouseSource == component)
        m_mouseSource = nullptr;
    // Taken by reference so that a matching slot is nulled in place; the loop runs on, since
    // several slots may hold the same component.
    for (CInst*& focus : m_focusComponents)
        if (focus == component)
            focus = nullptr;
}

// ---- State the code components read -----------------------------------------------------

void CSynth::SetStageNumbersUpgraded()
{
    m_runState->SetStageNumbersUpgraded();
}

bool CSynth::CompilesAsYouType() const
{
    return CPreferences::Get().m_compileAsYouType;
}

void CSynth::RecordCodeEdit(CInst* component, HWND editor, const CMultiLineStateData& before,
                            const CMultiLineStateData& after)
{
    SendCodeChange(this, component, editor, true, before, after);
}

// ---- Other stores --------------------------------------------------------------------------

CExeExportTargets* CSynth::FindExeExportSettings(CInst* module)
{
    // The pointer returned is borrowed: setting or erasing this module's entry deletes the object
    // behind it.
    const auto found = m_exeExportSettings.find(module);
    return found == m_exeExportSettings.end() ? nullptr : found->second.get();
}

void CSynth::SetExeExportSettings(CInst* module, const CExeExportTargets& settings)
{
    m_exeExportSettings[module] = std::make_unique<CExeExportTargets>(settings);
}

void CSynth::EraseExeExportSettings(CInst* module)
{
    m_exeExportSettings.erase(module);
}

CVstExportTargets* CSynth::FindVstExportSettings(CInst* module)
{
    // A separate store from the exe settings with the same lifetime rule: a pointer found here
    // lasts until the module's next set or erase.
    const auto found = m_vstExportSettings.find(module);
    return found == m_vstExportSettings.end() ? nullptr : found->second.get();
}

void CSynth::SetVstExportSettings(CInst* module, const CVstExportTargets& settings)
{
    m_vstExportSettings[module] = std::make_unique<CVstExportTargets>(settings);
}

void CSynth::EraseVstExportSettings(CInst* module)
{
    m_vstExportSettings.erase(module);
}

CString CSynth::GetDefaultFileFolder() const
{
    // The first match wins: plug-in and export modes come before the schematic's own folder, and
    // an empty schematic location falls back to the program's folder.
    if (IsPluginOrExportRunMode())
        return GetPluginFolder();
    if (!m_schematicLocation.IsEmpty())
        return GetPathFolder(m_schematicLocation);
    return GetExeFolder();
}
