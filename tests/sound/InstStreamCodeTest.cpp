// The stream code component in both modes: its connectors follow the code,
// host samples run through the code between the VST audio input and
// output, a changed text compiles, its record keeps the code so that a
// plug-in runs it without its source, old records are upgraded, and texts
// that do not translate or assemble are reported without breaking the
// process; its editors draw the code and edit it in place.

#include "StreamTestFixture.h"

#include "codeedit/CodeComponentEditors.h"

#include "asm/AsmCode.h"
#include "asm/CAsmCompiler.h"
#include "engine/Preferences.h"
#include "engine/SynthRunState.h"
#include "model/InstCustom.h"
#include "model/MemBlock.h"
#include "model/ViewMouseEvent.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Gdiplus.h"
#include "platform/Window.h"
#include "sound/InstStreamCode.h"
#include "sound/SavedCodeTarget.h"
#include "tests/support/EngineLockProbe.h"
#include "tests/support/GuiLoopScope.h"
#include "tests/support/StubSchematicView.h"
#include "tests/support/TypedKeys.h"
#include "tests/support/Valgrind.h"
#include "asm/CrashRecord.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qmtest {
namespace {

const char* const kHalf = "streamin in; streamout out; out = in * 0.5;";

class InstStreamCodeTest : public VstStreamTest {
protected:
    CInstStreamCode* AddCode(short typeId, const char* text)
    {
        auto* component = Add<CInstStreamCode>(typeId, &synth, 50, 10);
        SetText(component, text);
        return component;
    }
    static void SetText(CInstStreamCode* component, const char* text)
    {
        CMultiLineStateData state;
        state.text = text;
        component->SetData(&state);
    }
    // Host input 0 through the component's input 0 and output 1 to host output 0.
    void Wire(CInstStreamCode* component)
    {
        if (input->GetOutputCount() == 0)
            input->AddOutputChannel();
        if (output->GetInputCount() == 0)
            output->AddInputChannel();
        Connect(input, 0, component, 0);
        Connect(component, 1, output, 0);
    }
    // Renders 16 samples and answers output 0.
    std::vector<float> Render16()
    {
        ++engine.generation;
        output->Compile();
        EXPECT_TRUE(output->IsCompiled());
        MakeHost(1, 16);
        Render(0, 16);
        return std::vector<float>(out[0].begin(), out[0].begin() + 16);
    }
    void ExpectRendered(float (*expected)(float))
    {
        const std::vector<float> rendered = Render16();
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(rendered[static_cast<std::size_t>(k)], expected(in[0][static_cast<std::size_t>(k)])) << k;
    }
    // The component's record and a new component loaded from it.
    static std::string Record(CInstStreamCode* component)
    {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            component->SaveData(ar);
        }
        const auto length = static_cast<std::size_t>(file.GetLength());
        std::string bytes(length, '\0');
        file.SeekToBegin();
        file.Read(bytes.data(), static_cast<UINT>(length));
        return bytes;
    }
    CInstStreamCode* Load(short typeId, const std::string& record, WORD version)
    {
        auto* component = Add<CInstStreamCode>(typeId, &synth, 50, 40);
        CMemFile file(reinterpret_cast<BYTE*>(const_cast<char*>(record.data())), static_cast<UINT>(record.size()));
        CArchive ar(&file, CArchive::load);
        component->LoadData(ar, version);
        return component;
    }
    static std::vector<BYTE> Stage(const CAsmCode& code, int buffer)
    {
        return std::vector<BYTE>(code.GetStageCode(buffer), code.GetStageCode(buffer) + code.GetStageSize(buffer));
    }
};

TEST_F(InstStreamCodeTest, ConnectorsFollowTheDeclarations)
{
    CInstStreamCode* code = AddCode(CInstStreamCode::kDspCodeTypeId,
                                    "streamin in; monoin m; polyintin p; floatarrayin table[4]; streamout out; "
                                    "streamdoubleout wide; out = in;");
    EXPECT_EQ(code->GetMode(), CInstStreamCode::kDspCodeMode);
    ASSERT_EQ(code->GetInputCount(), 4);
    ASSERT_EQ(code->GetOutputCount(), 3);
    const struct {
        const char* label;
        int type;
    } inputs[] = {{"in", ctStream}, {"m", ctMono}, {"p", ctPoly}, {"table", ctFloatArray}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(code->GetInput(i)->GetLabel(), inputs[i].label);
        EXPECT_EQ(code->GetInput(i)->GetType(), inputs[i].type) << i;
        EXPECT_EQ(code->GetInput(i)->GetYOffset(), 2 * i + 3);
    }
    EXPECT_EQ(code->GetOutput(0)->GetType(), ctString);
    EXPECT_EQ(code->GetOutput(1)->GetLabel(), "out");
    EXPECT_EQ(code->GetOutput(2)->GetType(), ctStreamDouble);
    EXPECT_EQ(code->GetOutput(2)->GetXOffset(), 22);
    EXPECT_EQ(code->GetOutput(2)->GetYOffset(), 5);
    EXPECT_TRUE(code->IsOutputStream(1));
    EXPECT_FALSE(code->IsOutputStream(0));
    EXPECT_TRUE(code->IsInputVariableName("in"));
    EXPECT_FALSE(code->IsInputVariableName("table")) << "an array input feeds its variable, it is no stream";
    EXPECT_TRUE(code->IsOutputVariableName("wide"));
    // The string output gives the translation.
    EXPECT_EQ(code->R2L_GetString(1, 0), code->GetAssemblyText());
    EXPECT_NE(code->GetAssemblyText().Find("movaps out,xmm0;"), -1) << code->GetAssemblyText().GetString();
}

// A translation is compiled with its registers reused between statements
// (y stays in its register for out = y: one load fewer), its string output
// still the translation as written; assembly text written by hand is
// compiled as it stands.
TEST_F(InstStreamCodeTest, DspCodeIsCompiledWithItsRegistersReusedAndAssemblerCodeAsWritten)
{
    const std::size_t load = 7; // movaps xmm0,[ebp+disp32]
    const auto asWritten = [](const CString& text) {
        return CAsmCompiler::Compile(text, CAsmCode::kTargetX86)->GetStageSize(CAsmCode::kBufferOfStage[2]);
    };
    CInstStreamCode* dsp =
        AddCode(CInstStreamCode::kDspCodeTypeId, "streamin in; streamout out; float y; y = in * 3; out = y;");
    EXPECT_EQ(dsp->R2L_GetString(1, 0), dsp->GetAssemblyText());
    EXPECT_NE(dsp->GetAssemblyText().Find("movaps xmm0,y;"), -1) << dsp->GetAssemblyText().GetString();
    EXPECT_EQ(dsp->GetCode()->GetStageSize(CAsmCode::kBufferOfStage[2]) + load, asWritten(dsp->GetAssemblyText()));
    Wire(dsp);
    ExpectRendered([](float x) { return x * 3; });

    const CString text = "streamin in; streamout out; float y; movaps xmm0,in; movaps y,xmm0; movaps xmm0,y; "
                         "movaps out,xmm0;";
    CInstStreamCode* assembler = AddCode(CInstStreamCode::kAssemblerTypeId, text.GetString());
    EXPECT_EQ(assembler->GetCode()->GetStageSize(CAsmCode::kBufferOfStage[2]), asWritten(text));
}

TEST_F(InstStreamCodeTest, DspCodeAndAssemblerCodeRenderTheirArithmetic)
{
    CInstStreamCode* half = AddCode(CInstStreamCode::kDspCodeTypeId, kHalf);
    Wire(half);
    ExpectRendered([](float x) { return x * 0.5f; });
    EXPECT_FALSE(half->HasError());

    CInstStreamCode* twice =
        AddCode(CInstStreamCode::kAssemblerTypeId,
                "streamin in0; streamout out0; movaps xmm0,in0; addps xmm0,in0; movaps out0,xmm0;");
    EXPECT_EQ(twice->GetMode(), CInstStreamCode::kAssemblerMode);
    EXPECT_EQ(twice->R2L_GetString(1, 0), twice->GetCode()->GetDumpText());
    Connect(input, 0, twice, 0);
    output->GetInput(0)->GetLink(0)->Delete();
    Connect(twice, 1, output, 0);
    ExpectRendered([](float x) { return x + x; });
}

// A Mem output answering the test's block; it counts the pulls.
class CMemSource : public CInst {
public:
    explicit CMemSource(CInstCustom* parent) : CInst(965, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctMem);
    }
    CMemBlock* R2L_GetMem(int, short) override
    {
        ++pulls;
        return block;
    }
    CMemBlock* block = nullptr;
    int pulls = 0;
};

// A memory input fills its array variable with the block's samples, again
// when the block's owner announces another one; without a block the array
// is zeros.
TEST_F(InstStreamCodeTest, AMemoryInputFillsItsArrayFromTheBlock)
{
    CInstStreamCode* code =
        AddCode(CInstStreamCode::kDspCodeTypeId, "streamin in; memin m[4]; streamout out; out = in * 0 + m[2];");
    Wire(code);
    auto* source = Add<CMemSource>();
    OwnedMemBlock first = OwnedMemBlock::Allocate(16, 1), second = OwnedMemBlock::Allocate(16, 1);
    for (int k = 0; k < 4; ++k) {
        first.Get()->GetFloats()[k] = 10.0f + static_cast<float>(k);
        second.Get()->GetFloats()[k] = -1.0f - static_cast<float>(k);
    }
    source->block = first.Get();
    Connect(source, 0, code, 1);
    ExpectRendered([](float) { return 12.0f; });
    source->block = second.Get();
    source->GetOutput(0)->Trigger(synth.NewRunTimeId());
    Render(0, 16);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(out[0][static_cast<std::size_t>(k)], -3.0f) << k;
    // The block goes: its owner announces none before its bytes go.
    source->block = nullptr;
    source->GetOutput(0)->Trigger(synth.NewRunTimeId());
    second = OwnedMemBlock();
    Render(0, 16);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(out[0][static_cast<std::size_t>(k)], 0.0f) << k;
}

// A code process that notes, for every variable written into it, whether
// the engine lock is held meanwhile: the audio side runs the code under
// that lock, so a write without it races the code.
class EngineLockProbe : public IAsmCodeProcess {
public:
    void AttachCode(CAsmCode*) override {}
    void DetachCode(CAsmCode*) override {}
    void InitVariable(int, CVar&) override { lockedDuringWrite.push_back(EngineLockIsHeld()); }
    std::vector<bool> lockedDuringWrite;
};

TEST_F(InstStreamCodeTest, ATriggeredMemoryInputWritesItsVariableUnderTheEngineLock)
{
    CInstStreamCode* code =
        AddCode(CInstStreamCode::kDspCodeTypeId, "streamin in; memin m[4]; streamout out; out = in * 0 + m[2];");
    Wire(code);
    auto* source = Add<CMemSource>();
    OwnedMemBlock block = OwnedMemBlock::Allocate(16, 1);
    source->block = block.Get();
    Connect(source, 0, code, 1);
    ExpectRendered([](float) { return 0.0f; });
    ASSERT_NE(code->GetCode(), nullptr);
    EngineLockProbe probe;
    code->GetCode()->AttachProcess(&probe);
    source->GetOutput(0)->Trigger(synth.NewRunTimeId());
    code->GetCode()->DetachProcess(&probe);
    EXPECT_EQ(probe.lockedDuringWrite, std::vector<bool>{true});
}

TEST_F(InstStreamCodeTest, AChangedTextCompilesAtOnce)
{
    CInstStreamCode* code = AddCode(CInstStreamCode::kDspCodeTypeId, kHalf);
    Wire(code);
    ExpectRendered([](float x) { return x * 0.5f; });
    CConnectorIn* kept = code->GetInput(0);
    SetText(code, "streamin in; streamout out; float gain = 3; out = in * gain - 1;");
    EXPECT_EQ(code->GetInput(0), kept) << "the linked connectors stay";
    ExpectRendered([](float x) { return x * 3.0f - 1.0f; });
    // A state that an edit ends with is compiled only with "Compile as you type".
    CMultiLineStateData after = code->GetState();
    after.text = kHalf;
    CPreferences::Get().m_compileAsYouType = true;
    code->OnEditorStateChange(code->GetState(), after);
    CPreferences::Get().m_compileAsYouType = false;
    EXPECT_EQ(code->GetState().text, kHalf);
    ExpectRendered([](float x) { return x * 0.5f; });
}

// The walks of a compile skip the stage buffers a component has no code
// in: a text that gains stages between compiles has them all linked at the
// next compile, and so does one inside a module, whose ports the walks
// enter and leave on the way.
TEST_F(InstStreamCodeTest, CodeThatGainsStagesBetweenCompilesHasThemAllLinked)
{
    const char* const kDefaultStageOnly = "streamin in; streamout out; movaps xmm0,in; movaps out,xmm0;";
    // v = 2 once at the start; per sample out = v before the main stage
    // (which computes the input), out + in + 1 in it, then squared.
    const char* const kAllStages = "streamin in; streamout out; float v=0; float one=1.0;"
                                   "stage0; movaps xmm0,one; addps xmm0,one; movaps v,xmm0;"
                                   "stage1; movaps xmm0,v; movaps out,xmm0;"
                                   "stage2; movaps xmm0,out; addps xmm0,in; addps xmm0,one; movaps out,xmm0;"
                                   "stage3; movaps xmm0,out; mulps xmm0,xmm0; movaps out,xmm0;";
    const auto same = [](float x) { return x; };
    const auto staged = [](float x) { return (x + 3.0f) * (x + 3.0f); };
    for (const bool inModule : {false, true}) {
        SCOPED_TRACE(inModule ? "inside a module" : "in the root");
        CInstCustom* module = root.get();
        CInst* moduleIn = nullptr;
        CInst* moduleOut = nullptr;
        if (inModule) {
            module = static_cast<CInstCustom*>(
                root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &synth, 20, 20)));
            moduleIn = module->GetContents().AddComponent(module->CreateComponent(138, &synth, 2, 10));
            moduleOut = module->GetContents().AddComponent(module->CreateComponent(139, &synth, 40, 10));
        }
        auto* code = static_cast<CInstStreamCode*>(module->GetContents().AddComponent(
            std::make_unique<CInstStreamCode>(CInstStreamCode::kAssemblerTypeId, &synth, module, 50, 10)));
        SetText(code, kDefaultStageOnly);
        if (input->GetOutputCount() == 0)
            input->AddOutputChannel();
        if (output->GetInputCount() == 0)
            output->AddInputChannel();
        for (int l = output->GetInput(0)->GetLinkCount(); l > 0; --l)
            output->GetInput(0)->GetLink(l - 1)->Delete();
        const auto wire = [](CInstCustom* in, CInst* from, int out, CInst* to, int toInput) {
            CLink* link = in->CreateLink(from, to, out, toInput);
            ASSERT_NE(link, nullptr);
            link->GetSource()->OnLinksChanged();
            link->GetTarget()->OnLinksChanged();
        };
        if (inModule) {
            wire(module, moduleIn, 0, code, 0);
            wire(module, code, 1, moduleOut, 0);
            wire(root.get(), input, 0, module, 0);
            wire(root.get(), module, 0, output, 0);
        } else {
            wire(root.get(), input, 0, code, 0);
            wire(root.get(), code, 1, output, 0);
        }
        for (const char* text : {kDefaultStageOnly, kAllStages, kDefaultStageOnly, kAllStages}) {
            SCOPED_TRACE(text);
            SetText(code, text);
            EXPECT_FALSE(code->HasError());
            ExpectRendered(text == kAllStages ? +staged : +same);
        }
    }
}

TEST_F(InstStreamCodeTest, UndeclaredConnectorsGoUnlessLinkedAndComeBackTheSame)
{
    CInstStreamCode* code = AddCode(CInstStreamCode::kDspCodeTypeId, "streamin a, b; streamout x, y; x = a; y = b;");
    ASSERT_EQ(code->GetInputCount(), 2);
    CConnectorIn* b = code->GetInput(1);
    CConnectorOut* y = code->GetOutput(2);
    SetText(code, "streamin a; streamout x; x = a;");
    EXPECT_EQ(code->GetInputCount(), 1);
    EXPECT_EQ(code->GetOutputCount(), 2);
    SetText(code, "streamin a, b; streamout x, y; x = a; y = b;");
    EXPECT_EQ(code->GetInput(1), b);
    EXPECT_EQ(code->GetOutput(2), y);
    // A linked connector stays when its declaration goes.
    output->AddInputChannel();
    Connect(code, 2, output, 0);
    SetText(code, "streamin a; streamout x; x = a;");
    EXPECT_EQ(code->GetOutputCount(), 3);
    EXPECT_EQ(code->GetInputCount(), 1);
}

TEST_F(InstStreamCodeTest, TextsThatGiveNoCodeAreReported)
{
    const char* halfInAssembly =
        "streamin in; streamout out; float h=0.5; movaps xmm0,in; mulps xmm0,h; movaps out,xmm0;";
    const struct {
        short type;
        const char* good;
        const char* text;
        const char* error;
    } cases[] = {
        {CInstStreamCode::kDspCodeTypeId, kHalf, "streamin in; streamout out;\r\nout = in * ;",
         "DSP code does not parse from line 2: out = in * ;"},
        {CInstStreamCode::kDspCodeTypeId, kHalf, "float x; float a[100000000]; a[99999999] = x;",
         "DSP code translation failed: Array \"a\" is larger than the 1 GiB a code's variables may take"},
        {CInstStreamCode::kAssemblerTypeId, halfInAssembly, "streamin in; streamout out; movaps xmm0,,in;",
         "The assembly text does not assemble"},
        // Sizes whose four lanes in every sound process once overflowed the
        // data layout: refused, never allocated.
        {CInstStreamCode::kDspCodeTypeId, kHalf, "streamin in; streamout out; float a[1000000000]; out = in + a[3];",
         "DSP code translation failed: Array \"a\" is larger than the 1 GiB a code's variables may take"},
        {CInstStreamCode::kDspCodeTypeId, kHalf,
         "streamin in; streamout out; float a[40000000], b[40000000]; out = in + a[3] + b[5];",
         "The assembly text does not assemble"},
        {CInstStreamCode::kAssemblerTypeId, halfInAssembly,
         "streamin in; streamout out; float a[100000000]; movaps xmm0,in; movaps out,xmm0;",
         "The assembly text does not assemble"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CInstStreamCode* code = AddCode(c.type, c.good);
        Wire(code);
        EXPECT_FALSE(code->HasError());
        SetText(code, c.text);
        EXPECT_TRUE(code->HasError());
        EXPECT_TRUE(root->HasError());
        EXPECT_EQ(code->GetCodeErrorText(), c.error);
        ASSERT_NE(code->GetCode(), nullptr);
        // The linked connectors stay; the process runs without the code.
        EXPECT_EQ(code->GetInputCount(), 1);
        EXPECT_EQ(code->GetOutputCount(), 2);
        Render16();
        SetText(code, c.good);
        EXPECT_FALSE(code->HasError());
        ExpectRendered([](float x) { return x * 0.5f; });
        output->GetInput(0)->GetLink(0)->Delete();
    }
}

TEST_F(InstStreamCodeTest, ARecordOfThisVersionRunsItsStoredCodeWithoutTheText)
{
    CInstStreamCode* original = AddCode(CInstStreamCode::kDspCodeTypeId, kHalf);
    original->Resize(30, 24);
    CMultiLineStateData state = original->GetState();
    state.markers = {{2, 1}, {7, 0x100}};
    original->SetData(&state);
    const std::string record = Record(original);

    // A plug-in keeps no sources: the text is dropped, the stored code runs.
    synth.m_dropStreamCodeSource = true;
    CInstStreamCode* loaded = Load(CInstStreamCode::kDspCodeTypeId, record, CInstCustom::kCurrentFileVersion);
    ASSERT_TRUE(loaded->HasStoredCode());
    EXPECT_EQ(loaded->GetState().text, "");
    EXPECT_EQ(loaded->GetAssemblyText(), "");
    EXPECT_EQ(loaded->GetState().markers, state.markers);
    EXPECT_EQ(loaded->GetTextWidth(), 26);
    EXPECT_EQ(loaded->GetTextHeight(), 22);
    for (int buffer = 0; buffer < CAsmCode::kStageCount; ++buffer)
        EXPECT_EQ(Stage(*loaded->GetCode(), buffer), Stage(*original->GetCode(), buffer)) << buffer;
    loaded->Initialise();
    EXPECT_TRUE(loaded->HasStoredCode()) << "nothing is compiled";
    EXPECT_EQ(loaded->GetInput(0)->GetLabel(), "in");
    EXPECT_EQ(loaded->GetInput(0)->GetType(), ctStream);
    Wire(loaded);
    ExpectRendered([](float x) { return x * 0.5f; });
    // Saved again without sources: an empty text and the same code (now
    // with the data offsets of the process it ran in).
    const std::string again = Record(loaded);
    synth.m_dropStreamCodeSource = false;
    CInstStreamCode* third = Load(CInstStreamCode::kDspCodeTypeId, again, CInstCustom::kCurrentFileVersion);
    EXPECT_EQ(third->GetState().text, "");
    for (int buffer = 0; buffer < CAsmCode::kStageCount; ++buffer)
        EXPECT_EQ(Stage(*third->GetCode(), buffer), Stage(*loaded->GetCode(), buffer)) << buffer;
}

TEST_F(InstStreamCodeTest, AnOlderRecordCompilesItsText)
{
    CInstStreamCode* original = AddCode(CInstStreamCode::kDspCodeTypeId, kHalf);
    const std::string record = Record(original);
    CInstStreamCode* loaded = Load(CInstStreamCode::kDspCodeTypeId, record, 155);
    EXPECT_FALSE(loaded->HasStoredCode());
    EXPECT_EQ(loaded->GetCode(), nullptr);
    EXPECT_EQ(loaded->GetInputCount(), 1);
    EXPECT_EQ(loaded->GetInput(0)->GetType(), ctTemplate) << "until the code is compiled";
    loaded->Initialise();
    ASSERT_NE(loaded->GetCode(), nullptr);
    EXPECT_EQ(loaded->GetInput(0)->GetType(), ctStream);
    Wire(loaded);
    ExpectRendered([](float x) { return x * 0.5f; });
}

TEST_F(InstStreamCodeTest, ACodeObjectForTheWideRunTimeIsCompiledWhenSaved)
{
    CInstStreamCode* original =
        AddCode(CInstStreamCode::kAssemblerTypeId,
                "streamin in0; streamout out0; x86_64; mov rax,sine; x86; movaps xmm0,in0; movaps out0,xmm0;");
    SavedCodeTarget() = CAsmCode::kTargetX64;
    const std::string wide = Record(original);
    SavedCodeTarget() = CAsmCode::kTargetX86;
    const std::string narrow = Record(original);
    EXPECT_NE(wide, narrow);
    // The wide object is no code for this run-time: it is dropped on loading.
    CInstStreamCode* loaded = Load(CInstStreamCode::kAssemblerTypeId, wide, CInstCustom::kCurrentFileVersion);
    EXPECT_FALSE(loaded->HasStoredCode());
    EXPECT_TRUE(Load(CInstStreamCode::kAssemblerTypeId, narrow, CInstCustom::kCurrentFileVersion)->HasStoredCode());
}

// A record of the form before version 154: no code kept, the source text
// first, the counts, an unused text and byte, a second code flag.
std::string OldRecord(const CString& text, WORD version)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<BYTE>(0) << text << 20.0f << 18.0f << static_cast<BYTE>(1) << static_cast<BYTE>(1)
           << CString("unused") << static_cast<BYTE>(0);
        if (version > 85)
            ar << static_cast<BYTE>(0);
        if (version >= 144 && version < 153)
            ar << static_cast<LONG>(3) << static_cast<LONG>(0) << static_cast<LONG>(5) << static_cast<LONG>(0);
    }
    std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

TEST_F(InstStreamCodeTest, OldRecordsAreUpgraded)
{
    const CString compatibility = "# COMPATIBILITY_3_0_8 // remove this line and check for errors\r\n";
    const struct {
        short type;
        WORD version;
        const char* text;
        CString upgraded;
    } cases[] = {
        {CInstStreamCode::kAssemblerTypeId, 110, "stage 1 ;movaps xmm0,xmm0;stage0;",
         compatibility + "stage2;movaps xmm0,xmm0;stage0;"},
        {CInstStreamCode::kDspCodeTypeId, 110, "float a; stage (1) { a = 1; } stage(0) {}",
         compatibility + "float a; stage(2) { a = 1; } stage(0) {}"},
        {CInstStreamCode::kDspCodeTypeId, 138, "float a; stage(1) {}", compatibility + "float a; stage(1) {}"},
        {CInstStreamCode::kDspCodeTypeId, 139, "float a; stage(1) {}", "float a; stage(1) {}"},
    };
    for (const auto& c : cases) {
        CInstStreamCode* loaded = Load(c.type, OldRecord(c.text, c.version), c.version);
        EXPECT_EQ(loaded->GetState().text, c.upgraded) << c.text;
        EXPECT_FALSE(loaded->HasStoredCode());
        EXPECT_EQ(loaded->GetInputCount(), 1);
        EXPECT_EQ(loaded->GetOutputCount(), 2);
    }
    EXPECT_TRUE(synth.GetRunState().AreStageNumbersUpgraded());
    // Version 150 keeps one marker value per line.
    CInstStreamCode* marked = Load(CInstStreamCode::kDspCodeTypeId, OldRecord("float a;", 150), 150);
    EXPECT_EQ(marked->GetState().markers, (std::map<LONG, LONG>{{1, 5}}));
}

TEST_F(InstStreamCodeTest, DamagedRecordsThrowArchiveErrors)
{
    const std::string record = Record(AddCode(CInstStreamCode::kDspCodeTypeId, kHalf));
    for (std::size_t cut : {std::size_t{3}, std::size_t{20}, record.size() - 1}) {
        EXPECT_THROW(Load(CInstStreamCode::kDspCodeTypeId, record.substr(0, cut), CInstCustom::kCurrentFileVersion),
                     CArchiveException)
            << cut;
    }
    std::string negative = record;
    // The marker count follows the sizes, the counts and the text.
    const std::size_t markerCount = 4 + 4 + 1 + 1 + 1 + std::strlen(kHalf);
    negative.replace(markerCount, 4, std::string("\xff\xff\xff\xff", 4));
    EXPECT_THROW(Load(CInstStreamCode::kDspCodeTypeId, negative, CInstCustom::kCurrentFileVersion), CArchiveException);
}

// 0xRRGGBB of a pixel.
DWORD PixelAt(Gdiplus::Bitmap& bitmap, int x, int y)
{
    Gdiplus::Color c;
    bitmap.GetPixel(x, y, &c);
    return c.GetValue() & 0xFFFFFF;
}

class PlainWnd : public CWnd {};

// The editors of a DSP code component on a schematic window at zoom 8: a
// press on its body opens the in-place editor over the text area with the
// caret where the press was; typed code takes effect when the edit ends
// and the render follows it; the body shows the code.
class InstStreamCodeEditingTest : public InstStreamCodeTest {
protected:
    InstStreamCodeEditingTest()
    {
        parent.CreateEx(0, nullptr, "schematic", WS_CHILD | WS_VISIBLE, 0, 0, 800, 600, nullptr, 0);
        view.SetWindow(parent.m_hWnd);
        synth.SetSchematicView(&view);
        root->SetZoom(8.0f);
        code = AddCode(CInstStreamCode::kDspCodeTypeId, kHalf);
        Wire(code);
    }
    ~InstStreamCodeEditingTest() override
    {
        synth.SetSchematicView(nullptr);
        parent.DestroyWindow();
        gui.Pump();
    }
    // A left press at a point of the schematic, in grid units.
    void PressAt(float x, float y)
    {
        CViewMouseEvent event;
        event.m_kind = CViewMouseEvent::leftPressed;
        event.m_point = PointF(x, y);
        event.m_zoom = 8.0f;
        ASSERT_NE(code->HitTestItem(PointF(x - 50.0f, y - 10.0f)), nullptr);
        code->OnItemClick(event);
        EXPECT_TRUE(event.m_handled);
    }

    CGuiLoopScope gui;
    PlainWnd parent;
    CStubSchematicView view;
    CInstStreamCode* code = nullptr;
};

TEST_F(InstStreamCodeEditingTest, APressOpensTheEditorOverTheTextAndTypedCodeRunsWhenTheEditEnds)
{
    ExpectRendered([](float x) { return x * 0.5f; });
    // The text area starts one unit right of the component.
    EXPECT_EQ(code->HitTestItem(PointF(0.5f, 1.0f)), nullptr);
    PressAt(51.5f, 10.5f);
    IStreamCodeEditors* editors = code->GetEditors();
    ASSERT_NE(editors, nullptr);
    ASSERT_TRUE(editors->IsInPlaceOpen());
    const HWND editor = ::GetFocus();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, parent.m_hWnd);
    // Over the text area: (50 + 1) * 8 = 408, 10 * 8 = 80, 20 by 18 units.
    RECT placed{};
    ::GetWindowRect(editor, &placed);
    EXPECT_EQ(placed.right - placed.left, 160);
    EXPECT_EQ(placed.bottom - placed.top, 144);

    PressControlKey('A');
    TypeText("streamin in; streamout out; out = in * 0.25;");
    EXPECT_EQ(std::string(code->GetState().text.GetString()), "streamin in; streamout out; out = in * 0.25;");
    // "Compile as you type" is off: the edit's end compiles it.
    parent.SetFocus();
    EXPECT_FALSE(editors->IsInPlaceOpen());
    ExpectRendered([](float x) { return x * 0.25f; });

    // A second press opens it again with the caret at the press: three
    // cells after the text's start (the area is too narrow for numbers,
    // so the margin is half a cell).
    auto* both = dynamic_cast<CCodeComponentEditors*>(editors);
    ASSERT_NE(both, nullptr);
    const int w = both->GetInPlaceEditor().GetCharWidth();
    PressAt(51.0f + (static_cast<float>(w / 2 + 3 * w) + 1.0f) / 8.0f, 10.5f);
    EXPECT_TRUE(editors->IsInPlaceOpen());
    EXPECT_EQ(both->GetInPlaceEditor().GetCursorPos(), (TextPos{0, 3}));
    // The editor shows the state the component holds.
    CString shown;
    both->GetInPlaceEditor().GetText(shown);
    EXPECT_EQ(shown, code->GetState().text);
    parent.SetFocus();
}

TEST_F(InstStreamCodeEditingTest, TheBodyShowsTheCodeInTheTextArea)
{
    Gdiplus::Bitmap surface(400, 300, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&surface);
        g.Clear(Gdiplus::Color(255, 128, 128, 128));
        code->DrawAt(g, PointF(10.0f, 10.0f), 8.0f, 0);
    }
    // The body: dark blue (DSP code) left of the text area, the text area
    // white from x 88 to 248 and y 80 to 224; the first line (16 pixels)
    // holds the code's glyphs, the lines below it are blank.
    EXPECT_EQ(PixelAt(surface, 84, 150), 0x000060u);
    int inked = 0;
    for (int y = 80; y < 96; ++y)
        for (int x = 88; x < 248; ++x)
            inked += PixelAt(surface, x, y) != 0xFFFFFFu;
    EXPECT_GT(inked, 50);
    for (int y = 100; y < 224; y += 3)
        for (int x = 88; x < 248; x += 3)
            ASSERT_EQ(PixelAt(surface, x, y), 0xFFFFFFu) << x << "," << y;
}

} // namespace
} // namespace qmtest

namespace qmtest {
namespace {

// A code between two good ones that goes wrong: NaN samples in the output,
// or a fault. Each is reported once per link, naming the code that went
// wrong (not the one after it, whose output is NaN too), however many
// blocks follow; after a fault the output is silent.
TEST_F(InstStreamCodeTest, NanSamplesAndFaultsOfCodeAreReportedOnceWithTheComponentsName)
{
    const struct {
        const char* what;
        short type;
        const char* text;
        const char* report; // before the crash address, for a fault
        bool fault;
    } cases[] = {
        {"NaN samples", CInstStreamCode::kDspCodeTypeId, "streamin in; streamout out; out = sqrt(in * 0 - 2);",
         "The code of DSP Code \"Bad\" makes NaN samples", false},
        {"a read of address 0", CInstStreamCode::kAssemblerTypeId,
         "streamin in0; streamout out0; xor eax, eax; mov eax, [eax]; movaps xmm0, in0; movaps out0, xmm0;",
         "The code of Assembler \"Bad\" crashed at 0x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearGeneratedCodeCrashRecord();
        unsigned seen = GeneratedCodeReportCount();
        CInstStreamCode* before = AddCode(CInstStreamCode::kDspCodeTypeId, "streamin in; streamout out; out = in;");
        CInstStreamCode* bad = AddCode(c.type, c.text);
        bad->SetLabel("Bad");
        CInstStreamCode* after = AddCode(CInstStreamCode::kDspCodeTypeId, "streamin in; streamout out; out = in + 1;");
        ASSERT_FALSE(bad->HasError()) << bad->GetCodeErrorText();
        Wire(before);
        output->GetInput(0)->GetLink(0)->Delete();
        Connect(before, 1, bad, 0);
        Connect(bad, 1, after, 0);
        Connect(after, 1, output, 0);
        std::vector<float> rendered;
        {
            ScopedDeliberateFaults faults;
            rendered = Render16();
            for (int block = 0; block < 3; ++block) {
                MakeHost(1, 16);
                Render(0, 16);
            }
        }
        const std::vector<std::string> reports = GeneratedCodeReportsSince(seen);
        ASSERT_EQ(reports.size(), 1u);
        if (c.fault) {
            char expected[96];
            std::snprintf(expected, sizeof expected, "%s%08X; its sound stops", c.report,
                          static_cast<unsigned>(GetGeneratedCodeCrashRecord().crashAddress));
            EXPECT_EQ(reports[0], expected);
            EXPECT_EQ(out[0][3], 0.0f) << "the crashed code's output is silent";
        } else {
            EXPECT_EQ(reports[0], c.report);
            EXPECT_TRUE(std::isnan(rendered[5]));
        }
        ClearGeneratedCodeCrashRecord();
        output->GetInput(0)->GetLink(0)->Delete();
    }
}

} // namespace
} // namespace qmtest
