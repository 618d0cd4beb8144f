// The folder and text-file components: raw bytes through created folders,
// path completion against the default folder, the paths that are refused,
// and the folders a schematic can ask for.

#include "../../support/FileBytes.h"
#include "SystemFixture.h"
#include "components/system/ComponentPaths.h"
#include "components/system/InstFolderComponents.h"
#include "components/system/InstTextFiles.h"
#include "platform/FolderPicker.h"
#include "tests/components/gui/UndoRecorder.h"

#include <filesystem>
#include <string>

namespace {

using namespace qmtest;
namespace fs = std::filesystem;

// A text saver and loader wired to sources and sinks.
class TextFilesTest : public SystemFixture {
protected:
    // The saver takes the text at input 0, the path at 1 and its trigger at 2; the loader takes
    // the path at 0 and its trigger at 1. The loader's outputs are the text and then the loaded
    // signal.
    TextFilesTest()
    {
        save = Add<CInstTextSave>(CInstTextSave::kTypeId);
        load = Add<CInstTextLoad>(CInstTextLoad::kTypeId);
        text = SourceInto(save, 0, ctString);
        savePath = SourceInto(save, 1, ctString);
        loadPath = SourceInto(load, 0, ctString);
        saved = SinkOf(save, 0);
        loadedText = SinkOf(load, 0);
        loaded = SinkOf(load, 1);
    }
    // Success is judged by the saver's own signal: true means that exactly one trigger arrived at
    // the saved output during this call. A refused or failed save fires nothing and gives false.
    bool Save(const std::string& bytes, const std::string& path)
    {
        // Text and path are built with their lengths, so a zero byte inside them reaches the
        // component instead of ending the string.
        text->s = CString(bytes.data(), static_cast<int>(bytes.size()));
        savePath->s = CString(path.data(), static_cast<int>(path.size()));
        const std::size_t before = saved->triggers.size();
        Trigger(save, 2);
        return saved->triggers.size() == before + 1;
    }
    // Counts triggers at the loaded output in the same way as Save, so calls can follow one
    // another without resetting the sink.
    bool Load(const std::string& path)
    {
        loadPath->s = path.c_str();
        const std::size_t before = loaded->triggers.size();
        Trigger(load, 1);
        return loaded->triggers.size() == before + 1;
    }
    std::string Loaded()
    {
        // The length is passed along so that bytes after a zero byte are kept.
        return std::string(load->R2L_GetString(0, 0).GetString(), load->R2L_GetString(0, 0).GetLength());
    }

    CInstTextSave* save;
    CInstTextLoad* load;
    CSource *text, *savePath, *loadPath;
    CSink *saved, *loadedText, *loaded;
};

} // namespace

TEST_F(TextFilesTest, RawBytesGoThroughCreatedFoldersAndComeBack)
{
    const std::string file = folders.Path("new/sub/t.txt");
    // Neither new nor new/sub exists yet, so the save has to create both. The byte 0xE9 alone is
    // not valid UTF-8, so its return unchanged shows that the content is not converted, unlike
    // file names.
    ASSERT_TRUE(Save("a\r\nb\xE9", file));
    EXPECT_EQ(ReadWholeFile(file), std::string("a\r\nb\xE9")) << "no byte-order mark, line ends kept";
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(Loaded(), "a\r\nb\xE9");
    ASSERT_EQ(loadedText->triggers.size(), 1u);
    EXPECT_NE(loadedText->triggers[0].first, loaded->triggers[0].first) << "text, then loaded, each with its own id";

    ASSERT_TRUE(Save("x", file));
    EXPECT_EQ(ReadWholeFile(file), "x") << "a second save replaces the file";
    // Saving an empty text is a success: it fires the saved output and cuts the file to zero
    // bytes.
    ASSERT_TRUE(Save("", file));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);

    // A file that is not there fires nothing and leaves the text empty.
    EXPECT_FALSE(Load(folders.Path("missing.txt")));
    // The text of the earlier load must not linger after a failed one.
    EXPECT_EQ(Loaded(), "");
    EXPECT_EQ(loadedText->triggers.size(), 1u);
}

// Names without a full path land in the fixture's folder, and missing subfolders such as notes are
// created on the way.
TEST_F(TextFilesTest, BareAndRelativeNamesAreCompletedAgainstTheSchematicsFolder)
{
    ASSERT_TRUE(Save("bare", "bare.txt"));
    EXPECT_EQ(ReadWholeFile(folders.Path("bare.txt")), "bare");
    ASSERT_TRUE(Save("relative", "notes/rel.txt"));
    EXPECT_EQ(ReadWholeFile(folders.Path("notes/rel.txt")), "relative");
    // Paths from schematics saved on Windows separate folders with "\".
    ASSERT_TRUE(Save("windows", "notes\\win.txt"));
    EXPECT_EQ(ReadWholeFile(folders.Path("notes/win.txt")), "windows");
    ASSERT_TRUE(Load("bare.txt"));
    EXPECT_EQ(Loaded(), "bare");
}

// Each row goes through both Save and Load, and neither may signal success. The walk afterwards
// shows that a refused save also leaves no file behind.
TEST_F(TextFilesTest, PathsThatWouldLeaveTheirFolderOrCannotBeNamedAreRefused)
{
    fs::create_directories(folders.Path("inside"));
    // The link's target is its own name, so resolving it goes round in circles and the system
    // gives up with an error.
    fs::create_symlink("loop", folders.Path("inside/loop"));
    const struct {
        const char* what;
        std::string path;
    } refused[] = {
        {"a parent step", folders.Path("inside/../escaped.txt")},
        {"a relative parent step", "inside/../../escaped.txt"},
        {"a symbolic link loop", folders.Path("inside/loop/x.txt")},
        {"a 5,000-character name", folders.Path(std::string(5000, 'n'))},
        {"a zero byte", folders.Path("inside/cut") + std::string(1, '\0') + ".txt"},
        {"no name at all", ""},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(Save("data", row.path));
        EXPECT_FALSE(Load(row.path));
    }
    // No file was written anywhere (the library may make its known folders).
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(folders.Root()); it != fs::recursive_directory_iterator(); ++it) {
        // The status is taken without following links, since following the loop would fail; the
        // link is then not descended into either.
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status))
            it.disable_recursion_pending();
        else if (!fs::is_directory(status))
            files.push_back(it->path().string());
    }
    // Comparing with an empty list, rather than checking a count, makes a failure print the paths
    // that were written.
    EXPECT_EQ(files, std::vector<std::string>());
    EXPECT_FALSE(fs::exists(fs::path(folders.Root()).parent_path() / "escaped.txt"));

    // Bytes beyond ASCII are names like any other, in UTF-8 on the system.
    ASSERT_TRUE(Save("e", folders.Path("inside/caf\xE9.txt")));
    // In the name, the single byte 0xE9 becomes the two bytes C3 A9, the UTF-8 form of the same
    // letter.
    EXPECT_EQ(ReadWholeFile(folders.Path("inside/caf\xC3\xA9.txt")), "e");
}

// File and folder completion differ in two ways: a folder path gets a closing slash, and a bare
// name gets the schematic's folder only as a file. The last argument decides what an empty folder
// text means: it stays empty with false and becomes the default folder with true.
TEST(ComponentPaths, CompletionFollowsTheDefaultFolder)
{
    CSynth synth;
    synth.SetSchematicLocation("/data/songs/song.qms");
    ScopedRunMode editor(0);
    const struct {
        const char* text;
        const char* file;
        const char* folder;
        const char* folderWithDefault;
    } rows[] = {
        // A folder path of one name has no folder part before its name: it is
        // not relative and is left as it is.
        {"t.txt", "/data/songs/t.txt", "t.txt/", "t.txt/"},
        {"sub\\t.txt", "/data/songs/sub/t.txt", "/data/songs/sub/t.txt/", "/data/songs/sub/t.txt/"},
        {"/abs/t.txt", "/abs/t.txt", "/abs/t.txt/", "/abs/t.txt/"},
        {"", "/data/songs/", "", "/data/songs/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CompleteFilePath(&synth, row.text), CString(row.file));
        EXPECT_EQ(CompleteFolderPath(&synth, row.text, false), CString(row.folder));
        EXPECT_EQ(CompleteFolderPath(&synth, row.text, true), CString(row.folderWithDefault));
    }
    EXPECT_TRUE(IsWritablePath("/data/songs/t.txt"));
    EXPECT_FALSE(IsWritablePath("/data/songs/../t.txt"));
    // A parent step is refused as the last part of a path as well as in the middle.
    EXPECT_FALSE(IsWritablePath("/data/songs/.."));
}

// The path is cut at its last slash, and the folder is given without a closing one.
TEST_F(SystemFixture, SchematicFolderSplitsTheSchematicsPath)
{
    synth.SetSchematicLocation("/x/y/z.qms");
    auto* folder = Add<CInstSchematicFolder>(CInstSchematicFolder::kTypeId);
    EXPECT_EQ(folder->R2L_GetString(0, 0), CString("/x/y"));
    EXPECT_EQ(folder->R2L_GetString(0, 1), CString("z.qms"));
    CSink* a = SinkOf(folder, 0);
    CSink* b = SinkOf(folder, 1);
    // The sinks are linked beforehand, so they receive what Initialise sends out.
    folder->Initialise();
    ASSERT_EQ(a->triggers.size(), 1u);
    ASSERT_EQ(b->triggers.size(), 1u);
    EXPECT_EQ(a->triggers[0].first, b->triggers[0].first) << "one id for all outputs";
}

// Outputs 0 and 1 give fixed folders, while output 2 depends on the number at the input, which is
// read anew at each request.
TEST_F(SystemFixture, SystemFoldersGiveTheXdgFoldersAndTheProgramsFolderOnlyInTheEditor)
{
    auto* system = Add<CInstSystemFolders>(CInstSystemFolders::kTypeId);
    CSource* number = SourceInto(system, 0, ctInt);
    EXPECT_EQ(system->R2L_GetString(0, 0), CString(folders.Path("documents").c_str()));
    EXPECT_EQ(system->R2L_GetString(0, 1), CString(folders.Path("data").c_str()));
    number->i = 26;
    EXPECT_EQ(system->R2L_GetString(0, 2), CString(folders.Path("data").c_str()));
    number->i = -1;
    EXPECT_EQ(system->R2L_GetString(0, 2), GetExeFolder());
    {
        // The mode changes for this block alone, with the number still -1, so the empty answer
        // comes from the run mode.
        ScopedRunMode plugin(2);
        EXPECT_EQ(system->R2L_GetString(0, 2), CString());
    }
    // The editor's mode is back by now, so this empty text is due to the output asked for, not to
    // the mode.
    EXPECT_EQ(system->R2L_GetString(0, 3), CString());
}

TEST_F(SystemFixture, FolderDialogStartsWhereItsInputSaysAndKeepsTheChoice)
{
    auto* dialog = Add<CInstFolderDialog>(CInstFolderDialog::kTypeId);
    CSink* folder = SinkOf(dialog, 0);
    CSink* chosen = SinkOf(dialog, 1);
    CSink* cancelled = SinkOf(dialog, 2);
    std::vector<qm::FolderPickerRequest> asked;
    CString answer;
    // The handler stands in for the dialog: it records the request, and an empty answer plays the
    // part of a cancelled choice. It refers to locals of this test, so the previous handler is put
    // back before they go.
    auto previous = qm::SetFolderPickerHandler([&](const qm::FolderPickerRequest& request, CString& out) {
        asked.push_back(request);
        out = answer;
        return !answer.IsEmpty();
    });

    Trigger(dialog, 0); // unlinked start: no starting folder, cancelled
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Choose Folder");
    EXPECT_EQ(asked[0].initialFolder, "");
    EXPECT_EQ(cancelled->triggers.size(), 1u);
    EXPECT_EQ(chosen->triggers.size(), 0u);

    SourceInto(dialog, 1, ctString)->s = "Where?";
    CSource* start = SourceInto(dialog, 2, ctString); // linked to an empty text: the default folder
    answer = "/chosen/folder";
    Trigger(dialog, 0);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].title, "Where?");
    // An input linked to an empty text differs from an unlinked one: here the default folder is
    // used, where the first request had no starting folder.
    EXPECT_EQ(asked[1].initialFolder, folders.Root() + "/");
    EXPECT_EQ(chosen->triggers.size(), 1u);
    EXPECT_EQ(folder->triggers.size(), 1u);
    EXPECT_EQ(dialog->R2L_GetString(0, 0), CString("/chosen/folder"));

    // Cancelling keeps the folder chosen before.
    start->s = "a\\sub";
    answer.Empty();
    Trigger(dialog, 0);
    // The relative start is completed against the default folder, its backslash turned into a
    // slash and a closing slash added.
    EXPECT_EQ(asked[2].initialFolder, folders.Root() + "/a/sub/");
    EXPECT_EQ(dialog->R2L_GetString(0, 0), CString("/chosen/folder"));
    EXPECT_EQ(cancelled->triggers.size(), 2u);
    qm::SetFolderPickerHandler(previous);

    // The state belongs to the caller, so a unique_ptr takes it over. What it holds is the folder
    // chosen before, not the cancelled attempt.
    std::unique_ptr<CStateData> state(dialog->GetData());
    auto* record = dynamic_cast<CFolderDialogStateData*>(state.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_folder, CString("/chosen/folder"));
}

// The recorder takes the place of the schematic's view and gathers one step for each choice, so
// one undo goes back from /second to /first.
TEST_F(SystemFixture, AFolderChosenInTheEditorIsAStepItsUndoTakesBack)
{
    CUndoRecorder window;
    synth.SetSchematicView(&window);
    auto* dialog = Add<CInstFolderDialog>(CInstFolderDialog::kTypeId);
    CSink* folder = SinkOf(dialog, 0);
    CString answer = "/first";
    // The answer is captured by reference, so changing the variable changes what the next dialog
    // returns.
    auto previous = qm::SetFolderPickerHandler([&](const qm::FolderPickerRequest&, CString& out) {
        out = answer;
        return true;
    });
    Trigger(dialog, 0);
    answer = "/second";
    Trigger(dialog, 0);
    qm::SetFolderPickerHandler(previous);
    ASSERT_EQ(window.steps.size(), 2u);
    EXPECT_EQ(window.steps[1].component, dialog);
    EXPECT_EQ(dialog->R2L_GetString(0, 0), CString("/second"));
    window.Undo();
    EXPECT_EQ(dialog->R2L_GetString(0, 0), CString("/first"));
    EXPECT_EQ(folder->triggers.size(), 3u) << "each choice and the undo tell the folder's readers";
    // The recorder is a local and the synth outlives it, so the synth's pointer to it is cleared
    // before the test ends.
    synth.SetSchematicView(nullptr);
}
