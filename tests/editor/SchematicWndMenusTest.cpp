// The editor window's context menus: which menu a right press opens for
// the selection and on the background, and a chosen command reaching the
// frame that owns the menu, which hands it back to the window.

#include "EditorFixture.h"

#include "../support/TypedKeys.h"

#include "editor/FrameHost.h"
#include "engine/Preferences.h"
#include "editor/actions/ActionMakeModule.h"
#include "model/InstWirelessIn.h"
#include "platform/Menu.h"
#include "platform/WindowInput.h"

#include <vector>

namespace qmtest {
namespace {

using namespace Gdiplus;

// The frame: it keeps the status texts and hands menu commands back.
class RecordingFrame : public IFrameHost {
public:
    explicit RecordingFrame(CSchematicWnd& window) : m_window(window) {}
    void OnHelpText(const CString& h, const CString& t) override
    {
        hint = h;
        title = t;
    }
    void OnMenuCommand(UINT command) override
    {
        commands.push_back(command);
        m_window.RunMenuCommand(command);
    }
    std::vector<UINT> commands;
    CString hint, title;

private:
    CSchematicWnd& m_window;
};

class SchematicWndMenusTest : public EditorTest {
protected:
    SchematicWndMenusTest() { window.SetFrameHost(&frame); }
    ~SchematicWndMenusTest() override
    {
        qm::EndMenu();
        loop.Pump();
        window.SetFrameHost(nullptr);
    }

    // A stream multiplier: a component with a body and no item of its own.
    CInst* AddMath(int x, int y)
    {
        return root->GetContents().AddComponent(root->CreateComponent(kStreamMathType, &synth, x, y));
    }
    static constexpr short kStreamMathType = 20;

    void RightPress(CPoint p)
    {
        SendMessage(window.GetSafeHwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
        SendMessage(window.GetSafeHwnd(), WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        loop.Pump();
    }
    CPoint Inside(CInst* c) const
    {
        const RectF r = CModuleRef(c).GetViewRect(8);
        return CPoint(static_cast<int>(r.X + r.Width / 2), static_cast<int>(r.Y + r.Height / 2));
    }
    // The texts of the open menu's items, separators as "-".
    std::vector<std::string> Items() const
    {
        std::vector<std::string> texts;
        if (const CMenu* menu = window.GetContextMenu())
            for (const CMenu::Item& item : menu->GetItems())
                texts.push_back(item.flags & MF_SEPARATOR ? "-" : item.text.GetString());
        return texts;
    }
    // Clicks row `row` of the open menu (rows of items, no separator above it).
    void ChooseFirstRow()
    {
        const HWND top = qm::GetMenuWindow(0);
        ASSERT_NE(top, nullptr);
        const POINT at{20, 2 + qm::MenuItemHeight() / 2};
        qm::DeliverMouseMove(top, at);
        qm::DeliverMouseButton(top, at, MouseButton::Left, true);
        qm::DeliverMouseButton(top, at, MouseButton::Left, false);
        loop.Pump();
    }

    RecordingFrame frame{window};
};

TEST_F(SchematicWndMenusTest, ARightPressOpensTheMenuOfTheSelectionOrOfTheBackground)
{
    root->SetZoom(8);
    CInst* part = AddMath(10, 10);
    CInstCustom* module = AddModule(30, 10);
    CInst* wireless = root->GetContents().AddComponent(root->CreateComponent(CInstWirelessIn::kTypeId, &synth, 50, 10));
    struct Row {
        const char* what;
        std::vector<CInst*> selected; // before the press
        CInst* pressed;               // null: the background
        int menu;
        std::size_t selectedAfter;
    };
    const Row rows[] = {
        {"one component", {}, part, 104, 1},
        {"one module", {}, module, 105, 1},
        {"one wireless component", {}, wireless, 109, 1},
        {"a press on one of two selected", {part, module}, part, 106, 2},
        {"a press on one not selected takes it alone", {part, module}, wireless, 109, 1},
        {"the background", {part}, nullptr, 103, 1},
    };
    for (const Row& row : rows) {
        Model().ClearSelection();
        for (CInst* c : row.selected)
            Model().SetSelected(CModuleRef(c), true);
        RightPress(row.pressed ? Inside(row.pressed) : CPoint(600, 300));
        EXPECT_EQ(window.GetContextMenuId(), row.menu) << row.what;
        EXPECT_TRUE(window.IsMenuOpen()) << row.what;
        EXPECT_NE(qm::GetMenuWindow(0), nullptr) << row.what << ": the menu is on the screen";
        EXPECT_EQ(Model().GetSelection().size(), row.selectedAfter) << row.what;
        qm::EndMenu();
        loop.Pump();
    }
    EXPECT_EQ(Items(), (std::vector<std::string>{"Favourites", "Recent"}));
    EXPECT_TRUE(frame.commands.empty()) << "closing a menu chooses nothing";
}

TEST_F(SchematicWndMenusTest, MakeModuleFromTheMenuReachesTheFrameAndGroupsTheSelection)
{
    root->SetZoom(8);
    CInst* a = AddMath(10, 10);
    CInst* b = AddMath(20, 10);
    Model().SetSelected(CModuleRef(a), true);
    Model().SetSelected(CModuleRef(b), true);
    RightPress(Inside(a));
    ASSERT_EQ(window.GetContextMenuId(), 106);
    ASSERT_EQ(Items(), (std::vector<std::string>{"Make Module", "-", "Delete"}));
    ChooseFirstRow();
    EXPECT_EQ(frame.commands, std::vector<UINT>{CSchematicWnd::kCmdMakeModule});
    ASSERT_EQ(root->GetContents().GetComponentCount(), 1);
    EXPECT_TRUE(root->GetContents().GetComponent(0)->IsModule());
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
    // The next left press clears the menu's mark.
    EXPECT_TRUE(window.IsMenuOpen());
    SendMessage(window.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(600, 300));
    SendMessage(window.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(600, 300));
    EXPECT_FALSE(window.IsMenuOpen());
}

TEST_F(SchematicWndMenusTest, ALibraryCommandWithoutAToolboxOnlyClearsTheMenuMark)
{
    RightPress(CPoint(300, 200));
    ASSERT_EQ(window.GetContextMenuId(), 103);
    qm::EndMenu();
    loop.Pump();
    ASSERT_TRUE(window.IsMenuOpen());
    for (UINT command : {CSchematicWnd::kFirstRecentCommand, CSchematicWnd::kFirstFavouriteCommand + 3}) {
        SendMessage(window.GetSafeHwnd(), WM_COMMAND, command, 0);
        EXPECT_FALSE(window.IsMenuOpen());
        EXPECT_EQ(root->GetContents().GetComponentCount(), 0);
    }
    EXPECT_TRUE(frame.commands.empty());
}

TEST_F(SchematicWndMenusTest, RightClickOutOfModuleLeavesTheModuleInsteadOfAMenu)
{
    CInstCustom* inner = AddModule(10, 10);
    Model().EnterModule(CModuleRef(inner));
    ASSERT_EQ(Model().GetShownModule(), inner);
    CPreferences::Get().m_rightClickOutOfModule = true;
    RightPress(CPoint(300, 200));
    CPreferences::Get().m_rightClickOutOfModule = false;
    EXPECT_EQ(Model().GetShownModule(), root);
    EXPECT_EQ(window.GetContextMenuId(), 0);
    EXPECT_EQ(qm::GetMenuWindow(0), nullptr);
}

} // namespace
} // namespace qmtest
