// The engine's host audio: the VST audio components that stand for the
// host's pins, and one host block rendered through the VST output's
// compiled routine with the scheduler's events at their samples.

#include "engine/Synth.h"

#include "engine/InstMidiVstInput.h"
#include "asm/CrashRecord.h"
#include "asm/Disassembler.h"
#include "sound/EngineMutex.h"
#include "sound/PlaybackValues.h"
#include "engine/SynthStreamSide.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/MidiMessage.h"
#include "model/ModuleContents.h"
#include "sound/devices/InstStreamVstInput.h"
#include "sound/devices/InstStreamVstOutput.h"

#include <algorithm>
#include <cstdint>

namespace {

// Where the engine puts the components of the host's pins in the root module.
constexpr int kVstInputX = 1;
// The two audio components sit apart, input at x 1 and output at x 200. Both MIDI components are
// placed at the input position, because EnsureLabelledInRoot uses kVstInputX for either.
constexpr int kVstOutputX = 200;
constexpr int kVstPortY = 10;
constexpr short kVstMidiOutputType = 331;

// The component in slot, made in the root module with the label when the
// slot is empty; null when its type creates nothing.
CInst* EnsureLabelledInRoot(CInstCustom& root, CSynth* engine, CInst*& slot, short typeId, const CString& label)
{
    // An occupied slot is returned untouched, so the label of the first call stays when a later
    // call brings another one.
    if (slot == nullptr) {
        slot = root.GetContents().AddComponent(CreateComponentById(typeId, engine, &root, kVstInputX, kVstPortY));
        if (slot)
            slot->SetLabel(label);
    }
    return slot;
}

// Narrows a pointer to the 32-bit form in which the crash record's code start is compared.
DWORD AddressOf(const void* p)
{
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p));
}

// Links source to target inside the root module.
void LinkInRoot(CInstCustom& root, CConnectorOut* source, CConnectorIn* target)
{
    // Both ends are set before the root's contents receive the link; nothing here deletes it
    // afterwards.
    auto* link = new CLink(&root);
    link->SetFrom(source);
    link->SetTo(target);
    root.GetContents().AddLink(link);
}

} // namespace

// Silence for the block's range of each channel of the VST output; the
// accumulating form is zeroed as well, as the plug-in does while muted.
void ZeroChannels(float** outputs, int first, int end, int offset, int count)
{
    // With first 0, end 2, offset 64 and count 32, samples 64 to 95 of channels 0 and 1 become
    // zero. An end not above first clears nothing.
    if (outputs == nullptr || count <= 0)
        return;
    for (int channel = first; channel < end; ++channel)
        if (outputs[channel] != nullptr)
            std::fill(outputs[channel] + offset, outputs[channel] + offset + count, 0.0f);
}

IStreamEngine& CSynth::GetStreamSide()
{
    return *m_streamSide;
}

// ---- Host ports ----------------------------------------------------------------------

void CSynth::SetVstInput(CInstStreamVstInput* input)
{
    CEngineLock lock;
    m_vstPorts.audioInput = input;
}

void CSynth::ForgetVstInput(CInstStreamVstInput* input)
{
    CEngineLock lock;
    // A newer component may have taken the slot since, and a late farewell from the old one must
    // not clear it.
    if (m_vstPorts.audioInput != input)
        return;
    m_vstPorts.audioInput = nullptr;
    // The routine reads the component's channel table by address.
    InvalidateSoundCode();
}

void CSynth::InvalidateSoundCode()
{
    // ForgetVstInput and RemoveListener arrive here with the lock already held, so EngineMutex has
    // to be re-entrant. The audioOutput slot is used, not outputComponent, so that a processing
    // registered without a component is stopped too.
    CEngineLock lock;
    if (m_vstPorts.audioOutput)
        m_vstPorts.audioOutput->Invalidate();
}

void CSynth::SetVstOutput(CInstStreamVstOutput* output)
{
    CEngineLock lock;
    // Both slots name the same object: outputComponent serves the host buffers and the channel
    // count, audioOutput the routine and its invalidation. They are set and cleared together under
    // one lock so that they cannot disagree.
    m_vstPorts.outputComponent = output;
    m_vstPorts.audioOutput = output;
}

void CSynth::ForgetVstOutput(CInstStreamVstOutput* output)
{
    CEngineLock lock;
    if (m_vstPorts.outputComponent != output)
        return;
    m_vstPorts.outputComponent = nullptr;
    m_vstPorts.audioOutput = nullptr;
}

bool CSynth::ConnectVstAudioInput(CConnectorIn* target, const CString& label)
{
    // Tested first, so that a missing target leaves no unused component in the root module.
    if (target == nullptr)
        return false;
    CInstCustom& root = *m_rootModule;
    if (m_vstPorts.audioInput == nullptr)
        root.GetContents().AddComponent(
            CreateComponentById(CInstStreamVstInput::kTypeId, this, &root, kVstInputX, kVstPortY));
    // The new component enters the slot by registering itself through SetVstInput, so the slot,
    // not a return value, tells whether creation worked.
    if (m_vstPorts.audioInput == nullptr)
        return false;
    // Each call adds a channel of its own to the one shared component, and the label names that
    // channel.
    CConnectorOut* channel = m_vstPorts.audioInput->AddOutputChannel();
    if (channel == nullptr)
        return false;
    channel->SetName(label);
    LinkInRoot(root, channel, target);
    return true;
}

bool CSynth::ConnectVstAudioOutput(CConnectorOut* source, const CString& label)
{
    if (source == nullptr)
        return false;
    CInstCustom& root = *m_rootModule;
    if (m_vstPorts.outputComponent == nullptr)
        root.GetContents().AddComponent(
            CreateComponentById(CInstStreamVstOutput::kTypeId, this, &root, kVstOutputX, kVstPortY));
    if (m_vstPorts.outputComponent == nullptr)
        return false;
    CConnectorIn* channel = m_vstPorts.outputComponent->AddInputChannel();
    if (channel == nullptr)
        return false;
    channel->SetName(label);
    LinkInRoot(root, source, channel);
    return true;
}

bool CSynth::ConnectVstMidiInput(CConnectorIn* target, const CString& label)
{
    // A null target skips the creation altogether and falls through to the false return below.
    CInst* midi =
        target ? EnsureLabelledInRoot(*m_rootModule, this, m_vstPorts.midiInput, CInstMidiVstInput::kTypeId, label)
               : nullptr;
    CConnectorOut* source = midi ? midi->GetOutput(0) : nullptr;
    if (source == nullptr)
        return false;
    LinkInRoot(*m_rootModule, source, target);
    return true;
}

bool CSynth::ConnectVstMidiOutput(CConnectorOut* source, const CString& label)
{
    CInst* midi =
        source ? EnsureLabelledInRoot(*m_rootModule, this, m_vstPorts.midiOutput, kVstMidiOutputType, label) : nullptr;
    CConnectorIn* target = midi ? midi->GetInput(0) : nullptr;
    if (target == nullptr)
        return false;
    LinkInRoot(*m_rootModule, source, target);
    return true;
}

void CSynth::ForgetVstMidiInput(CInst* input)
{
    if (m_vstPorts.midiInput == input)
        m_vstPorts.midiInput = nullptr;
}

void CSynth::ForgetVstMidiOutput(CInst* output)
{
    if (m_vstPorts.midiOutput == output)
        m_vstPorts.midiOutput = nullptr;
}

int CSynth::GetVstOutputChannelCount() const
{
    // The host's output channels are the input connectors of the VST output component. A
    // processing registered without a component counts as 0.
    return m_vstPorts.outputComponent ? m_vstPorts.outputComponent->GetInputCount() : 0;
}

void CSynth::SetVstInputChannelLimit(int channels)
{
    CEngineLock lock;
    if (m_vstPorts.audioInput)
        m_vstPorts.audioInput->SetChannelLimit(channels);
}

// ---- Rendering -------------------------------------------------------------------------

void CSynth::Render(float** inputs, float** outputs, int offset, int count, bool replacing)
{
    // Remembered from the first locked section, since the final silence may be needed after the
    // output component has left.
    int channels = 0;
    {
        CEngineLock lock;
        if (m_vstPorts.outputComponent == nullptr)
            return;
        channels = m_vstPorts.outputComponent->GetInputCount();
        // A busy engine ends the block here: no host buffers are handed over and neither the
        // buffered inputs nor the block listeners hear of it.
        if (IsBusy()) {
            ZeroChannels(outputs, 0, channels, offset, count);
            return;
        }
        if (m_vstPorts.audioInput)
            m_vstPorts.audioInput->SetHostBuffers(inputs, offset, count);
    }
    // Runs between the two locked sections, so this method does not hold EngineMutex while the
    // buffered inputs are told.
    NotifyBufferedInputs(count);
    bool rendered = false;
    {
        CEngineLock lock;
        // The lock was released in between, so the component may have gone or lost its code; both
        // have to be checked again.
        if (m_vstPorts.outputComponent && m_vstPorts.outputComponent->IsCompiled()) {
            m_scheduler->SetAudioDrivesClock(true);
            m_scheduler->RunVstBlock(outputs, offset, count, replacing);
            rendered = true;
        }
    }
    BroadcastBlockRendered(count);
    // A change bracket may have begun after the first check. Whatever was rendered is then
    // overwritten with silence, as is a block that had no compiled routine.
    if (IsBusy() || !rendered)
        ZeroChannels(outputs, 0, channels, offset, count);
}

void CSynth::RenderSamples(float** outputs, int offset, int count, bool replacing)
{
    CEngineLock lock;
    if (m_vstPorts.outputComponent == nullptr)
        return;
    // The buffers must be set before Process, which is given only the range and the channel count.
    m_vstPorts.outputComponent->SetHostOutputs(outputs, replacing);
    m_vstPorts.outputComponent->Process(offset, count, m_vstPorts.outputComponent->GetInputCount());
}

// ---- MIDI from the host -----------------------------------------------------------------

std::atomic<BYTE> DeferRedrawsFlag{0};

void CSynth::ReceiveMidi(const CMidiMessage& message)
{
    DeferRedrawsFlag = 1;
    // The message still goes on to the MIDI input component afterwards. System exclusive messages
    // are excluded from the test.
    if (message.m_status == 0xB0 && message.m_data1 == 120 && !message.HasSysEx())
        AllSoundOff();
    // The slot holds a plain CInst; when it is empty or holds another class the cast gives null
    // and the message is not delivered.
    if (auto* input = dynamic_cast<CInstMidiVstInput*>(m_vstPorts.midiInput))
        input->ReceiveMidi(message);
    DeferRedrawsFlag = 0;
}

// ---- Crash report ----------------------------------------------------------------------------

namespace {

constexpr int kLinesBeforeCrash = 400;
constexpr int kLinesFromCrash = 60;
constexpr int kBytesBeforeCrash = 100;

} // namespace

void CSynth::CheckGeneratedCodeCrash()
{
    CString text;
    {
        CEngineLock lock;
        // The first report is kept: once there is text, later calls return without reading the
        // record.
        if (!m_crashText.IsEmpty())
            return;
        const GeneratedCodeCrashRecord record = GetGeneratedCodeCrashRecord();
        if (record.crashAddress == 0)
            return;
        text = "Stream assmembler code caused a crash\r\n";
        // The listing reads the routine only while it is the active
        // output's own, so no freed or foreign memory is read.
        IAudioOutputProcessing* output = m_vstPorts.audioOutput;
        const BYTE* routine = output ? output->GetRoutine() : nullptr;
        const DWORD size = output ? output->GetRoutineSize() : 0;
        // The start must match exactly and the recorded size must fit into the present routine, or
        // the listing could run past its end. Otherwise the report is the headline alone.
        const bool ours = routine != nullptr && AddressOf(routine) == record.codeStart && record.codeSize <= size;
        // The lower bound is tested first because the unsigned subtraction would wrap for an
        // address below the start.
        if (ours && record.crashAddress >= record.codeStart
            && record.crashAddress - record.codeStart < record.codeSize) {
            const DWORD offset = record.crashAddress - record.codeStart;
            if (offset > 0) {
                // The conversion to int lets the difference go negative before it is clamped.
                // Offset 336 lists from 236 up to the crash; offset 40 gives -60 and so starts at
                // 0.
                const int from = std::max(static_cast<int>(offset) - kBytesBeforeCrash, 0);
                text += FormatMachineCodeListing(routine, offset, from, kLinesBeforeCrash);
            }
            text += ">>>  ";
            text += FormatMachineCodeListing(routine, record.codeSize, static_cast<int>(offset), kLinesFromCrash);
        }
        m_crashText = text;
    }
}

CString CSynth::GetCrashReportText() const
{
    CEngineLock lock;
    // The copy is made before the lock is released, so it cannot meet CheckGeneratedCodeCrash
    // storing the text.
    return m_crashText;
}
