#pragma once

// CSynth: the engine of one loaded schematic, one per plug-in instance. It
// owns the root module, the timed-event scheduler and the run state, keeps
// the registries through which components announce themselves, brackets
// every change of what the audio side reads (BeginChange / EndChange) so
// that audio stays silent and the sound code is compiled once at the end,
// and hands out the run-time ids that every propagation wave carries. The
// component model sees it as its IModelEngine (model/ModelEngine.h), the
// sound components as their ISoundEngine (sound/SoundEngine.h).
//
// Threads: the GUI thread changes the registries and runs the brackets; the
// audio paths read the busy count, the flags and the id counter without a
// lock, so those are atomics. Locks: see EngineMutex.h for their order.

#include "engine/EditorNavigationState.h"
#include "engine/PluginInterface.h"
#include "engine/SchedulerEngine.h"
#include "engine/SyncIdCounter.h"
#include "engine/TeachingGoals.h"
#include "engine/TickerEngine.h"
#include "engine/TimedEventScheduler.h"
#include "model/InstTypes.h"
#include "model/ModelEngine.h"
#include "platform/Sync.h"
#include "sound/EngineListeners.h"
#include "sound/EngineMutex.h"
#include "sound/ListenerRegistry.h"
#include "sound/SoundEngine.h"
#include "sound/devices/AudioDriverEngine.h"
#include "sound/midi/MidiEngine.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <type_traits>
#include <vector>

class CSynthRunState;
struct CExeExportTargets;
struct CVstExportTargets;
class CCpuMeter;
class IAudioOutputProcessing;
class ISchematicView;
class IHostWindow;
class CProgressCounter;
class CConnectorIn;
class CConnectorOut;
class CInstStreamVstInput;
class CInstStreamVstOutput;
class CInstStreamAsioIn;
class CInstStreamAsioOut;
class CInstStreamDirectSoundIn;
class CInstStreamDirectSoundOut;
class CInstVoicesToPoly;
class CInstPresetManager;
class CSynthListenerSide;
class CSynthStreamSide;
class CSynthMidiDevices;
class IStreamEngine;

// The components that stand for the host's pins in the root module. Each
// registers itself and forgets itself before it dies; all borrowed.
struct CVstPortSlots {
    IAudioOutputProcessing* audioOutput = nullptr;   // the VST output's processing, or an engine test's
    CInstStreamVstOutput* outputComponent = nullptr; // takes the host's buffers
    CInstStreamVstInput* audioInput = nullptr;
    CInst* midiInput = nullptr;
    CInst* midiOutput = nullptr;
};

// The listener kinds the engine keeps a registry of, one each: the
// interfaces of SynthListeners.h and the component classes the engine lists.
// CInst stands for the editor-open components, whose output 0 is triggered
// when the plug-in's editor opens or closes (SetEditorOpen); they register
// as AddListener<CInst>.
template <class... Kinds>
struct TListenerKinds {
    using Registries = std::tuple<CListenerRegistry<Kinds>...>;
};
using SynthListenerKinds =
    TListenerKinds<IAboutToCloseListener, IAfterLoadListener, IAudioDeviceListener, ISampleRateListener,
                   IMidiInputListener, IMidiOutputListener, IPreCompileListener, IStreamEndPoint, IBufferedInput,
                   IMainSoundProcessListener, CInstVoicesToPoly, CInstPresetManager, CInst>;

// The registries the audio paths walk: they change under EngineMutex.
template <class I>
inline constexpr bool kWalkedByAudio =
    std::is_same_v<I, IStreamEndPoint> || std::is_same_v<I, IBufferedInput> || std::is_same_v<I, CInstVoicesToPoly>;

// Set while the engine delivers one MIDI message into the schematic; view
// components read it to coalesce their redraws.
extern std::atomic<BYTE> DeferRedrawsFlag;

// Zeros samples offset .. offset + count - 1 of channels first .. end - 1
// (null buffers are skipped): the silence of the audio paths.
void ZeroChannels(float** outputs, int first, int end, int offset, int count);

class CSynth;

// The engine behind a component's model engine (CInst::GetEngine), for the
// engine's own services; null for null and for the stand-in engines of the
// model's tests.
CSynth* SynthOf(IModelEngine* engine);

class CSynth : public ISchedulerEngine,
               public ITickerEngine,
               public IModelEngine,
               public ISoundEngine,
               public IAudioDriverEngine,
               public IMidiEngine {
public:
    static constexpr float kDefaultSampleRate = 44100.0f;

    // clock drives the scheduler's 10 ms timer; tests pass a manual one.
    explicit CSynth(SynthOwnerInterface* owner = nullptr, IClock& clock = GetSystemClock());
    virtual ~CSynth();
    CSynth(const CSynth&) = delete;
    CSynth& operator=(const CSynth&) = delete;

    // A message from the host, with redraws deferred meanwhile: control
    // change 120 turns all sound off.
    void ReceiveMidi(const CMidiMessage& message);
    // The MIDI device tables and the computer keyboard.
    CSynthMidiDevices& GetMidiDevices() { return *m_midiDevices; }
    IMidiDeviceTables& GetMidiDeviceTables() override;

    // ---- Construction and teardown --------------------------------------
    // Tells every about-to-close listener, then pumps pending messages while
    // any of them is still busy.
    void NotifyAboutToClose();
    // Initialise of every component queued while loading, in queue order;
    // the queue and the loading flag stay as they are.
    void InitialiseLoadedComponents();
    void NotifyAfterLoad();

    // ---- Teaching goals ---------------------------------------------------
    // Adding and removing refresh the goal-progress component.
    void AddTeachingGoal(ITeachingGoal* goal);
    void RemoveTeachingGoal(ITeachingGoal* goal);
    // The progress component re-reads the counts, unless a load is running.
    void UpdateGoalProgress();
    CTeachingGoals& GetTeachingGoals() { return m_teachingGoals; }

    // ---- Edit brackets ---------------------------------------------------
    void BeginChange(bool rebuildAtEnd, bool stopAudio, bool clearPolyCode);
    void EndChange(bool rebuildAtEnd, bool stopAudio, bool redraw, bool notifyPreCompile);

    // ---- Compiling -------------------------------------------------------
    void Rebuild() override;
    void RebuildAfterBusChange();
    void PrepareOutput(int generation);
    // False while the all-sound-off latch is set.
    bool AllSoundOff();
    void ClearRunStateFlag() override;
    void RefreshAll(bool rebuild, bool refreshWireless, bool refreshComponents);
    void ClearPolyCode();
    void PrepareVoices(int generation);
    void RestartVoices(int generation);
    void AdvanceVoices() override;
    void MakeVoiceRoom() override;
    void NotifyPreCompileListeners();
    // Every wireless transmitter of the schematic finds its receivers again.
    void RefreshWirelessLinks();
    // Every preset manager takes its program count and current program
    // again (a preset component's order or editing changed).
    void RefreshPresetManagers();

    // The output whose routine the audio paths run.
    // The VST output, else the ASIO output while ASIO runs, else the
    // DirectSound output while its stream runs.
    IAudioOutputProcessing* GetActiveOutput() const;
    bool IsCompiled() const { return m_compiled.load(); }
    // Set while a poly sound process is compiled: value outputs then take
    // poly offsets.
    void SetCompilingPolyProcess(bool compiling) { m_compilingPoly = compiling; }
    bool IsCompilingPolyProcess() const { return m_compilingPoly.load(); }
    // What stream code generation asks of this engine (the test stand-in
    // registered for it takes precedence, see GetStreamEngine).
    IStreamEngine& GetStreamSide() override;
    IEngineListeners& GetListenerSide() override;

    // ---- Host audio ports ----------------------------------------------------
    // The VST audio components register themselves; forgetting clears a
    // slot only when it holds the given component. Both under EngineMutex.
    void SetVstInput(CInstStreamVstInput* input);
    void ForgetVstInput(CInstStreamVstInput* input);
    void SetVstOutput(CInstStreamVstOutput* output);
    void ForgetVstOutput(CInstStreamVstOutput* output);
    // An output processing that takes no host buffers (engine tests).
    void SetVstOutput(IAudioOutputProcessing* output) { m_vstPorts.audioOutput = output; }
    void ForgetVstOutput(IAudioOutputProcessing* output);
    // One host input (output) pin: creates the VST audio input (output)
    // component in the root module on first use, adds a mono channel with
    // the label and links it to target (from source). False when no
    // component or channel could be made.
    bool ConnectVstAudioInput(CConnectorIn* target, const CString& label);
    bool ConnectVstAudioOutput(CConnectorOut* source, const CString& label);
    // The host's MIDI pins: the VST MIDI input (output) component, made on
    // first use at (1, 10) in the root module and labelled, linked from its
    // output 0 to target (from source to its input 0). False when the
    // component cannot be made.
    bool ConnectVstMidiInput(CConnectorIn* target, const CString& label);
    bool ConnectVstMidiOutput(CConnectorOut* source, const CString& label);
    // The MIDI components register and unregister themselves.
    void SetVstMidiInput(CInst* input) { m_vstPorts.midiInput = input; }
    void ForgetVstMidiInput(CInst* input);
    void SetVstMidiOutput(CInst* output) { m_vstPorts.midiOutput = output; }
    void ForgetVstMidiOutput(CInst* output) override;
    bool HasVstMidiInput() const { return m_vstPorts.midiInput != nullptr; }
    bool HasVstMidiOutput() const { return m_vstPorts.midiOutput != nullptr; }
    int GetVstOutputChannelCount() const;
    // Stops the active output's routines until the next compile or relink:
    // a component whose memory they reach is leaving.
    void InvalidateSoundCode();
    // The host's input channel count after a speaker arrangement.
    void SetVstInputChannelLimit(int channels);

    // ---- Audio drivers (IAudioDriverEngine, SynthDevices.cpp) ----------------
    void SetAsioInput(CInstStreamAsioIn* input) override;
    void ForgetAsioInput(CInstStreamAsioIn* input) override;
    void SetAsioOutput(CInstStreamAsioOut* output) override;
    void ForgetAsioOutput(CInstStreamAsioOut* output) override;
    CInstStreamAsioIn* GetAsioInput() const override { return m_asioInput; }
    CInstStreamAsioOut* GetAsioOutput() const override { return m_asioOutput; }
    void StartAsio(bool useInputSelection) override;
    void StopAsio(bool resetSelectors) override;
    // The driver asked to be reset (its block size changed or its server
    // went): when this engine plays through it, the driver is closed and
    // opened again with the same choice and the sample rate read again.
    void ResetAsio();
    bool HasAsioSelection() const override;
    int GetAsioDeviceIndex() const override;
    void RenderAsioBlock(float* const* inputs, float* const* outputs, int frames, int inputCount,
                         int outputCount) override;
    void SetDirectSoundInput(CInstStreamDirectSoundIn* input) override;
    void ForgetDirectSoundInput(CInstStreamDirectSoundIn* input) override;
    void SetDirectSoundOutput(CInstStreamDirectSoundOut* output) override;
    void ForgetDirectSoundOutput(CInstStreamDirectSoundOut* output) override;
    CInstStreamDirectSoundIn* GetDirectSoundInput() const override { return m_directSoundInput; }
    CInstStreamDirectSoundOut* GetDirectSoundOutput() const override { return m_directSoundOutput; }
    void StartDirectSound() override;
    void StopDirectSound(bool resetSelectors) override;
    bool HasDirectSoundSelection() const override;
    int GetDirectSoundInIndex() const override;
    int GetDirectSoundOutIndex() const override;
    void RenderDirectSoundInput(const short* samples, int frames) override;
    void RenderDirectSoundBlock(short* samples, int frames) override;

    // ---- Ids -------------------------------------------------------------
    // Run-time ids: NewRunTimeId and GetRunTimeIdCounter (IModelEngine).
    // The next synchronisation id for modules that no module of the tree
    // carries; 0, reported, when every id from 1 to 0x7FFE is taken.
    WORD NextUniqueId();

    // ---- Sample rate and host time ----------------------------------------
    float GetSampleRate() const override { return m_sampleRate.load(); }
    // False when the rate is unchanged (and not forced) or a driver refused it.
    bool SetSampleRate(float rate, bool force);
    void RefreshSampleRate(bool force) override;
    void SetTempoFactor(double beatsPerSample) { m_beatsPerSample = beatsPerSample; }
    double GetTempoFactor() const { return m_beatsPerSample.load(); }
    // The scheduler's clock: the time stamp for new timed events.
    double GetEngineTime() const override { return m_scheduler->GetClock(); }

    // ---- Relays to the plug-in (nothing without a plug-in interface) ------
    void SetPluginInterface(IVstPlugin* plugin) { m_plugin = plugin; }
    IVstPlugin* GetPluginInterface() const { return m_plugin; }
    void SetInitialDelay(int samples);
    void BeginEndParameterEdit(int index, bool begin);
    void SetParameterAutomated(int index, float value);
    void SendMidiToHost(const CMidiMessage& message) override;
    void SetModified(bool modified);
    bool IsModified() const { return m_modified; }

    // ---- Scheduling --------------------------------------------------------
    void ScheduleEvent(std::unique_ptr<CTimedEventBase> event) override;
    void ScheduleGuiEvent(std::unique_ptr<CTimedEventBase> event) override;
    void CancelEventsOf(const ITimedEventTarget* component, bool discard);
    CTimedEventScheduler& GetScheduler() { return *m_scheduler; }
    CSynthRunState& GetRunState() { return *m_runState; }

    // ---- Listener registries ----------------------------------------------
    // One registry per listener kind (SynthListenerKinds); a listener
    // already there stays once and null is refused. The registries the audio
    // paths walk (stream end points, buffered inputs) change under
    // EngineMutex, and a stream end point that leaves stops the sound code,
    // which may write into it by address.
    template <class I>
    void AddListener(I* listener);
    template <class I>
    void RemoveListener(I* listener);
    template <class I>
    const CListenerRegistry<I>& GetListeners() const
    {
        return std::get<CListenerRegistry<I>>(m_listeners);
    }

    void NotifyAudioDevicesChanged() override;
    void NotifyAudioDriverChanged();
    void NotifyMainSoundProcessListeners();
    void BroadcastBlockRendered(int count);
    void BroadcastBlockStart(int count) override;
    void BroadcastBlockEnd(int count) override;
    void NotifyBufferedInputs(int count);
    void NotifyMidiInputListeners();
    void NotifyMidiOutputListeners();

    // ---- The component model's engine (IModelEngine) ---------------------------
    bool IsClosing() const override { return m_closing.load(); }
    void SetClosing(bool closing) { m_closing = closing; }
    TriggerLimitMode GetTriggerLimitMode() const override;
    // The "Trigger Limit" setting (TriggerLimitModeForSetting) into the run state.
    void SetTriggerLimitMode(int setting);
    bool IsModuleAnimationOn() const override;
    int GetModuleAnimationSpeed() const override;
    void RaiseMultiLinkTriggerDepth() override { ++m_multiLinkTriggerDepth; }
    void LowerMultiLinkTriggerDepth() override { --m_multiLinkTriggerDepth; }
    int GetMultiLinkTriggerDepth() const override { return m_multiLinkTriggerDepth; }
    bool IsLoading() const override { return m_loading; }
    void SetLoading(bool loading) override { m_loading = loading; }
    void QueueForInit(CInst* component) override { m_initQueue.push_back(component); }
    const std::vector<CInst*>& GetInitQueue() const { return m_initQueue; }
    void ClearInitQueue() { m_initQueue.clear(); }
    void SuspendRedraws() override { ++m_redrawSuspendCount; }
    void ResumeRedraws() override { --m_redrawSuspendCount; }
    int GetRedrawSuspendCount() const override { return m_redrawSuspendCount.load(); }
    CMutex& GetArrayMutex() override { return m_arrayMutex; }
    void LockAudio() override;
    void UnlockAudio() override;
    CInstCustom* GetRootModule() const override { return m_rootModule.get(); }
    CInstCustom* GetViewedModule() const override { return m_viewedModule; }
    CProgressCounter* GetProgressCounter() const override { return m_progressCounter; }
    void SetProgressCounter(CProgressCounter* counter) override { m_progressCounter = counter; }
    void SetViewedModule(CInstCustom* module) { m_viewedModule = module; }
    bool IsExportFilterRaised() const override { return m_exportFilter.load(); }
    void SetExportFilter(bool raised) { m_exportFilter = raised; }
    void ForgetDirtyModule(CInst* component) override;

    // ---- Brackets' counts ------------------------------------------------------
    // While above 0 the audio paths output silence.
    bool IsBusy() const override { return m_busyCount.load() > 0; }
    int GetBusyCount() const { return m_busyCount.load(); }
    // Silences the audio paths without a change bracket (a chunk being read).
    void RaiseBusyCount() { ++m_busyCount; }
    void LowerBusyCount();
    // Rebuild and RefreshAll wait while raised. Counted, so that only the
    // outermost of nested brackets (or the plug-in's load) ends it.
    void SuspendRebuilds() { ++m_rebuildSuspendCount; }
    void ResumeRebuilds();
    bool IsRebuildSuspended() const { return m_rebuildSuspendCount.load() > 0; }
    int GetBracketsWithoutRebuild() const { return m_bracketsWithoutRebuild.load(); }

    // ---- View services (SynthView.cpp) ---------------------------------------------
    // The window attached to this engine (borrowed; null without one).
    void SetSchematicView(ISchematicView* view) { m_schematicView = view; }
    ISchematicView* GetSchematicView() const { return m_schematicView; }
    // The embedding program's host-window object (borrowed; null without one).
    void SetHostWindow(IHostWindow* host) { m_hostWindow = host; }
    IHostWindow* GetHostWindow() const { return m_hostWindow; }
    HWND GetViewWindow() const override;
    CInst* GetMouseSource() const override { return m_mouseSource; }
    void SetMouseSource(CInst* source) override { m_mouseSource = source; }
    CInst* GetFocusComponent(bool second) const override { return m_focusComponents[second ? 1 : 0]; }
    // The editor names the pair it compares; null clears a slot.
    void SetFocusComponent(bool second, CInst* component) { m_focusComponents[second ? 1 : 0] = component; }
    // Through the attached window; nothing without one.
    void RecordStateChange(CInst* component, std::unique_ptr<CStateData> state) override;
    CBitmapTable* GetBitmapTable() override { return m_bitmapTable.get(); }
    bool AreBitmapTableRefsEnabled() const override { return m_bitmapTableRefs; }
    // Off while a module is copied or written to a module file.
    void SetBitmapTableRefsEnabled(bool enabled) { m_bitmapTableRefs = enabled; }
    // ISoundEngine: at once on the GUI thread, queued from elsewhere.
    void InvalidateView(CInst* component = nullptr, bool useRect = false, RECT rect = RECT{},
                        bool navigatorByPreference = false, bool navigatorAll = false) override;
    void InvalidateConnectors(CInst* component, bool widened, bool navigatorByPreference);
    // Any thread: queues a rectangle (grid units, relative to the module) for
    // the next flush; an empty one queues the whole module.
    void AddDirtyRect(CInst* module, const RectF& rect, bool merge) override;
    void FlushViewUpdates() override;
    void RedrawModuleRect(CInst* component, const RectF& rect);
    void FocusModule(CInstCustom* module);
    void FocusViewAndPump(CInstCustom* module);
    void CaptureMouse();
    // Mouse components that capture the mouse join the list; the window
    // releases them all on a left-button release.
    void AddMouseCapture(CInst* component);
    // The component gives the mouse up: it leaves the list, and the engine
    // has no capturing component any more.
    void RemoveMouseCapture(CInst* component);
    void ReleaseMouseCaptures();
    CInst* GetCapturingComponent() const { return m_capturingComponent; }
    // A module GUI port changed its panel's size: the plug-in's editor
    // follows when the port shows the plug-in's top module.
    void ResizeToModuleGui(CInst* port) override;
    void ClearSyncIds();
    // The editor windows' cycle through synchronised copies.
    CEditorNavigationState& GetEditorNavigation() { return m_editorNavigation; }
    // The editor-open state; the editor-open components hear of each change.
    void SetEditorOpen(bool open);
    bool IsEditorOpen() const { return m_editorOpen.load(); }
    void LockView() override { m_viewMutex.Lock(); }
    void UnlockView() override { m_viewMutex.Unlock(); }
    CMutex& GetViewMutex() { return m_viewMutex; }
    bool IsPlainDrawing() const override { return m_plainDrawing; }
    void SetPlainDrawing(bool plain) { m_plainDrawing = plain; }

    // ---- Code components (ISoundEngine) ---------------------------------------
    bool KeepsStreamCodeSources() const override { return !m_dropStreamCodeSource.load(); }
    void SetStageNumbersUpgraded() override;
    bool CompilesAsYouType() const override;
    void RecordCodeEdit(CInst* component, HWND editor, const CMultiLineStateData& before,
                        const CMultiLineStateData& after) override;

    // ---- Rendering (the plug-in's audio paths) --------------------------------
    // One host block: without a VST output component the buffers stay as
    // they are; while busy or not compiled the block's range is silence.
    void Render(float** inputs, float** outputs, int offset, int count, bool replacing);
    void RenderSamples(float** outputs, int offset, int count, bool replacing) override;
    // Once generated sound code has crashed: builds the report text (once)
    // with the routine's listing around the faulting instruction.
    void CheckGeneratedCodeCrash();
    CString GetCrashReportText() const override;

    // ---- Other stores ----------------------------------------------------------
    CExeExportTargets* FindExeExportSettings(CInst* module);
    void SetExeExportSettings(CInst* module, const CExeExportTargets& settings);
    void EraseExeExportSettings(CInst* module);
    CVstExportTargets* FindVstExportSettings(CInst* module);
    void SetVstExportSettings(CInst* module, const CVstExportTargets& settings);
    void EraseVstExportSettings(CInst* module);
    CString GetDefaultFileFolder() const;
    void SetSchematicLocation(const CString& path) { m_schematicLocation = path; }
    const CString& GetSchematicLocation() const { return m_schematicLocation; }
    CCpuMeter& GetCpuMeter() override { return *m_cpuMeter; }

    // The host's sample position; the plug-in object writes it, the stream
    // side reads and advances it on the audio thread.
    std::atomic<int> m_hostSamplePosition{0};
    // Set by the plug-in object: code components keep no source texts once
    // their code is built.
    std::atomic<bool> m_dropStreamCodeSource{false};
    // While raised, no redraw reaches the window.
    std::atomic<bool> m_redrawsOff{false};

private:
    template <class I>
    CListenerRegistry<I>& Listeners()
    {
        return std::get<CListenerRegistry<I>>(m_listeners);
    }
    void StopDirectSoundStream();
    // The CPU meter's share of one driver block that began at start.
    void MeasureBlock(std::chrono::steady_clock::time_point start, int frames);
    template <class Call>
    void WithPluginInterface(Call call)
    {
        if (m_plugin)
            call(*m_plugin);
    }

    SynthOwnerInterface* m_owner; // borrowed: the object that created the engine

    // Lock order: EngineMutex.h.
    CMutex m_mutex;      // pausing and resuming the audio drivers
    CMutex m_viewMutex;  // drawing and the central tickers
    CMutex m_arrayMutex; // element-wise sums of several float-list links

    bool m_plainDrawing = false; // set by the editor, read while drawing (GUI thread)

    std::map<CInst*, std::unique_ptr<CExeExportTargets>> m_exeExportSettings;
    std::map<CInst*, std::unique_ptr<CVstExportTargets>> m_vstExportSettings;
    CInstCustom* m_viewedModule = nullptr; // borrowed; the root module at first
    IVstPlugin* m_plugin = nullptr;        // borrowed

    CSyncIdCounter m_syncIds;
    CEditorNavigationState m_editorNavigation; // GUI thread
    std::unique_ptr<CCpuMeter> m_cpuMeter;
    std::set<CInst*> m_dirtyModules; // under the run state's mutex

    std::atomic<float> m_sampleRate{kDefaultSampleRate};
    std::atomic<double> m_beatsPerSample{0.0};
    std::atomic<bool> m_loading{false};
    bool m_modified = false;
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_compiled{false};
    std::atomic<bool> m_exportFilter{false};
    std::vector<CInst*> m_initQueue; // borrowed

    std::atomic<int> m_busyCount{0};
    std::atomic<int> m_rebuildSuspendCount{0};
    std::atomic<int> m_redrawSuspendCount{0};
    std::atomic<int> m_bracketsWithoutRebuild{0};
    int m_multiLinkTriggerDepth = 0; // per wave; a wave never crosses threads

    ISchematicView* m_schematicView = nullptr; // borrowed; the window attached to this engine
    IHostWindow* m_hostWindow = nullptr;       // borrowed; see SetHostWindow
    CInst* m_mouseSource = nullptr;            // borrowed; the view source of the mouse event being handled
    CInst* m_focusComponents[2] = {};          // borrowed; the pair the editor compares, dropped as they leave
    InstList m_mouseCaptures;                  // borrowed
    CInst* m_capturingComponent = nullptr;     // borrowed; the last to capture the mouse
    std::atomic<bool> m_editorOpen{true};
    CString m_schematicLocation;
    std::unique_ptr<CBitmapTable> m_bitmapTable; // the schematic's shared images
    bool m_bitmapTableRefs = true;
    CProgressCounter* m_progressCounter = nullptr;            // borrowed; lives on the exporter's stack
    CVstPortSlots m_vstPorts;                                 // the audio slots under EngineMutex
    CInstStreamAsioIn* m_asioInput = nullptr;                 // borrowed; under EngineMutex
    CInstStreamAsioOut* m_asioOutput = nullptr;               // borrowed; under EngineMutex
    CInstStreamDirectSoundIn* m_directSoundInput = nullptr;   // borrowed; under EngineMutex
    CInstStreamDirectSoundOut* m_directSoundOutput = nullptr; // borrowed; under EngineMutex
    std::atomic<bool> m_compilingPoly{false};
    CString m_crashText;

    // Every registry holds borrowed pointers: a listener leaves before it dies.
    SynthListenerKinds::Registries m_listeners;
    CTeachingGoals m_teachingGoals;
    std::unique_ptr<CSynthMidiDevices> m_midiDevices;

    // Created before the root module and destroyed after it; the scheduler
    // last of all, since the run state's users may still schedule.
    std::unique_ptr<CSynthStreamSide> m_streamSide;
    std::unique_ptr<CSynthListenerSide> m_listenerSide;
    std::unique_ptr<CTimedEventScheduler> m_scheduler;
    std::unique_ptr<CSynthRunState> m_runState;
    std::unique_ptr<CInstCustom> m_rootModule;
};

template <class I>
void CSynth::AddListener(I* listener)
{
    if constexpr (kWalkedByAudio<I>) {
        CEngineLock lock;
        Listeners<I>().Add(listener);
    } else {
        Listeners<I>().Add(listener);
    }
}

template <class I>
void CSynth::RemoveListener(I* listener)
{
    if constexpr (kWalkedByAudio<I>) {
        CEngineLock lock;
        if constexpr (std::is_same_v<I, IStreamEndPoint>)
            if (Listeners<I>().Contains(listener))
                InvalidateSoundCode();
        Listeners<I>().Remove(listener);
    } else {
        Listeners<I>().Remove(listener);
    }
}
