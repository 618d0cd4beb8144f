/*
 * Carries a host call from the plain C record to the plug-in object and back. The constructor
 * fills the record with the entry functions and its own address; an entry recovers the object from
 * that address and makes a virtual call inside a try block. Dispatcher calls go on through the
 * opcode table, whose rows unpack the generic arguments into a typed operation. The record's flags
 * and counts are shared state: the set-up methods write them and the host reads them, so they
 * should be right before the host looks. Calls the other way leave through callHost.
 */
#include "platform/vst/AudioEffect.h"

#include "platform/DebugOutput.h"
#include "platform/vst/AEffEditor.h"
#include "platform/vst/DispatchTable.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

// The length is measured up to limit - 1, which keeps one byte for the terminator: with limit 8
// and a 9-character src, n is 7 and dst[7] gets the zero. A null src gives an empty text, and a
// null dst or a limit of 0 writes nothing. src need not be terminated within the limit.
void VstCopyText(char* dst, const char* src, std::size_t limit)
{
    if (dst == nullptr || limit == 0)
        return;
    std::size_t n = src == nullptr ? 0 : ::strnlen(src, limit - 1);
    // Skipped for n == 0, as src may then be null and memcpy must not be given a null pointer.
    if (n > 0)
        std::memcpy(dst, src, n);
    dst[n] = 0;
}

namespace {

using Call = VstDispatchCall;
using Row = VstDispatchRow<AudioEffect>;

char* Text(const Call& c)
{
    return static_cast<char*>(c.ptr);
}

// The version 1 opcodes, one row each in opcode order. Rows marked
// kNeedsPtr answer 0 when the host passes no pointer; rows that end in a
// limit answer with a text cut to it (DispatchTable.h).
constexpr Row kOpcodes[] = {
    {effOpen, kNoPtr,
     [](AudioEffect& e, const Call&) -> VstIntPtr {
         e.open();
         return 0;
     }},
    {effClose, kNoPtr,
     [](AudioEffect& e, const Call&) -> VstIntPtr {
         // The host's close ends the instance; the record goes with it.
         std::unique_ptr<AudioEffect> owned(&e);
         // close() runs while the object is still whole. The owner then deletes it on leaving the
         // scope, also when close() throws, so the instance must have been made with new and e
         // must not be used after this row.
         owned->close();
         return 1;
     }},
    {effSetProgram, kNoPtr,
     [](AudioEffect& e, const Call& c) -> VstIntPtr {
         // The range is tested on the full-width value, before the cast narrows it. With 4
         // programs, 0 to 3 get through; anything else is dropped and the host still gets 0.
         if (c.value >= 0 && c.value < e.getAeffect()->numPrograms)
             e.setProgram(static_cast<VstInt32>(c.value));
         return 0;
     }},
    {effGetProgram, kNoPtr, [](AudioEffect& e, const Call&) -> VstIntPtr { return e.getProgram(); }},
    {effSetProgramName, kNeedsPtr,
     [](AudioEffect& e, const Call& c) -> VstIntPtr {
         e.setProgramName(Text(c));
         return 0;
     }},
    {effGetProgramName, kNeedsPtr,
     [](AudioEffect& e, const Call& c) -> VstIntPtr {
         e.getProgramName(Text(c));
         return 0;
     },
     kVstMaxProgNameLen},
    {effGetParamLabel, kNeedsPtr,
     [](AudioEffect& e, const Call& c) -> VstIntPtr {
         e.getParameterLabel(c.index, Text(c));
         return 0;
     },
     kVstMaxParamStrLen},
    {effGetParamDisplay, kNeedsPtr,
     [](AudioEffect& e, const Call& c) -> VstIntPtr {
         e.getParameterDisplay(c.index, Text(c));
         return 0;
     },
     kVstMaxParamStrLen},
    {effGetParamName, kNeedsPtr,
     [](AudioEffect& e, const Call& c) -> VstIntPtr {
         e.getParameterName(c.index, Text(c));
         return 0;
     },
     kVstMaxParamStrLen},
    {effGetVu, kNoPtr, kAnswerZero},
    {effSetSampleRate, kNoPtr,
     [](AudioEffect& e, const Call& c) -> VstIntPtr {
         e.setSampleRate(c.opt);
         return 0;
     }},
    {effSetBlockSize, kNoPtr,
     [](AudioEffect& e, const Call& c) -> VstIntPtr {
         e.setBlockSize(static_cast<VstInt32>(c.value));
         return 0;
     }},
    {effMainsChanged, kNoPtr,
     [](AudioEffect& e, const Call& c) -> VstIntPtr {
         // Any non-zero value counts as switching on.
         if (c.value != 0)
             e.resume();
         else
             e.suspend();
         return 0;
     }},
    {effEditGetRect, kNeedsPtr,
     [](AudioEffect& e, const Call& c) -> VstIntPtr {
         // The answer is 1 or 0: without an editor the right side is not evaluated and the host's
         // pointer is left as it was.
         return e.getEditor() != nullptr && e.getEditor()->getRect(static_cast<ERect**>(c.ptr));
     }},
    {effEditOpen, kNoPtr,
     [](AudioEffect& e, const Call& c) -> VstIntPtr { return e.getEditor() != nullptr && e.getEditor()->open(c.ptr); }},
    {effEditClose, kNoPtr,
     [](AudioEffect& e, const Call&) -> VstIntPtr {
         if (e.getEditor() != nullptr)
             e.getEditor()->close();
         return 0;
     }},
    {effEditDraw, kNoPtr, kAnswerZero},
    {effEditMouse, kNoPtr, kAnswerZero},
    {effEditKey, kNoPtr, kAnswerZero},
    {effEditIdle, kNoPtr,
     [](AudioEffect& e, const Call&) -> VstIntPtr {
         if (e.getEditor() != nullptr)
             e.getEditor()->idle();
         return 0;
     }},
    {effEditTop, kNoPtr, kAnswerZero},
    {effEditSleep, kNoPtr, kAnswerZero},
    {effIdentify, kNoPtr, [](AudioEffect&, const Call&) -> VstIntPtr { return VstFourCC('N', 'v', 'E', 'f'); }},
    {effGetChunk, kNeedsPtr,
     [](AudioEffect& e, const Call& c) -> VstIntPtr { return e.getChunk(static_cast<void**>(c.ptr), c.index != 0); }},
    {effSetChunk, kNoPtr,
     [](AudioEffect& e, const Call& c) -> VstIntPtr {
         return e.setChunk(c.ptr, static_cast<VstInt32>(c.value), c.index != 0);
     }},
};
// A row added, dropped or moved out of opcode order stops the build here.
static_assert(VstRowsAreInOpcodeOrder(kOpcodes, effOpen));
// The 25 rows end just below effProcessEvents, where the AudioEffectX table takes over.
static_assert(std::size(kOpcodes) == effProcessEvents);

// The cast is exact because the constructor stores an AudioEffect pointer in object. Storing a
// pointer of another type there would break it.
AudioEffect* Owner(AEffect* effect)
{
    return effect == nullptr ? nullptr : static_cast<AudioEffect*>(effect->object);
}

// Leaves a line in the debug output for an error stopped at a record entry;
// called from inside the catch block.
void ReportError(const std::string& where)
{
    std::string what = "unknown error";
    try {
        // Rethrows the exception now being handled to find its type. With none in flight this
        // would end the process, hence the rule about the catch block.
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    OutputDebugStringA(("VST 2 " + where + " failed: " + what + "\n").c_str());
}

// The record's entries: the host's only ways in, so nothing is thrown past them.
VstIntPtr DispatcherEntry(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // The call below is virtual, so a derived dispatcher sees the opcode before the table here
    // does.
    AudioEffect* self = Owner(effect);
    if (self == nullptr)
        return 0;
    try {
        return self->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        // Uses the opcode and not self: when close() threw during effClose, the object is already
        // deleted.
        ReportError("dispatcher opcode " + std::to_string(opcode));
        return 0;
    }
}

// After a failure the outputs are not cleared, unlike in ProcessReplacingEntry: this form adds to
// buffers that may already hold other sound, and zeroing would wipe it.
void ProcessEntry(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    if (AudioEffect* self = Owner(effect)) {
        try {
            self->process(inputs, outputs, frames);
        } catch (...) {
            ReportError("process");
        }
    }
}

void ProcessReplacingEntry(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    AudioEffect* self = Owner(effect);
    if (self == nullptr)
        return;
    try {
        self->processReplacing(inputs, outputs, frames);
    } catch (...) {
        // The clearing below follows the record's numOutputs, so that count must match the buffers
        // the host passes. Null channels are skipped, and a frame count of 0 or less writes
        // nothing.
        ReportError("processReplacing");
        // Replacing promises every output sample: a failed block is silent.
        for (VstInt32 ch = 0; outputs != nullptr && ch < effect->numOutputs; ++ch)
            if (outputs[ch] != nullptr && frames > 0)
                std::fill(outputs[ch], outputs[ch] + frames, 0.0f);
    }
}

void SetParameterEntry(AEffect* effect, VstInt32 index, float value)
{
    if (AudioEffect* self = Owner(effect)) {
        try {
            self->setParameter(index, value);
        } catch (...) {
            ReportError("setParameter");
        }
    }
}

float GetParameterEntry(AEffect* effect, VstInt32 index)
{
    AudioEffect* self = Owner(effect);
    if (self == nullptr)
        return 0.0f;
    try {
        return self->getParameter(index);
    } catch (...) {
        ReportError("getParameter");
        return 0.0f;
    }
}

} // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams)
{
    // Clearing comes first, so fields not set below, such as flags and initialDelay, start at 0.
    // The lines after it give defaults of one input and two outputs, which a derived class changes
    // through the setters.
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = DispatcherEntry;
    cEffect.process = ProcessEntry;
    cEffect.setParameter = SetParameterEntry;
    cEffect.getParameter = GetParameterEntry;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // Ties the record to this address, which is why the class cannot be copied.
    cEffect.object = this;
    cEffect.uniqueID = VstFourCC('N', 'o', 'E', 'f');
    cEffect.version = 1;
    // The entry is set whatever the plug-in supports; the host learns of support from the flag
    // that canProcessReplacing switches.
    cEffect.processReplacing = ProcessReplacingEntry;
}

// Defined here because deleting the editor needs the complete AEffEditor type, which the header
// only declares.
AudioEffect::~AudioEffect() = default;

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return VstDispatch(kOpcodes, effOpen, *this, opcode, Call{index, value, ptr, opt});
}

void AudioEffect::canProcessReplacing(bool state)
{
    if (state)
        cEffect.flags |= effFlagsCanReplacing;
    else
        cEffect.flags &= ~effFlagsCanReplacing;
}

void AudioEffect::programsAreChunks(bool state)
{
    if (state)
        cEffect.flags |= effFlagsProgramChunks;
    else
        cEffect.flags &= ~effFlagsProgramChunks;
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    // Resetting to the pointer already held would delete the editor and keep a dangling pointer to
    // it.
    if (newEditor != editor.get())
        editor.reset(newEditor);
    // The flag follows the pointer, so passing null both deletes the editor and clears the flag.
    if (editor)
        cEffect.flags |= effFlagsHasEditor;
    else
        cEffect.flags &= ~effFlagsHasEditor;
}

// The record's address goes with the call so that the host can tell which instance is speaking.
VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return audioMaster == nullptr ? 0 : audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

VstInt32 AudioEffect::getMasterVersion()
{
    VstInt32 version = static_cast<VstInt32>(callHost(audioMasterVersion));
    return version == 0 ? 1 : version;
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // The new value is in place before the host hears of it, so a host that reads the parameter
    // back during the call gets the new one. If setParameter throws, the host is not told.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}
