#include "engine/Vst2Synth.h"

#include "asm/CrashRecord.h"

#include "engine/PluginHeader.h"

#include "engine/AssemblerServices.h"
#include "engine/CodeSizeLimit.h"
#include "engine/EmbeddedLibraries.h"
#include "engine/ExportedModule.h"
#include "engine/InstVstDelayCompensation.h"
#include "engine/HostInformation.h"
#include "engine/PluginEntry.h"
#include "engine/PluginHeader.h"
#include "engine/PluginStream.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "sound/EngineListeners.h"
#include "sound/EngineMutex.h"
#include "sound/midi/InstMidiVstOutput.h"
#include "engine/SynthMidiDevices.h"
#include "engine/SynthRunState.h"
#include "engine/Vst2Editor.h"
#include "engine/WindowsTimer.h"
#include "engine/presets/InstPresetManager.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "model/ModuleRef.h"
#include "platform/DebugOutput.h"
#include "platform/GuiThread.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/TextException.h"
#include "platform/Time.h"
#include "sound/midi/MidiDevices.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>

namespace {

constexpr const char* kNoPrograms = "<no programs>";
constexpr const char* kNoParameters = "<no parameters>";
constexpr const char* kNoDisplay = "0.0";

// Opcodes a host sends from its audio thread; they stay on the calling thread.
constexpr VstInt32 kAudioThreadOpcodes[] = {
    effProcessEvents, effGetTailSize, effStartProcess, effStopProcess, effSetProcessPrecision,
};

// A parameter text for the host, cut to the buffer VST 2 hosts give the
// parameter opcodes; an empty text leaves the buffer as the host filled it.
void CopyParameterText(char* buffer, const CString& text)
{
    if (!text.IsEmpty())
        VstCopyText(buffer, text, kVstMaxParamStrLen);
}

bool IsAudioThreadOpcode(VstInt32 opcode)
{
    return std::find(std::begin(kAudioThreadOpcodes), std::end(kAudioThreadOpcodes), opcode)
           != std::end(kAudioThreadOpcodes);
}

// The canDo table: the answer, or the engine component it depends on.
// Hosts give a plug-in MIDI ports for the two event texts, so a schematic
// without MIDI pins declares no events either way.
enum class CanDoAnswer { Yes, IfMidiIn, IfMidiOut };
struct CanDoRow {
    std::string_view text;
    CanDoAnswer answer;
};
constexpr CanDoRow kCanDoTable[] = {
    {"receiveVstEvents", CanDoAnswer::IfMidiIn},  {"receiveVstMidiEvent", CanDoAnswer::IfMidiIn},
    {"sendVstMidiEvent", CanDoAnswer::IfMidiOut}, {"sendVstMidiEvents", CanDoAnswer::IfMidiOut},
    {"sendVstEvents", CanDoAnswer::IfMidiOut},    {"receiveVstTimeInfo", CanDoAnswer::Yes},
};

// The VST unique id of the first four bytes of text. Each byte counts as
// unsigned: widening a byte of 0x80 or above with its sign would fill the
// bytes above it with ones.
VstInt32 UniqueIdOf(const CString& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.GetString());
    return VstFourCC(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// The plug-in objects of the process that were made whole.
std::atomic<int> g_liveInstances{0};

} // namespace

CVst2Synth::CVst2Synth(audioMasterCallback host, VstInt32 programCount, VstInt32 parameterCount, IClock& clock)
    : AudioEffectX(host, programCount == 0 ? 1 : programCount, parameterCount == 0 ? 1 : parameterCount), m_clock(clock)
{
    CMemFile* stream = GetEmbeddedSchematicStream();
    if (stream == nullptr)
        throw CTextException("File corrupted!");
    ReadPluginStream(*stream, [this](CArchive& ar) { ReadPluginHeader(ar); });
    TakeEmbeddedSchematicStream(); // consumed; the next instance reads the file again

    BindHostPins();

    FinishExportedLoad(*m_engine);
    if (CInstPresetManager* manager = GetPresetManager())
        manager->BuildParameterTable();

    m_engine->ResumeRebuilds();
    m_engine->Rebuild();
    m_engine->NotifyAfterLoad();
    canProcessReplacing(true);
    if (HasPrograms()) {
        GetPresetManager()->SelectProgram(0, true, false);
        m_engine->AddDirtyRect(m_schematicModule, RectF(), true);
    }

    char product[kVstMaxProductStrLen] = {};
    char vendor[kVstMaxVendorStrLen] = {};
    getHostProductString(product);
    getHostVendorString(vendor);
    m_hostProduct = product;
    SetHostInformation(product, vendor, getHostVendorVersion());

    // A schematic with a front panel gets its editor, which registers itself.
    if (m_schematicModule->HasFrontPanelGui())
        new CVst2Editor(this, m_engine.get(), m_schematicModule);

    m_engine->ResumeRedraws();
    char receiveMidi[] = "receiveVstMidiEvent";
    m_hostReceivesMidi = canHostDo(receiveMidi);
    // Reports of other instances' code before this one began are not its own.
    m_codeReportsSeen = GeneratedCodeReportCount();
    programsAreChunks(true);
    if (sampleRate != m_lastSampleRate) {
        m_engine->SetSampleRate(sampleRate, false);
        m_lastSampleRate = sampleRate;
    }
    setInitialDelay(m_initialDelay);

    m_resumePending = true;
    m_allSoundOffPending = true;
    m_engine->GetScheduler().SetAudioDrivesClock(false);
    m_engine->GetMidiDevices().StartMidiDevices();
    ++g_liveInstances;
}

CVst2Synth::~CVst2Synth()
{
    // The editor's window goes first, so that nothing draws or ticks on a
    // half-destroyed engine.
    if (auto* editor = dynamic_cast<CVst2Editor*>(getEditor()); editor && editor->GetWindow())
        editor->GetWindow()->StopRenderTimer();
    setEditor(nullptr);
    std::unique_ptr<CSynth> engine;
    {
        CEngineLock lock;
        engine = std::move(m_engine);
    }
    engine.reset(); // with its root module and the schematic module in it
    m_schematicModule = nullptr;
    // The device tables serve every instance of the process: the last one
    // to close closes the devices.
    if (--g_liveInstances == 0) {
        CloseAllMidiInDevices();
        CloseAllMidiOutDevices();
    }
}

void CVst2Synth::ReadPluginHeader(CArchive& ar)
{
    CTimersSuspendedScope timersSuspended;

    CPluginHeader header;
    ReadPluginHeaderRecord(ar, header);
    m_programCount = header.programCount;
    m_parameterCount = header.parameterCount;
    m_name = header.name;
    m_vendor = header.vendor;
    m_vendorVersion = header.vendorVersion;
    m_codeSizeLimit = header.codeSizeLimit;
    m_triggerLimitMode = header.triggerLimitMode;
    const CString& uniqueIdText = header.uniqueId;
    m_wavetablesWithoutCacheFiles = header.wavetablesWithoutCacheFiles;
    WavetablesWithoutCacheFiles = m_wavetablesWithoutCacheFiles;
    SetCodeSizeLimit(m_codeSizeLimit);
    m_panelZoom = header.panelZoom;
    CPreferences::Get().m_rubyTimeout = header.rubyTimeout;

    if (header.synth) {
        isSynth(true);
        m_plugCategory = kPlugCategSynth;
    } else {
        m_plugCategory = kPlugCategEffect;
    }
    if (uniqueIdText.GetLength() >= 4)
        setUniqueID(UniqueIdOf(uniqueIdText));

    m_engine = std::make_unique<CSynth>(this, m_clock);
    m_engine->SetPluginInterface(this);
    m_engine->SuspendRebuilds();
    m_engine->SuspendRedraws();
    CInstCustom& root = *m_engine->GetRootModule();
    root.SetZoom(m_panelZoom); // the editor window is the front panel's size times it

    m_engine->GetBitmapTable()->Load(ar);

    // The DLLs appended to the library, found by name before any disk load.
    m_embeddedLibraries = ShareEmbeddedLibraries();
    AddEmbeddedLibraries(*m_engine, m_embeddedLibraries.get());

    m_engine->SetTriggerLimitMode(m_triggerLimitMode);
    m_engine->SetLoading(true);

    // The plug-in runs the code its components stored.
    m_schematicModule = ReadExportedModule(ar, *m_engine);

    // A path that leads to a component of another type is reported; one
    // that leads nowhere is not.
    ReadPresetManagerPath(ar, m_schematicModule);
    if (CInst* found = FindByPath(m_schematicModule, ReadComponentPath(ar))) {
        if (auto* delay = dynamic_cast<CInstVSTDelayCompensation*>(found))
            m_initialDelay = delay->GetLatency();
        else
            AfxMessageBox("Could not find delay compensation", MB_OK);
    }
}

// Host pins by connector type: Stream inputs and outputs become Mono, Mono
// connectors are audio pins, each linked to a channel of the engine's VST
// audio input or output component; Midi connectors the host's MIDI; other types
// stay unbound.
void CVst2Synth::BindHostPins()
{
    CInstCustom& module = *m_schematicModule;
    const auto labelOf = [](const CInst* port) { return port ? port->GetLabel() : CString(); };
    for (int i = 0; i < module.GetInputCount(); ++i) {
        if (module.GetInput(i)->GetType() == ctStream)
            module.SetInputType(static_cast<short>(i), ctMono);
        if (module.GetInput(i)->GetType() == ctMono) {
            m_vstInputs.push_back(module.GetInput(i));
            m_engine->ConnectVstAudioInput(module.GetInput(i), labelOf(module.GetInputPort(i)));
        }
        if (module.GetInput(i)->GetType() == ctMidi)
            m_engine->ConnectVstMidiInput(module.GetInput(i), labelOf(module.GetInputPort(i)));
    }
    for (int i = 0; i < module.GetOutputCount(); ++i) {
        if (module.GetOutput(i)->GetType() == ctStream)
            module.SetOutputType(static_cast<short>(i), ctMono);
        if (module.GetOutput(i)->GetType() == ctMono) {
            m_vstOutputs.push_back(module.GetOutput(i));
            m_engine->ConnectVstAudioOutput(module.GetOutput(i), labelOf(module.GetOutputPort(i)));
        }
        if (module.GetOutput(i)->GetType() == ctMidi)
            m_engine->ConnectVstMidiOutput(module.GetOutput(i), labelOf(module.GetOutputPort(i)));
    }
    setNumInputs(static_cast<VstInt32>(m_vstInputs.size()));
    setNumOutputs(static_cast<VstInt32>(m_vstOutputs.size()));
}

VstIntPtr CVst2Synth::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (IsAudioThreadOpcode(opcode))
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    VstIntPtr result = 0;
    try {
        GetGuiThread().RunSync([&] { result = AudioEffectX::dispatcher(opcode, index, value, ptr, opt); });
        // The object is gone after effClose: nothing of it is touched here.
        if (opcode == effClose)
            StopGuiThreadAfterClose();
    } catch (const std::exception& error) {
        OutputDebugStringA((std::string("Dispatcher call failed: ") + error.what()).c_str());
        result = 0;
    } catch (...) {
        OutputDebugStringA("Dispatcher call failed");
        result = 0;
    }
    return result;
}

int CVst2Synth::GetLiveInstanceCount()
{
    return g_liveInstances.load();
}

void CVst2Synth::close()
{
    if (!m_engine)
        return;
    const auto& listeners = m_engine->GetListeners<IAboutToCloseListener>().Items();
    for (IAboutToCloseListener* listener : listeners)
        listener->OnAboutToClose();
    const auto anyBusy = [&] {
        return std::any_of(listeners.begin(), listeners.end(),
                           [](IAboutToCloseListener* listener) { return listener->IsBusy(); });
    };
    // Busy listeners get the queued timer messages pumped, up to a time
    // limit: a listener that never finishes must not hang the host's close.
    CMessageLoop& loop = GetGuiLoop();
    const DWORD start = GetTickCount();
    while (anyBusy() && GetTickCount() - start < kCloseTimeLimitMs) {
        if (!loop.HasPending(WM_TIMER)) {
            Sleep(1);
            continue;
        }
        for (int i = 0; i < kCloseMessagesPerRound && loop.HasPending(WM_TIMER); ++i)
            loop.PumpOne(WM_TIMER);
    }
    if (anyBusy())
        OutputDebugStringA("Plug-in closed while a component was still busy");
}

void CVst2Synth::ResizeEditor(int /*width*/, int /*height*/)
{
    ERect* rect = nullptr;
    if (!getEditor() || !m_engine || !getEditor()->getRect(&rect) || !rect)
        return;
    sizeWindow(rect->right, rect->bottom);
    if (ISchematicView* window = m_engine->GetSchematicView())
        window->Resize(rect->right, rect->bottom);
}

// suspend and resume come from the host's GUI side and may overlap a block
// on its audio thread, which reads and writes the same pending flags and
// last sample rate while it takes the host's time: both sides hold
// EngineMutex for them.
void CVst2Synth::suspend()
{
    CEngineLock lock;
    m_resumePending = true;
    m_allSoundOffPending = true;
    // Until the host resumes, the scheduler's own timer runs the events.
    if (m_engine)
        m_engine->GetScheduler().SetAudioDrivesClock(false);
}

void CVst2Synth::resume()
{
    AudioEffectX::resume(); // asks the host for MIDI: no lock held across the call
    CEngineLock lock;
    if (m_resumePending && m_engine) {
        m_resumePending = false;
        m_engine->GetScheduler().SetAudioDrivesClock(true);
        if (sampleRate != m_lastSampleRate) {
            m_engine->SetSampleRate(sampleRate, false);
            m_lastSampleRate = sampleRate;
        }
    }
}

// --- Programs and parameters: the schematic module's preset manager ---------

CInstPresetManager* CVst2Synth::GetPresetManager() const
{
    return m_schematicModule ? dynamic_cast<CInstPresetManager*>(m_schematicModule->GetPresetManager()) : nullptr;
}

bool CVst2Synth::HasPrograms() const
{
    return GetPresetManager() && m_programCount > 0;
}

void CVst2Synth::setParameter(VstInt32 index, float value)
{
    CEngineLock lock;
    if (m_schematicModule == nullptr || m_parameterGuard)
        return;
    m_parameterGuard = true;
    if (CInstPresetManager* manager = GetPresetManager())
        manager->SetParameter(index, value);
    m_parameterGuard = false;
}

float CVst2Synth::getParameter(VstInt32 index)
{
    CEngineLock lock;
    CInstPresetManager* manager = GetPresetManager();
    return manager ? manager->GetParameterValue(index) : 0.0f;
}

VstInt32 CVst2Synth::getProgram()
{
    return HasPrograms() ? GetPresetManager()->GetCurrentProgram() : 0;
}

void CVst2Synth::setProgram(VstInt32 program)
{
    if (!HasPrograms())
        return;
    GetPresetManager()->SelectProgram(program, true, false);
    m_engine->AddDirtyRect(m_schematicModule, RectF(), true);
}

void CVst2Synth::setProgramName(char* name)
{
    if (HasPrograms() && name != nullptr)
        GetPresetManager()->RenameCurrentProgram(name, true);
}

void CVst2Synth::getProgramName(char* name)
{
    VstCopyText(name, HasPrograms() ? GetPresetManager()->GetCurrentProgramName() : CString(kNoPrograms),
                kVstMaxProgNameLen);
}

// The parameter texts, each cut to the buffer hosts give its opcode; an
// empty text leaves the host's buffer as it was.
void CVst2Synth::getParameterLabel(VstInt32 index, char* label)
{
    CInstPresetManager* manager = GetPresetManager();
    CopyParameterText(label, manager ? manager->GetParameterLabel(index) : CString(kNoParameters));
}

void CVst2Synth::getParameterDisplay(VstInt32 index, char* text)
{
    CInstPresetManager* manager = GetPresetManager();
    CopyParameterText(text, manager ? manager->GetParameterDisplay(index) : CString(kNoDisplay));
}

void CVst2Synth::getParameterName(VstInt32 index, char* text)
{
    CopyParameterText(text, ParameterName(index));
}

CString CVst2Synth::ParameterName(VstInt32 index) const
{
    CInstPresetManager* manager = GetPresetManager();
    return manager ? manager->GetParameterName(index) : CString(kNoParameters);
}

VstInt32 CVst2Synth::getChunk(void** data, bool isPreset)
{
    return HasPrograms() ? GetPresetManager()->GetChunk(data, isPreset) : 0;
}

VstInt32 CVst2Synth::setChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    CInstPresetManager* manager = GetPresetManager();
    return manager && manager->SetChunk(data, byteSize, isPreset) ? 1 : 0;
}

bool CVst2Synth::canParameterBeAutomated(VstInt32 index)
{
    CInstPresetManager* manager = GetPresetManager();
    return index >= 0 && manager && index < manager->GetParameterCount();
}

bool CVst2Synth::string2parameter(VstInt32 index, char* text)
{
    if (text != nullptr)
        setParameter(index, static_cast<float>(std::strtod(text, nullptr)));
    return true;
}

bool CVst2Synth::getParameterProperties(VstInt32 index, VstParameterProperties* properties)
{
    if (properties == nullptr)
        return false;
    std::memset(properties, 0, sizeof *properties);
    properties->stepFloat = 0.01f;
    properties->smallStepFloat = 0.001f;
    properties->largeStepFloat = 0.01f;
    properties->flags = kVstParameterUsesFloatStep;
    // The whole name: the record's label holds more than the name opcode.
    const CString name = ParameterName(index);
    VstCopyText(properties->label, name, kVstMaxLabelLen);
    VstCopyText(properties->shortLabel, name, kVstMaxShortLabelLen);
    return true;
}

bool CVst2Synth::getProgramNameIndexed(VstInt32, VstInt32 index, char* text)
{
    if (text == nullptr)
        return false;
    if (!HasPrograms()) {
        VstCopyText(text, kNoPrograms, kVstMaxProgNameLen);
        return false;
    }
    VstCopyText(text, GetPresetManager()->GetProgramName(index), kVstMaxProgNameLen);
    return index >= 0 && index < m_programCount;
}

void CVst2Synth::BeginEndParameterEdit(int index, bool begin)
{
    if (begin)
        beginEdit(index);
    else
        endEdit(index);
}

void CVst2Synth::SetParameterAutomated(int index, float value)
{
    if (m_parameterGuard)
        return;
    m_parameterGuard = true;
    setParameterAutomated(index, value);
    m_parameterGuard = false;
}

void CVst2Synth::SetInitialDelay(int samples)
{
    m_initialDelay = samples;
    setInitialDelay(samples);
}

// --- Pins, speakers, names, capabilities ------------------------------------

bool CVst2Synth::GetPinProperties(VstInt32 index, VstPinProperties* properties, bool input)
{
    const auto count = static_cast<VstInt32>(input ? m_vstInputs.size() : m_vstOutputs.size());
    if (properties == nullptr || index < 0 || index >= count)
        return false;
    // The label of the module's inner port that owns the connector.
    const CInst* port =
        input ? static_cast<const CInst*>(m_schematicModule->GetInputPort(m_vstInputs[index]->GetIndex()))
              : static_cast<const CInst*>(m_schematicModule->GetOutputPort(m_vstOutputs[index]->GetIndex()));
    const CString label = port ? port->GetLabel() : CString();
    // The fields not named here (short label, arrangement) are zero, not
    // whatever the host's record held.
    std::memset(properties, 0, sizeof *properties);
    VstCopyText(properties->label, label, kVstMaxLabelLen);
    properties->flags = kVstPinIsActive | (count > 1 ? kVstPinIsStereo : 0);
    return true;
}

bool CVst2Synth::getInputProperties(VstInt32 index, VstPinProperties* properties)
{
    return GetPinProperties(index, properties, true);
}

bool CVst2Synth::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    return GetPinProperties(index, properties, false);
}

bool CVst2Synth::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
{
    if (m_hostProduct.Find("WaveLab") < 0 || input == nullptr || output == nullptr)
        return false;
    if (!(input->numChannels < cEffect.numInputs || output->numChannels < cEffect.numOutputs))
        return false;
    if (input->numChannels != 2 || output->numChannels != 2)
        return false;
    CEngineLock lock;
    m_engine->SetVstInputChannelLimit(input->numChannels);
    setNumInputs(input->numChannels);
    setNumOutputs(output->numChannels);
    m_inputArrangement = *input;
    m_outputArrangement = *output;
    ioChanged();
    return true;
}

bool CVst2Synth::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
{
    if (input == nullptr || output == nullptr)
        return false;
    if (m_inputArrangement.numChannels >= 1 && m_outputArrangement.numChannels >= 1) {
        *input = &m_inputArrangement;
        *output = &m_outputArrangement;
        return true;
    }
    *input = nullptr;
    *output = nullptr;
    return false;
}

bool CVst2Synth::getEffectName(char* name)
{
    if (m_name.IsEmpty())
        return false;
    VstCopyText(name, m_name, kVstMaxEffectNameLen);
    return true;
}

bool CVst2Synth::getVendorString(char* text)
{
    if (m_vendor.IsEmpty())
        return false;
    VstCopyText(text, m_vendor, kVstMaxVendorStrLen);
    return true;
}

bool CVst2Synth::getProductString(char* text)
{
    if (m_name.IsEmpty())
        return false;
    VstCopyText(text, m_name, kVstMaxProductStrLen);
    return true;
}

bool CVst2Synth::HasVstMidiInput() const
{
    return m_engine && m_engine->HasVstMidiInput();
}

bool CVst2Synth::HasVstMidiOutput() const
{
    if (!m_engine)
        return false;
    // A MIDI output port of the schematic, or a MIDI-to-host component
    // anywhere inside it.
    CInstCustom* root = m_engine->GetRootModule();
    return m_engine->HasVstMidiOutput() || (root && root->FindComponentByType(CInstMidiVstOutput::kTypeId));
}

VstInt32 CVst2Synth::canDo(char* text)
{
    if (text == nullptr)
        return -1;
    for (const CanDoRow& row : kCanDoTable) {
        if (row.text != text)
            continue;
        switch (row.answer) {
        case CanDoAnswer::Yes: return 1;
        case CanDoAnswer::IfMidiIn: return HasVstMidiInput() ? 1 : -1;
        case CanDoAnswer::IfMidiOut: return HasVstMidiOutput() ? 1 : -1;
        }
    }
    return -1;
}

CBitmapTable& CVst2Synth::GetBitmapTable()
{
    return *m_engine->GetBitmapTable();
}
