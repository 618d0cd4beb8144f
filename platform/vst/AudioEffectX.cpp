/*
 * Extends the version 1 dispatcher with the version 2 opcodes and wraps the matching calls to the
 * host. An opcode below effProcessEvents goes to the base class; the rest go to the table here,
 * whose rows cast the generic arguments and call a virtual method or the editor. Most wrappers in
 * the second half pack their arguments into callHost and turn its integer answer into a bool,
 * number or pointer. The synth flag in the record is shared state: it decides both the reported
 * category and whether resume() asks for events.
 */
#include "platform/vst/AudioEffectX.h"

#include "platform/vst/AEffEditor.h"
#include "platform/vst/DispatchTable.h"

namespace {

using Call = VstDispatchCall;
using Row = VstDispatchRow<AudioEffectX>;

char* Text(const Call& c)
{
    return static_cast<char*>(c.ptr);
}

// Null when the plug-in has no editor, so callers test the result before using it.
AEffEditor* Editor(AudioEffectX& e)
{
    return e.getEditor();
}

// Shared by the key-down and key-up rows. The three key fields are filled in order from index,
// value and opt. The casts to a byte keep the low 8 bits of value, so 0x101 becomes 1, and drop
// any fraction of opt, so 3.0 becomes 3. The answer is the editor's own, or 0 without one.
VstIntPtr KeyToEditor(AudioEffectX& e, const Call& c, bool down)
{
    if (Editor(e) == nullptr)
        return 0;
    VstKeyCode key{c.index, static_cast<unsigned char>(c.value), static_cast<unsigned char>(c.opt)};
    return down ? Editor(e)->onKeyDown(key) : Editor(e)->onKeyUp(key);
}

// The version 2 opcodes, one row each in opcode order, from effProcessEvents
// on. Rows marked kNeedsPtr answer 0 when the host passes no pointer; rows
// that end in a limit answer with a text cut to it (DispatchTable.h).
constexpr Row kOpcodes[] = {
    {effProcessEvents, kNeedsPtr,
     [](AudioEffectX& e, const Call& c) -> VstIntPtr { return e.processEvents(static_cast<VstEvents*>(c.ptr)); }},
    {effCanBeAutomated, kNoPtr,
     [](AudioEffectX& e, const Call& c) -> VstIntPtr { return e.canParameterBeAutomated(c.index); }},
    {effString2Parameter, kNoPtr,
     [](AudioEffectX& e, const Call& c) -> VstIntPtr { return e.string2parameter(c.index, Text(c)); }},
    {effGetNumProgramCategories, kNoPtr, kAnswerZero},
    {effGetProgramNameIndexed, kNeedsPtr,
     [](AudioEffectX& e, const Call& c) -> VstIntPtr {
         // The arguments swap places: value goes first and index second.
         return e.getProgramNameIndexed(static_cast<VstInt32>(c.value), c.index, Text(c));
     },
     kVstMaxProgNameLen},
    {effCopyProgram, kNoPtr, kAnswerZero},
    {effConnectInput, kNoPtr, kAnswerZero},
    {effConnectOutput, kNoPtr, kAnswerZero},
    {effGetInputProperties, kNeedsPtr,
     [](AudioEffectX& e, const Call& c) -> VstIntPtr {
         return e.getInputProperties(c.index, static_cast<VstPinProperties*>(c.ptr));
     }},
    {effGetOutputProperties, kNeedsPtr,
     [](AudioEffectX& e, const Call& c) -> VstIntPtr {
         return e.getOutputProperties(c.index, static_cast<VstPinProperties*>(c.ptr));
     }},
    {effGetPlugCategory, kNoPtr, [](AudioEffectX& e, const Call&) -> VstIntPtr { return e.getPlugCategory(); }},
    {effGetCurrentPosition, kNoPtr, kAnswerZero},
    {effGetDestinationBuffer, kNoPtr, kAnswerZero},
    {effOfflineNotify, kNoPtr, kAnswerZero},
    {effOfflinePrepare, kNoPtr, kAnswerZero},
    {effOfflineRun, kNoPtr, kAnswerZero},
    {effProcessVarIo, kNoPtr, kAnswerZero},
    {effSetSpeakerArrangement, kNoPtr,
     [](AudioEffectX& e, const Call& c) -> VstIntPtr {
         // The input arrangement travels in value, the output one in ptr.
         return e.setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(c.value),
                                        static_cast<VstSpeakerArrangement*>(c.ptr));
     }},
    {effSetBlockSizeAndSampleRate, kNoPtr, kAnswerZero},
    {effSetBypass, kNoPtr, kAnswerZero},
    {effGetEffectName, kNeedsPtr, [](AudioEffectX& e, const Call& c) -> VstIntPtr { return e.getEffectName(Text(c)); },
     kVstMaxEffectNameLen},
    {effGetErrorText, kNoPtr, kAnswerZero},
    {effGetVendorString, kNeedsPtr,
     [](AudioEffectX& e, const Call& c) -> VstIntPtr { return e.getVendorString(Text(c)); }, kVstMaxVendorStrLen},
    {effGetProductString, kNeedsPtr,
     [](AudioEffectX& e, const Call& c) -> VstIntPtr { return e.getProductString(Text(c)); }, kVstMaxProductStrLen},
    {effGetVendorVersion, kNoPtr, [](AudioEffectX& e, const Call&) -> VstIntPtr { return e.getVendorVersion(); }},
    {effVendorSpecific, kNoPtr,
     [](AudioEffectX& e, const Call& c) -> VstIntPtr {
         // The one vendor call hosts agree on: the mouse wheel over the editor.
         if (c.index == VstFourCC('s', 't', 'C', 'A') && c.value == VstFourCC('W', 'h', 'e', 'e')
             && Editor(e) != nullptr)
             return Editor(e)->onWheel(c.opt);
         // Reached for other vendor codes and for a wheel call without an editor.
         return 0;
     }},
    {effCanDo, kNoPtr, [](AudioEffectX& e, const Call& c) -> VstIntPtr { return e.canDo(Text(c)); }},
    {effGetTailSize, kNoPtr, kAnswerZero},
    {effIdle, kNoPtr, kAnswerZero},
    {effGetIcon, kNoPtr, kAnswerZero},
    {effSetViewPosition, kNoPtr, kAnswerZero},
    {effGetParameterProperties, kNeedsPtr,
     [](AudioEffectX& e, const Call& c) -> VstIntPtr {
         return e.getParameterProperties(c.index, static_cast<VstParameterProperties*>(c.ptr));
     }},
    {effKeysRequired, kNoPtr, kAnswerZero},
    {effGetVstVersion, kNoPtr, [](AudioEffectX& e, const Call&) -> VstIntPtr { return e.getVstVersion(); }},
    {effEditKeyDown, kNoPtr, [](AudioEffectX& e, const Call& c) { return KeyToEditor(e, c, true); }},
    {effEditKeyUp, kNoPtr, [](AudioEffectX& e, const Call& c) { return KeyToEditor(e, c, false); }},
    {effSetEditKnobMode, kNoPtr,
     [](AudioEffectX& e, const Call& c) -> VstIntPtr {
         // Without an editor the mode is not passed on and the answer is 0.
         return Editor(e) != nullptr && Editor(e)->setKnobMode(static_cast<VstInt32>(c.value));
     }},
    {effGetMidiProgramName, kNoPtr, kAnswerZero},
    {effGetCurrentMidiProgram, kNoPtr,
     [](AudioEffectX&, const Call&) -> VstIntPtr {
         return -1; // no MIDI program names
     }},
    {effGetMidiProgramCategory, kNoPtr, kAnswerZero},
    {effHasMidiProgramsChanged, kNoPtr, kAnswerZero},
    {effGetMidiKeyName, kNoPtr, kAnswerZero},
    {effBeginSetProgram, kNoPtr, kAnswerZero},
    {effEndSetProgram, kNoPtr, kAnswerZero},
    {effGetSpeakerArrangement, kNeedsPtr,
     [](AudioEffectX& e, const Call& c) -> VstIntPtr {
         // The host's pointer for the input record travels in value, the
         // one for the output record in ptr.
         auto** input = reinterpret_cast<VstSpeakerArrangement**>(c.value);
         // kNeedsPtr covers ptr alone. The address in value needs its own test, because
         // getSpeakerArrangement writes through both.
         if (input == nullptr)
             return 0;
         return e.getSpeakerArrangement(input, static_cast<VstSpeakerArrangement**>(c.ptr));
     }},
    {effShellGetNextPlugin, kNoPtr, kAnswerZero},
    {effStartProcess, kNoPtr, kAnswerZero},
    {effStopProcess, kNoPtr, kAnswerZero},
    {effSetTotalSampleToProcess, kNoPtr,
     [](AudioEffectX&, const Call& c) -> VstIntPtr {
         return c.value; // the count is taken as offered
     }},
    {effSetPanLaw, kNoPtr, kAnswerZero},
    {effBeginLoadBank, kNoPtr, kAnswerZero},
    {effBeginLoadProgram, kNoPtr, kAnswerZero},
    {effSetProcessPrecision, kNoPtr, kAnswerZero},
    {effGetNumMidiInputChannels, kNoPtr, kAnswerZero},
    {effGetNumMidiOutputChannels, kNoPtr, kAnswerZero},
};
// The order is checked from effProcessEvents, so the first row stands for that opcode and not for
// 0.
static_assert(VstRowsAreInOpcodeOrder(kOpcodes, effProcessEvents));
// Together with the base table this covers the range from effOpen up to effNumOpcodes without a
// gap; a new opcode needs a row, even if it is just kAnswerZero.
static_assert(std::size(kOpcodes) == effNumOpcodes - effProcessEvents);

} // namespace

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{}

// Two tables are needed because their rows take different object types. effGetProgram, for
// example, is below the split and is answered by the base class, as is a negative opcode, which
// the base treats as unknown.
VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (opcode < effProcessEvents)
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    return VstDispatch(kOpcodes, effProcessEvents, *this, opcode, Call{index, value, ptr, opt});
}

// Reached when the host sends effMainsChanged with a non-zero value, so the request for events is
// repeated at each switch-on. An override that still wants events has to call this one or
// wantEvents() itself.
void AudioEffectX::resume()
{
    // A local array, because canDo takes a non-const char* and a string literal does not convert
    // to that.
    char receivesMidi[] = "receiveVstMidiEvent";
    // A synth is not asked. For other plug-ins just the answer 1 counts; 0 or -1 leaves the host
    // without a request.
    if ((cEffect.flags & effFlagsIsSynth) != 0 || canDo(receivesMidi) == 1)
        wantEvents();
}

VstInt32 AudioEffectX::getPlugCategory()
{
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

// Both results are set to null so that the host does not read leftover pointers when the answer is
// false. Both addresses must be valid; the effGetSpeakerArrangement path checks them beforehand.
bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
{
    *input = nullptr;
    *output = nullptr;
    return false;
}

// Set this before the host asks for the category or resumes the plug-in, as both answers are read
// from the flag at that moment.
void AudioEffectX::isSynth(bool state)
{
    if (state)
        cEffect.flags |= effFlagsIsSynth;
    else
        cEffect.flags &= ~effFlagsIsSynth;
}

// The host returns an address as an integer, and filter travels in value. The result is null when
// there is no host or it has no time to give, so test it before use. The structure belongs to the
// host and must not be freed.
VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

// Stricter than the other bool wrappers: an answer other than 1 counts as not sent.
bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

// Carries no details of the change, so update the channel counts or the delay in the record first
// and call this afterwards.
bool AudioEffectX::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}

// Width goes in index and height in value. False means the host did not resize, or there is none.
bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

// Without a host this gives 0, which looks the same as a host that answers 0.
VstInt32 AudioEffectX::getCurrentProcessLevel()
{
    return static_cast<VstInt32>(callHost(audioMasterGetCurrentProcessLevel));
}

VstInt32 AudioEffectX::getAutomationState()
{
    return static_cast<VstInt32>(callHost(audioMasterGetAutomationState));
}

// No buffer size goes with the call, so text must have room for whatever the host writes. Without
// a host the result is false and text is left untouched, so set it beforehand or test the result;
// getHostProductString works alike.
bool AudioEffectX::getHostVendorString(char* text)
{
    return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text)
{
    return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

VstInt32 AudioEffectX::getHostVendorVersion()
{
    return static_cast<VstInt32>(callHost(audioMasterGetVendorVersion));
}

// The number is passed on unreduced, so that a host's -1 for a plain no stays apart from 0 for
// unknown.
VstInt32 AudioEffectX::canHostDo(char* text)
{
    return static_cast<VstInt32>(callHost(audioMasterCanDo, 0, 0, text));
}

// Opens a gesture on one parameter: call it before the setParameterAutomated calls of a drag, and
// endEdit with the same index afterwards, so that the host can treat them as one change.
bool AudioEffectX::beginEdit(VstInt32 index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

// filter travels in value, and the host's answer is dropped, so a caller cannot tell whether
// events will come.
void AudioEffectX::wantEvents(VstInt32 filter)
{
    callHost(audioMasterWantMidi, 0, filter);
}
