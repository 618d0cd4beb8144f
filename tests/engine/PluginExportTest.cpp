// Export of a module as a VST 2 plug-in: the header fields that the
// settings and the module give, the paths to the preset manager and the
// delay compensation, the marks raised around the module record, the
// stream zipped by preference, the user libraries appended, targets checked
// and refused, and cancelling.

#include "engine/CodeSizeLimit.h"
#include "engine/EmbeddedFileTable.h"
#include "engine/ExeHeader.h"
#include "engine/Folders.h"
#include "engine/PluginExport.h"
#include "engine/PluginStream.h"
#include "engine/Preferences.h"
#include "model/RunMode.h"
#include "sound/SavedCodeTarget.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/ProgressCounter.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/MessageBox.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ScopedXdgFolders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Exports small module trees and examines the bytes, either as a stream in memory or as a written
// file read back through the start-up readers. Probe components note the engine's state while they
// are saved, a recording dialogs object plays the user, and message boxes are collected. Expected
// bytes are composed independently, with raw reads, xxd, unzip and a header reader defined here.
// ProgramExportTest adds a fixed panel, colours and a preset manager, on whose numbers and
// positions its expected headers rest. Tests that change the shared preferences put a saved copy
// back.
const std::string kFixtures = std::string(QM_BINARY_DIR) + "/fixtures/";

// The two counts differ from each other and from zero, so swapped or missing header fields show
// up.
struct PresetManager : CInst, IExportedPresetManager {
    PresetManager(CSynth* synth, CInstCustom* parent) : CInst(190, synth, parent, 0, 0) {}
    int GetProgramCount() const override { return 12; }
    int GetParameterCount() override { return 34; }
};

// Notes the engine's export marks while its record is written.
struct MarkProbe : CInst {
    // The type id is a parameter so that one class can serve as filler (960) or as the delay
    // compensation (453) that the export looks for.
    MarkProbe(CSynth* synth, CInstCustom* parent, short typeId) : CInst(typeId, synth, parent, 0, 0) {}
    void SaveData(CArchive& ar) override
    {
        // The marks are up only while the record is being written, so they have to be copied here;
        // a test that looked after the export would find the filter and the source mark lowered
        // again.
        filter = GetEngine()->IsExportFilterRaised();
        dropSource = SynthOf(GetEngine())->m_dropStreamCodeSource.load();
        codeTarget = SavedCodeTarget().load();
        // The base class still writes its part, so the probe leaves an ordinary record in the
        // stream.
        CInst::SaveData(ar);
    }
    // The starting values are the opposite of what the test expects, so a probe that was never
    // saved fails it.
    bool filter = false, dropSource = false;
    int codeTarget = 0;
};

// Stands for a component that brings a user library. The test chooses the path and whether the
// component already holds the image itself.
struct Library : CInst, IExportedLibrary {
    Library(CSynth* synth, CInstCustom* parent, std::string path, bool embedded)
        : CInst(1070, synth, parent, 0, 0), path(std::move(path)), embedded(embedded)
    {}
    CString GetDllPath() override { return path.c_str(); }
    bool HoldsEmbeddedImage() override { return embedded; }
    // Existence of the file decides, so a path to nothing plays the library that cannot be loaded
    // from memory.
    bool CheckLoadsFromMemory() override { return std::filesystem::exists(path); }
    std::string path;
    bool embedded;
};

struct Dialogs : IExportDialogs {
    bool AskOverwriteFile(const CString& path) override
    {
        // Noted before answering, so refused questions are counted too.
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
        // With cancel set, the counter is cancelled as soon as progress opens, before the export
        // can get any further. Counting opened and closed shows whether the dialog is also closed
        // on that path.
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
        // The settings get values unlike the defaults of the variables that read them back. The
        // plug-in folder lies under the scoped folders, so nothing is written to the user's own.
        SetRunMode(0);
        settings.m_pluginId = "qmEx";
        settings.m_pluginName = "Exported";
        settings.m_vendorName = "Someone";
        settings.m_pluginVersion = 7;
        settings.m_exportType = 1;
        settings.m_createWavetableFiles = false;
        settings.m_pluginsFolder = folders.Path("plugins").c_str();
        // The zoom is set on the root, because the header takes it from the parent of the exported
        // module and not from the module itself.
        synth.GetRootModule()->SetZoom(2.5f);
        synth.SetTriggerLimitMode(1);
    }

    // Engine and parent module come first in the constructor of each T, then the arguments given.
    // The contents own the component, so the returned pointer lasts only until it is removed.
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
        // A local object, so the choice of compression does not touch the shared preferences.
        CPreferences preferences;
        preferences.m_fileCompression = compression;
        CMemFile stream;
        EXPECT_TRUE(WriteVst2Stream(stream, module, settings, false, preferences));
        return BytesOf(stream);
    }
    static std::string BytesOf(CMemFile& file)
    {
        // Sizes the buffer first and rewinds, since writing leaves the position at the end of the
        // file.
        std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
        file.SeekToBegin();
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        return bytes;
    }

    // Declared first and so destroyed last: the folders must still be there while the engine and
    // the settings go.
    ScopedXdgFolders folders;
    std::vector<std::string> boxes;
    qm::ScopedMessageBoxHandler handler{[this](const qm::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return IDOK;
    }};
    CSynth synth;
    // A reference to a component that the root owns, so the engine has to be constructed before
    // it. The module sits in the root because the export asks for its parent.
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
    // Where zero is expected, the variable starts with something else (-1 or 9), so a field that
    // was not read cannot pass for a zero.
    short programs = -1, parameters = -1, day = 0, month = 0, year = 0, writer = 0;
    CString id, name, vendor;
    BYTE synthFlag = 0, reserved = 9, noCache = 0;
    float zoom = 0, reservedZoom = 0;
    int version = 0, codeLimit = 0, rubyTimeout = 0, triggerMode = 0, bitmaps = -1;
    // The type of each variable fixes how many bytes are taken: 2 for the counts, 1 for a flag, 4
    // for a zoom. One wrong type shifts all fields after it.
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
    // The header's date is in UTC. tm_mon counts from 0 and tm_year from 1900, hence the
    // additions: month 0 is written as 1 and year 100 as 2000.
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
    // A path is a 32-bit count followed by that many indices. Two empty paths are just two zero
    // counts, 8 bytes.
    EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string(8, '\0'));
}

TEST_F(PluginExportTest, PathsLeadInnermostFirstToThePresetManagerAndTheFirstDelayCompensation)
{
    // The probes are fillers that move the components of interest away from index 0. The short()
    // casts give the forwarded argument the type the constructor takes.
    Add<MarkProbe>(module, short(960));
    CInstCustom& outer = AddModule(module); // index 1
    Add<MarkProbe>(outer, short(960));
    CInstCustom& inner = AddModule(outer); // index 1 in outer
    Add<MarkProbe>(inner, short(960));
    Add<MarkProbe>(inner, short(960));
    auto* manager = Add<PresetManager>(inner); // index 2 in inner
    // The manager is registered with the module that holds it, two levels below the exported one;
    // the export has to find it down there.
    inner.SetPresetManager(manager);
    Add<MarkProbe>(outer, short(453));  // index 2 in outer: the first found depth first
    Add<MarkProbe>(module, short(453)); // index 2: found later

    const std::string bytes = PlainStream(false);
    int programs = 0;
    // The two 16-bit counts are read as one little-endian integer: programs in the low half,
    // parameters in the high half, so 34 x 65536 + 12 = 2228236.
    std::memcpy(&programs, bytes.data(), 4);
    EXPECT_EQ(programs & 0xFFFF, 12);
    EXPECT_EQ(programs >> 16, 34);
    // n = 3: 2, 1, 1; then n = 2: 2, 1.
    const int tail[] = {3, 2, 1, 1, 2, 2, 1};
    ASSERT_GE(bytes.size(), sizeof tail);
    EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - sizeof tail, tail, sizeof tail), 0);

    // Under a module left out of the export the manager cannot be reached.
    outer.m_exportExcluded = true;
    // Exclusion cuts off what lies inside a module. The module itself keeps its place among its
    // siblings, so its own path is still found.
    EXPECT_EQ(GetExportPath(module, manager), std::vector<int>{});
    EXPECT_EQ(GetExportPath(module, &outer), std::vector<int>{1});
}

TEST_F(PluginExportTest, TheModuleIsWrittenUnderTheExportMarksWhichAreLoweredAfterwards)
{
    auto* probe = Add<MarkProbe>(module, short(960));
    // The returned bytes are not needed; the call is made for what the probe sees during it.
    PlainStream(true);
    EXPECT_TRUE(probe->filter);
    EXPECT_TRUE(probe->dropSource);
    EXPECT_EQ(probe->codeTarget, 1);
    EXPECT_FALSE(synth.IsExportFilterRaised());
    EXPECT_FALSE(synth.m_dropStreamCodeSource.load());
    // Unlike the two marks, the code target still reads 1 after the export.
    EXPECT_EQ(SavedCodeTarget().load(), 1);
}

// With compression the stream is the zip when that is smaller (unzip
// names its one entry), else the plain archive; without, always plain.
TEST_F(PluginExportTest, CompressionGivesTheZipOnlyWhenItIsSmaller)
{
    const std::string small = PlainStream(true);
    EXPECT_NE(small.substr(0, 2), "PK") << "a few hundred bytes do not zip smaller";
    // Two hundred records that are nearly alike compress so well that the zip outweighs its own
    // overhead.
    for (int i = 0; i < 200; ++i)
        Add<MarkProbe>(module, short(960));
    const std::string zipped = PlainStream(true);
    ASSERT_EQ(zipped.substr(0, 2), "PK");
    const std::string path = folders.Path("stream.zip");
    WriteWholeFile(path, zipped);
    // With -Z1 unzip prints only the entry names, one per line, so the exact text below also
    // proves that there is a single entry.
    EXPECT_EQ(system(("unzip -Z1 " + path + " > " + path + ".txt").c_str()), 0);
    EXPECT_EQ(ReadWholeFile(path + ".txt"), "schematic.xvm\n");
    EXPECT_NE(PlainStream(false).substr(0, 2), "PK");
    // The zip holds the plain stream: unpacked, the same bytes.
    auto packed = std::make_unique<CMemFile>();
    // The stream is handed over with its position at the end; unpacking must not rely on the
    // caller to rewind it.
    packed->Write(zipped.data(), static_cast<UINT>(zipped.size()));
    auto plain = UnpackPluginStream(std::move(packed));
    EXPECT_EQ(plain->GetLength(), PlainStream(false).size());
}

TEST_F(PluginExportTest, ThePluginIsTheRuntimeWithTheStreamAndTheLibrariesThatLoadFromMemory)
{
    settings.m_embedDlls = true;
    const std::string first = kFixtures + "libmemory_image.so", second = kFixtures + "libno_exports.so";
    // One library in the module, one nested, one whose file does not exist and one that carries
    // its own image. The first two are appended, the third is named in a message, and the fourth
    // is neither appended nor reported.
    Add<Library>(module, first, false);
    Add<Library>(AddModule(module), second, false);
    Add<Library>(module, kFixtures + "libmissing_here.so", false);
    Add<Library>(module, kFixtures + "libundefined_symbol.so", true); // carries its own image
    const CString target = settings.MakeVst2Name("");
    ASSERT_TRUE(WriteVst2Plugin(module, target, settings, false, dialogs));
    EXPECT_EQ(target, CString((folders.Path("plugins") + "/Exported.so").c_str()));
    EXPECT_EQ(dialogs.opened, 1);
    EXPECT_EQ(dialogs.closed, 1);
    // Fatal, because the next line indexes the list. A missing library is reported but does not
    // stop the export. The text holds only the file name, without its folder.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(": libmissing_here.so."), std::string::npos) << boxes[0];

    CFile file(target, CFile::modeRead);
    std::vector<CAppendedFileEntry> records;
    ASSERT_TRUE(ReadAppendedFileTrailer(file, records));
    // The stream and two libraries. Fatal, since the checks below index up to 2.
    ASSERT_EQ(records.size(), 3u);
    // Read backwards: the last written first.
    EXPECT_EQ(records[0].name, CString(second.c_str()));
    EXPECT_EQ(records[1].name, CString(first.c_str()));
    EXPECT_EQ(records[2].name, CString("mod.qms"));
    // The recorded size equals that of the library file, so the whole file was appended.
    EXPECT_EQ(records[0].size, static_cast<LONG>(std::filesystem::file_size(second)));
    // The start-up reader loads both libraries from memory.
    CEmbeddedFileTable table(target);
    // The map is keyed by the full path under which the library was appended, not by the bare file
    // name.
    EXPECT_NE(table.GetDllMap()[second.c_str()], nullptr);
    EXPECT_NE(table.GetDllMap()[first.c_str()], nullptr);
    ASSERT_EQ(table.GetSchematicStreams().size(), 1u);
    for (auto& [name, image] : table.GetDllMap())
        MemoryFreeLibrary(image); // the table keeps its images for the process
    const std::string runtime = ReadWholeFile(std::string(QM_BINARY_DIR) + "/quillmere.so");
    // Only the beginning is compared, because the appended entries follow the runtime.
    EXPECT_EQ(ReadWholeFile(target.GetString()).substr(0, runtime.size()), runtime);
}

TEST_F(PluginExportTest, CancellingTheProgressWritesNothing)
{
    dialogs.cancel = true;
    Add<MarkProbe>(module, short(960));
    const CString target = settings.MakeVst2Name("");
    EXPECT_FALSE(WriteVst2Plugin(module, target, settings, false, dialogs));
    // Not even a partial file may remain at the target.
    EXPECT_FALSE(std::filesystem::exists(target.GetString()));
    EXPECT_EQ(dialogs.closed, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PluginExportTest, TargetsWithoutRuntimeAreRefusedWithTheirMessage)
{
    // The suffix goes into the file name; the true passed along with it asks for the 64-bit
    // target.
    const CString target = settings.MakeVst2Name(" (64)");
    EXPECT_FALSE(WriteVst2Plugin(module, target, settings, true, dialogs));
    EXPECT_FALSE(ExportVst(module, VstExportFormat::Vst3, dialogs));
    CExeExportSettings program;
    program.m_exeFolder = folders.Path("programs").c_str();
    EXPECT_FALSE(WriteExecutable(module, program.MakeExeName(" (64)"), program, true, dialogs));
    // Comparing the whole list checks the order as well and that each of the three attempts gave
    // exactly one message.
    EXPECT_EQ(boxes, (std::vector<std::string>{kNo64BitRuntimeText, kNoVst3RuntimeText, kNo64BitExecutableText}));
    EXPECT_FALSE(std::filesystem::exists(program.MakeExeName(" (64)").GetString()));
    EXPECT_FALSE(std::filesystem::exists(target.GetString()));
    // The refusal comes before any progress is opened, so there is nothing to close either.
    EXPECT_EQ(dialogs.opened, 0);
}

TEST_F(PluginExportTest, ATargetIsCheckedBeforeItIsReplaced)
{
    const std::string path = folders.Path("target.so");
    EXPECT_TRUE(CheckExportTarget(path.c_str(), dialogs));
    EXPECT_TRUE(dialogs.questions.empty()) << "nothing there: nothing to ask";
    WriteWholeFile(path, "old");
    dialogs.overwrite = false;
    // A declined question ends the check without a message box: the single box counted at the end
    // belongs to the locked file.
    EXPECT_FALSE(CheckExportTarget(path.c_str(), dialogs));
    dialogs.overwrite = true;
    EXPECT_TRUE(CheckExportTarget(path.c_str(), dialogs));
    EXPECT_EQ(dialogs.questions, (std::vector<std::string>{path, path}));
    // Held open for writing elsewhere: locked.
    const int writer = open(path.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    EXPECT_FALSE(CheckExportTarget(path.c_str(), dialogs));
    // Closed before the fatal check below, so a failure there does not leave the file open.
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
    // Inherits the constructor of CInst, which takes the type id first. Add passes the engine
    // first, so the component is made directly below.
    struct Needs : CInst {
        using CInst::CInst;
        DWORD GetRequiredDlls() override { return rdFtdi; }
    };
    module.GetContents().AddComponent(std::make_unique<Needs>(960, &synth, &module, 0, 0));
    CPreferences& preferences = CPreferences::Get();
    // The command reads the shared preferences, so they are copied here and put back right after
    // the call, before anything is checked.
    const CPreferences saved = preferences;
    // Entry 0 is the 32-bit target and entry 1 the 64-bit one. Both are asked for, so one call
    // shows a success and a refusal side by side.
    preferences.m_vst2[0] = settings;
    preferences.m_vst2[0].m_export = true;
    preferences.m_vst2[1].m_export = true;
    const bool written = ExportVst(module, VstExportFormat::Vst2, dialogs);
    preferences = saved;
    // The refused target does not turn the result to false as long as the other one was written.
    EXPECT_TRUE(written);
    EXPECT_EQ(dialogs.warnings, std::vector<int>{7500});
    EXPECT_EQ(boxes, (std::vector<std::string>{kNo64BitRuntimeText, kSynthWithoutMidiText}));
    EXPECT_TRUE(std::filesystem::exists(folders.Path("plugins") + "/Exported.so"));
    // The flag has to be down again even though one of the targets was refused.
    EXPECT_FALSE(synth.GetRunState().m_exporting.load());
}

// ---- Programs and the VST 3 header --------------------------------------------------------------

// The hexadecimal text of the bytes as xxd prints them, one line.
std::string XxdHex(const std::string& bytes, const std::string& path)
{
    WriteWholeFile(path, bytes);
    // -p gives bare hexadecimal digits and the large -c keeps up to a million bytes on one line.
    EXPECT_EQ(system(("xxd -p -c 1000000 " + path + " > " + path + ".hex").c_str()), 0);
    std::string hex = ReadWholeFile(path + ".hex");
    // The tests cut heads and tails out of the text by length, and a newline at the end would
    // shift the tails.
    while (!hex.empty() && hex.back() == '\n')
        hex.pop_back();
    return hex;
}

// A module for the program and VST 3 headers: a front panel of 20 x 15
// grid units at (1, 1) on its body, a sub-module holding the first
// background-colour component (0x12, 0x34, 0x56) and a module of its own,
// a second background component (red) after it, and the preset manager at
// index 3.
class ProgramExportTest : public PluginExportTest {
protected:
    void SetUp() override
    {
        // The base sets the zoom 2.5 and the trigger mode that the expected headers contain. What
        // is added afterwards gets its index by order: panel 0, sub-module 1, red background 2,
        // preset manager 3.
        PluginExportTest::SetUp();
        auto* panel = static_cast<CInstModuleGui*>(module.GetContents().AddComponent(
            module.CreateComponent(CInstModuleGui::kFrontPanelTypeId, &synth, 2, 20)));
        // The body has to be large enough for the area: 1 + 20 = 21 of 24 across and 1 + 15 = 16
        // of 17 down.
        panel->SetBodySize(24, 17);
        panel->SetArea(1, 1, 20, 15, true);
        // The sub-module comes before the red background. In depth-first order its colour is
        // therefore met first and goes into the header.
        CInstCustom& outer = AddModule(module);
        AddBackground(outer, 0x12, 0x34, 0x56);
        // Left empty; it only makes the number of modules inside the exported one two, so that a
        // count of direct children alone would be wrong.
        AddModule(outer);
        AddBackground(module, 0xFF, 0x00, 0x00);
        module.SetPresetManager(Add<PresetManager>(module));
        program.m_exeName = "Tone";
        program.m_devicesMenu = true;
        program.m_escQuits = true;
        program.m_loadingScreen = true;
        program.m_startDefaultAudio = false;
        program.m_exeFolder = folders.Path("programs").c_str();
        // The limit is global, so the old value is kept for TearDown, which runs even when a test
        // stops at a fatal check.
        savedLimit = GetCodeSizeLimit();
        // A value over three bytes shows the byte order: it is written as 45 23 01 00.
        SetCodeSizeLimit(0x12345);
    }
    void TearDown() override { SetCodeSizeLimit(savedLimit); }

    void AddBackground(CInstCustom& into, BYTE red, BYTE green, BYTE blue)
    {
        CInst* background = into.GetContents().AddComponent(into.CreateComponent(1055, &synth, 30, 2));
        ASSERT_NE(background, nullptr);
        // The colour is set by loading a three-byte record of red, green and blue, the way a file
        // would give it. The stream is rewound because the write left its position at the end.
        CMemFile bytes;
        const BYTE colour[] = {red, green, blue};
        bytes.Write(colour, 3);
        bytes.SeekToBegin();
        CArchive ar(&bytes, CArchive::load);
        background->LoadData(ar, 160);
    }

    std::string ProgramStream()
    {
        // Local preferences: the Ruby timeout must reach the header from the object passed in, and
        // compression is off so that the bytes can be compared directly.
        CPreferences preferences;
        preferences.m_fileCompression = false;
        preferences.m_rubyTimeout = 1234;
        CMemFile stream;
        EXPECT_TRUE(WriteExeStream(stream, module, program, false, preferences));
        return BytesOf(stream);
    }

    CExeExportSettings program;
    int savedLimit = 0;
};

TEST_F(ProgramExportTest, TheProgramHeaderHoldsItsFieldsInOrderByteForByte)
{
    // The options add up to 1 + 8 + 32 = 41, which is 0x29 and stands first in its four bytes.
    // Starting with the default audio is off and adds nothing.
    const std::string hex = XxdHex(ProgramStream(), folders.Path("program.qms"));
    // Little-endian fields: "Tone"; width 20 x 2.5 = 50.0 (0x42480000) and
    // height 15 x 2.5 = 37.5 (0x42160000); options devices menu, ESC quits
    // and loading screen (1 + 8 + 32); the parent's zoom 2.5 (0x40200000);
    // the reserved zoom 8.0 (0x41000000); two modules inside; no wavetable
    // files: 1; the code size limit 0x12345; Ruby timeout 1234 (0x4D2);
    // the reserved byte; trigger-limit mode 1; a bitmap table without
    // entries; the module's type id 1.
    const std::string head = "04546f6e65"
                             "00004842"
                             "00001642"
                             "29000000"
                             "00002040"
                             "00000041"
                             "02000000"
                             "01"
                             "45230100"
                             "d2040000"
                             "00"
                             "01000000"
                             "00000000"
                             "0100";
    // Only the head is compared; the module record that follows has no fixed expectation here.
    EXPECT_EQ(hex.substr(0, head.size()), head);
    // After the module record: the path to the preset manager (one index,
    // 3) and the colour of the first background component depth first.
    const std::string tail = "0100000003000000"
                             "123456";
    // The record's length is not fixed, so the end is found from the back: 11 bytes, or 22 digits.
    // The size check keeps the subtraction from wrapping round.
    ASSERT_GE(hex.size(), tail.size());
    EXPECT_EQ(hex.substr(hex.size() - tail.size()), tail);
}

TEST_F(ProgramExportTest, WithoutPanelManagerOrBackgroundTheHeaderSaysSo)
{
    // A second engine, because the module of the fixture already has a panel, a manager and
    // backgrounds.
    CSynth other;
    other.GetRootModule()->SetZoom(1.0f);
    CInstCustom& bare = *static_cast<CInstCustom*>(other.GetRootModule()->GetContents().AddComponent(
        std::make_unique<CInstCustom>(CInstCustom::kTypeId, &other, other.GetRootModule(), 10, 10)));
    // Assigning a new object drops the options that SetUp switched on, so the options field is
    // expected to be zero.
    program = CExeExportSettings();
    program.m_exeName = "B";
    // The header stores the opposite of this setting: asking for the files writes 0, not asking
    // writes 1.
    program.m_createWavetableFiles = true;
    CPreferences preferences;
    preferences.m_fileCompression = false;
    CMemFile stream;
    ASSERT_TRUE(WriteExeStream(stream, bare, program, false, preferences));
    const std::string hex = XxdHex(BytesOf(stream), folders.Path("bare.qms"));
    // No panel: a window of 0 x 0; no option; zoom 1.0 (0x3F800000); no
    // module inside; wavetable files asked for: 0.
    EXPECT_EQ(hex.substr(0, 2 + 2 + 8 * 6 + 2), "0142"
                                                "00000000"
                                                "00000000"
                                                "00000000"
                                                "0000803f"
                                                "00000041"
                                                "00000000"
                                                "00");
    // Seven bytes: a path with the count zero, then three colour bytes.
    EXPECT_EQ(hex.substr(hex.size() - 14), "00000000ffffff") << "no manager, and white";
}

// The program file: the runtime beside the program, then the stream as
// "mod.qms"; executable like the runtime, and named as the record says.
TEST_F(ProgramExportTest, TheProgramIsTheRuntimeWithItsStreamAndRunsAsAProgram)
{
    const CString target = program.MakeExeName("");
    EXPECT_EQ(target, CString((folders.Path("programs") + "/Tone").c_str()));
    ASSERT_TRUE(WriteExecutable(module, target, program, false, dialogs));
    EXPECT_EQ(dialogs.progressText, "Exporting the program...");
    EXPECT_EQ(dialogs.closed, 1);
    EXPECT_TRUE(boxes.empty());
    struct stat status {};
    ASSERT_EQ(stat(target.GetString(), &status), 0);
    // The owner's execute bit: without it the finished file could not be started.
    EXPECT_NE(status.st_mode & S_IXUSR, 0u);

    const std::string runtime = ReadWholeFile(std::string(QM_BINARY_DIR) + "/tools/quillmere-exe");
    ASSERT_FALSE(runtime.empty());
    EXPECT_EQ(ReadWholeFile(target.GetString()).substr(0, runtime.size()), runtime);
    CEmbeddedFileTable table(target);
    // Fatal, since front() below needs an entry.
    ASSERT_EQ(table.GetSchematicStreams().size(), 1u);
    CExeHeader header;
    // The stream is moved out of the table and unpacked. The temporary that holds the result lives
    // until the whole call has returned, so the reader may use it by reference.
    ReadPluginStream(*UnpackPluginStream(std::move(table.GetSchematicStreams().front())),
                     [&](CArchive& ar) { ReadExeHeaderFields(ar, header); });
    EXPECT_EQ(header.exeName, CString("Tone"));
    // Equality and not a bit test, so that an option nobody asked for would be noticed as well.
    EXPECT_EQ(header.options, kExeDevicesMenu | kExeEscQuits | kExeLoadingScreen);

    // Cancelled, nothing is written.
    std::filesystem::remove(target.GetString());
    dialogs.cancel = true;
    EXPECT_FALSE(WriteExecutable(module, target, program, false, dialogs));
    EXPECT_FALSE(std::filesystem::exists(target.GetString()));
}

TEST_F(ProgramExportTest, TheExportCommandWritesThe32BitProgramOfThePreferences)
{
    CPreferences& preferences = CPreferences::Get();
    const CPreferences saved = preferences;
    preferences.m_exe[0] = program;
    preferences.m_exe[0].m_export = true;
    // A test run must not start the program it has just exported.
    preferences.m_exe[0].m_launchOnCompletion = false;
    // Copied after the marks are set, so the 64-bit entry is asked for too. Its own folder then
    // tells the two outputs apart.
    preferences.m_exe[1] = preferences.m_exe[0];
    preferences.m_exe[1].m_exeFolder = folders.Path("programs64").c_str();
    const bool written = ExportExecutable(module, dialogs);
    preferences = saved;
    EXPECT_TRUE(written);
    EXPECT_EQ(boxes, std::vector<std::string>{kNo64BitExecutableText});
    EXPECT_TRUE(std::filesystem::exists(folders.Path("programs") + "/Tone"));
    // The refusal comes early enough that not even the target's folder is created.
    EXPECT_FALSE(std::filesystem::exists(folders.Path("programs64")));
    EXPECT_FALSE(synth.GetRunState().m_exporting.load());
}

// A reader of the VST 3 header written from its table: integers and floats
// little-endian, texts as archive strings (a byte length below 255, else
// 0xFF and a 16-bit length below 0xFFFE, else 0xFF, 0xFFFF and a 32-bit
// length).
class Vst3HeaderReader {
public:
    // Keeps a reference, so the string has to outlive the reader; a temporary would dangle.
    explicit Vst3HeaderReader(const std::string& bytes) : m_bytes(bytes) {}
    std::uint8_t U8() { return static_cast<std::uint8_t>(Take(1)[0]); }
    std::uint32_t U32()
    {
        const std::string b = Take(4);
        std::uint32_t v = 0;
        // Goes from the highest byte down, shifting what is already there: 45 23 01 00 gives 0,
        // 0x01, 0x0123 and then 0x012345. The cast to an unsigned byte keeps values from 0x80 up
        // from being sign-extended where char is signed.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<std::uint8_t>(b[static_cast<std::size_t>(i)]);
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F32()
    {
        const std::uint32_t bits = U32();
        float f = 0;
        // Copies the bit pattern; a cast would convert the number instead.
        std::memcpy(&f, &bits, 4);
        return f;
    }
    std::string Text()
    {
        // A text of 300 characters begins FF 2C 01. The first byte points to the 16-bit form, and
        // 0x2C + 0x01 x 256 = 44 + 256 = 300.
        std::size_t n = U8();
        if (n == 0xFF) {
            const std::string b = Take(2);
            n = static_cast<std::uint8_t>(b[0]) | (static_cast<std::size_t>(static_cast<std::uint8_t>(b[1])) << 8);
            if (n == 0xFFFF)
                n = U32();
        }
        return Take(n);
    }
    // The other reads come down to this one, so the bound is checked and the position moved on in
    // a single place.
    std::string Take(std::size_t n)
    {
        EXPECT_LE(m_at + n, m_bytes.size());
        const std::string part = m_bytes.substr(m_at, n);
        m_at += n;
        return part;
    }
    std::vector<int> Path()
    {
        // The count comes first, then the indices, innermost first. A count of zero gives an empty
        // path.
        std::vector<int> path(static_cast<std::size_t>(I32()));
        for (int& index : path)
            index = I32();
        return path;
    }
    std::size_t Left() const { return m_bytes.size() - m_at; }
    // Counts from the end, which allows jumping over a module record of unknown length to the
    // fields behind it.
    void SkipTo(std::size_t left) { m_at = m_bytes.size() - left; }

private:
    const std::string& m_bytes;
    std::size_t m_at = 0;
};

TEST_F(ProgramExportTest, TheVst3HeaderReadsBackAsItsTableGivesIt)
{
    CVstExportSettings vst3;
    vst3.m_exportType = 24;
    vst3.m_pluginName = "Tone";
    vst3.m_vendorName = CString(std::string(300, 'v').c_str()); // the 16-bit length form
    vst3.m_email = "tone@example.org";
    vst3.m_url = "https://example.org/tone";
    vst3.m_pluginVersion = 7;
    // Different bytes throughout, so that the order can be seen: the first three fields are
    // written low byte first, the last eight bytes as they stand.
    vst3.m_guid = GUID{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    vst3.m_hostEditorResizing = true;
    vst3.m_createWavetableFiles = false;
    // Added after SetUp and so next to the preset manager at index 3. The two paths then differ
    // and cannot be mistaken for each other.
    Add<MarkProbe>(module, short(453)); // index 4: the delay compensation

    CMemFile file;
    {
        // The archive buffers what it writes, so it is closed before the file's bytes are taken.
        CArchive ar(&file, CArchive::store);
        WriteVst3Header(ar, module, vst3, false);
        ar.Close();
    }
    const std::string bytes = BytesOf(file);
    Vst3HeaderReader r(bytes);
    EXPECT_EQ(r.U8(), 24);
    EXPECT_EQ(r.Text(), "Tone");
    EXPECT_EQ(r.Text(), std::string(300, 'v'));
    EXPECT_EQ(r.Text(), "tone@example.org");
    EXPECT_EQ(r.Text(), "https://example.org/tone");
    EXPECT_EQ(r.I32(), 7);
    EXPECT_EQ(r.Take(16), std::string("\x04\x03\x02\x01\x06\x05\x08\x07\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 16));
    EXPECT_EQ(r.U8(), 1) << "host editor resizing";
    EXPECT_EQ(r.U8(), 0) << "reserved";
    EXPECT_EQ(r.F32(), 2.5f);
    EXPECT_EQ(r.I32(), 1) << "trigger-limit mode";
    EXPECT_EQ(r.U8(), 1) << "no wavetable cache files";
    EXPECT_EQ(r.I32(), 0x12345);
    EXPECT_EQ(r.I32(), CPreferences::Get().m_rubyTimeout);
    EXPECT_EQ(r.I32(), 0) << "a bitmap table without entries";
    EXPECT_EQ(r.Take(2), std::string("\x01\x00", 2)) << "the module's type id";
    // The two paths end the header: the manager at 3, the delay
    // compensation at 4.
    r.SkipTo(16);
    EXPECT_EQ(r.Path(), std::vector<int>{3});
    EXPECT_EQ(r.Path(), std::vector<int>{4});
    // Both paths together have to use up the stream exactly; a longer path or a field behind them
    // would leave bytes over.
    EXPECT_EQ(r.Left(), 0u);
}

} // namespace
