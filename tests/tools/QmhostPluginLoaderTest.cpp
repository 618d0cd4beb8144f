// Loading plug-in libraries: our own test effect through either entry name,
// and the libraries that are no plug-in; what "info" prints about an effect.
#include "ToolTestFiles.h"

#include "platform/vst/AudioEffectX.h"
#include "tools/qmhost/HostCallback.h"
#include "tools/qmhost/HostError.h"
#include "tools/qmhost/PluginInfo.h"
#include "tools/qmhost/PluginLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {

// Loads real shared libraries through CPluginLoader and checks the text that CPluginInfo makes of
// an effect. The loader tests start from paths on disk: a good library is opened, questioned
// through Dispatch and closed, a bad one has to throw a CHostError whose message tells the cause.
// The printing test needs no library, as it builds its effect in the test itself. Tests that hand
// out CHostCallback::Callback() keep a CHostCallback object alive beside it.
TEST(QmhostPluginLoader, LoadsOurTestEffectThroughEitherEntry)
{
    CHostCallback host(44100.0, 512, CHostTransport{});
    for (const char* path : {QM_TEST_GAIN, QM_TEST_GAIN_MAIN}) {
        SCOPED_TRACE(path);
        CPluginLoader plugin(path, CHostCallback::Callback());
        // The std::string on one side makes this a comparison of text; two plain char pointers
        // would compare addresses.
        const bool main = path == std::string(QM_TEST_GAIN_MAIN);
        EXPECT_EQ(plugin.EntryName(), main ? "main" : "VSTPluginMain");
        EXPECT_EQ(plugin.Effect()->uniqueID, VstFourCC('a', 'b', 'c', 'd'));
        EXPECT_EQ(plugin.Dispatch(effGetVstVersion), 2400);
        EXPECT_EQ(plugin.Dispatch(effGetPlugCategory), kPlugCategEffect);
        // Close leaves Effect() null, so whatever is read from the effect has to be read before
        // it.
        plugin.Close();
        EXPECT_EQ(plugin.Effect(), nullptr);
    }
}

// Answers 0 to every opcode, the version question included.
VstIntPtr HostWithoutVersion(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float)
{
    return 0;
}

TEST(QmhostPluginLoader, LibrariesThatMakeNoEffectAreErrors)
{
    TempFolder folder;
    // Six bytes that exist but are no ELF library, so loading fails later than for the missing
    // file and with another message.
    WriteBytes(folder / "text.so", {'n', 'o', ' ', 'e', 'l', 'f'});
    struct Case {
        std::string path;
        audioMasterCallback host;
        std::string message; // the start of it
    };
    const Case cases[] = {
        {folder / "missing.so", CHostCallback::Callback(), "cannot load " + folder / "missing.so" + ": no such file"},
        {folder / "text.so", CHostCallback::Callback(), "cannot load " + folder / "text.so" + ": "},
        {QM_TEST_NOT_A_PLUGIN, CHostCallback::Callback(),
         std::string(QM_TEST_NOT_A_PLUGIN) + " is not a VST 2 plug-in: it exports neither"},
        // Our test effect refuses a host that answers 0 to the version question.
        {QM_TEST_GAIN, HostWithoutVersion, std::string(QM_TEST_GAIN) + ": the plug-in's VSTPluginMain made no effect"},
    };
    CHostCallback host(44100.0, 512, CHostTransport{});
    for (const Case& c : cases) {
        try {
            CPluginLoader plugin(c.path, c.host);
            ADD_FAILURE() << "loaded " << c.path;
        } catch (const CHostError& e) {
            // Only the start is compared: for text.so the expected text stops after the path and
            // colon, leaving the reason that follows open.
            EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
        }
    }
}

// Program names the effect gives only for the current program.
class ProgramsWithoutIndex : public AudioEffectX {
public:
    ProgramsWithoutIndex() : AudioEffectX(CHostCallback::Callback(), 3, 0)
    {
        // The bytes 80 FF 41 00 mix unprintable ones with an 'A', so the printed id shows both
        // forms. The cast is needed because the value is above the largest signed 32-bit number.
        setUniqueID(static_cast<VstInt32>(0x80FF4100));
        setNumInputs(0);
        setNumOutputs(1);
        isSynth();
    }
    void processReplacing(float**, float**, VstInt32) override {}
    // The name follows curProgram, so a caller gets another program's name only by selecting that
    // program first.
    void getProgramName(char* name) override { std::snprintf(name, kVstMaxProgNameLen, "Patch %d", curProgram); }
};

TEST(QmhostPluginInfo, ProgramsByCurrentNameAndNoParameters)
{
    CHostCallback host(44100.0, 512, CHostTransport{});
    ProgramsWithoutIndex effect;
    AEffect* e = effect.getAeffect();
    // Starts at program 1, neither the first nor the last of the three, so the final check can
    // tell a restored selection from one left over by the listing.
    e->dispatcher(e, effSetProgram, 0, 1, nullptr, 0.0f);
    std::ostringstream info;
    CPluginInfo::Print(*e, info);
    EXPECT_EQ(info.str(), "name: \n"
                          "vendor: \n"
                          "unique id: '\\x80\\xffA\\x00' (0x80ff4100)\n"
                          "category: instrument (2)\n"
                          "inputs: 0\n"
                          "outputs: 1\n"
                          "programs: 3\n"
                          "  0: Patch 0\n"
                          "  1: Patch 1\n"
                          "  2: Patch 2\n"
                          "parameters: <no parameters>\n");
    EXPECT_EQ(e->dispatcher(e, effGetProgram, 0, 0, nullptr, 0.0f), 1); // selected again
}

TEST(QmhostPluginInfo, UniqueIdsAndCategoriesAsText)
{
    EXPECT_EQ(CPluginInfo::FormatUniqueId(VstFourCC('a', 'b', 'c', 'd')), "'abcd' (0x61626364)");
    EXPECT_EQ(CPluginInfo::FormatUniqueId(VstFourCC('D', '3', 'E', 'Q')), "'D3EQ' (0x44334551)");
    EXPECT_EQ(CPluginInfo::FormatUniqueId(0), "'\\x00\\x00\\x00\\x00' (0x00000000)");
    // A backslash is escaped although it is printable, which keeps it apart from the start of an
    // escape; space and tilde, the two ends of printable ASCII, stay as they are.
    EXPECT_EQ(CPluginInfo::FormatUniqueId(VstFourCC('a', '\\', ' ', '~')), "'a\\x5c ~' (0x615c207e)");
    EXPECT_STREQ(CPluginInfo::CategoryName(kPlugCategSynth), "instrument");
    EXPECT_STREQ(CPluginInfo::CategoryName(kPlugCategGenerator), "generator");
    // One below the first category and one at the count: both ends of the range give "unknown".
    EXPECT_STREQ(CPluginInfo::CategoryName(-1), "unknown");
    EXPECT_STREQ(CPluginInfo::CategoryName(kPlugCategMaxCount), "unknown");
}

} // namespace
