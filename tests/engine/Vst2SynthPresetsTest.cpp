// The plug-in object with a preset manager, as a host sees it: programs and
// parameters from the schematic's preset components, names cut to the
// host's buffers, parameter sets that reach the components and are not
// sent back, and chunks that carry every value into a fresh instance.

#include "PluginFixture.h"

#include "engine/Vst2Synth.h"
#include "engine/presets/InstPresetFloat.h"
#include "engine/presets/InstPresetFloatArray.h"
#include "engine/presets/InstPresetManager.h"
#include "model/ConnectorIn.h"
#include "tests/support/ScopedRunMode.h"
#include "tests/support/VstTextProbe.h"
#include "tests/tools/plugins/TestTextSource.h"

#include <utility>

namespace {

class Vst2SynthPresets : public PluginFileTest {
protected:
    // A schematic of two programs over a float "Gain", an array "Cutoff" of
    // eight elements and a float that is no host parameter.
    static void Fill(CSynth& engine, CInstCustom& module)
    {
        // Made in the editor: an instance loaded before leaves the plug-in's mode.
        const qmtest::ScopedRunMode editor(0);
        auto add = [&](short typeId) {
            return module.GetContents().AddComponent(module.CreateComponent(typeId, &engine, 10, 10));
        };
        auto text = [&](const char* label, CInst* target, int input, int output = 0) {
            CInst* source = add(CTestTextSource::kTypeId);
            source->SetLabel(label);
            module.CreateLink(source, target, output, input);
            return static_cast<CTestTextSource*>(source);
        };
        CInst* manager = add(CInstPresetManager::kTypeId);
        CInst* gain = add(CInstPresetFloat::kTypeId);
        CInst* cutoff = add(CInstPresetFloatArray::kTypeId);
        CInst* hidden = add(CInstPresetFloat::kTypeId);
        for (CInst* component : {gain, cutoff, hidden})
            module.CreateLink(manager, component, 0, 0);
        text("2", manager, 0, 1);
        text("Gain", gain, 2);
        text("dB", gain, 4);
        text("Cutoff", cutoff, 4);
        text("8", cutoff, 1, 1)->Fire();
        text("0", hidden, 5, 1); // input 5 linked to false: no host parameter
        static_cast<CInstPresetManager*>(manager)->L2R_TriggerId(engine.NewRunTimeId(), 0);
    }
    static CPluginHeader Header()
    {
        CPluginHeader header = ExampleHeader();
        header.programCount = 2;
        header.parameterCount = 9;
        header.presetManagerPath = {0};
        return header;
    }
    AEffect* Load()
    {
        AEffect* effect = CreatePluginInstance(&FakeHost::Callback);
        EXPECT_NE(effect, nullptr);
        return effect;
    }
    static std::string Text(AEffect* effect, VstInt32 opcode, VstInt32 index = 0)
    {
        char text[256];
        std::memset(text, '#', sizeof text);
        text[255] = 0;
        Dispatch(effect, opcode, index, -1, text);
        return text;
    }
};

TEST_F(Vst2SynthPresets, TheHostSeesTheProgramsAndParametersOfThePresetComponents)
{
    MakePluginFile(StreamOf(Header(), Fill));
    AEffect* effect = Load();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->numPrograms, 2);
    EXPECT_EQ(effect->numParams, 9);
    EXPECT_EQ(Text(effect, effGetParamName, 0), "Gain");
    EXPECT_EQ(Text(effect, effGetParamLabel, 0), "dB");
    // Parameter names get the 8 bytes of their opcode; the record's label
    // has room for the whole name.
    for (int element = 1; element <= 8; ++element) {
        SCOPED_TRACE(element);
        EXPECT_EQ(Text(effect, effGetParamName, element), "Cutoff-");
        VstParameterProperties properties{};
        ASSERT_EQ(Dispatch(effect, effGetParameterProperties, element, 0, &properties), 1);
        EXPECT_STREQ(properties.label, ("Cutoff-" + std::to_string(element)).c_str());
        EXPECT_EQ(Dispatch(effect, effCanBeAutomated, element), 1);
    }
    EXPECT_EQ(Dispatch(effect, effCanBeAutomated, 9), 0);
    EXPECT_EQ(Text(effect, effGetProgramName), "Program 1");
    EXPECT_EQ(Dispatch(effect, effGetProgramNameIndexed, 1, -1, nullptr), 0);
    EXPECT_EQ(Text(effect, effGetProgramNameIndexed, 1), "Program 2");
    EXPECT_EQ(Dispatch(effect, effGetProgramNameIndexed, 2, -1, std::string(32, '\0').data()), 0);
    Dispatch(effect, effClose);
}

// A host that fills each buffer with a guard pattern: no program or
// parameter text of the preset components changes a byte past its limit,
// a program name of the longest kind included.
TEST_F(Vst2SynthPresets, NoPresetTextGoesPastTheHostsBuffers)
{
    MakePluginFile(StreamOf(Header(), Fill));
    AEffect* effect = Load();
    ASSERT_NE(effect, nullptr);
    char name[] = "A name longer than twenty-four characters";
    Dispatch(effect, effSetProgramName, 0, 0, name);
    const qmtest::VstTextProbe probe(effect);
    EXPECT_EQ(probe.Faults(), std::vector<std::string>{});
    EXPECT_EQ(probe.Ask(qmtest::VstTextOpcodeOf(effGetProgramNameIndexed), 0).text, "A name longer than twen");
    EXPECT_EQ(probe.AskParameterProperties(8).text, "Cutoff-8");
    Dispatch(effect, effClose);
}

TEST_F(Vst2SynthPresets, ParameterSetsReachTheComponentsAndAreNotSentBack)
{
    MakePluginFile(StreamOf(Header(), Fill));
    AEffect* effect = Load();
    ASSERT_NE(effect, nullptr);
    effect->setParameter(effect, 0, 0.625f);
    effect->setParameter(effect, 4, 0.25f);
    effect->setParameter(effect, 99, 1.0f); // no such parameter
    EXPECT_EQ(effect->getParameter(effect, 0), 0.625f);
    EXPECT_EQ(effect->getParameter(effect, 4), 0.25f);
    EXPECT_EQ(effect->getParameter(effect, 99), 0.0f);
    EXPECT_TRUE(FakeHost::Get().automated.empty());
    Dispatch(effect, effClose);
}

TEST_F(Vst2SynthPresets, ProgramsSwitchAndTakeTheirNamesFromTheHost)
{
    MakePluginFile(StreamOf(Header(), Fill));
    AEffect* effect = Load();
    ASSERT_NE(effect, nullptr);
    effect->setParameter(effect, 0, 0.5f);
    Dispatch(effect, effSetProgram, 0, 1);
    EXPECT_EQ(Dispatch(effect, effGetProgram), 1);
    EXPECT_EQ(effect->getParameter(effect, 0), 0.0f); // program 1 keeps its own value
    char name[] = "A name longer than twenty-four";
    Dispatch(effect, effSetProgramName, 0, 0, name);
    EXPECT_EQ(Text(effect, effGetProgramName), "A name longer than twen");
    Dispatch(effect, effSetProgram, 0, 0);
    EXPECT_EQ(effect->getParameter(effect, 0), 0.5f);
    Dispatch(effect, effClose);
}

// A bank chunk from one instance gives a fresh one every value, name and
// the current program; a damaged chunk is refused and changes nothing.
TEST_F(Vst2SynthPresets, ChunksCarryEveryValueIntoAFreshInstance)
{
    MakePluginFile(StreamOf(Header(), Fill));
    AEffect* first = Load();
    ASSERT_NE(first, nullptr);
    first->setParameter(first, 0, 0.75f);
    first->setParameter(first, 8, 0.125f);
    Dispatch(first, effSetProgram, 0, 1);
    first->setParameter(first, 1, 0.5f);
    char name[] = "Second";
    Dispatch(first, effSetProgramName, 0, 0, name);
    void* data = nullptr;
    const auto size = static_cast<VstInt32>(Dispatch(first, effGetChunk, 0, 0, &data));
    ASSERT_GT(size, 0);
    const std::vector<BYTE> bank(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
    Dispatch(first, effClose);

    MakePluginFile(StreamOf(Header(), Fill));
    AEffect* second = Load();
    ASSERT_NE(second, nullptr);
    std::vector<BYTE> damaged(bank.begin(), bank.end() - 1);
    EXPECT_EQ(Dispatch(second, effSetChunk, 0, static_cast<VstIntPtr>(damaged.size()), damaged.data()), 0);
    EXPECT_EQ(second->getParameter(second, 0), 0.0f);
    std::vector<BYTE> copy = bank;
    EXPECT_EQ(Dispatch(second, effSetChunk, 0, static_cast<VstIntPtr>(copy.size()), copy.data()), 1);
    EXPECT_EQ(Dispatch(second, effGetProgram), 1);
    EXPECT_EQ(Text(second, effGetProgramName), "Second");
    EXPECT_EQ(second->getParameter(second, 1), 0.5f);
    Dispatch(second, effSetProgram, 0, 0);
    EXPECT_EQ(second->getParameter(second, 0), 0.75f);
    EXPECT_EQ(second->getParameter(second, 8), 0.125f);
    Dispatch(second, effClose);
}

} // namespace
