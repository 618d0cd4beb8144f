// The settings selector's values by row, and the plug-in info component's
// readings of its inputs as the export dialogs take them.

#include "../data/adaptive/AdaptiveFixture.h"
#include "components/system/InstVstPluginInfo.h"
#include "components/system/InstXSettings.h"
#include "engine/Synth.h"
#include "engine/Vst3SubCategories.h"
#include "model/InstCustom.h"

#include <gtest/gtest.h>

namespace {

using namespace qmtest;

// The root module comes from the engine, so the destructor does not delete it but empties it. Its
// body runs before the members are destroyed, while the engine still exists.
struct Engine {
    Engine() { EnsureFixtureSymbols(); }
    ~Engine() { root->GetContents().Clear(); }

    template <class T>
    T* Add(short typeId)
    {
        // Gives null when the component made is not a T, although it has been handed to the root
        // module by then.
        return dynamic_cast<T*>(root->GetContents().AddComponent(root->CreateComponent(typeId, &synth, 0, 0)));
    }
    CSource* SourceInto(CInst* to, int input, int type)
    {
        auto* source = Add<CSource>(kSourceType);
        // The output takes its type before the link is made, so the link joins pins of the same
        // type.
        source->GetOutput(0)->SetType(type);
        root->CreateLink(source, to, 0, input);
        return source;
    }

    CSynth synth;
    // Initialised from synth, so it must stay declared after it.
    CInstCustom* root = synth.GetRootModule();
};

} // namespace

TEST(XSettings, ListsSixSettingsAndReportsTheChosenOnesValue)
{
    Engine e;
    e.synth.SetSampleRate(48000.0f, false);
    auto* xs = e.Add<CInstXSettings>(CInstXSettings::kTypeId);
    ASSERT_NE(xs, nullptr);
    ASSERT_EQ(xs->GetOutputCount(), 1);
    const std::vector<CString> texts = {"Default Zoom Level",   "Sample Rate",          "ASIO Frames Prefered Size",
                                        "ASIO Frames Min Size", "ASIO Frames Max Size", "ASIO Frames Granularity"};
    EXPECT_EQ(xs->GetOptions(), texts);
    EXPECT_EQ(xs->R2L_GetFloat(0, 0), 0.0f) << "nothing chosen";

    // Rows number the settings in the order of the texts above: row 1 is the sample rate, which
    // gives back the 48000 set at the start.
    const struct {
        int row;
        float value;
    } rows[] = {
        {0, 8.0f},
        {1, 48000.0f},
        // No multichannel driver runs: its sizes are unknown.
        {2, 0.0f},
        {3, 0.0f},
        {4, 0.0f},
        {5, 0.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        // The count runs on through the loop, so it is read before each choice; choosing must add
        // exactly one trigger, even when the value stays at 0.
        const std::size_t fired = xs->GetOutput(0)->GetTriggerCount();
        xs->SelectOption(row.row, 1);
        EXPECT_EQ(xs->GetOutput(0)->GetTriggerCount(), fired + 1);
        EXPECT_EQ(xs->R2L_GetFloat(0, 0), row.value);
        EXPECT_EQ(xs->R2L_GetInt(0, 0), static_cast<int>(row.value));
        EXPECT_EQ(xs->R2L_GetFloat(0, 1), 0.0f) << "only output 0 answers";
    }
}

TEST(VstPluginInfo, FindsTheSubCategoryOfItsCategoryText)
{
    Engine e;
    auto* info = e.Add<CInstVstPluginInfo>(CInstVstPluginInfo::kTypeId);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->GetInputCount(), 12);
    CSource* category = e.SourceInto(info, 0, ctString);
    // Case and surrounding blanks do not matter: "  fx|delay \t" is found as 2. "Reverb" and an
    // empty text fall back to 0, the number of "Fx", while "my Instrument" still gets 19. In these
    // rows a text holding the word Instrument is never an effect, not even "Fx|Instrument".
    const struct {
        const char* text;
        int subCategory;
        bool effect;
    } rows[] = {
        {"  fx|delay \t", 2, true},
        {"Fx", 0, true},
        {"INSTRUMENT|SYNTH|SAMPLER", 25, false},
        {"my Instrument", 19, false},
        {"Fx|Instrument", 8, false},
        {"Reverb", 0, true},
        {"", 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Only the source's text changes and no trigger is sent, so the getters must read the
        // input at each call.
        category->s = row.text;
        EXPECT_EQ(info->GetVst3SubCategory(), row.subCategory);
        EXPECT_EQ(info->IsEffectCategory(), row.effect);
    }
    EXPECT_EQ(GetVst3SubCategory(26), CString("Fx"));
    EXPECT_EQ(GetVst3SubCategory(-1), CString("Fx"));
}

TEST(VstPluginInfo, ReadsAClassIdWithOrWithoutBracesAndSpaces)
{
    Engine e;
    auto* info = e.Add<CInstVstPluginInfo>(CInstVstPluginInfo::kTypeId);
    CSource* id = e.SourceInto(info, 5, ctString);
    // The last two text groups fill the byte array: 1234 gives its first two bytes and
    // 56789ABCDEF0 the other six.
    const GUID expected = {0x12345678, 0x9ABC, 0xDEF0, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}};
    for (const char* text : {"12345678-9ABC-DEF0-1234-56789ABCDEF0", " { 12345678-9abc-def0-1234-56789abcdef0 } ",
                             "{{12345678-9ABC-DEF0-1234-56789ABCDEF0}}"}) {
        SCOPED_TRACE(text);
        id->s = text;
        EXPECT_EQ(info->GetClassGuid(), expected);
    }
    // These run after valid texts on the same component, so an id kept from an earlier reading
    // would show. A text with its last group missing gives a zeroed GUID, not a partly filled one.
    for (const char* text : {"nonsense", "", "{12345678-9ABC-DEF0-1234}"}) {
        SCOPED_TRACE(text);
        id->s = text;
        EXPECT_EQ(info->GetClassGuid(), GUID{});
    }
}

TEST(VstPluginInfo, GivesItsTextsNumberAndFlagsAsTheyArrive)
{
    Engine e;
    auto* info = e.Add<CInstVstPluginInfo>(CInstVstPluginInfo::kTypeId);
    EXPECT_EQ(info->GetInputNumberText3(), CString()) << "an unlinked number gives no text";
    e.SourceInto(info, 3, ctInt)->i = -42;
    EXPECT_EQ(info->GetInputNumberText3(), CString("-42"));
    const struct {
        int input;
        CString (CInstVstPluginInfo::*read)();
    } texts[] = {{1, &CInstVstPluginInfo::GetInputText1}, {2, &CInstVstPluginInfo::GetParameterName},
                 {4, &CInstVstPluginInfo::GetInputText4}, {6, &CInstVstPluginInfo::GetInputText6},
                 {7, &CInstVstPluginInfo::GetInputText7}, {11, &CInstVstPluginInfo::GetInputText11}};
    for (const auto& row : texts) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ((info->*row.read)(), CString());
        CString text;
        // The text carries the input's number, so a getter that read a neighbouring input would
        // return a different text and fail.
        text.Format("text %d", row.input);
        e.SourceInto(info, row.input, ctString)->s = text;
        EXPECT_EQ((info->*row.read)(), text);
    }
    const struct {
        int input;
        bool (CInstVstPluginInfo::*read)();
    } flags[] = {{8, &CInstVstPluginInfo::GetInputBool8},
                 {9, &CInstVstPluginInfo::GetInputBool9},
                 {10, &CInstVstPluginInfo::GetInputBool10}};
    for (const auto& row : flags) {
        SCOPED_TRACE(row.input);
        // Flags from earlier rows are already true at this point, so a false here shows that the
        // getter depends on its own input and on no other.
        EXPECT_FALSE((info->*row.read)());
        e.SourceInto(info, row.input, ctBoolean)->b = true;
        EXPECT_TRUE((info->*row.read)());
    }
}
