// The schematic window's context menus. A right press on the background
// opens the background menu (103) with the toolbox's favourites and recent
// items, or leaves the module when "Right-click Out of Module" is set; one
// on a component opens the selection's menu: 109 for one wireless
// component, 105 for one module, 104 for one other component, 106 for
// several. The frame owns those menus and hears their commands; the
// library-list commands come back to the window.

#include "editor/SchematicWnd.h"

#include "editor/actions/GuiPanelActions.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "model/Inst.h"
#include "platform/WindowMessages.h"

using namespace Gdiplus;

namespace {

constexpr int kBackgroundMenu = 103;
constexpr int kOneComponentMenu = 104;
constexpr int kOneModuleMenu = 105;
constexpr int kSeveralMenu = 106;
constexpr int kWirelessMenu = 109;

// The selection menus, one row per item in order; command 0 is a separator.
struct MenuRow {
    int menu;
    const char* text;
    UINT command;
};
constexpr MenuRow kMenuRows[] = {
    {kOneComponentMenu, "Rename", CSchematicWnd::kCmdRenameSelected},
    {kOneComponentMenu, "Make Module", CSchematicWnd::kCmdMakeModule},
    {kOneComponentMenu, nullptr, 0},
    {kOneComponentMenu, "Delete", CSchematicWnd::kCmdDeleteSelection},

    {kOneModuleMenu, "Enter Module", CSchematicWnd::kCmdEnterSelectedModule},
    {kOneModuleMenu, "Rename", CSchematicWnd::kCmdRenameSelected},
    {kOneModuleMenu, "Make Module", CSchematicWnd::kCmdMakeModule},
    {kOneModuleMenu, "Toggle Automatic Panel", CSchematicWnd::kCmdToggleAutoPanelGui},
    {kOneModuleMenu, nullptr, 0},
    {kOneModuleMenu, "Delete", CSchematicWnd::kCmdDeleteSelection},

    {kSeveralMenu, "Make Module", CSchematicWnd::kCmdMakeModule},
    {kSeveralMenu, nullptr, 0},
    {kSeveralMenu, "Delete", CSchematicWnd::kCmdDeleteSelection},

    {kWirelessMenu, "Rename", CSchematicWnd::kCmdRenameSelected},
    {kWirelessMenu, nullptr, 0},
    {kWirelessMenu, "Delete", CSchematicWnd::kCmdDeleteSelection},
};

std::unique_ptr<CMenu> SelectionMenu(int menuId)
{
    auto menu = std::make_unique<CMenu>();
    for (const MenuRow& row : kMenuRows) {
        if (row.menu != menuId)
            continue;
        if (row.command == 0)
            menu->AppendMenu(MF_SEPARATOR, 0, CString());
        else
            menu->AppendMenu(MF_STRING, row.command, row.text);
    }
    return menu;
}

// Sub-menu 0 lists the favourites, sub-menu 1 the recent items; each holds
// a greyed placeholder until the toolbox fills it.
std::unique_ptr<CMenu> BackgroundMenu()
{
    auto menu = std::make_unique<CMenu>();
    menu->AppendPopup(MF_STRING, "Favourites")->AppendMenu(MF_GRAYED, 0, "(No favourites)");
    menu->AppendPopup(MF_STRING, "Recent")->AppendMenu(MF_GRAYED, 0, "(Nothing inserted yet)");
    return menu;
}

// The front-panel view menu's drawing-order commands: the context view's
// new place among the views of its panel.
struct ViewOrderRow {
    UINT command;
    int (*position)(const CGuiViewRef& view);
};
constexpr ViewOrderRow kViewOrderRows[] = {
    {17005, [](const CGuiViewRef& view) { return view.GetPosition() + 1; }},
    {17006, [](const CGuiViewRef& view) { return view.GetLastPosition(); }},
    {17007, [](const CGuiViewRef& view) { return view.GetPosition() - 1; }},
    {17008, [](const CGuiViewRef& /*view*/) { return 0; }},
};

} // namespace

bool CSchematicWnd::OnViewOrderCommand(UINT command)
{
    for (const ViewOrderRow& row : kViewOrderRows) {
        if (row.command != command)
            continue;
        const CGuiViewRef& view = m_guiEditState.GetContextView();
        if (!view.IsEmpty())
            DoAction(std::make_unique<CActionReorderGuiItem>(&m_model, view, static_cast<short>(row.position(view))));
        return true;
    }
    return false;
}

bool CSchematicWnd::OpenContextMenu(CPoint point, const CModuleRef& under)
{
    if (!m_editing)
        return false;
    if (under.IsEmpty()) {
        if (CPreferences::Get().m_rightClickOutOfModule) {
            LeaveModule();
            return false;
        }
        m_model.SetInsertPointAt(PointF(static_cast<REAL>(point.x), static_cast<REAL>(point.y)));
        ShowMenu(kBackgroundMenu, BackgroundMenu(), point, true);
        return true;
    }
    RedrawSchematic();
    const std::vector<CModuleRef>& selection = m_model.GetSelection();
    int menuId = kSeveralMenu;
    if (selection.size() == 1) {
        if (selection.front().IsWirelessComponent())
            menuId = kWirelessMenu;
        else if (m_model.AnySelectedIsModule())
            menuId = kOneModuleMenu;
        else
            menuId = kOneComponentMenu;
    }
    m_prevMousePoint = m_mousePoint;
    m_mousePoint = point;
    ShowMenu(menuId, SelectionMenu(menuId), point, true);
    return true;
}

void CSchematicWnd::ShowMenu(int menuId, std::unique_ptr<CMenu> menu, CPoint point, bool ownedByFrame)
{
    m_menuOpen = true;
    m_contextMenuId = menuId;
    m_contextMenu = std::move(menu);
    POINT screen{point.x, point.y};
    ClientToScreen(&screen);
    // The callback holds the menu until the tracker is done with it, and
    // checks that the window still exists.
    std::weak_ptr<bool> alive = m_alive;
    std::shared_ptr<CMenu> shown = m_contextMenu;
    qm::TrackPopupMenuAsync(*shown, screen, m_hWnd, [this, alive, shown, menuId, ownedByFrame](UINT command) {
        if (alive.lock())
            OnMenuClosed(menuId, ownedByFrame, command);
    });
}

void CSchematicWnd::OnMenuClosed(int /*menuId*/, bool ownedByFrame, UINT command)
{
    if (command == 0)
        return;
    if (command >= kFirstRecentCommand && command <= kLastLibraryCommand) {
        OnLibraryCommand(command);
        return;
    }
    if (!ownedByFrame && OnViewOrderCommand(command))
        return;
    if (ownedByFrame && m_frameHost)
        m_frameHost->OnMenuCommand(command);
}

void CSchematicWnd::OnLibraryCommand(UINT /*command*/)
{
    // No toolbox is attached to this window, so the lists hold no items to
    // insert: the command only ends the menu.
    if (!m_menuOpen)
        return;
    m_menuOpen = false;
}
