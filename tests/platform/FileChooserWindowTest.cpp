// The file chooser on a real display: a folder tree made for each test,
// xdotool typing into the chooser and clicking on it, and the chosen path
// coming back through the window layer's loop, which the test pumps. The
// questions the chooser asks go to an installed message box handler.

#include "platform/FileChooserWindow.h"
#include "platform/FolderPicker.h"
#include "platform/MessageBox.h"
#include "tests/support/DialogOnDisplay.h"

#include <dirent.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

class FileChooserOnDisplay : public DialogOnDisplay {
protected:
    void SetUp() override
    {
        DialogOnDisplay::SetUp();
        for (const char* folder : {"tree", "tree/sub", "tree/sub2"})
            mkdir(Path(folder).c_str(), 0755);
        for (const char* file : {"tree/a.txt", "tree/b.wav", "tree/c.TXT", "tree/sub/inner.txt"})
            Touch(file);
    }
    void TearDown() override
    {
        qm::EndFileChooser();
        GetGuiLoop().Pump();
    }
    std::string Path(const std::string& relative) const { return folders.Path(relative); }
    void Touch(const std::string& relative) const { std::ofstream(Path(relative)) << "x"; }

    void Open(bool open, unsigned flags = 0, const std::string& folder = "tree", const std::string& name = "",
              bool folders = false)
    {
        answer.reset();
        qm::FileDialogRequest request;
        request.folders = folders;
        request.open = open;
        request.flags = flags;
        request.title = open ? "Open" : "Save As";
        request.filter = "Text files|*.txt|Sounds|*.wav;*.mp3|";
        request.initialFolder = Path(folder);
        request.initialFileName = name;
        request.defaultExtension = "txt";
        ASSERT_TRUE(qm::ShowFileChooserWindow(request, [this](bool ok, const CString& path) {
            ++answered;
            answer = ok ? std::optional<std::string>(path.GetString()) : std::optional<std::string>(std::string());
        }));
        ASSERT_TRUE(PumpUntilViewable(qm::GetFileChooserWindow())) << "the chooser shows before xdotool types";
    }
    void Keys(const std::string& keys) { DialogOnDisplay::Keys(qm::GetFileChooserWindow(), keys); }
    void Type(const std::string& text)
    {
        Xdotool("type --delay 30 --window " + std::to_string(qm::GetFileChooserWindow()->nativeId) + " '" + text + "'");
    }
    bool PumpUntilAnswered()
    {
        return PumpUntil([this] { return answer.has_value(); });
    }

    ScopedXdgFolders folders;
    // The chosen path, or empty after a cancel; none while the chooser is open.
    std::optional<std::string> answer;
    int answered = 0; // the callbacks of all the choosers Open opened
};

TEST_F(FileChooserOnDisplay, KeysWalkTheFoldersAndPickAFileTheFilterTakes)
{
    Open(true);
    EXPECT_EQ(qm::GetFileChooserFolder(), Path("tree"));
    // The focus starts in the name field; two steps back is the folder list:
    // "..", "sub", "sub2", with ".." selected. Down and Return open sub.
    Keys("shift+Tab shift+Tab Down Return");
    EXPECT_EQ(qm::GetFileChooserFolder(), Path("tree/sub"));
    // Backspace goes up again; Home and Return on ".." go up once more.
    Keys("BackSpace");
    EXPECT_EQ(qm::GetFileChooserFolder(), Path("tree"));
    // In the file list the text files are a.txt and c.TXT (the case of a
    // pattern does not count): End picks c.TXT.
    Keys("Tab End");
    EXPECT_EQ(qm::GetFileChooserName(), "c.TXT");
    // The filter's second pattern takes b.wav alone.
    Keys("Tab Tab Down shift+Tab shift+Tab Home");
    EXPECT_EQ(qm::GetFileChooserName(), "b.wav");
    Keys("Return");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(*answer, Path("tree/b.wav"));
    EXPECT_EQ(qm::GetFileChooserWindow(), nullptr);

    Open(true, 0, "tree/sub");
    Keys("shift+Tab shift+Tab Home Return");
    EXPECT_EQ(qm::GetFileChooserFolder(), Path("tree"));
    Keys("Escape");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(*answer, "") << "a cancel gives no path";
}

TEST_F(FileChooserOnDisplay, ATypedNameIsCheckedAsTheFlagsAsk)
{
    std::vector<std::string> questions;
    int reply = IDNO;
    qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& request) {
        questions.push_back(request.text);
        return reply;
    });
    // Saving: the default extension goes on; an existing file is replaced only after a yes.
    Open(false, OFN_OVERWRITEPROMPT);
    Type("a");
    Keys("Return");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "a.txt already exists.\nDo you want to replace it?");
    EXPECT_FALSE(answer) << "no: the chooser stays open";
    reply = IDYES;
    Keys("Return");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(*answer, Path("tree/a.txt"));

    // A new name needs no question; Backspace mends a typing error; a
    // typed folder name opens that folder.
    Open(false, OFN_OVERWRITEPROMPT);
    Type("sub");
    Keys("Return");
    EXPECT_EQ(qm::GetFileChooserFolder(), Path("tree/sub"));
    Type("notez");
    Keys("BackSpace Return");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(*answer, Path("tree/sub/note.txt"));
    EXPECT_EQ(questions.size(), 2u);

    // Opening with OFN_FILEMUSTEXIST refuses a name that is no file.
    Open(true, OFN_FILEMUSTEXIST);
    Type("missing.txt");
    Keys("Return");
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_NE(questions[2].find("File not found."), std::string::npos);
    EXPECT_FALSE(answer);
    Keys("Escape");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(*answer, "");
}

// The "replace?" question runs its own loop inside the chooser's handler.
// Meanwhile the chooser takes no input, and what ends it then (a cancel from
// outside, another chooser opened) leaves it alive until the question has
// returned: its callback comes once, as a cancel, and a yes given after it
// has ended chooses nothing.
TEST_F(FileChooserOnDisplay, TheChooserOutlivesItsOwnQuestion)
{
    HWND chooser = nullptr;
    std::function<int()> whileAsking;
    qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest&) { return whileAsking(); });

    // Input while asking: an Escape to the chooser is ignored.
    Open(false, OFN_OVERWRITEPROMPT, "tree", "a.txt");
    chooser = qm::GetFileChooserWindow();
    whileAsking = [&] {
        DialogOnDisplay::Keys(chooser, "Escape");
        EXPECT_FALSE(answer) << "the chooser took a key while it asked";
        return IDNO;
    };
    Keys("Return");
    EXPECT_FALSE(answer);
    ASSERT_NE(qm::GetFileChooserWindow(), nullptr);
    whileAsking = [] { return IDNO; };
    Keys("Escape");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(*answer, "");

    // Cancelled from outside while asking, with the loop run as a question's loop runs it.
    answered = 0;
    Open(false, OFN_OVERWRITEPROMPT, "tree", "a.txt");
    whileAsking = [&] {
        qm::EndFileChooser();
        PumpFor(200);
        EXPECT_EQ(answer, std::optional<std::string>("")) << "the cancel reaches the callback at once";
        return IDYES;
    };
    Keys("Return");
    PumpFor(200);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(answer, std::optional<std::string>(""));
    EXPECT_EQ(qm::GetFileChooserWindow(), nullptr);

    // Another chooser opened while asking takes its place.
    answered = 0;
    Open(false, OFN_OVERWRITEPROMPT, "tree", "a.txt");
    std::optional<bool> secondChose;
    whileAsking = [&] {
        qm::FileDialogRequest request;
        request.filter = "Text files|*.txt|";
        request.initialFolder = Path("tree/sub");
        EXPECT_TRUE(qm::ShowFileChooserWindow(request, [&](bool ok, const CString&) { secondChose = ok; }));
        PumpFor(200);
        return IDYES;
    };
    Keys("Return");
    PumpFor(200);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(answer, std::optional<std::string>(""));
    ASSERT_NE(qm::GetFileChooserWindow(), nullptr);
    EXPECT_EQ(qm::GetFileChooserFolder(), Path("tree/sub"));
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return secondChose.has_value(); }));
    EXPECT_FALSE(*secondChose);
    EXPECT_EQ(answered, 1);
}

TEST_F(FileChooserOnDisplay, ThePointerPicksAndThePressedButtonActs)
{
    // The file list starts at (200, 52) with rows of 18 pixels; the folder
    // list at (12, 52). OK is at (396, 348) and Cancel at (474, 348), 75 x 22.
    Open(true);
    Click(qm::GetFileChooserWindow(), 260, 52 + 18 + 9); // the second text file: c.TXT
    EXPECT_EQ(qm::GetFileChooserName(), "c.TXT");
    Click(qm::GetFileChooserWindow(), 433, 359);
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(*answer, Path("tree/c.TXT"));

    Open(true);
    Click(qm::GetFileChooserWindow(), 60, 52 + 18 + 9, 2); // a double click on "sub"
    EXPECT_EQ(qm::GetFileChooserFolder(), Path("tree/sub"));
    Click(qm::GetFileChooserWindow(), 260, 52 + 9, 2); // inner.txt
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(*answer, Path("tree/sub/inner.txt"));

    Open(true);
    Click(qm::GetFileChooserWindow(), 510, 359);
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(*answer, "");
}

TEST_F(FileChooserOnDisplay, TheFolderModeChoosesAFolderByKeysAndPointer)
{
    std::vector<std::string> questions;
    qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& request) {
        questions.push_back(request.text);
        return IDOK;
    });
    // The folder picker with no handler of its own opens the chooser in its
    // folder mode; a worker waits for it as a component's trigger does.
    std::atomic<bool> done{false};
    bool chosen = false;
    CString path;
    std::thread worker([&] {
        chosen = PickFolder(nullptr, "Choose Folder", Path("tree").c_str(), path);
        done = true;
    });
    ASSERT_TRUE(PumpUntil([] { return qm::GetFileChooserWindow() != nullptr; }));
    ASSERT_TRUE(PumpUntilViewable(qm::GetFileChooserWindow()));
    // From the name field one step back is the folder list (the file list
    // takes no focus): "..", "sub", "sub2". Down selects sub, which goes
    // into the name field; Tab reaches the name field again and Return takes it.
    Keys("shift+Tab Down");
    EXPECT_EQ(qm::GetFileChooserName(), "sub");
    Keys("Tab Return");
    ASSERT_TRUE(PumpUntil([&done] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(chosen);
    EXPECT_EQ(std::string(path.GetString()), Path("tree/sub"));

    // The pointer: sub2 is the third row of the folder list; OK takes it.
    Open(true, 0, "tree", "", true);
    Click(qm::GetFileChooserWindow(), 60, 52 + 2 * 18 + 9);
    EXPECT_EQ(qm::GetFileChooserName(), "sub2");
    Click(qm::GetFileChooserWindow(), 260, 52 + 9); // the file list is empty and takes nothing
    EXPECT_EQ(qm::GetFileChooserName(), "sub2");
    Click(qm::GetFileChooserWindow(), 433, 359);
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(*answer, Path("tree/sub2"));

    // A double click opens a folder and empties the name: OK takes the folder shown.
    Open(true, 0, "tree", "", true);
    Click(qm::GetFileChooserWindow(), 60, 52 + 18 + 9, 2);
    EXPECT_EQ(qm::GetFileChooserFolder(), Path("tree/sub"));
    EXPECT_EQ(qm::GetFileChooserName(), "");
    // A typed name that is a file is refused, and the chooser stays.
    Click(qm::GetFileChooserWindow(), 300, 331); // the name field
    Type("inner.txt");
    Keys("Return");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], Path("tree/sub/inner.txt") + "\nThe folder does not exist.");
    EXPECT_FALSE(answer);
    Keys("BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
    EXPECT_EQ(qm::GetFileChooserName(), "");
    Click(qm::GetFileChooserWindow(), 433, 359);
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(*answer, Path("tree/sub"));
}

TEST_F(FileChooserOnDisplay, AWorkerWaitsForTheChooserOnTheLoopsThread)
{
    std::atomic<bool> done{false};
    bool chosen = false;
    CString path;
    std::thread worker([&] {
        qm::FileDialogRequest request;
        request.filter = "Text files|*.txt|";
        request.initialFolder = Path("tree");
        chosen = qm::RunFileDialog(request, path);
        done = true;
    });
    ASSERT_TRUE(PumpUntil([] { return qm::GetFileChooserWindow() != nullptr; }));
    ASSERT_TRUE(PumpUntilViewable(qm::GetFileChooserWindow()));
    Keys("shift+Tab Home Return");
    ASSERT_TRUE(PumpUntil([&done] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(chosen);
    EXPECT_EQ(std::string(path.GetString()), Path("tree/a.txt"));
}

TEST_F(FileChooserOnDisplay, BadFoldersAndNamesAreShownAndHandled)
{
    // 10,000 files: sorted, the last one reached with End.
    mkdir(Path("many").c_str(), 0755);
    for (int i = 0; i < 10000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "many/f%05d.txt", i);
        Touch(name);
    }
    Open(true, 0, "many");
    Keys("shift+Tab End");
    EXPECT_EQ(qm::GetFileChooserName(), "f09999.txt");
    Keys("Prior");
    EXPECT_EQ(qm::GetFileChooserName(), "f09985.txt") << "a page is the 14 rows the list shows";
    Keys("Return");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(*answer, Path("many/f09985.txt"));

    // A name with a line break is one row and comes back whole; a name that
    // is not UTF-8 is listed but refused, since no CString path names it.
    mkdir(Path("odd").c_str(), 0755);
    Touch("odd/two\nlines.txt");
    Touch("odd/\xff\xfe.txt");
    std::vector<std::string> questions;
    qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& request) {
        questions.push_back(request.text);
        return IDOK;
    });
    Open(true, 0, "odd");
    Keys("shift+Tab Home");
    EXPECT_EQ(qm::GetFileChooserName(), "two\nlines.txt");
    Keys("End");
    EXPECT_EQ(qm::GetFileChooserName(), "\xff\xfe.txt");
    Keys("Return");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("cannot be used"), std::string::npos);
    Keys("Home Return");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(*answer, Path("odd/two\nlines.txt"));
}

// The name a save proposes is selected: typing replaces it, Ctrl+A
// selects it again and Backspace empties it; Backspace in the name field,
// empty or not, edits the name and never changes the folder.
TEST_F(FileChooserOnDisplay, TheNameFieldsSelectionTakesTypingAndBackspaceNeverLeavesTheFolder)
{
    Open(false, 0, "tree/sub", "untitled.txt");
    Type("half");
    EXPECT_EQ(qm::GetFileChooserName(), "half") << "the typed name replaced the proposed one";
    Keys("ctrl+a BackSpace");
    EXPECT_EQ(qm::GetFileChooserName(), "");
    Keys("BackSpace BackSpace");
    EXPECT_EQ(qm::GetFileChooserFolder(), Path("tree/sub")) << "still the folder it opened in";
    Type("notes");
    Keys("BackSpace");
    EXPECT_EQ(qm::GetFileChooserName(), "note");
    Keys("Return");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(*answer, Path("tree/sub/note.txt"));
}

// The name field edits as a one-line text field does, with real keys and
// the pointer: End, the arrows and Home move the caret, Shift stretches a
// selection that typing replaces, Delete and Backspace take the character
// beside the caret or the selection, a double click selects a word, a
// click places the caret, and a name wider than the field scrolls to keep
// the caret in view. The name chosen is the one typed.
TEST_F(FileChooserOnDisplay, TheNameFieldEditsAtTheCaretAndScrollsToKeepItInView)
{
    // The field's frame is (84, 320) to (548, 342); its text starts 3
    // pixels inside the frame.
    constexpr int kFieldLeft = 84 + 3, kFieldRight = 548 - 3, kFieldMiddle = 331;
    Open(false, 0, "tree/sub", "untitled.txt");
    const auto nameIs = [](const std::string& name) {
        return PumpUntil([&] { return qm::GetFileChooserName() == name; });
    };
    Keys("End Left Left Left Left shift+Home");
    Type("song");
    EXPECT_TRUE(nameIs("song.txt")) << qm::GetFileChooserName();
    Keys("Home Delete Right shift+Right BackSpace");
    Type("ran");
    EXPECT_TRUE(nameIs("orang.txt")) << qm::GetFileChooserName();
    Click(qm::GetFileChooserWindow(), kFieldLeft + 3, kFieldMiddle, 2); // on "orang"
    Type("tune");
    EXPECT_TRUE(nameIs("tune.txt")) << qm::GetFileChooserName();

    // Ninety digits are wider than the field: after typing them the field
    // shows their end, so a click at its right edge lands there; Home
    // shows their start again, where a click at the left edge lands.
    std::string digits;
    for (int i = 0; i < 9; ++i)
        digits += "0123456789";
    Keys("ctrl+a");
    Type(digits);
    ASSERT_TRUE(nameIs(digits)) << qm::GetFileChooserName();
    Click(qm::GetFileChooserWindow(), kFieldRight - 1, kFieldMiddle);
    Type("Z");
    ASSERT_TRUE(PumpUntil([] { return qm::GetFileChooserName().size() == 91; }));
    const std::size_t z = qm::GetFileChooserName().find('Z');
    EXPECT_GE(z, 85u) << "the click landed near the end: " << qm::GetFileChooserName();
    Keys("Home");
    Click(qm::GetFileChooserWindow(), kFieldLeft + 1, kFieldMiddle);
    Type("A");
    const std::string typed = "A" + digits.substr(0, z) + "Z" + digits.substr(z);
    EXPECT_TRUE(nameIs(typed)) << qm::GetFileChooserName();
    Keys("Return");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(*answer, Path("tree/sub/" + typed + ".txt"));
}

TEST_F(FileChooserOnDisplay, AFolderThatCannotBeReadIsShownEmpty)
{
    mkdir(Path("locked").c_str(), 0755);
    Touch("locked/hidden.txt");
    chmod(Path("locked").c_str(), 0);
    if (DIR* readable = opendir(Path("locked").c_str())) {
        closedir(readable);
        chmod(Path("locked").c_str(), 0755);
        GTEST_SKIP() << "this user reads folders without read permission";
    }
    Open(true, 0, "locked");
    Keys("shift+Tab End");
    EXPECT_EQ(qm::GetFileChooserName(), "") << "no file listed";
    // The chooser still goes up.
    Keys("BackSpace");
    EXPECT_EQ(qm::GetFileChooserFolder(), folders.Root());
    Keys("Escape");
    ASSERT_TRUE(PumpUntilAnswered());
    chmod(Path("locked").c_str(), 0755);
}

} // namespace
