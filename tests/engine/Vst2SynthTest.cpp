// The plug-in object as a host sees it through the dispatcher: the header's
// fields, the unique id, names and their limits, the default answers of a
// schematic without a preset manager, the canDo table, pins and speakers.

#include "PluginFixture.h"

#include "asm/EngineServices.h"
#include "engine/AssemblerServices.h"
#include "engine/CodeSizeLimit.h"
#include "engine/DllCache.h"
#include "engine/HostInformation.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "engine/Vst2Synth.h"
#include "sound/midi/InstMidiVstOutput.h"
#include "model/BitmapTable.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/MidiMessage.h"
#include "platform/MidiLoopback.h"
#include "platform/Time.h"
#include "sound/EngineListeners.h"
#include "sound/InstStreamCode.h"
#include "sound/midi/MidiDevices.h"
#include "sound/midi/MidiInReceiver.h"
#include "tests/support/VstTextProbe.h"
#include "tests/tools/ProcessResources.h"
#include "tests/support/Valgrind.h"

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

class Vst2Synth : public PluginFileTest {
protected:
    AEffect* Load(const CPluginHeader& header)
    {
        MakePluginFile(header);
        AEffect* effect = CreatePluginInstance(&FakeHost::Callback);
        EXPECT_NE(effect, nullptr);
        return effect;
    }
    std::string Text(AEffect* effect, VstInt32 opcode, VstInt32 index = 0)
    {
        char text[256];
        std::memset(text, '#', sizeof text);
        text[255] = 0;
        Dispatch(effect, opcode, index, 0, text);
        return text;
    }
};

TEST_F(Vst2Synth, UniqueIdFromTheFirstFourBytes)
{
    const struct {
        const char* text;
        VstInt32 id;
    } cases[] = {
        {"abcd", 0x61626364},
        {"abcdef", 0x61626364},
        {"ab", VstFourCC('N', 'o', 'E', 'f')}, // too short: the base's id stays
        {"\xFF\x80"
         "ab",
         static_cast<VstInt32>(0xFF806162)}, // bytes of 0x80 and above stay bytes
        {"a\xE9\xFF"
         "d",
         static_cast<VstInt32>(0x61E9FF64)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CPluginHeader header = ExampleHeader();
        header.uniqueId = c.text;
        AEffect* effect = Load(header);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->uniqueID, c.id);
        Dispatch(effect, effClose);
    }
}

TEST_F(Vst2Synth, HeaderFieldsReachTheHost)
{
    CPluginHeader header = ExampleHeader();
    header.synth = true;
    header.vendorVersion = 0x01020304;
    AEffect* effect = Load(header);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(Dispatch(effect, effGetPlugCategory), kPlugCategSynth);
    EXPECT_NE(effect->flags & effFlagsIsSynth, 0);
    EXPECT_NE(effect->flags & effFlagsCanReplacing, 0);
    EXPECT_NE(effect->flags & effFlagsProgramChunks, 0);
    EXPECT_EQ(Dispatch(effect, effGetVendorVersion), 0x01020304);
    EXPECT_EQ(Dispatch(effect, effGetVstVersion), 2400);
    EXPECT_EQ(Text(effect, effGetVendorString), "Ostrelworks");
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 0);
    Dispatch(effect, effClose);

    header.synth = false;
    effect = Load(header);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(Dispatch(effect, effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ(effect->flags & effFlagsIsSynth, 0);
    Dispatch(effect, effClose);
}

TEST_F(Vst2Synth, HeaderSwitchesReachTheAssemblerTheSoundCodeAndTheRootModule)
{
    for (const bool noCacheFiles : {true, false}) {
        SCOPED_TRACE(noCacheFiles);
        CPluginHeader header = ExampleHeader();
        header.wavetablesWithoutCacheFiles = noCacheFiles;
        header.codeSizeLimit = noCacheFiles ? 123456 : 654321;
        header.panelZoom = noCacheFiles ? 1.5f : 2.25f;
        MakePluginFile(header);
        LoadEmbeddedFiles();
        CVst2Synth plugin(&FakeHost::Callback, 0, 0);
        EXPECT_EQ(WavetablesWithoutCacheFiles.load(), noCacheFiles);
        EXPECT_EQ(EngineWavetableCacheOff(), noCacheFiles);
        EXPECT_EQ(GetCodeSizeLimit(), header.codeSizeLimit);
        EXPECT_EQ(plugin.GetEngine()->GetRootModule()->GetZoom(), header.panelZoom);
    }
    // The assembler sees the library's run mode.
    const int mode = GetRunMode();
    SetRunMode(2);
    EXPECT_EQ(EngineRunMode(), 2);
    SetRunMode(mode);
}

TEST_F(Vst2Synth, CodeComponentsDropTheirSourceAsThePluginLoadsAndRunTheirStoredCode)
{
    const char* const source = "streamin in; streamout out; out = in * 0.5;";
    MakePluginFile(StreamOf(ExampleHeader(), [&](CSynth& engine, CInstCustom& module) {
        auto* code = static_cast<CInstStreamCode*>(module.GetContents().AddComponent(
            module.CreateComponent(CInstStreamCode::kDspCodeTypeId, &engine, 10, 10)));
        CMultiLineStateData state;
        state.text = source;
        code->SetData(&state);
    }));
    LoadEmbeddedFiles();
    CVst2Synth plugin(&FakeHost::Callback, 0, 0);
    CInstCustom* module = plugin.GetSchematicModule();
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(module->GetContents().GetComponentCount(), 1);
    auto* code = dynamic_cast<CInstStreamCode*>(module->GetContents().GetComponent(0));
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->GetState().text.IsEmpty());
    EXPECT_TRUE(code->GetAssemblyText().IsEmpty());
    EXPECT_TRUE(code->HasStoredCode());
    EXPECT_EQ(code->GetOutputCount(), 2);
    // Only the load drops sources: code typed into the plug-in is kept.
    EXPECT_TRUE(plugin.GetEngine()->KeepsStreamCodeSources());
}

TEST_F(Vst2Synth, NamesAreCutToTheHostsLimits)
{
    CPluginHeader header = ExampleHeader();
    const std::string forty = "0123456789012345678901234567890123456789";
    const std::string seventy = std::string(70, 'v');
    header.name = forty.c_str();
    header.vendor = seventy.c_str();
    AEffect* effect = Load(header);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(Text(effect, effGetEffectName), forty.substr(0, 31));
    EXPECT_EQ(Text(effect, effGetProductString), forty);
    EXPECT_EQ(Text(effect, effGetVendorString), seventy.substr(0, 63));
    Dispatch(effect, effClose);

    // Empty texts answer false and leave the buffer alone.
    header.name = "";
    header.vendor = "";
    effect = Load(header);
    ASSERT_NE(effect, nullptr);
    for (VstInt32 opcode : {effGetEffectName, effGetProductString, effGetVendorString}) {
        char text[8] = "keep";
        EXPECT_EQ(Dispatch(effect, opcode, 0, 0, text), 0);
        EXPECT_STREQ(text, "keep");
    }
    Dispatch(effect, effClose);
}

TEST_F(Vst2Synth, WithoutPresetManagerTheHostSeesOneProgramAndOneParameterWithDefaultTexts)
{
    AEffect* effect = Load(ExampleHeader());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numParams, 1);
    EXPECT_EQ(Text(effect, effGetProgramName), "<no programs>");
    // Parameter texts get the 8 bytes hosts give them; the record's label
    // holds the whole name.
    EXPECT_EQ(Text(effect, effGetParamName), "<no par");
    EXPECT_EQ(Text(effect, effGetParamLabel), "<no par");
    EXPECT_EQ(Text(effect, effGetParamDisplay), "0.0");
    EXPECT_EQ(effect->getParameter(effect, 0), 0.0f);
    void* chunk = nullptr;
    EXPECT_EQ(Dispatch(effect, effGetChunk, 0, 0, &chunk), 0);
    EXPECT_EQ(Dispatch(effect, effGetProgram), 0);
    EXPECT_EQ(Dispatch(effect, effCanBeAutomated, 0), 0);
    EXPECT_EQ(Dispatch(effect, effString2Parameter, 0, 0, nullptr), 1);
    char text[kVstMaxProgNameLen] = {};
    EXPECT_EQ(Dispatch(effect, effGetProgramNameIndexed, 0, 0, text), 0);
    EXPECT_STREQ(text, "<no programs>");

    VstParameterProperties properties{};
    EXPECT_EQ(Dispatch(effect, effGetParameterProperties, 0, 0, &properties), 1);
    EXPECT_STREQ(properties.label, "<no parameters>");
    EXPECT_STREQ(properties.shortLabel, "<no par");
    EXPECT_EQ(properties.flags, kVstParameterUsesFloatStep);
    EXPECT_FLOAT_EQ(properties.stepFloat, 0.01f);
    EXPECT_FLOAT_EQ(properties.smallStepFloat, 0.001f);
    EXPECT_FLOAT_EQ(properties.largeStepFloat, 0.01f);
    Dispatch(effect, effClose);
}

TEST_F(Vst2Synth, CanDoTable)
{
    AEffect* effect = Load(ExampleHeader());
    ASSERT_NE(effect, nullptr);
    const struct {
        const char* text;
        VstIntPtr answer;
    } cases[] = {
        {"receiveVstTimeInfo", 1},   {"receiveVstEvents", -1}, {"sendVstEvents", -1}, // no MIDI pins
        {"receiveVstMidiEvent", -1}, {"sendVstMidiEvent", -1}, {"ReceiveVstEvents", -1}, {"offline", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Dispatch(effect, effCanDo, 0, 0, const_cast<char*>(c.text)), c.answer);
    }
    EXPECT_EQ(Dispatch(effect, effCanDo, 0, 0, nullptr), -1);
    Dispatch(effect, effClose);
}

TEST_F(Vst2Synth, PinsAndSpeakersWithoutBoundPins)
{
    FakeHost::Get().product = "WaveLab 12";
    AEffect* effect = Load(ExampleHeader());
    ASSERT_NE(effect, nullptr);
    VstPinProperties pin{};
    EXPECT_EQ(Dispatch(effect, effGetInputProperties, 0, 0, &pin), 0);
    EXPECT_EQ(Dispatch(effect, effGetOutputProperties, 0, 0, &pin), 0);
    EXPECT_EQ(Dispatch(effect, effGetOutputProperties, -1, 0, &pin), 0);

    // A stereo offer needs more pins than the offer has channels.
    VstSpeakerArrangement in{}, out{};
    in.numChannels = out.numChannels = 2;
    EXPECT_EQ(Dispatch(effect, effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), 0);
    VstSpeakerArrangement* gotIn = &in;
    VstSpeakerArrangement* gotOut = &out;
    EXPECT_EQ(Dispatch(effect, effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&gotIn), &gotOut), 0);
    EXPECT_EQ(gotIn, nullptr);
    EXPECT_EQ(gotOut, nullptr);
    EXPECT_EQ(effect->numOutputs, 0);
    Dispatch(effect, effClose);
}

// Module ports of these types, labelled by their names.
struct Ports {
    std::vector<std::pair<std::string, int>> inputs, outputs;
    void operator()(CSynth& engine, CInstCustom& module) const
    {
        int y = 10;
        for (const auto& [label, type] : inputs) {
            auto* port = static_cast<CInstAllIn*>(
                module.GetContents().AddComponent(module.CreateComponent(CInstAllIn::kTypeId, &engine, 2, y += 10)));
            port->SetLabel(label.c_str());
            port->SetOutputType(0, type);
        }
        for (const auto& [label, type] : outputs) {
            auto* port = static_cast<CInstAllOut*>(
                module.GetContents().AddComponent(module.CreateComponent(CInstAllOut::kTypeId, &engine, 40, y += 10)));
            port->SetLabel(label.c_str());
            port->SetInputType(0, type);
        }
    }
};

TEST_F(Vst2Synth, HostPinsAreTheModulesMonoConnectorsLabelledByTheirPorts)
{
    const struct {
        const char* what;
        Ports ports;
        std::vector<std::string> inputLabels, outputLabels;
    } cases[] = {
        {"one in, one out", {{{"In", ctMono}}, {{"Out", ctMono}}}, {"In"}, {"Out"}},
        {"stereo out, a float input unbound", {{{"Gain", ctFloat}}, {{"L", ctMono}, {"R", ctMono}}}, {}, {"L", "R"}},
        {"stream ports become mono", {{{"S", ctStream}}, {{"T", ctStream}}}, {"S"}, {"T"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakePluginFile(StreamOf(ExampleHeader(), c.ports));
        AEffect* effect = CreatePluginInstance(&FakeHost::Callback);
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->numInputs, static_cast<VstInt32>(c.inputLabels.size()));
        ASSERT_EQ(effect->numOutputs, static_cast<VstInt32>(c.outputLabels.size()));
        for (const auto& [opcode, labels] :
             {std::pair{effGetInputProperties, c.inputLabels}, std::pair{effGetOutputProperties, c.outputLabels}}) {
            for (std::size_t i = 0; i < labels.size(); ++i) {
                VstPinProperties pin{};
                EXPECT_EQ(Dispatch(effect, opcode, static_cast<VstInt32>(i), 0, &pin), 1);
                EXPECT_STREQ(pin.label, labels[i].c_str());
                EXPECT_EQ(pin.flags, kVstPinIsActive | (labels.size() > 1 ? kVstPinIsStereo : 0));
            }
            VstPinProperties beyond{};
            EXPECT_EQ(Dispatch(effect, opcode, static_cast<VstInt32>(labels.size()), 0, &beyond), 0);
        }

        // The output pins carry silence, in exactly the block.
        std::vector<std::vector<float>> buffers(c.outputLabels.size(), std::vector<float>(64, 1.0f));
        std::vector<float*> outputs;
        for (auto& buffer : buffers)
            outputs.push_back(buffer.data());
        effect->processReplacing(effect, nullptr, outputs.data(), 48);
        for (const auto& buffer : buffers) {
            EXPECT_EQ(std::vector<float>(buffer.begin(), buffer.begin() + 48), std::vector<float>(48, 0.0f));
            EXPECT_EQ(std::vector<float>(buffer.begin() + 48, buffer.end()), std::vector<float>(16, 1.0f));
        }
        Dispatch(effect, effClose);
    }
}

// Every text the plug-in writes for the host, from a schematic whose names
// and port labels are all longer than any host buffer: a host that fills
// its buffers with a guard pattern finds nothing changed past the limit of
// the opcode, and each text cut to fit with its zero.
TEST_F(Vst2Synth, EveryTextStaysInsideTheHostsBufferOfItsOpcode)
{
    const std::string name(100, 'n'), vendor(100, 'v'), label(100, 'p');
    CPluginHeader header = ExampleHeader();
    header.name = name.c_str();
    header.vendor = vendor.c_str();
    MakePluginFile(StreamOf(header, Ports{{{label, ctMono}}, {{label, ctMono}, {label, ctMono}}}));
    AEffect* effect = CreatePluginInstance(&FakeHost::Callback);
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->numOutputs, 2);
    const qmtest::VstTextProbe probe(effect);
    EXPECT_EQ(probe.Faults(), std::vector<std::string>{});

    const std::map<VstInt32, std::string> texts = {
        {effGetProgramName, "<no programs>"},
        {effGetProgramNameIndexed, "<no programs>"},
        {effGetParamName, "<no par"},
        {effGetParamLabel, "<no par"},
        {effGetParamDisplay, "0.0"},
        {effGetEffectName, name.substr(0, 31)},
        {effGetProductString, name.substr(0, 63)},
        {effGetVendorString, vendor.substr(0, 63)},
    };
    for (const qmtest::VstTextOpcode& op : qmtest::kVstTextOpcodes) {
        SCOPED_TRACE(op.name);
        EXPECT_EQ(probe.Ask(op).text, texts.at(op.opcode));
    }
    for (const bool input : {true, false})
        EXPECT_EQ(probe.AskPin(input, 0).text, label.substr(0, 63));
    EXPECT_EQ(probe.AskParameterProperties(0).text, "<no parameters>");
    Dispatch(effect, effClose);
}

// A stand-in for the classes of the engine's VST MIDI components, for the
// length of a test: a MIDI output (the host's MIDI in) or a MIDI input.
class ScopedVstMidiClasses {
public:
    ScopedVstMidiClasses()
    {
        Register("CInstMidiVstInput",
                 [](short id, IModelEngine* engine, CInstCustom* parent, int x, int y) -> std::unique_ptr<CInst> {
                     return Make(id, engine, parent, x, y, false);
                 });
        Register("CInstMidiVstOutput",
                 [](short id, IModelEngine* engine, CInstCustom* parent, int x, int y) -> std::unique_ptr<CInst> {
                     return Make(id, engine, parent, x, y, true);
                 });
    }
    ~ScopedVstMidiClasses()
    {
        for (const char* name : m_registered)
            RegisterComponentClass(name, nullptr);
    }
    ScopedVstMidiClasses(const ScopedVstMidiClasses&) = delete;
    ScopedVstMidiClasses& operator=(const ScopedVstMidiClasses&) = delete;

private:
    static std::unique_ptr<CInst> Make(short id, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                       bool takesMidi)
    {
        auto component = std::make_unique<CInst>(id, engine, parent, x, y);
        if (takesMidi)
            component->AddInput(std::make_unique<CConnectorIn>(component.get(), 0, 0, 0))->SetType(ctMidi);
        else
            component->AddOutput(std::make_unique<CConnectorOut>(component.get(), 0, 0, 0))->SetType(ctMidi);
        return component;
    }
    // A class already there (the real one, or another test's stand-in) stays.
    void Register(const char* name, ComponentCreator creator)
    {
        if (!IsComponentClassRegistered(name) && RegisterComponentClass(name, creator))
            m_registered.push_back(name);
    }
    std::vector<const char*> m_registered;
};

// The MIDI the plug-in declares follows the schematic module's MIDI pins:
// hosts make MIDI ports from the event texts, so a schematic without MIDI
// pins answers no to all four.
TEST_F(Vst2Synth, MidiCanDoAnswersFollowTheSchematicsMidiPins)
{
    const ScopedVstMidiClasses classes;
    const struct {
        const char* what;
        Ports ports;
        VstIntPtr receives, sends;
    } cases[] = {
        {"audio pins only", {{{"In", ctMono}}, {{"Out", ctMono}}}, -1, -1},
        {"a MIDI input", {{{"In", ctMono}, {"Notes", ctMidi}}, {{"Out", ctMono}}}, 1, -1},
        {"a MIDI output", {{{"In", ctMono}}, {{"Out", ctMono}, {"Notes", ctMidi}}}, -1, 1},
        {"both", {{{"Notes", ctMidi}}, {{"Notes", ctMidi}}}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakePluginFile(StreamOf(ExampleHeader(), c.ports));
        AEffect* effect = CreatePluginInstance(&FakeHost::Callback);
        ASSERT_NE(effect, nullptr);
        for (const char* text : {"receiveVstEvents", "receiveVstMidiEvent"})
            EXPECT_EQ(Dispatch(effect, effCanDo, 0, 0, const_cast<char*>(text)), c.receives) << text;
        for (const char* text : {"sendVstEvents", "sendVstMidiEvent", "sendVstMidiEvents"})
            EXPECT_EQ(Dispatch(effect, effCanDo, 0, 0, const_cast<char*>(text)), c.sends) << text;
        Dispatch(effect, effClose);
    }
}

// A MIDI-to-host component inside the schematic sends MIDI as a MIDI output
// pin does: a host that asks gets yes, and gives the plug-in a MIDI output.
TEST_F(Vst2Synth, AMidiToHostComponentInsideTheSchematicSendsMidi)
{
    const ScopedVstMidiClasses classes;
    MakePluginFile(StreamOf(ExampleHeader(), [](CSynth& engine, CInstCustom& module) {
        module.GetContents().AddComponent(module.CreateComponent(CInstMidiVstOutput::kTypeId, &engine, 10, 10));
    }));
    AEffect* effect = CreatePluginInstance(&FakeHost::Callback);
    ASSERT_NE(effect, nullptr);
    for (const char* text : {"sendVstEvents", "sendVstMidiEvent", "sendVstMidiEvents"})
        EXPECT_EQ(Dispatch(effect, effCanDo, 0, 0, const_cast<char*>(text)), 1) << text;
    EXPECT_EQ(Dispatch(effect, effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")), -1);
    Dispatch(effect, effClose);
}

TEST_F(Vst2Synth, TheBitmapTableIsReadSoTheSchematicAfterItLoadsAndUntakenImagesAreDropped)
{
    // Two images of a schematic whose components take none of them.
    CMemFile record;
    {
        CArchive ar(&record, CArchive::store);
        ar << 3 << 5;
        ar.Write("\x89PNG\r", 5);
        ar << 0 << 70000; // an empty slot, then a large image
        const std::vector<BYTE> large(70000, 0xAB);
        ar.Write(large.data(), static_cast<UINT>(large.size()));
        ar.Close();
    }
    record.SeekToBegin();
    CBitmapTable images;
    {
        CArchive ar(&record, CArchive::load);
        images.Load(ar);
    }
    ASSERT_EQ(images.GetCount(), 2);
    images.GetAt(0); // in use, so that saving writes them
    images.GetAt(1);

    MakePluginFile(StreamOf(ExampleHeader(), Ports{{{"In", ctMono}}, {{"L", ctMono}, {"R", ctMono}}}, &images));
    LoadEmbeddedFiles();
    CVst2Synth plugin(&FakeHost::Callback, 0, 0);
    EXPECT_EQ(plugin.GetName(), "Example");
    EXPECT_EQ(plugin.getAeffect()->numInputs, 1);
    EXPECT_EQ(plugin.getAeffect()->numOutputs, 2);
    EXPECT_EQ(plugin.GetBitmapTable().GetCount(), 0);
}

// A library appended to the plug-in is loaded from memory at start-up and
// found by its name before the schematic calls it: its file is gone by then.
TEST_F(Vst2Synth, AppendedLibrariesAreFoundByNameWithoutTheirFiles)
{
    const std::string library = (m_folder / "libuser.so").string();
    std::filesystem::copy_file(QM_BINARY_DIR "/fixtures/libmemory_image.so", library);
    MakePluginFile(StreamOf(ExampleHeader()), "plugin.so", {library});
    std::filesystem::remove(library);
    LoadEmbeddedFiles();
    ASSERT_EQ(GetEmbeddedDllMap().size(), 1u);
    {
        CVst2Synth plugin(&FakeHost::Callback, 0, 0);
        CDllCache& cache = plugin.GetEngine()->GetRunState().GetDllCache();
        EXPECT_TRUE(cache.Contains(library.c_str()));
        bool loaded = false;
        auto fooBar = reinterpret_cast<int (*)(int)>(cache.GetProc(library.c_str(), "foobar", loaded));
        EXPECT_TRUE(loaded);
        ASSERT_NE(fooBar, nullptr);
        EXPECT_EQ(fooBar(4), 13);
        EXPECT_FALSE(cache.Contains("libother.so"));
    }
}

// The mappings of the images loaded from memory: the loader names them after
// their memory file.
int MemoryImageMappings()
{
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);)
        count += line.find("memfd:quillmere-image") != std::string::npos;
    return count;
}

// The instances made from one plug-in file share its appended libraries:
// loaded once, they stay while any instance lives and go with the last.
TEST_F(Vst2Synth, AppendedLibrariesAreLoadedOncePerFileAndFreedWithTheLastInstance)
{
    const std::string library = (m_folder / "libuser.so").string();
    std::filesystem::copy_file(QM_BINARY_DIR "/fixtures/libmemory_image.so", library);
    MakePluginFile(StreamOf(ExampleHeader()), "plugin.so", {library});
    const int before = MemoryImageMappings();
    const auto fooBarOf = [&](CVst2Synth& plugin) {
        bool loaded = false;
        return reinterpret_cast<int (*)(int)>(
            plugin.GetEngine()->GetRunState().GetDllCache().GetProc(library.c_str(), "foobar", loaded));
    };

    LoadEmbeddedFiles();
    auto first = std::make_unique<CVst2Synth>(&FakeHost::Callback, 0, 0);
    const int oneImage = MemoryImageMappings() - before;
    EXPECT_GT(oneImage, 0);
    LoadEmbeddedFiles();
    auto second = std::make_unique<CVst2Synth>(&FakeHost::Callback, 0, 0);
    EXPECT_EQ(MemoryImageMappings() - before, oneImage);
    ASSERT_NE(fooBarOf(*second), nullptr);
    EXPECT_EQ(fooBarOf(*second), fooBarOf(*first));

    first.reset();
    EXPECT_EQ(MemoryImageMappings() - before, oneImage);
    EXPECT_EQ(fooBarOf(*second)(4), 13);
    second.reset();
    EXPECT_EQ(MemoryImageMappings(), before);

    // The next instance loads them afresh.
    LoadEmbeddedFiles();
    auto third = std::make_unique<CVst2Synth>(&FakeHost::Callback, 0, 0);
    EXPECT_EQ(MemoryImageMappings() - before, oneImage);
    EXPECT_EQ(fooBarOf(*third)(4), 13);
    third.reset();
    EXPECT_EQ(MemoryImageMappings(), before);
}

// The memory the process holds, in bytes: its resident pages. A 32-bit
// program run by an emulator inside a 64-bit process reads the emulator's
// figures there (a size beyond 4 GiB gives it away), which grow with every
// piece of machine code it translates; the heap in use and the mapped bytes
// of the program's own address space stand in for them.
long long HeldMemory()
{
    long long size = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> size >> resident;
    const long long page = sysconf(_SC_PAGESIZE);
    if (size * page <= (1LL << 32))
        return resident * page;
    const CProcessResources now = CProcessResources::Now();
    return now.heapBytes + now.mappedBytes;
}

// A host that opens, runs and closes a plug-in with an appended library
// over and over holds no more memory for it, and no image, at the end.
TEST_F(Vst2Synth, ThousandInstancesOfAPluginWithAnAppendedLibraryLeaveNoMemoryBehind)
{
    const std::string library = (m_folder / "libuser.so").string();
    std::filesystem::copy_file(QM_BINARY_DIR "/fixtures/libmemory_image.so", library);
    MakePluginFile(StreamOf(ExampleHeader(), Ports{{{"In", ctMono}}, {{"Out", ctMono}}}), "plugin.so", {library});
    const int imagesBefore = MemoryImageMappings();
    std::vector<float> input(64, 0.25f), output(64);
    float* inputs[] = {input.data()};
    float* outputs[] = {output.data()};
    const auto cycle = [&] {
        AEffect* effect = CreatePluginInstance(&FakeHost::Callback);
        ASSERT_NE(effect, nullptr);
        Dispatch(effect, effOpen);
        Dispatch(effect, effMainsChanged, 0, 1);
        effect->processReplacing(effect, inputs, outputs, 64);
        Dispatch(effect, effMainsChanged, 0, 0);
        Dispatch(effect, effClose);
    };
    for (int i = 0; i < 20; ++i)
        cycle();
    // Under valgrind the resident size is the tool's as much as ours (its
    // shadow memory and the history of freed blocks grow with every cycle),
    // and memcheck's leak check stands in for the count; 100 cycles there.
    const bool counted = !RunningOnValgrind();
    const long long before = HeldMemory();
    for (int i = 0; i < (counted ? 1000 : 100); ++i)
        cycle();
    if (counted) {
        EXPECT_LT(HeldMemory() - before, 1024 * 1024);
    }
    EXPECT_EQ(MemoryImageMappings(), imagesBefore);
}

TEST_F(Vst2Synth, ConstructionStoresTheHostsInformationAndSuspendHandsTheClockBack)
{
    FakeHost::Get().product = "Some Host";
    FakeHost::Get().vendor = "Some Vendor";
    FakeHost::Get().vendorVersion = 1234;
    MakePluginFile(ExampleHeader());
    LoadEmbeddedFiles();
    CVst2Synth plugin(&FakeHost::Callback, 0, 0);
    const CHostInformation& host = GetHostInformation();
    EXPECT_TRUE(host.known);
    EXPECT_EQ(host.product, "Some Host");
    EXPECT_EQ(host.vendor, "Some Vendor");
    EXPECT_EQ(host.vendorVersion, 1234);

    // The scheduler's own timer runs the events until the host resumes,
    // and again after every suspend.
    CTimedEventScheduler& scheduler = plugin.GetEngine()->GetScheduler();
    EXPECT_FALSE(scheduler.AudioDrivesClock());
    plugin.resume();
    EXPECT_TRUE(scheduler.AudioDrivesClock());
    plugin.suspend();
    EXPECT_FALSE(scheduler.AudioDrivesClock());
    plugin.resume();
    EXPECT_TRUE(scheduler.AudioDrivesClock());
}

TEST_F(Vst2Synth, HeaderPathsToComponentsOfAnotherTypeAreReportedAndPathsToNothingAreNot)
{
    // The schematic module holds one port, at position 0.
    const struct {
        std::vector<int> presetManager, delayCompensation;
        std::vector<std::string> messages;
    } cases[] = {
        {{}, {}, {}},
        {{0}, {}, {"Could not find preset manager"}},
        {{}, {0}, {"Could not find delay compensation"}},
        {{0}, {0}, {"Could not find preset manager", "Could not find delay compensation"}},
        {{5}, {0, 3}, {}}, // nothing there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.presetManager) + " " + ::testing::PrintToString(c.delayCompensation));
        CPluginHeader header = ExampleHeader();
        header.presetManagerPath = c.presetManager;
        header.delayCompensationPath = c.delayCompensation;
        MakePluginFile(StreamOf(header, Ports{{{"In", ctMono}}, {}}));
        m_messages.clear();
        AEffect* effect = CreatePluginInstance(&FakeHost::Callback);
        ASSERT_NE(effect, nullptr); // loading goes on without them
        EXPECT_EQ(m_messages, c.messages);
        EXPECT_EQ(effect->numInputs, 1);
        Dispatch(effect, effClose);
    }
}

// An about-to-close listener that stays busy for a number of questions
// (-1: for ever).
struct BusyListener : IAboutToCloseListener {
    using IAboutToCloseListener::IAboutToCloseListener;
    void OnAboutToClose() override { ++told; }
    bool IsBusy() override
    {
        ++asked;
        return busyFor < 0 || asked <= busyFor;
    }
    int told = 0;
    int asked = 0;
    int busyFor = 0;
};

TEST_F(Vst2Synth, CloseWaitsForBusyListenersAndGivesUpAfterItsTimeLimit)
{
    for (const int busyFor : {0, 3, -1}) {
        SCOPED_TRACE(busyFor);
        MakePluginFile(ExampleHeader());
        LoadEmbeddedFiles();
        CVst2Synth plugin(&FakeHost::Callback, 0, 0);
        BusyListener listener(plugin.GetEngine());
        listener.busyFor = busyFor;
        listener.Register();
        const DWORD start = GetTickCount();
        GetGuiThread().RunSync([&] { plugin.close(); }); // where the host's effClose runs it
        const DWORD took = GetTickCount() - start;
        EXPECT_EQ(listener.told, 1);
        if (busyFor >= 0) {
            EXPECT_GE(listener.asked, busyFor + 1); // asked until it was no longer busy
            EXPECT_LT(took, CVst2Synth::kCloseTimeLimitMs);
        } else {
            EXPECT_GE(took, CVst2Synth::kCloseTimeLimitMs);
        }
        listener.Unregister();
    }
}

// The MIDI device tables serve every plug-in instance of the process: an
// instance that closes leaves the devices open for the others, and the
// last one closes them.
TEST_F(Vst2Synth, TheLastInstanceOfTheProcessClosesTheMidiDevices)
{
    struct Receiver : IMIDIInReceiver {
        void ReceiveMidiFromDevice(int, const CMidiMessage*) override { ++received; }
        std::atomic<int> received{0};
    } receiver;
    UseMidiLoopback(1);
    ForgetMidiDeviceCounts();
    MakePluginFile(ExampleHeader());
    LoadEmbeddedFiles();
    auto first = std::make_unique<CVst2Synth>(&FakeHost::Callback, 0, 0);
    LoadEmbeddedFiles(); // each instance reads the file again
    auto second = std::make_unique<CVst2Synth>(&FakeHost::Callback, 0, 0);
    ASSERT_TRUE(OpenMidiInDevice(&receiver, 0));
    ASSERT_TRUE(OpenMidiOutDevice(0));
    const CMidiMessage note(0x90, 1, 60, 100);

    first.reset();
    EXPECT_TRUE(SendMidiOut(0, &note));
    FlushMidiLoopback();
    EXPECT_EQ(receiver.received, 1);

    second.reset();
    EXPECT_FALSE(SendMidiOut(0, &note)); // no device in the slot any more
    EXPECT_TRUE(InjectMidiLoopbackBytes(0, {0x90, 60, 100}));
    FlushMidiLoopback();
    EXPECT_EQ(receiver.received, 1);

    CloseAllMidiInDevices();
    CloseAllMidiOutDevices();
    UseSystemMidi();
    ForgetMidiDeviceCounts();
}

} // namespace
