// Export of a module as a VST 2 plug-in: the header fields that the
// settings and the module give, the paths to the preset manager and the
// delay compensation, the marks raised around the module record, the
// stream zipped by preference, the user libraries appended, targets checked
// and refused, and cancelling.

#include "engine/CodeSizeLimit.h"
#include "engine/EmbeddedFileTable.h"
#include "engine/Folders.h"
#include "engine/PluginExport.h"
#include "engine/PluginStream.h"
#include "engine/Preferences.h"
#include "model/RunMode.h"
#include "sound/SavedCodeTarget.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/InstCustom.h"
#include "model/ProgressCounter.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/MessageBox.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ScopedXdgFolders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kFixtures = std::string(QM_BINARY_DIR) + "/fixtures/";

struct PresetManager : CInst, IExportedPresetManager {
    PresetManager(CSynth* synth, CInstCustom* parent) : CInst(190, synth, parent, 0, 0) {}
    int GetProgramCount() const override { return 12; }
    int GetParameterCount() override { return 34; }
};

// Notes the engine's export marks while its record is written.
struct MarkProbe : CInst {
    MarkProbe(CSynth* synth, CInstCustom* parent, short typeId) : CInst(typeId, synth, parent, 0, 0) {}
    void SaveData(CArchive& ar) override
    {
        filter = GetEngine()->IsExportFilterRaised();
        dropSource = SynthOf(GetEngine())->m_dropStreamCodeSource.load();
        codeTarget = SavedCodeTarget().load();
        CInst::SaveData(ar);
    }
    bool filter = false, dropSource = false;
    int codeTarget = 0;
};

struct Library : CInst, IExportedLibrary {
    Library(CSynth* synth, CInstCustom* parent, std::string path, bool embedded)
        : CInst(1070, synth, parent, 0, 0), path(std::move(path)), embedded(embedded)
    {}
    CString GetDllPath() override { return path.c_str(); }
    bool HoldsEmbeddedImage() override { return embedded; }
    bool CheckLoadsFromMemory() override { return std::filesystem::exists(path); }
    std::string path;
    bool embedded;
};

struct Dialogs : IExportDialogs {
    bool AskOverwriteFile(const CString& path) override
    {
        questions.push_back(path.GetString());
        return overwrite;
    }
    bool ShowDllWarning(int textId, const CString&) override
    {
        warnings.push_back(textId);
        return false;
    }
    void OpenProgress(const CString& text, CProgressCounter& counter) override
    {
        progressText = text.GetString();
        if (cancel)
            counter.Cancel();
        ++opened;
    }
    void CloseProgress() override { ++closed; }

    bool overwrite = true;
    bool cancel = false;
    int opened = 0, closed = 0;
    std::string progressText;
    std::vector<std::string> questions;
    std::vector<int> warnings;
};

class PluginExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRunMode(0);
        settings.m_pluginId = "qmEx";
        settings.m_pluginName = "Exported";
        settings.m_vendorName = "Someone";
        settings.m_pluginVersion = 7;
        settings.m_exportType = 1;
        settings.m_createWavetableFiles = false;
        settings.m_pluginsFolder = folders.Path("plugins").c_str();
        synth.GetRootModule()->SetZoom(2.5f);
        synth.SetTriggerLimitMode(1);
    }

    template <class T, class... Args>
    T* Add(CInstCustom& into, Args&&... args)
    {
        return static_cast<T*>(
            into.GetContents().AddComponent(std::make_unique<T>(&synth, &into, std::forward<Args>(args)...)));
    }
    CInstCustom& AddModule(CInstCustom& into)
    {
        return *static_cast<CInstCustom*>(
            into.GetContents().AddComponent(std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, &into, 0, 0)));
    }
    // The plain stream of the module, as WriteVst2Stream leaves it.
    std::string PlainStream(bool compression)
    {
        CPreferences preferences;
        preferences.m_fileCompression = compression;
        CMemFile stream;
        EXPECT_TRUE(WriteVst2Stream(stream, module, settings, false, preferences));
        const auto length = static_cast<UINT>(stream.GetLength());
        std::string bytes(length, '\0');
        stream.SeekToBegin();
        stream.Read(bytes.data(), length);
        return bytes;
    }

    ScopedXdgFolders folders;
    std::vector<std::string> boxes;
    qm::ScopedMessageBoxHandler handler{[this](const qm::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return IDOK;
    }};
    CSynth synth;
    CInstCustom& module = *static_cast<CInstCustom*>(synth.GetRootModule()->GetContents().AddComponent(
        std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, synth.GetRootModule(), 10, 10)));
    CVstExportSettings settings;
    Dialogs dialogs;
};

TEST_F(PluginExportTest, HeaderFieldsComeFromTheSettingsTheParentAndTheEngine)
{
    const std::string bytes = PlainStream(false);
    ASSERT_NE(bytes.substr(0, 2), "PK");
    CMemFile file;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    short programs = -1, parameters = -1, day = 0, month = 0, year = 0, writer = 0;
    CString id, name, vendor;
    BYTE synthFlag = 0, reserved = 9, noCache = 0;
    float zoom = 0, reservedZoom = 0;
    int version = 0, codeLimit = 0, rubyTimeout = 0, triggerMode = 0, bitmaps = -1;
    ar >> programs >> parameters >> id >> synthFlag >> zoom >> reservedZoom >> name >> vendor >> version >> reserved;
    ar >> day >> month >> year >> writer >> noCache >> codeLimit >> rubyTimeout >> triggerMode >> bitmaps;
    EXPECT_EQ(programs, 0) << "no preset manager";
    EXPECT_EQ(parameters, 0);
    EXPECT_EQ(id, CString("qmEx"));
    EXPECT_EQ(synthFlag, 1);
    EXPECT_EQ(zoom, 2.5f) << "the zoom of the module's parent";
    EXPECT_EQ(reservedZoom, 8.0f);
    EXPECT_EQ(name, CString("Exported"));
    EXPECT_EQ(vendor, CString("Someone"));
    EXPECT_EQ(version, 7);
    EXPECT_EQ(reserved, 0);
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    EXPECT_EQ(day, utc.tm_mday);
    EXPECT_EQ(month, utc.tm_mon + 1);
    EXPECT_EQ(year, utc.tm_year + 1900);
    EXPECT_EQ(writer, 160);
    EXPECT_EQ(noCache, 1) << "no wavetable files asked for";
    EXPECT_EQ(codeLimit, GetCodeSizeLimit());
    EXPECT_EQ(rubyTimeout, CPreferences::Get().m_rubyTimeout);
    EXPECT_EQ(triggerMode, 1);
    EXPECT_EQ(bitmaps, 0);
    // The module record follows, and the two paths end the stream empty.
    short type = 0;
    ar >> type;
    EXPECT_EQ(type, 1);
    EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string(8, '\0'));
}

TEST_F(PluginExportTest, PathsLeadInnermostFirstToThePresetManagerAndTheFirstDelayCompensation)
{
    Add<MarkProbe>(module, short(960));
    CInstCustom& outer = AddModule(module); // index 1
    Add<MarkProbe>(outer, short(960));
    CInstCustom& inner = AddModule(outer); // index 1 in outer
    Add<MarkProbe>(inner, short(960));
    Add<MarkProbe>(inner, short(960));
    auto* manager = Add<PresetManager>(inner); // index 2 in inner
    inner.SetPresetManager(manager);
    Add<MarkProbe>(outer, short(453));  // index 2 in outer: the first found depth first
    Add<MarkProbe>(module, short(453)); // index 2: found later

    const std::string bytes = PlainStream(false);
    int programs = 0;
    std::memcpy(&programs, bytes.data(), 4);
    EXPECT_EQ(programs & 0xFFFF, 12);
    EXPECT_EQ(programs >> 16, 34);
    // n = 3: 2, 1, 1; then n = 2: 2, 1.
    const int tail[] = {3, 2, 1, 1, 2, 2, 1};
    ASSERT_GE(bytes.size(), sizeof tail);
    EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - sizeof tail, tail, sizeof tail), 0);

    // Under a module left out of the export the manager cannot be reached.
    outer.m_exportExcluded = true;
    EXPECT_EQ(GetExportPath(module, manager), std::vector<int>{});
    EXPECT_EQ(GetExportPath(module, &outer), std::vector<int>{1});
}

TEST_F(PluginExportTest, TheModuleIsWrittenUnderTheExportMarksWhichAreLoweredAfterwards)
{
    auto* probe = Add<MarkProbe>(module, short(960));
    PlainStream(true);
    EXPECT_TRUE(probe->filter);
    EXPECT_TRUE(probe->dropSource);
    EXPECT_EQ(probe->codeTarget, 1);
    EXPECT_FALSE(synth.IsExportFilterRaised());
    EXPECT_FALSE(synth.m_dropStreamCodeSource.load());
    EXPECT_EQ(SavedCodeTarget().load(), 1);
}

// With compression the stream is the zip when that is smaller (unzip
// names its one entry), else the plain archive; without, always plain.
TEST_F(PluginExportTest, CompressionGivesTheZipOnlyWhenItIsSmaller)
{
    const std::string small = PlainStream(true);
    EXPECT_NE(small.substr(0, 2), "PK") << "a few hundred bytes do not zip smaller";
    for (int i = 0; i < 200; ++i)
        Add<MarkProbe>(module, short(960));
    const std::string zipped = PlainStream(true);
    ASSERT_EQ(zipped.substr(0, 2), "PK");
    const std::string path = folders.Path("stream.zip");
    WriteWholeFile(path, zipped);
    EXPECT_EQ(system(("unzip -Z1 " + path + " > " + path + ".txt").c_str()), 0);
    EXPECT_EQ(ReadWholeFile(path + ".txt"), "schematic.xvm\n");
    EXPECT_NE(PlainStream(false).substr(0, 2), "PK");
    // The zip holds the plain stream: unpacked, the same bytes.
    auto packed = std::make_unique<CMemFile>();
    packed->Write(zipped.data(), static_cast<UINT>(zipped.size()));
    auto plain = UnpackPluginStream(std::move(packed));
    EXPECT_EQ(plain->GetLength(), PlainStream(false).size());
}

TEST_F(PluginExportTest, ThePluginIsTheRuntimeWithTheStreamAndTheLibrariesThatLoadFromMemory)
{
    settings.m_embedDlls = true;
    const std::string first = kFixtures + "libmemory_image.so", second = kFixtures + "libno_exports.so";
    Add<Library>(module, first, false);
    Add<Library>(AddModule(module), second, false);
    Add<Library>(module, kFixtures + "libmissing_here.so", false);
    Add<Library>(module, kFixtures + "libundefined_symbol.so", true); // carries its own image
    const CString target = settings.MakeVst2Name("");
    ASSERT_TRUE(WriteVst2Plugin(module, target, settings, false, dialogs));
    EXPECT_EQ(target, CString((folders.Path("plugins") + "/Exported.so").c_str()));
    EXPECT_EQ(dialogs.opened, 1);
    EXPECT_EQ(dialogs.closed, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(": libmissing_here.so."), std::string::npos) << boxes[0];

    CFile file(target, CFile::modeRead);
    std::vector<CAppendedFileEntry> records;
    ASSERT_TRUE(ReadAppendedFileTrailer(file, records));
    ASSERT_EQ(records.size(), 3u);
    // Read backwards: the last written first.
    EXPECT_EQ(records[0].name, CString(second.c_str()));
    EXPECT_EQ(records[1].name, CString(first.c_str()));
    EXPECT_EQ(records[2].name, CString("mod.qms"));
    EXPECT_EQ(records[0].size, static_cast<LONG>(std::filesystem::file_size(second)));
    // The start-up reader loads both libraries from memory.
    CEmbeddedFileTable table(target);
    EXPECT_NE(table.GetDllMap()[second.c_str()], nullptr);
    EXPECT_NE(table.GetDllMap()[first.c_str()], nullptr);
    ASSERT_EQ(table.GetSchematicStreams().size(), 1u);
    for (auto& [name, image] : table.GetDllMap())
        MemoryFreeLibrary(image); // the table keeps its images for the process
    const std::string runtime = ReadWholeFile(std::string(QM_BINARY_DIR) + "/quillmere.so");
    EXPECT_EQ(ReadWholeFile(target.GetString()).substr(0, runtime.size()), runtime);
}

TEST_F(PluginExportTest, CancellingTheProgressWritesNothing)
{
    dialogs.cancel = true;
    Add<MarkProbe>(module, short(960));
    const CString target = settings.MakeVst2Name("");
    EXPECT_FALSE(WriteVst2Plugin(module, target, settings, false, dialogs));
    EXPECT_FALSE(std::filesystem::exists(target.GetString()));
    EXPECT_EQ(dialogs.closed, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PluginExportTest, TargetsWithoutRuntimeAreRefusedWithTheirMessage)
{
    const CString target = settings.MakeVst2Name(" (64)");
    EXPECT_FALSE(WriteVst2Plugin(module, target, settings, true, dialogs));
    EXPECT_FALSE(ExportVst(module, VstExportFormat::Vst3, dialogs));
    EXPECT_FALSE(ExportExecutable(module, dialogs));
    EXPECT_EQ(boxes, (std::vector<std::string>{kNo64BitRuntimeText, kNoVst3RuntimeText, kNoExecutableRuntimeText}));
    EXPECT_FALSE(std::filesystem::exists(target.GetString()));
    EXPECT_EQ(dialogs.opened, 0);
}

TEST_F(PluginExportTest, ATargetIsCheckedBeforeItIsReplaced)
{
    const std::string path = folders.Path("target.so");
    EXPECT_TRUE(CheckExportTarget(path.c_str(), dialogs));
    EXPECT_TRUE(dialogs.questions.empty()) << "nothing there: nothing to ask";
    WriteWholeFile(path, "old");
    dialogs.overwrite = false;
    EXPECT_FALSE(CheckExportTarget(path.c_str(), dialogs));
    dialogs.overwrite = true;
    EXPECT_TRUE(CheckExportTarget(path.c_str(), dialogs));
    EXPECT_EQ(dialogs.questions, (std::vector<std::string>{path, path}));
    // Held open for writing elsewhere: locked.
    const int writer = open(path.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    EXPECT_FALSE(CheckExportTarget(path.c_str(), dialogs));
    close(writer);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], path + " is in use by another program and cannot be replaced.");
}

// The command with the preferences' records: the 32-bit target at its
// name, written after the library warnings; a 64-bit one asked for is
// refused with its message. The fixture's instrument has no MIDI input, which
// is warned of too.
TEST_F(PluginExportTest, TheExportCommandWritesThe32BitTargetOfThePreferences)
{
    struct Needs : CInst {
        using CInst::CInst;
        DWORD GetRequiredDlls() override { return rdFtdi; }
    };
    module.GetContents().AddComponent(std::make_unique<Needs>(960, &synth, &module, 0, 0));
    CPreferences& preferences = CPreferences::Get();
    const CPreferences saved = preferences;
    preferences.m_vst2[0] = settings;
    preferences.m_vst2[0].m_export = true;
    preferences.m_vst2[1].m_export = true;
    const bool written = ExportVst(module, VstExportFormat::Vst2, dialogs);
    preferences = saved;
    EXPECT_TRUE(written);
    EXPECT_EQ(dialogs.warnings, std::vector<int>{7500});
    EXPECT_EQ(boxes, (std::vector<std::string>{kNo64BitRuntimeText, kSynthWithoutMidiText}));
    EXPECT_TRUE(std::filesystem::exists(folders.Path("plugins") + "/Exported.so"));
    EXPECT_FALSE(synth.GetRunState().m_exporting.load());
}

} // namespace
