// The plug-in base as a host sees it: the AEffect record's entries, the
// dispatcher table's rows and the calls the base makes to the host.
#include "platform/DebugOutput.h"
#include "platform/vst/AEffEditor.h"
#include "platform/vst/AudioEffectX.h"
#include "tests/support/VstTextProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Arguments of one callback to the host, without the effect pointer. It serves both as the record
// of a real call and as the expected value in a test table.
struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    void* ptr;
    float opt;
};

// The host side: records every call and answers from a table per opcode.
std::vector<HostCall> g_hostCalls;
// An opcode without an entry is answered with 0, so tests list only the answers they care about.
std::map<VstInt32, VstIntPtr> g_hostAnswers;

// The effect takes a plain function as its host callback, so the record and the answers have to be
// globals. SetUp empties them before each fixture test.
VstIntPtr RecordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    g_hostCalls.push_back({opcode, index, value, ptr, opt});
    auto it = g_hostAnswers.find(opcode);
    return it == g_hostAnswers.end() ? 0 : it->second;
}

// Logs each virtual operation the dispatcher reaches, one text per call.
class ProbeEffect : public AudioEffectX {
public:
    // Three programs and four parameters are the sizes that the range checks below rely on. The
    // log is held by reference and has to outlive the effect, because close still writes to it.
    ProbeEffect(std::vector<std::string>& log, bool* destroyed = nullptr)
        : AudioEffectX(RecordingHost, 3, 4), log(log), destroyed(destroyed)
    {}
    ~ProbeEffect() override
    {
        // The flag lies outside the object, so a test can see the deletion without touching freed
        // memory.
        if (destroyed != nullptr)
            *destroyed = true;
    }

    void open() override { log.push_back("open"); }
    void close() override { log.push_back("close"); }
    void setProgram(VstInt32 p) override { log.push_back("setProgram " + std::to_string(p)); }
    void getProgramName(char* name) override
    {
        log.push_back("getProgramName");
        std::strcpy(name, "Init");
    }
    // The buffer is deliberately left alone, so text from an earlier call survives in it.
    void getParameterName(VstInt32 i, char*) override { log.push_back("getParameterName " + std::to_string(i)); }
    void setSampleRate(float r) override { log.push_back("setSampleRate " + std::to_string(static_cast<int>(r))); }
    void setBlockSize(VstInt32 n) override { log.push_back("setBlockSize " + std::to_string(n)); }
    void suspend() override { log.push_back("suspend"); }
    void resume() override
    {
        log.push_back("resume");
        // The base version is what asks the host for MIDI, so leaving out this call would make the
        // resume test fail.
        AudioEffectX::resume();
    }
    VstInt32 getChunk(void** data, bool preset) override
    {
        log.push_back(std::string("getChunk ") + (preset ? "program" : "bank"));
        *data = chunk;
        // The caller gets a pointer into the effect rather than a copy, valid only while the
        // effect lives. The size is 5: four letters and the zero.
        return sizeof chunk;
    }
    VstInt32 setChunk(void*, VstInt32 size, bool preset) override
    {
        // Only the size and the scope are logged. The data is never read, so a test may pass any
        // pointer.
        log.push_back("setChunk " + std::to_string(size) + (preset ? " program" : " bank"));
        return 1;
    }
    void setParameter(VstInt32 i, float) override
    {
        // Throws before logging, so a failed call leaves no entry.
        if (throwFromParameter)
            throw std::runtime_error("parameter");
        log.push_back("setParameter " + std::to_string(i));
    }
    void processReplacing(float**, float** outputs, VstInt32 frames) override
    {
        if (throwFromProcess)
            throw std::runtime_error("process");
        // 0.5 differs from the 1 the test buffers start with and from silence. A throwing call
        // writes nothing here, so zeros found afterwards come from the base.
        for (VstInt32 i = 0; i < frames; ++i)
            outputs[0][i] = outputs[1][i] = 0.5f;
    }
    VstInt32 processEvents(VstEvents* events) override
    {
        log.push_back("processEvents " + std::to_string(events->numEvents));
        return 1;
    }
    bool string2parameter(VstInt32 i, char* text) override
    {
        log.push_back("string2parameter " + std::to_string(i) + (text ? " text" : " null"));
        return true;
    }
    bool getProgramNameIndexed(VstInt32 category, VstInt32 i, char*) override
    {
        log.push_back("getProgramNameIndexed " + std::to_string(category) + " " + std::to_string(i));
        return true;
    }
    bool getOutputProperties(VstInt32 i, VstPinProperties* p) override
    {
        log.push_back("getOutputProperties " + std::to_string(i));
        // The flag lets the test see that the host's own structure was the one filled in.
        p->flags = kVstPinIsActive;
        return true;
    }
    bool setSpeakerArrangement(VstSpeakerArrangement* in, VstSpeakerArrangement* out) override
    {
        log.push_back("setSpeakerArrangement " + std::to_string(in->numChannels) + " "
                      + std::to_string(out->numChannels));
        // Refusing the arrangement shows that an operation can be reached and still answer 0.
        return false;
    }
    VstInt32 canDo(char* text) override
    {
        log.push_back(std::string("canDo ") + text);
        // Tests change this answer to steer resume, which asks for MIDI when it is 1.
        return canDoAnswer;
    }

    std::vector<std::string>& log;
    bool* destroyed;
    bool throwFromParameter = false;
    bool throwFromProcess = false;
    VstInt32 canDoAnswer = -1;
    char chunk[5] = "QmCa";
};

// Gives each test a fresh effect and an empty host record, and reaches the effect the way a host
// does, through its AEffect record.
class VstAudioEffect : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The effect is already built when SetUp runs, so this also drops whatever its
        // construction may have recorded.
        g_hostCalls.clear();
        g_hostAnswers.clear();
    }
    // Passes the record itself as the first argument, as the C interface requires, with defaults
    // for the arguments an opcode does not use.
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        AEffect* e = effect->getAeffect();
        return e->dispatcher(e, opcode, index, value, ptr, opt);
    }

    std::vector<std::string> log;
    ProbeEffect* effect = new ProbeEffect(log); // deleted by the host's effClose
    void TearDown() override
    {
        // Closing also deletes the effect and writes "close" to the log, so it has to happen here,
        // while the fixture's members still exist.
        if (effect != nullptr)
            Dispatch(effClose);
    }
};

TEST_F(VstAudioEffect, RecordStartsWithTheStandardValues)
{
    AEffect* e = effect->getAeffect();
    EXPECT_EQ(e->magic, 0x56737450); // "VstP"
    EXPECT_EQ(e->object, effect);
    EXPECT_EQ(e->numPrograms, 3);
    EXPECT_EQ(e->numParams, 4);
    EXPECT_EQ(e->numInputs, 1);
    EXPECT_EQ(e->numOutputs, 2);
    // No capability is announced by default. The calls further down each add their own bit.
    EXPECT_EQ(e->flags, 0);
    EXPECT_EQ(e->ioRatio, 1.0f);
    EXPECT_EQ(e->resvd1, 0);
    EXPECT_EQ(e->processDoubleReplacing, nullptr);

    effect->canProcessReplacing();
    effect->programsAreChunks();
    effect->isSynth();
    EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth);
    // Clears only the instrument bit and leaves the other two standing.
    effect->isSynth(false);
    EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsProgramChunks);
}

TEST_F(VstAudioEffect, DispatcherRowsReachTheirOperations)
{
    char text[256] = {};
    // Two events are announced with null pointers, which is fine because the probe reads only the
    // count.
    VstEvents events{2, 0, {nullptr, nullptr}};
    VstSpeakerArrangement in{}, out{};
    in.numChannels = 1;
    out.numChannels = 2;
    VstPinProperties pin{};
    void* chunk = nullptr;
    char canDoText[] = "receiveVstTimeInfo";
    struct Case {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        void* ptr;
        float opt;
        const char* logged; // null: no operation reached
        VstIntPtr result;
    };
    // Arguments are not always passed in order: effGetProgramNameIndexed takes its category from
    // value, so index 2 and value -1 are logged as "-1 2". A nonzero index means one program for
    // the chunk opcodes, and zero the whole bank. A null pointer stops effGetProgramName and
    // effProcessEvents, but effString2Parameter passes it on as a query.
    const Case cases[] = {
        {effOpen, 0, 0, nullptr, 0, "open", 0},
        {effSetProgram, 0, 2, nullptr, 0, "setProgram 2", 0},
        {effSetProgram, 0, 3, nullptr, 0, nullptr, 0}, // numPrograms is 3
        {effSetProgram, 0, -1, nullptr, 0, nullptr, 0},
        {effGetProgramName, 0, 0, text, 0, "getProgramName", 0},
        {effGetProgramName, 0, 0, nullptr, 0, nullptr, 0},
        {effGetParamName, 2, 0, text, 0, "getParameterName 2", 0},
        {effSetSampleRate, 0, 0, nullptr, 48000.0f, "setSampleRate 48000", 0},
        {effSetBlockSize, 0, 256, nullptr, 0, "setBlockSize 256", 0},
        {effMainsChanged, 0, 0, nullptr, 0, "suspend", 0},
        {effGetChunk, 1, 0, &chunk, 0, "getChunk program", 5},
        {effSetChunk, 0, 10, text, 0, "setChunk 10 bank", 1},
        {effIdentify, 0, 0, nullptr, 0, nullptr, 0x4E764566}, // "NvEf"
        {effEditGetRect, 0, 0, text, 0, nullptr, 0},          // no editor
        {effProcessEvents, 0, 0, &events, 0, "processEvents 2", 1},
        {effProcessEvents, 0, 0, nullptr, 0, nullptr, 0},
        {effCanBeAutomated, 3, 0, nullptr, 0, nullptr, 1},
        {effString2Parameter, 1, 0, nullptr, 0, "string2parameter 1 null", 1},
        {effGetProgramNameIndexed, 2, -1, text, 0, "getProgramNameIndexed -1 2", 1},
        {effGetOutputProperties, 1, 0, &pin, 0, "getOutputProperties 1", 1},
        {effGetInputProperties, 0, 0, &pin, 0, nullptr, 0},
        {effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out, 0, "setSpeakerArrangement 1 2", 0},
        {effGetEffectName, 0, 0, text, 0, nullptr, 0},
        {effCanDo, 0, 0, canDoText, 0, "canDo receiveVstTimeInfo", -1},
        {effGetVstVersion, 0, 0, nullptr, 0, nullptr, 2400},
        {effGetPlugCategory, 0, 0, nullptr, 0, nullptr, kPlugCategUnknown},
        {effGetCurrentMidiProgram, 0, 0, nullptr, 0, nullptr, -1},
        {effSetTotalSampleToProcess, 0, 4096, nullptr, 0, nullptr, 4096},
        {effGetTailSize, 0, 0, nullptr, 0, nullptr, 0},
        {effNumOpcodes, 0, 0, text, 0, nullptr, 0},
        {1000, 0, 0, text, 0, nullptr, 0},
        {-1, 0, 0, text, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("opcode " + std::to_string(c.opcode));
        // Emptied for each case, so that the comparison sees just what this opcode reached.
        log.clear();
        EXPECT_EQ(Dispatch(c.opcode, c.index, c.value, c.ptr, c.opt), c.result);
        if (c.logged == nullptr)
            EXPECT_TRUE(log.empty()) << log.front();
        else
            EXPECT_EQ(log, std::vector<std::string>{c.logged});
    }
    // Only effGetProgramName wrote here. The later cases given the same buffer must have left it
    // unchanged.
    EXPECT_STREQ(text, "Init");
    // The host received the effect's own storage, not a copy.
    EXPECT_EQ(chunk, effect->chunk);
    EXPECT_EQ(pin.flags, kVstPinIsActive);
}

TEST_F(VstAudioEffect, ResumeAsksForMidiOnlyForInstrumentsAndMidiReceivers)
{
    auto wantMidiCalls = [] {
        int n = 0;
        // Each comparison adds 0 or 1. The record is not cleared between the steps below, so the
        // expected counts are running totals.
        for (const HostCall& c : g_hostCalls)
            n += c.opcode == audioMasterWantMidi && c.value == 1;
        return n;
    };
    // The probe's default answer of -1 and the missing instrument flag together mean no request.
    Dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(wantMidiCalls(), 0);
    effect->canDoAnswer = 1;
    Dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(wantMidiCalls(), 1);
    // With the canDo answer back at 0, the instrument flag alone must bring the second request.
    effect->canDoAnswer = 0;
    effect->isSynth();
    Dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(wantMidiCalls(), 2);
    EXPECT_EQ(Dispatch(effGetPlugCategory), kPlugCategSynth);
}

TEST_F(VstAudioEffect, CloseCallsCloseAndDeletesTheEffect)
{
    bool destroyed = false;
    std::vector<std::string> ownLog;
    // A separate effect is closed here, because the fixture's own is closed again in TearDown.
    auto* other = new ProbeEffect(ownLog, &destroyed);
    AEffect* e = other->getAeffect();
    // This call deletes the effect and with it the record, so neither e nor other may be used
    // afterwards.
    EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(ownLog, std::vector<std::string>{"close"});
    EXPECT_TRUE(destroyed);
}

TEST_F(VstAudioEffect, NoExceptionReachesTheHost)
{
    qm::ClearDebugOutput();
    AEffect* e = effect->getAeffect();
    effect->throwFromParameter = true;
    // This entry is called directly and not through the dispatcher, so it needs its own guard
    // against exceptions.
    EXPECT_NO_THROW(e->setParameter(e, 0, 0.5f));

    // Starting at 1 lets both the processed value and the later silence show up as changes.
    float left[4] = {1, 1, 1, 1}, right[4] = {1, 1, 1, 1};
    float* outputs[] = {left, right};
    float* inputs[] = {left};
    // A good block first fills both outputs with 0.5, so the zeros after the failing block prove
    // that they were cleared and not just left alone.
    e->processReplacing(e, inputs, outputs, 4);
    EXPECT_EQ(left[3], 0.5f);
    effect->throwFromProcess = true;
    EXPECT_NO_THROW(e->processReplacing(e, inputs, outputs, 4));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(left[i], 0.0f);
        EXPECT_EQ(right[i], 0.0f);
    }
    // Each failure leaves one line, in the order of the calls. The good block in between leaves
    // none.
    EXPECT_EQ(qm::GetDebugOutput(), (std::vector<std::string>{"VST 2 setParameter failed: parameter\n",
                                                              "VST 2 processReplacing failed: process\n"}));
}

// A dispatcher operation that throws answers 0 and leaves its reason in the
// debug output.
class ThrowingEffect : public AudioEffectX {
public:
    ThrowingEffect() : AudioEffectX(RecordingHost, 0, 0) {}
    void processReplacing(float**, float**, VstInt32) override {}
    // Throws a logic_error where the probe throws runtime_error, so the guard is tested with both
    // branches of the standard exceptions.
    VstInt32 getVendorVersion() override { throw std::logic_error("vendor"); }
};

TEST_F(VstAudioEffect, ThrowingDispatcherOperationAnswersZero)
{
    qm::ClearDebugOutput();
    auto* thrower = new ThrowingEffect;
    AEffect* e = thrower->getAeffect();
    EXPECT_EQ(e->dispatcher(e, effGetVendorVersion, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(qm::GetDebugOutput(), std::vector<std::string>{"VST 2 dispatcher opcode 49 failed: vendor\n"});
    // The effect stays usable after the failure, and this call deletes it.
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

TEST_F(VstAudioEffect, HostCallsSendTheirOpcodesAndArguments)
{
    // The nonzero answers prove that the host's result comes back to the caller. All other opcodes
    // get 0.
    g_hostAnswers = {{audioMasterProcessEvents, 1},
                     {audioMasterCanDo, -1},
                     {audioMasterGetCurrentProcessLevel, kVstProcessLevelOffline}};
    VstEvents events{};
    char text[64] = "sendVstMidiEvent";
    struct Case {
        const char* name;
        // Lambdas without captures convert to this one pointer type, so every row takes the same
        // three arguments, used or not. Results are widened to VstIntPtr to share a single
        // comparison.
        VstIntPtr (*call)(ProbeEffect&, VstEvents*, char*);
        HostCall expected;
        VstIntPtr result;
    };
    const Case cases[] = {
        {"getTimeInfo",
         [](ProbeEffect& e, VstEvents*, char*) -> VstIntPtr {
             // The filter travels in value. The host's answer of 0 comes back as a null pointer.
             return reinterpret_cast<VstIntPtr>(e.getTimeInfo(0x2E03));
         },
         {audioMasterGetTime, 0, 0x2E03, nullptr, 0},
         0},
        {"sendVstEventsToHost",
         [](ProbeEffect& e, VstEvents* ev, char*) -> VstIntPtr { return e.sendVstEventsToHost(ev); },
         {audioMasterProcessEvents, 0, 0, &events, 0},
         1},
        {"canHostDo",
         [](ProbeEffect& e, VstEvents*, char* t) -> VstIntPtr { return e.canHostDo(t); },
         {audioMasterCanDo, 0, 0, text, 0},
         -1},
        {"sizeWindow",
         [](ProbeEffect& e, VstEvents*, char*) -> VstIntPtr { return e.sizeWindow(500, 250); },
         {audioMasterSizeWindow, 500, 250, nullptr, 0},
         0},
        {"beginEdit",
         [](ProbeEffect& e, VstEvents*, char*) -> VstIntPtr { return e.beginEdit(4); },
         {audioMasterBeginEdit, 4, 0, nullptr, 0},
         0},
        {"endEdit",
         [](ProbeEffect& e, VstEvents*, char*) -> VstIntPtr { return e.endEdit(4); },
         {audioMasterEndEdit, 4, 0, nullptr, 0},
         0},
        {"updateDisplay",
         [](ProbeEffect& e, VstEvents*, char*) -> VstIntPtr { return e.updateDisplay(); },
         {audioMasterUpdateDisplay, 0, 0, nullptr, 0},
         0},
        {"ioChanged",
         [](ProbeEffect& e, VstEvents*, char*) -> VstIntPtr { return e.ioChanged(); },
         {audioMasterIOChanged, 0, 0, nullptr, 0},
         0},
        {"getCurrentProcessLevel",
         [](ProbeEffect& e, VstEvents*, char*) -> VstIntPtr { return e.getCurrentProcessLevel(); },
         {audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0},
         kVstProcessLevelOffline},
        {"getAutomationState",
         [](ProbeEffect& e, VstEvents*, char*) -> VstIntPtr { return e.getAutomationState(); },
         {audioMasterGetAutomationState, 0, 0, nullptr, 0},
         0},
        {"getHostVendorString",
         [](ProbeEffect& e, VstEvents*, char* t) -> VstIntPtr { return e.getHostVendorString(t); },
         {audioMasterGetVendorString, 0, 0, text, 0},
         0},
        {"getHostProductString",
         [](ProbeEffect& e, VstEvents*, char* t) -> VstIntPtr { return e.getHostProductString(t); },
         {audioMasterGetProductString, 0, 0, text, 0},
         0},
        {"getHostVendorVersion",
         [](ProbeEffect& e, VstEvents*, char*) -> VstIntPtr { return e.getHostVendorVersion(); },
         {audioMasterGetVendorVersion, 0, 0, nullptr, 0},
         0},
        {"wantEvents",
         [](ProbeEffect& e, VstEvents*, char*) -> VstIntPtr {
             // The wrapped call's result is not examined. The 0 only fills the row's result.
             e.wantEvents();
             return 0;
         },
         {audioMasterWantMidi, 0, 1, nullptr, 0},
         0},
        {"getMasterVersion",
         [](ProbeEffect& e, VstEvents*, char*) -> VstIntPtr { return e.getMasterVersion(); },
         {audioMasterVersion, 0, 0, nullptr, 0},
         1}, // a host answering 0 counts as 1
        {"setParameterAutomated",
         [](ProbeEffect& e, VstEvents*, char*) -> VstIntPtr {
             // Two effects are expected: the plug-in's own setParameter, checked through the log
             // at the end, and the message to the host, with the value in opt.
             e.setParameterAutomated(2, 0.25f);
             return 0;
         },
         {audioMasterAutomate, 2, 0, nullptr, 0.25f},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_hostCalls.clear();
        EXPECT_EQ(c.call(*effect, &events, text), c.result);
        // Exactly one host call per wrapper. The assertion stops the test before element 0 of an
        // empty record is read.
        ASSERT_EQ(g_hostCalls.size(), 1u);
        const HostCall& got = g_hostCalls[0];
        EXPECT_EQ(got.opcode, c.expected.opcode);
        EXPECT_EQ(got.index, c.expected.index);
        EXPECT_EQ(got.value, c.expected.value);
        // Pointers are compared by address, so the caller's buffer has to be handed on without a
        // copy.
        EXPECT_EQ(got.ptr, c.expected.ptr);
        EXPECT_EQ(got.opt, c.expected.opt);
    }
    // The automated parameter reached the plug-in before the host heard of it.
    EXPECT_EQ(log, std::vector<std::string>{"setParameter 2"});
}

// An editor that keeps the last key and wheel distance it was given, so that a test can follow
// each opcode from the dispatcher to the method and compare the arguments.
class ProbeEditor : public AEffEditor {
public:
    ProbeEditor(AudioEffect* e, bool& destroyed) : AEffEditor(e), destroyed(destroyed) {}
    // Reports through a reference to the test's variable, which is still readable once the editor
    // is gone.
    ~ProbeEditor() override { destroyed = true; }
    bool getRect(ERect** r) override
    {
        *r = &rect;
        return true;
    }
    bool open(void* parent) override
    {
        // The base is called as well, since the test reads the open state back through isOpen.
        AEffEditor::open(parent);
        return true;
    }
    bool onKeyDown(VstKeyCode& key) override
    {
        lastKey = key;
        return true;
    }
    bool onWheel(float distance) override
    {
        wheel = distance;
        return true;
    }
    // getRect gives out the address of this member, so the rectangle is valid only as long as the
    // editor.
    ERect rect{0, 0, 250, 500};
    VstKeyCode lastKey{};
    float wheel = 0;
    bool& destroyed;
};

TEST_F(VstAudioEffect, EditorOpcodesReachTheRegisteredEditor)
{
    bool destroyed = false;
    // The effect takes ownership when the editor is registered, so the test never deletes it.
    auto* editor = new ProbeEditor(effect, destroyed);
    effect->setEditor(editor);
    effect->setEditor(editor); // registering twice keeps it
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(effect->getAeffect()->flags & effFlagsHasEditor, effFlagsHasEditor);

    ERect* rect = nullptr;
    EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
    // The host's pointer must be set to the editor's own rectangle.
    EXPECT_EQ(rect, &editor->rect);
    int parent = 0;
    EXPECT_EQ(Dispatch(effEditOpen, 0, 0, &parent), 1);
    EXPECT_TRUE(editor->isOpen());
    // The key is spread over three arguments: the character in index, the virtual key in value and
    // the modifier in opt, here 'a', 7 and 2.0, which arrives as 2.
    EXPECT_EQ(Dispatch(effEditKeyDown, 'a', 7, nullptr, 2.0f), 1);
    EXPECT_EQ(editor->lastKey.character, 'a');
    EXPECT_EQ(editor->lastKey.virt, 7);
    EXPECT_EQ(editor->lastKey.modifier, 2);
    // A wheel move is a vendor-specific call, recognised by the two four-character codes in index
    // and value, with the distance in opt. Other codes, as in the call after it, answer 0.
    EXPECT_EQ(Dispatch(effVendorSpecific, VstFourCC('s', 't', 'C', 'A'), VstFourCC('W', 'h', 'e', 'e'), nullptr, -1.0f),
              1);
    EXPECT_EQ(editor->wheel, -1.0f);
    EXPECT_EQ(Dispatch(effVendorSpecific, 1, 2, nullptr, 0.0f), 0);
    Dispatch(effEditClose);
    EXPECT_FALSE(editor->isOpen());

    // Removing the registration deletes the editor and clears the flag, so the editor pointer is
    // dead from here on.
    effect->setEditor(nullptr);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(effect->getAeffect()->flags & effFlagsHasEditor, 0);
}

// Answers every text opcode with the same text, written with no regard for
// the host's buffer; null writes nothing at all.
class TalkativeEffect : public AudioEffectX {
public:
    // There is no host callback, so construction and the text opcodes must work without one. Two
    // programs and three parameters make index 1 valid for both kinds of opcode. The text is
    // borrowed, not copied.
    explicit TalkativeEffect(const char* text) : AudioEffectX(nullptr, 2, 3), text(text) {}
    void processReplacing(float**, float**, VstInt32) override {}
    void getProgramName(char* name) override { Write(name); }
    void getParameterLabel(VstInt32, char* label) override { Write(label); }
    void getParameterDisplay(VstInt32, char* text) override { Write(text); }
    void getParameterName(VstInt32, char* text) override { Write(text); }
    bool getProgramNameIndexed(VstInt32, VstInt32, char* name) override { return Write(name); }
    bool getEffectName(char* name) override { return Write(name); }
    bool getVendorString(char* name) override { return Write(name); }
    bool getProductString(char* name) override { return Write(name); }

private:
    // Tells the bool operations whether there was a text. The void ones drop the result, so with a
    // null text they can only leave the buffer as it was.
    bool Write(char* buffer)
    {
        if (text != nullptr)
            std::strcpy(buffer, text);
        return text != nullptr;
    }
    const char* text;
};

TEST(VstTextOpcodes, NoOperationWritesPastTheHostsBufferOfItsOpcode)
{
    // Declared outside the loop because the effects keep just a pointer to its characters.
    const std::string longText(200, 'w');
    struct Case {
        const char* what;
        const char* text;
        bool written;
    };
    const Case cases[] = {{"a text of 200 bytes", longText.c_str(), true},
                          {"an empty text", "", true},
                          {"nothing written", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* effect = new TalkativeEffect(c.text);
        AEffect* e = effect->getAeffect();
        // The probe works on the effect's record, so it must not be used after effClose below has
        // deleted the effect.
        const qmtest::VstTextProbe probe(e);
        EXPECT_EQ(probe.Faults(), std::vector<std::string>{});
        for (const qmtest::VstTextOpcode& op : qmtest::kVstTextOpcodes) {
            SCOPED_TRACE(op.name);
            const qmtest::VstTextAnswer answer = probe.Ask(op, 1);
            EXPECT_EQ(answer.written, c.written);
            // The limit counts the closing zero, so a limit of 32 would keep 31 of the 200
            // letters. When nothing was written, the host must still see an empty text.
            EXPECT_EQ(answer.text, c.text ? std::string(c.text).substr(0, op.limit - 1) : "");
        }
        e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    }
}

// An effect with no dispatcher table between it and the host: every text
// opcode writes its limit less one characters plus its zero, and as many
// bytes more as g_textOverrun says; the unanswered ones write only those.
std::size_t g_textOverrun = 0;

VstIntPtr RawTextDispatcher(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    auto* text = static_cast<char*>(ptr);
    for (const qmtest::VstTextOpcode& op : qmtest::kVstTextOpcodes)
        if (op.opcode == opcode) {
            // With an overrun of 0 the zero lands on the last byte of the buffer, at limit - 1.
            // With 1 it lands at limit, the first byte outside.
            std::memset(text, 'x', op.limit - 1 + g_textOverrun);
            text[op.limit - 1 + g_textOverrun] = 0;
            return 1;
        }
    // These opcodes answer 0, so any byte written for them counts as a fault. The smallest overrun
    // therefore already has to show.
    for (const qmtest::VstTextOpcode& op : qmtest::kVstUnansweredTextOpcodes)
        if (op.opcode == opcode && g_textOverrun > 0)
            std::memset(text, 0, g_textOverrun);
    return 0;
}

// The guard-pattern host itself: a text that fills its buffer exactly
// passes, one byte more is a fault of that opcode, and so is any byte an
// unanswered opcode writes.
TEST(VstTextProbe, SeesEveryByteWrittenPastTheLimitOfItsOpcode)
{
    AEffect effect{};
    effect.magic = kEffectMagic;
    effect.dispatcher = &RawTextDispatcher;
    // One program and one parameter leave index 0 as the only valid one, which the expected fault
    // texts name.
    effect.numPrograms = 1;
    effect.numParams = 1;
    const qmtest::VstTextProbe probe(&effect);

    // A global shared with the dispatcher above, so it is set before the first question.
    g_textOverrun = 0;
    EXPECT_EQ(probe.Faults(), std::vector<std::string>{});
    for (const qmtest::VstTextOpcode& op : qmtest::kVstTextOpcodes)
        EXPECT_EQ(probe.Ask(op).text, std::string(op.limit - 1, 'x')) << op.name;

    // One byte too many is the smallest fault there is. The answered opcodes put their zero just
    // past the limit, and the unanswered ones write a single zero.
    g_textOverrun = 1;
    const std::vector<std::string> faults = probe.Faults();
    // Every opcode of both tables must be reported, and each exactly once.
    EXPECT_EQ(faults.size(), std::size(qmtest::kVstTextOpcodes) + std::size(qmtest::kVstUnansweredTextOpcodes));
    // Bytes are counted from 0, so byte 32 of a buffer of 32 would be the first one outside.
    for (const qmtest::VstTextOpcode& op : qmtest::kVstTextOpcodes)
        EXPECT_EQ(probe.Ask(op).fault, std::string(op.name) + " (index 0) changed byte " + std::to_string(op.limit)
                                           + " of a buffer of " + std::to_string(op.limit));
    // Restored so that a later use of the dispatcher starts without an overrun.
    g_textOverrun = 0;
}

TEST(VstCopyText, CutsToTheLimitIncludingTheZero)
{
    const std::string forty(40, 'n');
    struct Case {
        const char* src;
        std::size_t limit;
        std::string expected;
    };
    // Forty letters are cut to 31 at a limit of 32, and stay whole at 64. A limit of 1 has room
    // for the zero alone, and a null source gives an empty text.
    const Case cases[] = {
        {"Quillmere", 32, "Quillmere"},
        {forty.c_str(), 32, std::string(31, 'n')},
        {forty.c_str(), 64, forty},
        {"abc", 1, ""},
        {nullptr, 8, ""},
    };
    for (const Case& c : cases) {
        char buffer[80];
        // The pattern makes a missing zero or a byte too many visible. The buffer is larger than
        // any limit in the table.
        std::memset(buffer, 'x', sizeof buffer);
        VstCopyText(buffer, c.src, c.limit);
        EXPECT_EQ(std::string(buffer), c.expected);
        // The zero stands at expected.size(), so this looks at the byte right behind it: for the
        // text cut to 31 letters, byte 32.
        EXPECT_EQ(buffer[c.expected.size() + 1], 'x'); // nothing written past the zero
    }
}

} // namespace
