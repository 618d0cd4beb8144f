// qmedit's "Save Schematic As" dialog under an X server of the test's own,
// driven with xdotool as a user does: the name it proposes is edited in
// place (Home, typing at the caret, End, the arrows, a Shift selection
// typed over) and the schematic is written to the path so typed, which
// the window's title then names.

#include "tests/tools/QmeditSession.h"

#include <filesystem>
#include <string>

namespace {

using QmeditSaveAs = QmeditSession;

TEST_F(QmeditSaveAs, TheProposedNameEditedAtTheCaretIsThePathSaved)
{
    Start("");
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    // A new schematic has no file: Ctrl+S asks for one, proposing
    // "untitled.qms", selected.
    Do(At(635, 475) + " click 1 key ctrl+s");
    ASSERT_NE(WaitForDialog(), 0u) << "Ctrl+S opened the save dialog";
    const std::string folderPath = folder.path.string();
    Do("key Home");
    Do("type --delay 20 '" + folderPath + "/'");
    Do("key End Left Left Left Left");
    Do("key --repeat 8 --delay 20 shift+Left"); // "untitled"
    Do("type --delay 30 take");
    Do("key Return");
    const std::string saved = folder / "take.qms";
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(saved); })) << "saved as " << saved;
    EXPECT_TRUE(WaitFor([&] { return Title() == "qmedit - " + saved; })) << Title();
    EXPECT_FALSE(std::filesystem::exists(folder / "untitled.qms"));
    EXPECT_EQ(CloseAndWait(), 0);
}

} // namespace
