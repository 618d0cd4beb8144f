// The picture of the selection: Shift+F puts it on the clipboard and saves
// it in the clippings folder of the documents folder, named after the
// schematic ("song clip.png", then "song clip-1.png"); the file command
// reads the PNG files' sizes, which are the selected module's grid
// rectangle at zoom 8 grown by 32 pixels on each side.

#include "EditorFixture.h"

#include "../support/CommandOutput.h"
#include "../support/ScopedXdgFolders.h"

#include "model/ModuleRef.h"
#include "platform/ClipboardImage.h"
#include "platform/WindowInput.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace {

using namespace qmtest;

class SchematicWndImageTest : public EditorTest {
protected:
    SchematicWndImageTest() { SetFocus(window.GetSafeHwnd()); }
    ~SchematicWndImageTest() override { qm::SetClipboardImage(nullptr); }

    // The letter with Shift held (and Ctrl when asked), as the keyboard delivers it.
    static void ShiftKey(char letter, bool control = false)
    {
        qm::NoteModifiers(true, control, false);
        qm::DeliverKey(letter, true, 0);
        qm::DeliverKey(letter, false, 0);
        qm::NoteModifiers(false, false, false);
    }
    std::string Clippings() const { return folders.Path("documents/Quillmere/Clippings"); }
    // The module's grid rectangle at zoom 8, in window pixels (the view at the origin), grown by 4 units.
    static std::pair<int, int> ExpectedSize(CInstCustom* module)
    {
        const RectF grid = CModuleRef(module).GetGridRect();
        const int width = static_cast<int>(std::lround(grid.Width)) * 8 + 64;
        const int height = static_cast<int>(std::lround(grid.Height)) * 8 + 64;
        return {width, height};
    }
    static std::string FileSays(const std::string& path) { return CommandOutput("file -b '" + path + "'"); }

    ScopedXdgFolders folders;
};

TEST_F(SchematicWndImageTest, ShiftFTwiceSavesSongClipAndSongClip1OfTheSelectionsSize)
{
    synth.SetSchematicLocation(folders.Path("songs/song.xyz").c_str());
    CInstCustom* module = AddModule(10, 10);
    const auto [width, height] = ExpectedSize(module);
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    for (const char* name : {"song clip.png", "song clip-1.png"}) {
        SCOPED_TRACE(name);
        Model().SetSelected(CModuleRef(module), true);
        ShiftKey('F');
        const std::string path = Clippings() + "/" + name;
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(FileSays(path).rfind("PNG image data, " + size + ",", 0), 0u) << FileSays(path);
        EXPECT_TRUE(Model().GetSelection().empty()) << "Shift+F leaves nothing selected";
        const std::unique_ptr<Gdiplus::Bitmap> copied = qm::GetClipboardImage();
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(static_cast<int>(copied->GetWidth()), width);
        EXPECT_EQ(static_cast<int>(copied->GetHeight()), height);
        // The module is in it: the picture is not one colour (as a copy of
        // a back buffer that was not drawn would be).
        Gdiplus::Color first, other;
        copied->GetPixel(0, 0, &first);
        bool varies = false;
        for (int y = 0; y < height && !varies; ++y)
            for (int x = 0; x < width && !varies; ++x)
                varies = copied->GetPixel(x, y, &other) == Gdiplus::Ok && other.GetValue() != first.GetValue();
        EXPECT_TRUE(varies);
    }
}

TEST_F(SchematicWndImageTest, AnUnsavedSchematicsPictureIsNamedClip)
{
    CInstCustom* module = AddModule(4, 4);
    Model().SetSelected(CModuleRef(module), true);
    ShiftKey('F');
    EXPECT_TRUE(std::filesystem::exists(Clippings() + "/ clip.png"));
}

TEST_F(SchematicWndImageTest, ShiftCCopiesOverWhiteWithoutSavingAndShiftXKeepsTheSelection)
{
    synth.SetSchematicLocation(folders.Path("song.xyz").c_str());
    CInstCustom* module = AddModule(10, 10);
    const struct {
        char key;
        bool keepsSelection;
    } rows[] = {{'C', false}, {'X', true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        qm::SetClipboardImage(nullptr);
        Model().ClearSelection();
        Model().SetSelected(CModuleRef(module), true);
        ShiftKey(row.key);
        EXPECT_EQ(Model().GetSelection().empty(), !row.keepsSelection);
        const std::unique_ptr<Gdiplus::Bitmap> copied = qm::GetClipboardImage();
        ASSERT_NE(copied, nullptr);
        // The corner lies outside the schematic area's drawing only when
        // it is transparent; whatever lies there, the copy is opaque.
        Gdiplus::Color corner;
        copied->GetPixel(0, 0, &corner);
        EXPECT_EQ(corner.GetA(), 255);
    }
    EXPECT_FALSE(std::filesystem::exists(Clippings())) << "C and X save nothing";
}

TEST_F(SchematicWndImageTest, NothingSelectedCopiesNothing)
{
    AddModule(10, 10);
    qm::SetClipboardImage(nullptr);
    ShiftKey('F');
    EXPECT_EQ(qm::GetClipboardImage(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(Clippings()));
}

} // namespace
