#pragma once

// CSynth: the engine of one loaded schematic, one per plug-in instance. It
// owns the root module, the timed-event scheduler and the run state, keeps
// the registries through which components announce themselves, brackets
// every change of what the audio side reads (BeginChange / EndChange) so
// that audio stays silent and the sound code is compiled once at the end,
// and hands out the run-time ids that every propagation wave carries.
//
// Threads: the GUI thread changes the registries and runs the brackets; the
// audio paths read the busy count, the flags and the id counter without a
// lock, so those are atomics. Locks: see EngineMutex.h for their order.

#include "engine/ListenerRegistry.h"
#include "engine/PluginInterface.h"
#include "engine/SchedulerEngine.h"
#include "engine/SyncIdCounter.h"
#include "engine/SynthListeners.h"
#include "engine/TickerEngine.h"
#include "engine/TimedEventScheduler.h"
#include "model/InstTypes.h"
#include "platform/Sync.h"

#include <array>
#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CSynthRunState;
class CExeExportSettings;
class CVstExportSettings;
class CCpuMeter;
class IAudioOutputProcessing;
class CInstPresetManager;
class CInstWirelessOut;
class CInstVoicesToPoly;
class CInstKeyDown;
class CInstKeyUp;
class CInstAllTeachingGoal;
class CInstGoalProgress;
class CInstOptionSelector;
class ISchematicView;
class CProgressCounter;
class CConnectorIn;
class CConnectorOut;
class CInstStreamVstInput;
class CInstStreamVstOutput;
class CSynthStreamSide;
class IStreamEngine;

// One entry of the engine's MIDI input or output table.
struct CMidiDeviceEntry {
    CString name;
    CInst* owner = nullptr; // borrowed
    bool available = false;
};

// Set while the engine delivers one MIDI message into the schematic; view
// components read it to coalesce their redraws.
extern std::atomic<BYTE> DeferRedrawsFlag;

// Zeros samples offset .. offset + count - 1 of channels first .. end - 1
// (null buffers are skipped): the silence of the audio paths.
void ZeroChannels(float** outputs, int first, int end, int offset, int count);

class CSynth : public ISchedulerEngine, public ITickerEngine {
public:
    static constexpr int kMidiTableSize = 101;
    static constexpr float kDefaultSampleRate = 44100.0f;

    // clock drives the scheduler's 10 ms timer; tests pass a manual one.
    explicit CSynth(SynthOwnerInterface* owner = nullptr, IClock& clock = GetSystemClock());
    virtual ~CSynth();
    CSynth(const CSynth&) = delete;
    CSynth& operator=(const CSynth&) = delete;

    // A message from the host: all sound off for control change 120, then
    // the VST MIDI input component's, with redraws deferred meanwhile.
    void ReceiveMidi(const CMidiMessage& message);
    // The MIDI device layer calls it for every message of an opened input.
    virtual void ReceiveMidiFromDevice(int /*device*/, const CMidiMessage& /*message*/) {}

    // ---- Construction and teardown --------------------------------------
    // Tells every about-to-close listener, then pumps pending messages while
    // any of them is still busy.
    void NotifyAboutToClose();
    // Initialise of every component queued while loading, in queue order;
    // the queue and the loading flag stay as they are.
    void InitialiseLoadedComponents();
    void NotifyAfterLoad();

    // ---- Edit brackets ---------------------------------------------------
    void BeginChange(bool rebuildAtEnd, bool stopAudio, bool clearPolyCode);
    void EndChange(bool rebuildAtEnd, bool stopAudio, bool redraw, bool notifyPreCompile);

    // ---- Compiling -------------------------------------------------------
    void Rebuild();
    void RebuildAfterBusChange();
    void PrepareOutput(int generation);
    // False while the all-sound-off latch is set.
    bool AllSoundOff();
    void ClearRunStateFlag();
    void RefreshAll(bool rebuild, bool refreshWireless, bool refreshComponents);
    void ClearPolyCode();
    void PrepareVoices(int generation);
    void RestartVoices(int generation);
    void AdvanceVoices() override;
    void NotifyPreCompileListeners();
    void RefreshWirelessLinks();

    // The VST output, else a running driver's output (with the drivers).
    IAudioOutputProcessing* GetActiveOutput() const { return m_vstAudioOutput; }
    bool IsCompiled() const { return m_compiled.load(); }
    // Set while a poly sound process is compiled: value outputs then take
    // poly offsets.
    void SetCompilingPolyProcess(bool compiling) { m_compilingPoly = compiling; }
    bool IsCompilingPolyProcess() const { return m_compilingPoly.load(); }
    // What stream code generation asks of this engine (the test stand-in
    // registered for it takes precedence, see GetStreamEngine).
    IStreamEngine& GetStreamSide();

    // ---- Host audio ports ----------------------------------------------------
    // The VST audio components register themselves; forgetting clears a
    // slot only when it holds the given component. Both under EngineMutex.
    void SetVstInput(CInstStreamVstInput* input);
    void ForgetVstInput(CInstStreamVstInput* input);
    void SetVstOutput(CInstStreamVstOutput* output);
    void ForgetVstOutput(CInstStreamVstOutput* output);
    // An output processing that takes no host buffers (engine tests).
    void SetVstOutput(IAudioOutputProcessing* output) { m_vstAudioOutput = output; }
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
    void SetVstMidiInput(CInst* input) { m_vstMidiInput = input; }
    void ForgetVstMidiInput(CInst* input);
    void SetVstMidiOutput(CInst* output) { m_vstMidiOutput = output; }
    void ForgetVstMidiOutput(CInst* output);
    bool HasVstMidiInput() const { return m_vstMidiInput != nullptr; }
    bool HasVstMidiOutput() const { return m_vstMidiOutput != nullptr; }
    int GetVstOutputChannelCount() const;
    // Stops the active output's routines until the next compile or relink:
    // a component whose memory they reach is leaving.
    void InvalidateSoundCode();
    // The host's input channel count after a speaker arrangement.
    void SetVstInputChannelLimit(int channels);

    // ---- Ids -------------------------------------------------------------
    // The next run-time id; the counter also serves as the compile
    // generation. Atomic: the GUI, audio and device threads draw ids at once.
    int NewRunTimeId() { return static_cast<int>(m_runTimeIds.fetch_add(1, std::memory_order_relaxed) + 1); }
    int GetRunTimeIdCounter() const { return static_cast<int>(m_runTimeIds.load()); }
    // The next synchronisation id for modules; 0, reported, when every id
    // from 1 to 0x7FFE is carried by a module of the tree.
    WORD NextUniqueId();

    // ---- Sample rate and host time ----------------------------------------
    float GetSampleRate() const override { return m_sampleRate.load(); }
    // False when the rate is unchanged (and not forced) or a driver refused it.
    bool SetSampleRate(float rate, bool force);
    void RefreshSampleRate(bool force);
    void SetTempoFactor(double beatsPerSample) { m_beatsPerSample = beatsPerSample; }
    double GetTempoFactor() const { return m_beatsPerSample.load(); }
    // The scheduler's clock: the time stamp for new timed events.
    double GetEngineTime() const { return m_scheduler->GetClock(); }

    // ---- Relays to the plug-in (nothing without a plug-in interface) ------
    void SetPluginInterface(IVstPlugin* plugin) { m_plugin = plugin; }
    IVstPlugin* GetPluginInterface() const { return m_plugin; }
    void SetInitialDelay(int samples);
    void BeginEndParameterEdit(int index, bool begin);
    void SetParameterAutomated(int index, float value);
    void SendMidiToHost(const CMidiMessage& message);
    void SetModified(bool modified);
    bool IsModified() const { return m_modified; }

    // ---- Scheduling --------------------------------------------------------
    void ScheduleEvent(std::unique_ptr<CTimedEventBase> event);
    void ScheduleGuiEvent(std::unique_ptr<CTimedEventBase> event);
    void CancelEventsOf(const ITimedEventTarget* component, bool discard);
    CTimedEventScheduler& GetScheduler() { return *m_scheduler; }
    CSynthRunState& GetRunState() { return *m_runState; }

    // ---- Listener registries ----------------------------------------------
    void AddAboutToCloseListener(IAboutToCloseListener* listener) { m_aboutToClose.Add(listener); }
    void RemoveAboutToCloseListener(IAboutToCloseListener* listener) { m_aboutToClose.Remove(listener); }
    void AddAfterLoadListener(IAfterLoadListener* listener) { m_afterLoad.Add(listener); }
    void RemoveAfterLoadListener(IAfterLoadListener* listener) { m_afterLoad.Remove(listener); }
    void AddAudioDeviceListener(IAudioDeviceListener* listener) { m_audioDevice.Add(listener); }
    void RemoveAudioDeviceListener(IAudioDeviceListener* listener) { m_audioDevice.Remove(listener); }
    void NotifyAudioDevicesChanged();
    void NotifyAudioDriverChanged();
    void AddSampleRateListener(ISampleRateListener* listener) { m_sampleRateListeners.Add(listener); }
    void RemoveSampleRateListener(ISampleRateListener* listener) { m_sampleRateListeners.Remove(listener); }
    void AddMainSoundProcessListener(IMainSoundProcessListener* listener) { m_mainSoundProcess.Add(listener); }
    void RemoveMainSoundProcessListener(IMainSoundProcessListener* listener) { m_mainSoundProcess.Remove(listener); }
    void NotifyMainSoundProcessListeners();
    // The audio paths walk these two lists; changes take EngineMutex.
    void AddStreamEndPoint(IStreamEndPoint* endPoint);
    void RemoveStreamEndPoint(IStreamEndPoint* endPoint);
    void AddBufferedInput(IBufferedInput* input);
    void RemoveBufferedInput(IBufferedInput* input);
    void BroadcastBuildCode(int id, int stage, BYTE* destination, int& size);
    void BroadcastCodeGenerated(int id, int& counter);
    void BroadcastSoundProcessChanged(int id, CMonoSoundProcess* process);
    void BroadcastBlockRendered(int count);
    void BroadcastBlockStart(int count) override;
    void BroadcastBlockEnd(int count) override;
    void NotifyBufferedInputs(int count);
    void AddPreCompileListener(IPreCompileListener* listener) { m_preCompile.Add(listener); }
    void RemovePreCompileListener(IPreCompileListener* listener) { m_preCompile.Remove(listener); }
    void AddMidiInputListener(IMidiInputListener* listener) { m_midiInput.Add(listener); }
    void RemoveMidiInputListener(IMidiInputListener* listener) { m_midiInput.Remove(listener); }
    void NotifyMidiInputListeners();
    void AddMidiOutputListener(IMidiOutputListener* listener) { m_midiOutput.Add(listener); }
    void RemoveMidiOutputListener(IMidiOutputListener* listener) { m_midiOutput.Remove(listener); }
    void NotifyMidiOutputListeners();
    void AddKeyDownListener(CInstKeyDown* listener) { m_keyDown.Add(listener); }
    void RemoveKeyDownListener(CInstKeyDown* listener) { m_keyDown.Remove(listener); }
    void AddKeyUpListener(CInstKeyUp* listener) { m_keyUp.Add(listener); }
    void RemoveKeyUpListener(CInstKeyUp* listener) { m_keyUp.Remove(listener); }
    // The same manager may be listed twice (and is refreshed twice); null is refused.
    void AddPresetManager(CInstPresetManager* manager);
    void RemovePresetManager(CInstPresetManager* manager);
    void RefreshPresetManagers();
    void AddWirelessOut(CInstWirelessOut* transmitter) { m_wirelessOuts.Add(transmitter); }
    void RemoveWirelessOut(CInstWirelessOut* transmitter) { m_wirelessOuts.Remove(transmitter); }
    void AddVoicesToPoly(CInstVoicesToPoly* voices) { m_voicesToPoly.insert(voices); }
    void RemoveVoicesToPoly(CInstVoicesToPoly* voices) { m_voicesToPoly.erase(voices); }
    bool IsVoicesToPoly(CInstVoicesToPoly* voices) const { return m_voicesToPoly.count(voices) != 0; }
    const std::set<CInstVoicesToPoly*>& GetVoicesToPoly() const { return m_voicesToPoly; }
    void AddTeachingGoal(CInstAllTeachingGoal* goal) { m_teachingGoals.Add(goal); }
    void RemoveTeachingGoal(CInstAllTeachingGoal* goal) { m_teachingGoals.Remove(goal); }
    void AddEditorOpenComponent(CInst* component) { m_editorOpenComponents.Add(component); }
    void RemoveEditorOpenComponent(CInst* component) { m_editorOpenComponents.Remove(component); }

    // The registry that I's Register and Unregister reach.
    template <class I>
    const CListenerRegistry<I>& GetListeners() const
    {
        return RegistryOf(static_cast<I*>(nullptr));
    }

    // ---- State the component model reads and writes -------------------------
    bool IsClosing() const { return m_closing.load(); }
    void SetClosing(bool closing) { m_closing = closing; }
    // The run state's trigger-limit mode; 1 selects the high feedback limits.
    int GetTriggerLimitMode() const;
    void SetTriggerLimitMode(int mode);
    // Raised while an output with two or more links sends a trigger.
    void RaiseMultiLinkTriggerDepth() { ++m_multiLinkTriggerDepth; }
    void LowerMultiLinkTriggerDepth() { --m_multiLinkTriggerDepth; }
    int GetMultiLinkTriggerDepth() const { return m_multiLinkTriggerDepth; }
    // While a schematic loads, components that need it queue for Initialise.
    bool IsLoading() const { return m_loading; }
    void SetLoading(bool loading) { m_loading = loading; }
    void QueueForInit(CInst* component) { m_initQueue.push_back(component); }
    const std::vector<CInst*>& GetInitQueue() const { return m_initQueue; }
    void ClearInitQueue() { m_initQueue.clear(); }
    void SuspendRedraws() { ++m_redrawSuspendCount; }
    void ResumeRedraws() { --m_redrawSuspendCount; }
    int GetRedrawSuspendCount() const { return m_redrawSuspendCount.load(); }
    // Guards the element-wise sums of float lists.
    CMutex& GetArrayMutex() { return m_arrayMutex; }
    CInstCustom* GetRootModule() const { return m_rootModule.get(); }
    CInstCustom* GetViewedModule() const { return m_viewedModule; }
    // The counter of a running export, registered by the counter itself.
    CProgressCounter* GetProgressCounter() const { return m_progressCounter; }
    void SetProgressCounter(CProgressCounter* counter) { m_progressCounter = counter; }
    void SetViewedModule(CInstCustom* module) { m_viewedModule = module; }

    // Raised by the exporters: modules marked as left out of exports are
    // written as empty slots.
    bool IsExportFilterRaised() const { return m_exportFilter.load(); }
    void SetExportFilter(bool raised) { m_exportFilter = raised; }

    // A component left the schematic: drop it from the redraw bookkeeping.
    void ForgetDirtyModule(CInst* component);
    void SetFeedbackSeen() { m_feedbackSeen = true; }
    bool GetFeedbackSeen() const { return m_feedbackSeen.load(); }

    // ---- Brackets' counts ------------------------------------------------------
    // While above 0 the audio paths output silence.
    bool IsBusy() const override { return m_busyCount.load() > 0; }
    int GetBusyCount() const { return m_busyCount.load(); }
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
    // Redraws at once, on the GUI thread: the component (or the rectangle of
    // it, in window pixels before scrolling), else the whole view; then the
    // navigator as the flags and "Navigator Updates" ask. Other threads, and
    // a GUI thread that holds EngineMutex, queue the redraw instead.
    void InvalidateView(CInst* component = nullptr, bool useRect = false, RECT rect = RECT{},
                        bool navigatorByPreference = false, bool navigatorAll = false);
    void InvalidateConnectors(CInst* component, bool widened, bool navigatorByPreference);
    // Any thread: queues a rectangle (grid units, relative to the module) for
    // the next flush; an empty one queues the whole module.
    void AddDirtyRect(CInst* module, const RectF& rect, bool merge);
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
    void ResizeToModuleGui(CInst* port);
    void ClearSyncIds();
    // The editor-open state; the editor-open components hear of each change.
    void SetEditorOpen(bool open);
    bool IsEditorOpen() const { return m_editorOpen.load(); }
    void LockView() override { m_viewMutex.Lock(); }
    void UnlockView() override { m_viewMutex.Unlock(); }
    CMutex& GetViewMutex() { return m_viewMutex; }

    // ---- Rendering (the plug-in's audio paths) --------------------------------
    // One host block: without a VST output component the buffers stay as
    // they are; while busy or not compiled the block's range is silence.
    void Render(float** inputs, float** outputs, int offset, int count, bool replacing);
    void RenderSamples(float** outputs, int offset, int count, bool replacing) override;
    // One sample's worth of quarter notes onto the host's song position.
    void AdvanceSongPositionOneSample();
    // Once generated sound code has crashed: builds the report text (once)
    // with the routine's listing around the faulting instruction.
    void CheckGeneratedCodeCrash();
    CString GetCrashReportText() const;

    // ---- Other stores ----------------------------------------------------------
    CExeExportSettings* FindExeExportSettings(CInst* module);
    void SetExeExportSettings(CInst* module, const CExeExportSettings& settings);
    void EraseExeExportSettings(CInst* module);
    CVstExportSettings* FindVstExportSettings(CInst* module);
    void SetVstExportSettings(CInst* module, const CVstExportSettings& settings);
    void EraseVstExportSettings(CInst* module);
    CString GetDefaultFileFolder() const;
    void SetSchematicLocation(const CString& path) { m_schematicLocation = path; }
    const CString& GetSchematicLocation() const { return m_schematicLocation; }
    CCpuMeter& GetCpuMeter() { return *m_cpuMeter; }
    const std::array<CMidiDeviceEntry, kMidiTableSize>& GetMidiInputTable() const { return m_midiInputs; }
    const std::array<CMidiDeviceEntry, kMidiTableSize>& GetMidiOutputTable() const { return m_midiOutputs; }

    // Flags that the plug-in object, the editor and components set; read
    // on any thread.
    std::atomic<bool> m_dropStreamCodeSource{false};
    std::atomic<bool> m_redrawsOff{false};
    std::atomic<bool> m_editorOpen{true};
    std::atomic<bool> m_ready{true};
    std::atomic<bool> m_moduleGuiPreviewsOn{true};
    std::atomic<bool> m_exportFilter{false};
    std::atomic<bool> m_offsetCacheFlag{false};
    std::atomic<int> m_hostSamplePosition{0};
    std::array<BYTE, 256> m_keyStates{}; // 1 while the virtual key is held

private:
    const auto& RegistryOf(IAboutToCloseListener*) const { return m_aboutToClose; }
    const auto& RegistryOf(IAfterLoadListener*) const { return m_afterLoad; }
    const auto& RegistryOf(IAudioDeviceListener*) const { return m_audioDevice; }
    const auto& RegistryOf(ISampleRateListener*) const { return m_sampleRateListeners; }
    const auto& RegistryOf(IMidiInputListener*) const { return m_midiInput; }
    const auto& RegistryOf(IMidiOutputListener*) const { return m_midiOutput; }
    const auto& RegistryOf(IPreCompileListener*) const { return m_preCompile; }
    const auto& RegistryOf(IStreamEndPoint*) const { return m_streamEndPoints; }
    const auto& RegistryOf(IBufferedInput*) const { return m_bufferedInputs; }
    const auto& RegistryOf(IMainSoundProcessListener*) const { return m_mainSoundProcess; }

    template <class Call>
    void WithPluginInterface(Call call)
    {
        if (m_plugin)
            call(*m_plugin);
    }
    void PauseDrivers();
    void ResumeDrivers();

    SynthOwnerInterface* m_owner; // borrowed: the object that created the engine

    // Lock order: EngineMutex.h.
    CMutex m_mutex;      // pausing and resuming the audio drivers
    CMutex m_viewMutex;  // drawing and the central tickers
    CMutex m_arrayMutex; // element-wise sums of several float-list links

    std::map<CInst*, std::unique_ptr<CExeExportSettings>> m_exeExportSettings;
    std::map<CInst*, std::unique_ptr<CVstExportSettings>> m_vstExportSettings;
    CInstCustom* m_viewedModule = nullptr; // borrowed; the root module at first
    CInstCustom* m_editorModule = nullptr; // borrowed; the plug-in does not use it
    IVstPlugin* m_plugin = nullptr;        // borrowed

    CSyncIdCounter m_syncIds;
    std::atomic<unsigned int> m_runTimeIds{0};
    std::unique_ptr<CCpuMeter> m_cpuMeter;
    std::set<CInst*> m_dirtyModules; // under the run state's mutex

    std::atomic<float> m_sampleRate{kDefaultSampleRate};
    std::atomic<double> m_beatsPerSample{0.0};
    std::atomic<bool> m_loading{false};
    bool m_modified = false;
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_compiled{false};
    std::atomic<bool> m_feedbackSeen{false};
    std::vector<CInst*> m_initQueue; // borrowed
    InstList m_mouseCaptures;        // borrowed

    std::atomic<int> m_busyCount{0};
    std::atomic<int> m_rebuildSuspendCount{0};
    std::atomic<int> m_redrawSuspendCount{0};
    std::atomic<int> m_bracketsWithoutRebuild{0};
    int m_multiLinkTriggerDepth = 0; // per wave; a wave never crosses threads

    CInstOptionSelector* m_asioInputSelector = nullptr; // borrowed
    CInstOptionSelector* m_asioOutputSelector = nullptr;
    CInstOptionSelector* m_directSoundOutputSelector = nullptr;
    CInstOptionSelector* m_directSoundInputSelector = nullptr;
    ISchematicView* m_schematicView = nullptr; // borrowed; the window attached to this engine
    CInst* m_capturingComponent = nullptr;
    CString m_schematicLocation;
    CProgressCounter* m_progressCounter = nullptr;        // borrowed; lives on the exporter's stack
    IAudioOutputProcessing* m_vstAudioOutput = nullptr;   // borrowed
    CInstStreamVstOutput* m_vstOutputComponent = nullptr; // borrowed; takes the host's buffers
    CInstStreamVstInput* m_vstAudioInput = nullptr;       // borrowed
    std::atomic<bool> m_compilingPoly{false};
    CInst* m_vstMidiInput = nullptr;
    CInst* m_vstMidiOutput = nullptr;
    CInstGoalProgress* m_goalProgress = nullptr;
    CString m_crashText;

    // Every registry holds borrowed pointers: a listener leaves before it dies.
    CListenerRegistry<CInstWirelessOut> m_wirelessOuts;
    CListenerRegistry<CInst> m_editorOpenComponents;
    std::vector<CInstPresetManager*> m_presetManagers;
    CListenerRegistry<CInstKeyUp> m_keyUp;
    CListenerRegistry<CInstKeyDown> m_keyDown;
    CListenerRegistry<IBufferedInput> m_bufferedInputs; // under EngineMutex
    CListenerRegistry<IPreCompileListener> m_preCompile;
    CListenerRegistry<CInstAllTeachingGoal> m_teachingGoals;
    CListenerRegistry<IAboutToCloseListener> m_aboutToClose;
    CListenerRegistry<IAfterLoadListener> m_afterLoad;
    CListenerRegistry<IAudioDeviceListener> m_audioDevice;
    CListenerRegistry<ISampleRateListener> m_sampleRateListeners;
    CListenerRegistry<IMainSoundProcessListener> m_mainSoundProcess;
    CListenerRegistry<IStreamEndPoint> m_streamEndPoints; // under EngineMutex
    std::set<CInstVoicesToPoly*> m_voicesToPoly;          // under EngineMutex
    CListenerRegistry<IMidiInputListener> m_midiInput;
    CListenerRegistry<IMidiOutputListener> m_midiOutput;
    std::array<CMidiDeviceEntry, kMidiTableSize> m_midiInputs{};
    int m_midiInputCount = 0;
    std::array<CMidiDeviceEntry, kMidiTableSize> m_midiOutputs{};
    int m_midiOutputCount = 0;

    // Created before the root module and destroyed after it; the scheduler
    // last of all, since the run state's users may still schedule.
    std::unique_ptr<CSynthStreamSide> m_streamSide;
    std::unique_ptr<CTimedEventScheduler> m_scheduler;
    std::unique_ptr<CSynthRunState> m_runState;
    std::unique_ptr<CInstCustom> m_rootModule;
};
