/*
 * Declares the data that crosses the boundary between a host and a plug-in. The host calls the
 * exported entry point with its callback and gets an AEffect back; from then on it sends effXxx
 * opcodes through the record's dispatcher, while the plug-in sends audioMasterXxx opcodes through
 * the callback. Both directions share one generic argument list, and the opcode decides what
 * index, value, ptr and opt mean and which record ptr leads to. Since the two sides are compiled
 * separately, a changed number, width or field order breaks the exchange without a link error.
 */
#pragma once

// The VST 2 binary interface between a host and a plug-in: the effect record,
// the opcodes both sides send, and the records they hand each other. Field
// order, widths and numbers are those that VST 2 hosts and plug-ins use; the
// static_asserts at the end pin the i386 layout. Calls use the platform's C
// calling convention (cdecl on i386 Linux).

#include <cstddef>
#include <cstdint>

using VstInt16 = std::int16_t;
using VstInt32 = std::int32_t;
using VstInt64 = std::int64_t;
using VstIntPtr = std::intptr_t;

// Packs four characters with the first in the highest byte: 'V', 's', 't', 'P' gives 0x56737450.
// Going through unsigned char keeps a negative char from spreading its sign bits over the other
// bytes, and shifting as unsigned keeps the top byte out of signed overflow.
constexpr VstInt32 VstFourCC(char a, char b, char c, char d)
{
    return static_cast<VstInt32>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24)
                                 | (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16)
                                 | (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8)
                                 | static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

// The version of the interface this layer speaks, as hosts and plug-ins
// report it to each other.
constexpr VstInt32 kVstVersion = 2400;

// Declared ahead because the function types below take an AEffect pointer and the record in turn
// holds pointers of those types.
struct AEffect;

using audioMasterCallback = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                          float opt);
using AEffectDispatcherProc = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, VstInt32 sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, VstInt32 index, float parameter);
using AEffectGetParameterProc = float (*)(AEffect* effect, VstInt32 index);

// The entry point a plug-in library exports as "VSTPluginMain" (and "main").
using VstPluginMainProc = AEffect* (*)(audioMasterCallback host);

constexpr VstInt32 kEffectMagic = VstFourCC('V', 's', 't', 'P');

// The record a plug-in hands to its host; the host reads the counts and flags
// and calls through the five function pointers.
struct AEffect {
    // Must be kEffectMagic; hosts check it to tell a real effect record from some other pointer.
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process; // accumulating; older hosts only
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    // Parameter indexes passed to setParameter and getParameter run from 0 to numParams - 1.
    VstInt32 numParams;
    // The channel counts give the number of buffer pointers in the inputs and outputs arrays of
    // the process calls.
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    VstIntPtr resvd1; // the host's own
    VstIntPtr resvd2;
    // The plug-in's latency in samples, which the host uses to line its output up with other
    // tracks.
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    // The C calls carry only the AEffect pointer, so a plug-in written as a class keeps its object
    // here and finds it again from the record.
    void* object; // the plug-in's own
    void* user;
    // Identifies the plug-in to hosts, which store it in saved projects; changing it makes those
    // projects lose the plug-in.
    VstInt32 uniqueID;
    VstInt32 version;
    // Overwrites the output buffers, where process adds to them; announced by
    // effFlagsCanReplacing.
    AEffectProcessProc processReplacing;
    // The same in double precision; a host may call it only when effFlagsCanDoubleReplacing is
    // set.
    AEffectProcessDoubleProc processDoubleReplacing;
    // Fills the record from offset 88 to its fixed size of 144 bytes.
    char future[56];
};

// Bits for AEffect::flags, combined with or: an editor, replacing output and a synth give 1 + 16 +
// 256 = 273. The gaps in the bit numbers are part of the interface and must not be closed.
enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    // The host then saves and restores state through effGetChunk and effSetChunk instead of
    // parameter by parameter.
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Opcodes of the plug-in's dispatcher, sent by the host. The numbers run
// without gaps; the deprecated ones keep their places.
enum AEffectOpcodes : VstInt32 {
    // Only this first value is written out, so adding or removing a line shifts the number of
    // every opcode after it.
    effOpen = 0,
    // The last call on an effect: the plug-in frees itself here, and the host must not touch the
    // record afterwards.
    effClose,
    effSetProgram,
    effGetProgram,
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,
    effGetVu,
    effSetSampleRate, // 10
    effSetBlockSize,
    // value is 1 to switch processing on and 0 to suspend it.
    effMainsChanged,
    // ptr is an ERect**: the plug-in stores the address of its own rectangle there, so the
    // rectangle must outlive the call.
    effEditGetRect,
    effEditOpen,
    effEditClose,
    effEditDraw,
    effEditMouse,
    effEditKey,
    effEditIdle,
    effEditTop, // 20
    effEditSleep,
    effIdentify,
    // ptr is a void** that receives the address of the plug-in's data, and the return value is its
    // size in bytes. index is 0 for the whole bank and 1 for the current program.
    effGetChunk,
    // Here ptr is the data itself and value its size in bytes; index has the same meaning as for
    // effGetChunk.
    effSetChunk,
    // ptr is a VstEvents list for the block that the next process call renders.
    effProcessEvents, // 25: the first of the version 2 opcodes
    effCanBeAutomated,
    effString2Parameter,
    effGetNumProgramCategories,
    effGetProgramNameIndexed,
    effCopyProgram, // 30
    effConnectInput,
    effConnectOutput,
    effGetInputProperties,
    effGetOutputProperties,
    effGetPlugCategory,
    effGetCurrentPosition,
    effGetDestinationBuffer,
    effOfflineNotify,
    effOfflinePrepare,
    effOfflineRun, // 40
    effProcessVarIo,
    effSetSpeakerArrangement,
    effSetBlockSizeAndSampleRate,
    effSetBypass,
    effGetEffectName,
    effGetErrorText,
    effGetVendorString,
    effGetProductString,
    effGetVendorVersion,
    effVendorSpecific, // 50
    // ptr is the name of a capability; the answer is 1 for yes, -1 for no and 0 for not known.
    effCanDo,
    effGetTailSize,
    effIdle,
    effGetIcon,
    effSetViewPosition,
    effGetParameterProperties,
    effKeysRequired,
    effGetVstVersion,
    effEditKeyDown,
    effEditKeyUp, // 60
    effSetEditKnobMode,
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effHasMidiProgramsChanged,
    effGetMidiKeyName,
    effBeginSetProgram,
    effEndSetProgram,
    effGetSpeakerArrangement,
    effShellGetNextPlugin, // 70
    effStartProcess,
    effStopProcess,
    effSetTotalSampleToProcess,
    effSetPanLaw,
    effBeginLoadBank,
    effBeginLoadProgram,
    effSetProcessPrecision,
    effGetNumMidiInputChannels,
    effGetNumMidiOutputChannels,
    effNumOpcodes // 80: one past the last
};

// Opcodes of the host callback, sent by the plug-in.
enum AudioMasterOpcodes : VstInt32 {
    audioMasterAutomate = 0,
    audioMasterVersion,
    audioMasterCurrentId,
    audioMasterIdle,
    audioMasterPinConnected,
    // Number 5 is not used, so the value is set by hand. Without it this opcode would become 5 and
    // every later one would be one too low.
    audioMasterWantMidi = 6,
    // value is a mask of the VstTimeInfoFlags the plug-in wants; the result is the address of a
    // VstTimeInfo, or 0 when the host has none.
    audioMasterGetTime,
    audioMasterProcessEvents,
    audioMasterSetTime,
    audioMasterTempoAt, // 10
    audioMasterGetNumAutomatableParameters,
    audioMasterGetParameterQuantization,
    // Tells the host to read the record again after a change such as a new initialDelay.
    audioMasterIOChanged,
    audioMasterNeedIdle,
    audioMasterSizeWindow,
    audioMasterGetSampleRate,
    audioMasterGetBlockSize,
    audioMasterGetInputLatency,
    audioMasterGetOutputLatency,
    audioMasterGetPreviousPlug, // 20
    audioMasterGetNextPlug,
    audioMasterWillReplaceOrAccumulate,
    audioMasterGetCurrentProcessLevel,
    audioMasterGetAutomationState,
    audioMasterOfflineStart,
    audioMasterOfflineRead,
    audioMasterOfflineWrite,
    audioMasterOfflineGetCurrentPass,
    audioMasterOfflineGetCurrentMetaPass,
    audioMasterSetOutputSampleRate, // 30
    audioMasterGetOutputSpeakerArrangement,
    audioMasterGetVendorString,
    audioMasterGetProductString,
    audioMasterGetVendorVersion,
    audioMasterVendorSpecific,
    audioMasterSetIcon,
    audioMasterCanDo,
    audioMasterGetLanguage,
    audioMasterOpenWindow,
    audioMasterCloseWindow, // 40
    audioMasterGetDirectory,
    audioMasterUpdateDisplay,
    // Opens a gesture on the parameter in index; it must be closed by audioMasterEndEdit so that
    // the host knows when the user lets go.
    audioMasterBeginEdit,
    audioMasterEndEdit,
    audioMasterOpenFileSelector,
    audioMasterCloseFileSelector,
    audioMasterEditFile,
    audioMasterGetChunkFile,
    audioMasterGetInputSpeakerArrangement,
    audioMasterNumOpcodes // 50: one past the last
};

// Buffer sizes the interface fixes, each including the terminating zero.
enum VstStringLengths : VstInt32 {
    kVstMaxProgNameLen = 24,
    // Leaves seven characters for the text: "-12.345" just fits, with its zero in the eighth byte.
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    kVstMaxNameLen = 64,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
};

// The answers to effGetPlugCategory. They count up from 0, which makes kPlugCategMaxCount 12, a
// bound and not a category.
enum VstPlugCategory : VstInt32 {
    kPlugCategUnknown = 0,
    kPlugCategEffect,
    kPlugCategSynth,
    kPlugCategAnalysis,
    kPlugCategMastering,
    kPlugCategSpacializer,
    kPlugCategRoomFx,
    kPlugSurroundFx,
    kPlugCategRestoration,
    kPlugCategOfflineProcess,
    kPlugCategShell,
    kPlugCategGenerator,
    kPlugCategMaxCount
};

// The answers to audioMasterGetCurrentProcessLevel, which tell a plug-in what kind of thread it is
// being called on.
enum VstProcessLevels : VstInt32 {
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser,
    kVstProcessLevelRealtime,
    kVstProcessLevelPrefetch,
    kVstProcessLevelOffline,
};

// The answers to audioMasterGetAutomationState. They are plain states and not bits: reading and
// writing together is 4, not 2 | 3.
enum VstAutomationStates : VstInt32 {
    kVstAutomationUnsupported = 0,
    kVstAutomationOff,
    kVstAutomationRead,
    kVstAutomationWrite,
    kVstAutomationReadWrite,
};

enum VstHostLanguage : VstInt32 {
    kVstLangEnglish = 1,
};

// --- Events -----------------------------------------------------------------

enum VstEventTypes : VstInt32 {
    // The type decides which record a VstEvent pointer really leads to, so it must be checked
    // before the cast: VstMidiEvent for this one, VstSysexEvent for the next.
    kVstMidiType = 1,
    kVstSysExType = 6,
};

// The common head of every event; byteSize counts the bytes after the
// first two fields.
struct VstEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames; // offset from the start of the current block
    VstInt32 flags;
    char data[16];
};

enum VstMidiEventFlags : VstInt32 {
    kVstMidiEventIsRealtime = 1 << 0,
};

// Starts with the same four fields as VstEvent and has the same 32 bytes, so a list can hold its
// address as a VstEvent pointer.
struct VstMidiEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4]; // 1 to 3 bytes, the rest 0
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// The value for byteSize: 32 bytes in all less the 8 of type and byteSize, hence 24.
constexpr VstInt32 kVstMidiEventByteSize = static_cast<VstInt32>(sizeof(VstMidiEvent) - 2 * sizeof(VstInt32));

struct VstSysexEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    // The length of the data at sysexDump, which lies outside the record; byteSize does not cover
    // it.
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    // Copying the record copies only this pointer, so a receiver that keeps the message past the
    // call needs its own copy of the bytes.
    char* sysexDump;
    VstIntPtr resvd2;
};

// A list of events; the two pointers are the start of an array of
// numEvents pointers, allocated as long as needed.
struct VstEvents {
    VstInt32 numEvents;
    VstIntPtr reserved;
    // A list of n events takes 8 + 4 * n bytes on i386, so five events need 28, while sizeof
    // covers just two. The bound for loops is numEvents, not the declared 2.
    VstEvent* events[2];
};

// --- Time -------------------------------------------------------------------

enum VstTimeInfoFlags : VstInt32 {
    // The low bits describe the transport and automation; those from kVstNanosValid up say which
    // fields of VstTimeInfo the host has filled in.
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

// Apart from the first two, a position or tempo field may be read only when its valid bit is set
// in flags, since the host need not supply what was asked for. At 120 beats per minute and 44100
// samples per second, a quarter note lasts 44100 * 60 / 120 = 22050 samples.
struct VstTimeInfo {
    double samplePos;  // always valid
    double sampleRate; // always valid
    double nanoSeconds;
    double ppqPos;      // in quarter notes
    double tempo;       // in beats per minute
    double barStartPos; // in quarter notes
    // Both ends of the cycle depend on kVstCyclePosValid; kVstTransportCycleActive only says that
    // looping is on.
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags; // VstTimeInfoFlags
};

// --- Editor, pins, parameters, speakers ---------------------------------------

struct ERect {
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

// The fields take six bytes, and the alignment of character pads the record to eight.
struct VstKeyCode {
    VstInt32 character;
    unsigned char virt;
    unsigned char modifier;
};

enum VstPinPropertiesFlags : VstInt32 {
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

// The answer to effGetInputProperties and effGetOutputProperties; the plug-in fills in the host's
// record for the pin given in index.
struct VstPinProperties {
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

// These bits say which of the optional fields in VstParameterProperties are meaningful, so setting
// a step or range without its bit has no effect on a host that checks them.
enum VstParameterFlags : VstInt32 {
    kVstParameterIsSwitch = 1 << 0,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6,
};

struct VstParameterProperties {
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 minInteger;
    VstInt32 maxInteger;
    VstInt32 stepInteger;
    VstInt32 largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    // From here four 16-bit fields fill offsets 104 to 111, which puts categoryLabel at 112
    // without padding.
    VstInt16 displayIndex;
    VstInt16 category;
    VstInt16 numParametersInCategory;
    VstInt16 reserved;
    char categoryLabel[kVstMaxCategLabelLen];
    char future[16];
};

// Signed on purpose: the two special cases lie below zero.
enum VstSpeakerArrangementType : VstInt32 {
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
};

struct VstSpeakerProperties {
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[kVstMaxNameLen];
    VstInt32 type;
    char future[28];
};

// Eight speakers are declared; hosts allocate more for wider arrangements.
struct VstSpeakerArrangement {
    VstInt32 type; // VstSpeakerArrangementType
    VstInt32 numChannels;
    // An arrangement of n speakers takes 8 + 112 * n bytes: 904 for the eight declared, 1128 for
    // ten. numChannels tells how many entries count.
    VstSpeakerProperties speakers[8];
};

// --- The i386 layout that hosts and plug-ins agree on -----------------------

static_assert(sizeof(void*) == 4, "this layout is the 32-bit x86 one");

// The 22 fields before future take four bytes each, which gives 88, and future adds 56. Any
// pointer or integer of another width moves everything behind it, and these checks stop the build.
static_assert(sizeof(AEffect) == 144);
static_assert(offsetof(AEffect, dispatcher) == 4);
static_assert(offsetof(AEffect, process) == 8);
static_assert(offsetof(AEffect, setParameter) == 12);
static_assert(offsetof(AEffect, getParameter) == 16);
static_assert(offsetof(AEffect, numPrograms) == 20);
static_assert(offsetof(AEffect, numParams) == 24);
static_assert(offsetof(AEffect, numInputs) == 28);
static_assert(offsetof(AEffect, numOutputs) == 32);
static_assert(offsetof(AEffect, flags) == 36);
static_assert(offsetof(AEffect, resvd1) == 40);
static_assert(offsetof(AEffect, resvd2) == 44);
static_assert(offsetof(AEffect, initialDelay) == 48);
static_assert(offsetof(AEffect, ioRatio) == 60);
static_assert(offsetof(AEffect, object) == 64);
static_assert(offsetof(AEffect, user) == 68);
static_assert(offsetof(AEffect, uniqueID) == 72);
static_assert(offsetof(AEffect, version) == 76);
static_assert(offsetof(AEffect, processReplacing) == 80);
static_assert(offsetof(AEffect, processDoubleReplacing) == 84);
static_assert(offsetof(AEffect, future) == 88);

// The generic and the MIDI record must stay equal in size, since one is passed as the other.
static_assert(sizeof(VstEvent) == 32);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, noteLength) == 16);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);
static_assert(kVstMidiEventByteSize == 24);
static_assert(sizeof(VstSysexEvent) == 32);
static_assert(offsetof(VstSysexEvent, sysexDump) == 24);
static_assert(sizeof(VstEvents) == 16);
static_assert(offsetof(VstEvents, events) == 8);

// Eight doubles and six 32-bit integers: 64 + 24 = 88, with no padding.
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, ppqPos) == 24);
static_assert(offsetof(VstTimeInfo, tempo) == 32);
static_assert(offsetof(VstTimeInfo, barStartPos) == 40);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80);
static_assert(offsetof(VstTimeInfo, flags) == 84);

static_assert(sizeof(ERect) == 8);
static_assert(sizeof(VstKeyCode) == 8);
static_assert(sizeof(VstPinProperties) == 128);
static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(sizeof(VstParameterProperties) == 152);
static_assert(offsetof(VstParameterProperties, label) == 12);
static_assert(offsetof(VstParameterProperties, flags) == 76);
static_assert(offsetof(VstParameterProperties, shortLabel) == 96);
static_assert(offsetof(VstParameterProperties, displayIndex) == 104);
static_assert(offsetof(VstParameterProperties, categoryLabel) == 112);
static_assert(sizeof(VstSpeakerProperties) == 112);
static_assert(offsetof(VstSpeakerProperties, type) == 80);
static_assert(sizeof(VstSpeakerArrangement) == 904);
static_assert(offsetof(VstSpeakerArrangement, speakers) == 8);

// Anchors spread through the list catch an opcode inserted or dropped ahead of them, which would
// renumber the rest.
static_assert(effProcessEvents == 25 && effGetPlugCategory == 35 && effCanDo == 51 && effGetVstVersion == 58
              && effGetSpeakerArrangement == 69 && effGetNumMidiOutputChannels == 79);
// The first anchor sits just after the jump to 6 and so also guards the skipped number.
static_assert(audioMasterGetTime == 7 && audioMasterProcessEvents == 8 && audioMasterIOChanged == 13
              && audioMasterGetCurrentProcessLevel == 23 && audioMasterGetVendorString == 32 && audioMasterCanDo == 37
              && audioMasterBeginEdit == 43 && audioMasterGetInputSpeakerArrangement == 49);
