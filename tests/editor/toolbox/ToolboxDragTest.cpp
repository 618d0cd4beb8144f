// Between the toolbox's list and the schematic window: an entry dragged
// from the list and released over the window is inserted where it was
// released, as one step to undo; the selection dragged onto the list joins
// the user library; Ctrl+Shift+T lists entries made from the selection and
// takes them away again.

#include "../EditorFixture.h"

#include "../../support/ScopedXdgFolders.h"

#include "editor/library/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "engine/Folders.h"
#include "engine/Preferences.h"
#include "engine/SynthRunState.h"
#include "platform/Cp1252.h"
#include "platform/MainWindow.h"
#include "platform/WindowInput.h"

#include <filesystem>

namespace qmtest {
namespace {

using namespace Gdiplus;

class ToolboxDragTest : public EditorTest {
protected:
    static constexpr int kListLeft = kWidth + 20; // the list's screen place, right of the schematic
    static constexpr int kListWidth = 240;

    ToolboxDragTest()
    {
        root->SetZoom(8);
        toolbox.AttachSchematicWnd(&window);
        EXPECT_TRUE(toolbox.GetListPanel().Create(nullptr, kListLeft, 0, kListWidth, kHeight));
    }
    ~ToolboxDragTest() override
    {
        qm::NoteModifiers(false, false, false);
        toolbox.AttachSchematicWnd(nullptr);
        toolbox.GetListPanel().DestroyWindow();
        CPreferences::Get() = saved;
    }

    HWND List() { return toolbox.GetListPanel().GetSafeHwnd(); }
    // A point of the schematic window in the list's client pixels, and the other way.
    CPoint SchematicToList(CPoint p)
    {
        POINT q{p.x, p.y};
        ::ClientToScreen(window.GetSafeHwnd(), &q);
        ::ScreenToClient(List(), &q);
        return CPoint(q.x, q.y);
    }
    CPoint ListToSchematic(CPoint p)
    {
        POINT q{p.x, p.y};
        ::ClientToScreen(List(), &q);
        ::ScreenToClient(window.GetSafeHwnd(), &q);
        return CPoint(q.x, q.y);
    }
    static void Send(HWND to, UINT message, WPARAM keys, CPoint p)
    {
        SendMessage(to, message, keys, MAKELPARAM(p.x, p.y));
    }
    // Presses on from (list pixels), moves to to and releases there.
    void DragFromList(CPoint from, CPoint to)
    {
        Send(List(), WM_LBUTTONDOWN, MK_LBUTTON, from);
        Send(List(), WM_MOUSEMOVE, MK_LBUTTON, to);
        Send(List(), WM_LBUTTONUP, 0, to);
    }
    void CtrlShiftT()
    {
        SetFocus(window.GetSafeHwnd());
        qm::NoteModifiers(true, true, false);
        qm::DeliverKey('T', true, 0x14);
        qm::DeliverKey('T', false, 0);
        qm::NoteModifiers(false, false, false);
    }
    int Count() { return root->GetContents().GetComponentCount(); }
    bool ShowsModuleItem()
    {
        for (const auto& item : toolbox.GetSelectionItems())
            if (item->GetModuleEntry())
                return true;
        return false;
    }

    CPreferences saved = CPreferences::Get();
    ScopedXdgFolders folders;
    CToolbox toolbox;
};

TEST_F(ToolboxDragTest, AnEntryDraggedOntoTheSchematicIsInsertedWhereItIsReleasedAsOneStep)
{
    CGOToolboxItem* item = toolbox.AddType(11);
    ASSERT_NE(item, nullptr);
    toolbox.RefreshList(true);
    const CPoint onItem(kListWidth / 2, 10);
    ASSERT_EQ(toolbox.GetListPanel().ItemAt(onItem), item);
    const int before = Count();

    // A press and release that hardly moves is a click: nothing is inserted.
    DragFromList(onItem, CPoint(onItem.x + 3, onItem.y + 3));
    EXPECT_EQ(Count(), before);
    // Released over the list itself, or beside both windows: nothing either.
    DragFromList(onItem, CPoint(onItem.x, onItem.y + 100));
    DragFromList(onItem, CPoint(kListWidth + 50, 10));
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 0u);

    // Released at (496, 96) of the schematic at zoom 8: grid unit (62, 12)
    // of the module's area, wherever the view shows it.
    const CPoint drop(496, 96);
    DragFromList(onItem, SchematicToList(drop));
    ASSERT_EQ(Count(), before + 1);
    const CModuleRef made(root->GetContents().GetComponent(Count() - 1));
    EXPECT_EQ(made.GetTypeId(), 11);
    const PointF at = Model().ViewToSchematic(PointF(496, 96));
    EXPECT_EQ(made.GetComponent()->GetX(), at.X / 8);
    EXPECT_EQ(made.GetComponent()->GetY(), at.Y / 8);
    EXPECT_EQ(Model().GetSelection(), std::vector<CModuleRef>{made});
    EXPECT_EQ(toolbox.GetRecent(), std::vector<CGOToolboxItem*>{item});
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
    EXPECT_EQ(GetCapture(), nullptr) << "the list let the mouse go";

    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(Count(), before);
}

TEST_F(ToolboxDragTest, TheSelectionDroppedOnTheListJoinsTheUserLibraryAndStaysWhereItWas)
{
    CInstCustom* module = AddModule(10, 10);
    const RectF body = CModuleRef(module).GetViewRect(8);
    const CPoint press(static_cast<int>(body.X + body.Width / 2), static_cast<int>(body.Y + body.Height / 2));
    const CPoint overList = ListToSchematic(CPoint(kListWidth / 2, 50));
    ASSERT_GT(overList.x, kWidth) << "the list lies outside the schematic window";
    EXPECT_FALSE(window.DropSelectionOnToolbox(overList)) << "nothing selected";

    Send(window.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, press);
    Send(window.GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, overList);
    Send(window.GetSafeHwnd(), WM_LBUTTONUP, 0, overList);
    ASSERT_EQ(toolbox.GetLibrary().size(), 1u);
    CModule* entry = toolbox.GetLibrary().front()->GetModuleEntry();
    ASSERT_NE(entry, nullptr);
    const std::string file = Cp1252ToUtf8(GetUserModulesFolder()) + "/User/New Module.hom";
    EXPECT_EQ(Cp1252ToUtf8(entry->GetPath()), file) << "an unlabelled module";
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(module->GetX(), 10);
    EXPECT_EQ(module->GetY(), 10);
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 0u) << "the schematic did not change";

    // A release over the schematic moves the selection instead.
    EXPECT_FALSE(window.DropSelectionOnToolbox(CPoint(press.x + 40, press.y)));
    EXPECT_EQ(toolbox.GetLibrary().size(), 1u);
}

// While the selection is over the list it waits where the drag began and a
// picture of it follows the pointer, held where it was grabbed; back over
// the schematic the picture is hidden and the selection follows again; the
// drop ends the picture and still adds the module to the library. The same
// with and without a main window, which only moves the reference point.
TEST_F(ToolboxDragTest, OverTheListAPictureOfTheSelectionFollowsThePointerUntilTheDrop)
{
    CInstCustom* module = AddModule(10, 10);
    const RectF body = CModuleRef(module).GetViewRect(8);
    const CPoint press(static_cast<int>(body.X + body.Width / 2), static_cast<int>(body.Y + body.Height / 2));
    // Unlabelled, the module's bounds are its grid rectangle.
    const POINT grab{press.x - static_cast<int>(body.X), press.y - static_cast<int>(body.Y)};
    const CPoint overList = ListToSchematic(CPoint(kListWidth / 2, 50));
    const CPoint further = ListToSchematic(CPoint(kListWidth / 2 + 7, 90));
    const CPoint overSchematic(press.x + 40, press.y + 16);
    const auto screen = [this](CPoint p) {
        POINT q{p.x, p.y};
        ::ClientToScreen(window.GetSafeHwnd(), &q);
        return q;
    };

    for (const bool withMainWindow : {false, true}) {
        SCOPED_TRACE(withMainWindow);
        CWnd frame;
        if (withMainWindow) {
            ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", 0, 30, 20, 100, 100, nullptr, 0));
            qm::SetMainWindow(frame.GetSafeHwnd());
        }
        const POINT origin = withMainWindow ? POINT{30, 20} : POINT{0, 0};
        const POINT s = screen(press);
        const POINT inMain = window.PointInMainWindow(POINT{press.x, press.y});
        EXPECT_EQ(inMain.x, s.x - origin.x);
        EXPECT_EQ(inMain.y, s.y - origin.y);

        const std::size_t entries = toolbox.GetLibrary().size();
        Send(window.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, press);
        Send(window.GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, CPoint(press.x + 16, press.y));
        EXPECT_EQ(module->GetX(), 12) << "over the schematic the module follows";
        EXPECT_EQ(window.GetDragImage(), nullptr) << "no picture before the list was reached";

        // The picture at each pointer place less the grab offset.
        for (const CPoint at : {overList, further}) {
            Send(window.GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, at);
            EXPECT_EQ(module->GetX(), 10) << "the module waits where the drag began";
            ASSERT_NE(window.GetDragImage(), nullptr);
            EXPECT_TRUE(window.IsDragImageShown());
            const CWnd* picture = window.GetDragImage()->GetImageWindow();
            ASSERT_NE(picture, nullptr);
            EXPECT_TRUE(picture->IsWindowVisible());
            RECT placed{};
            picture->GetWindowRect(&placed);
            const POINT pointer = screen(at);
            EXPECT_EQ(placed.left, pointer.x - grab.x);
            EXPECT_EQ(placed.top, pointer.y - grab.y);
        }
        const CDragImageList& image = *window.GetDragImage();
        EXPECT_EQ(image.GetHotSpot().x, grab.x);
        EXPECT_EQ(image.GetHotSpot().y, grab.y);
        // The box and one zoom more in each direction.
        EXPECT_EQ(image.GetWidth(), static_cast<int>(body.Width) + 8);
        EXPECT_EQ(image.GetHeight(), static_cast<int>(body.Height) + 8);
        Color c;
        image.GetImage()->GetPixel(grab.x, grab.y, &c);
        EXPECT_NE(c.GetA(), 0) << "the module is drawn where it was grabbed";
        image.GetImage()->GetPixel(image.GetWidth() - 1, image.GetHeight() - 1, &c);
        EXPECT_EQ(c.GetA(), 0) << "the margin beyond the box is transparent";

        // Back over the schematic: hidden, not gone, and the module follows.
        Send(window.GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, overSchematic);
        EXPECT_FALSE(window.IsDragImageShown());
        ASSERT_NE(window.GetDragImage(), nullptr);
        EXPECT_FALSE(window.GetDragImage()->GetImageWindow()->IsWindowVisible());
        EXPECT_EQ(module->GetX(), 15);
        EXPECT_EQ(module->GetY(), 12);

        Send(window.GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, overList);
        EXPECT_TRUE(window.IsDragImageShown());
        EXPECT_TRUE(window.GetDragImage()->GetImageWindow()->IsWindowVisible());
        Send(window.GetSafeHwnd(), WM_LBUTTONUP, 0, overList);
        EXPECT_EQ(window.GetDragImage(), nullptr) << "the drop ends the picture";
        EXPECT_FALSE(window.IsDragImageShown());
        EXPECT_EQ(toolbox.GetLibrary().size(), entries + 1);
        EXPECT_EQ(module->GetX(), 10);
        EXPECT_EQ(module->GetY(), 10);
        EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 0u);

        qm::SetMainWindow(nullptr);
        if (withMainWindow)
            frame.DestroyWindow();
    }
}

TEST_F(ToolboxDragTest, CtrlShiftTShowsTheSelectionsEntriesThenTakesThemAwayAndBringsThemBackWithoutASelection)
{
    CPreferences::Get().m_showTagBar = false;
    CInstCustom* outer = AddModule(10, 10);
    CInstCustom* inner = AddModule(2, 2, outer);
    Model().SetSelected(CModuleRef(outer), true);
    CSynthRunState& state = synth.GetRunState();

    CtrlShiftT();
    EXPECT_TRUE(ShowsModuleItem()) << "one selected module offers what it holds";
    EXPECT_EQ(state.m_editorByte, 1);
    EXPECT_EQ(toolbox.GetListPanel().GetItems().size(), toolbox.GetSelectionItems().size());
    CtrlShiftT();
    EXPECT_TRUE(toolbox.GetSelectionItems().empty()) << "the same selection again: the library again";
    EXPECT_EQ(state.m_editorByte, 0);

    Model().ClearSelection();
    CtrlShiftT();
    EXPECT_TRUE(ShowsModuleItem()) << "without a selection the entries made last";
    EXPECT_EQ(state.m_editorByte, 1);
    CtrlShiftT();
    EXPECT_TRUE(toolbox.GetSelectionItems().empty());

    // A remembered component deleted since is not offered again.
    const std::unique_ptr<CInst> gone = outer->GetContents().RemoveComponent(inner);
    CtrlShiftT();
    EXPECT_FALSE(ShowsModuleItem());
    EXPECT_EQ(window.GetToolbox(), &toolbox);
}

} // namespace
} // namespace qmtest
