#pragma once

// CVst2Synth: the VST 2 plug-in. It reads the plug-in header and the
// schematic from the stream the library entry left waiting, owns the engine
// that runs the schematic, binds the schematic module's connectors to the
// host's audio and MIDI pins by connector type, and answers the host's
// dispatcher. Its audio side (events, blocks, host time, MIDI to the host)
// is in Vst2SynthAudio.cpp and Vst2SynthTime.cpp.
//
// Threads: construction and the dispatcher's GUI-side opcodes run on the
// library's GUI thread (dispatcher() moves them there); processReplacing,
// process and effProcessEvents stay on the host's audio thread.
//
// Programs, parameters and chunks go to the schematic module's preset
// manager (named by the header); without one they answer with defaults.
// setParameter and getParameter come straight from the host, on any of its
// threads, and hold EngineMutex: a set runs the schematic's triggers and
// changes the values a block reads (the parameter's own value among them),
// so it comes between two blocks, and a block renders with one value from
// start to end. The parameter guard only stops echoes.

#include "engine/ExportedModule.h"
#include "engine/HostMidiInQueue.h"
#include "engine/PluginInterface.h"
#include "model/BitmapTable.h"
#include "model/MidiMessage.h"
#include "platform/Archive.h"
#include "platform/CString.h"
#include "platform/Clock.h"
#include "platform/vst/AudioEffectX.h"
#include "platform/vst/VstEventBlock.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CSynth;
class CEmbeddedLibraries;
class CInstPresetManager;
class CInstCustom;
class CConnectorIn;
class CConnectorOut;

class CVst2Synth : public AudioEffectX, public IVstPlugin, public SynthOwnerInterface {
public:
    static constexpr WORD kHeaderFileVersion = kExportedModuleFileVersion;
    // The plug-in's schematic module: type id 0, at 10, 10 in the root module.
    static constexpr short kSchematicModuleTypeId = kExportedModuleTypeId;
    static constexpr int kSchematicModulePosition = kExportedModulePosition;
    // The components the header's two paths name.
    static constexpr short kPresetManagerTypeId = 190;
    static constexpr short kDelayCompensationTypeId = 453;
    // The time information asked of the host: time signature, bars, tempo,
    // PPQ position and the two low bits.
    static constexpr VstInt32 kTimeInfoFilter = 0x2E03;
    // close waits at most this long for busy about-to-close listeners,
    // pumping up to this many queued timer messages per round.
    static constexpr DWORD kCloseTimeLimitMs = 5000;
    static constexpr int kCloseMessagesPerRound = 10;

    // Reads the waiting schematic stream; counts of 0 become 1 for the host.
    // clock is the engine's time source (tests script it); it outlives the plug-in.
    CVst2Synth(audioMasterCallback host, VstInt32 programCount, VstInt32 parameterCount,
               IClock& clock = GetSystemClock());
    ~CVst2Synth() override;

    // Runs the GUI-side opcodes on the library's GUI thread. No exception
    // leaves it.
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    // Header fields 1 to 21 and the schematic module (field 19).
    void ReadPluginHeader(CArchive& ar);

    // --- Dispatcher operations ------------------------------------------------
    void close() override;
    void suspend() override;
    void resume() override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    VstInt32 getProgram() override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    bool canParameterBeAutomated(VstInt32 index) override;
    bool string2parameter(VstInt32 index, char* text) override;
    bool getParameterProperties(VstInt32 index, VstParameterProperties* properties) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override;
    bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output) override;
    VstInt32 getAutomationState() override { return 4; }
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override { return m_vendorVersion; }
    int GetVendorVersion() override { return m_vendorVersion; }
    VstInt32 canDo(char* text) override;
    VstInt32 getPlugCategory() override { return m_plugCategory; }
    VstInt32 getVstVersion() override { return kVstVersion; }

    // --- Audio side (Vst2SynthAudio.cpp) ------------------------------------
    VstInt32 processEvents(VstEvents* events) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
    void process(float** inputs, float** outputs, VstInt32 frames) override;
    // Renders count samples from sample start of the block.
    virtual void RenderRange(float** inputs, float** outputs, int start, int count, bool replacing);
    void UpdateTimeInfo();
    void FlushMidiToHost();
    // Tells the host the reports of generated code posted since the last
    // block (CodeReportTag.h), from the audio thread as they come.
    void PassCodeReportsToHost();
    // Where in the running block MIDI sent now lies: 0 outside a block and
    // on any thread but the one running it.
    VstInt32 OffsetInBlock() const;

    // --- IVstPlugin: the engine's calls ---------------------------------------
    // Queues one message for the host; sent at the end of the block.
    void SendMidi(const CMidiMessage& message) override;
    void MuteOutput() override { m_outputMuted = true; }
    void UnmuteOutput() override { m_outputMuted = false; }
    void UpdateDisplay() override { updateDisplay(); }
    // Asks the host for the editor's size and gives the window the same.
    void ResizeEditor(int width, int height) override;
    void BeginEndParameterEdit(int index, bool begin) override;
    void SetParameterAutomated(int index, float value) override;
    void SetInitialDelay(int samples) override;

    // --- SynthOwnerInterface --------------------------------------------------
    void OnModifiedChanged(bool /*modified*/) override {}

    // --- What tests and the engine read ----------------------------------------
    CSynth* GetEngine() const { return m_engine.get(); }
    CInstCustom* GetSchematicModule() const { return m_schematicModule; }
    const CString& GetName() const { return m_name; }
    const CString& GetVendor() const { return m_vendor; }
    int GetInitialDelay() const { return m_initialDelay; }
    float GetPanelZoom() const { return m_panelZoom; }
    // The schematic's images, read from the header into the engine's table.
    CBitmapTable& GetBitmapTable();
    // The host's tempo in beats per sample, from the last time update.
    double GetTempoFactor() const { return m_tempoFactor; }
    int GetHostSamplePosition() const { return m_hostSamplePosition; }
    bool IsPlaying() const { return m_lastPlaying; }
    // Whether the engine has a VST MIDI input or output component: one for
    // the schematic module's MIDI pins, made while the host pins are bound.
    bool HasVstMidiInput() const;
    bool HasVstMidiOutput() const;

    // The plug-in objects of the process that were made whole and live.
    static int GetLiveInstanceCount();

protected:
    // One message from the host into the schematic.
    virtual void ReceiveMidi(const CMidiMessage& message);

private:
    void Block(float** inputs, float** outputs, VstInt32 frames, bool replacing);
    void BindHostPins();
    // Zeros the block range of the host channels from firstChannel on.
    void ZeroOutputs(float** outputs, int start, int count, int firstChannel = 0);
    bool GetPinProperties(VstInt32 index, VstPinProperties* properties, bool input);
    // The schematic module's preset manager; null without one.
    CInstPresetManager* GetPresetManager() const;
    // A preset manager and programs in the header: the program operations act.
    bool HasPrograms() const;
    // The whole name of a host parameter; the opcodes cut it to their buffers.
    CString ParameterName(VstInt32 index) const;

    // Under EngineMutex: suspend and resume on the host's GUI side and the
    // time update on its audio thread all use them.
    bool m_resumePending = false;
    bool m_allSoundOffPending = false;
    double m_lastSampleRate = 0.0;
    // The time update's own, on the audio thread.
    bool m_lastPlaying = false;
    double m_lastTempo = 0.0;
    bool m_parameterGuard = false;          // stops echoes; under EngineMutex
    VstInt32 m_hostReceivesMidi = 0;        // the host's canHostDo answer: 1, 0 or -1
    unsigned m_codeReportsSeen = 0;         // reports of generated code passed to the host
    std::atomic<bool> m_outputMuted{false}; // written by the GUI thread
    short m_programCount = 0;
    short m_parameterCount = 0;
    CString m_name;
    CString m_vendor;
    CString m_hostProduct; // the host's product string, asked at construction
    float m_panelZoom = 1.0f;
    VstInt32 m_plugCategory = kPlugCategEffect;
    int m_initialDelay = 0;
    VstInt32 m_vendorVersion = 0;
    bool m_wavetablesWithoutCacheFiles = false;
    int m_codeSizeLimit = 0;
    int m_triggerLimitMode = 0;

    // The plug-in file's appended libraries, which the engine's DLL cache
    // borrows: shared with the file's other instances, and outlives the engine.
    std::shared_ptr<CEmbeddedLibraries> m_embeddedLibraries;
    IClock& m_clock; // borrowed: the engine's time source
    std::unique_ptr<CSynth> m_engine;
    CInstCustom* m_schematicModule = nullptr; // borrowed: lives in the engine's root module
    std::vector<CConnectorIn*> m_vstInputs;   // borrowed: the schematic module's
    std::vector<CConnectorOut*> m_vstOutputs;

    // Host time as the engine will read it.
    double m_tempoFactor = 0.0;
    int m_hostSamplePosition = 0;

    CHostMidiInQueue m_hostMidiInQueue; // audio thread only
    VstInt32 m_blockPosition = 0;               // audio thread: the samples of the block rendered so far
    VstInt32 m_blockFrames = 0;                 // audio thread: the block's length
    // Filled by whichever thread makes a component send MIDI to the host,
    // emptied by the audio thread's flush; a leaf lock (EngineMutex.h).
    std::mutex m_hostMidiOutMutex;
    std::vector<VstMidiEvent> m_hostMidiOutQueue;
    std::atomic<bool> m_hostMidiOutPending{false}; // set with the queue, read without the lock
    VstEventBlock m_lastEventBlock;                // audio thread; handed to the host, valid until the next flush

    VstSpeakerArrangement m_inputArrangement{};
    VstSpeakerArrangement m_outputArrangement{};
};
