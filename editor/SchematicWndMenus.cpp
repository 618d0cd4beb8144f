// The schematic window's context menus. A right press on the background
// opens the background menu (103) with the toolbox's favourites and recent
// items, or leaves the module when "Right-click Out of Module" is set; one
// on a component opens the selection's menu: 109 for one wireless
// component, 105 for one module, 104 for one other component, 106 for
// several. The frame owns those menus and hears their commands; the
// library-list commands come back to the window. A right press on a link
// opens the link menu (107), whose commands the window runs itself on
// that link.

#include "editor/SchematicWnd.h"

#include "editor/actions/GuiPanelActions.h"
#include "editor/actions/LinkActions.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "platform/WindowMessages.h"

#include <algorithm>

using namespace Gdiplus;

namespace {

constexpr int kBackgroundMenu = 103;
constexpr int kOneComponentMenu = 104;
constexpr int kOneModuleMenu = 105;
constexpr int kSeveralMenu = 106;
constexpr int kLinkMenu = 107;
constexpr int kWirelessMenu = 109;

// The selection menus, one row per item in order; command 0 is a separator.
struct MenuRow {
    int menu;
    const char* text;
    UINT command;
};
constexpr MenuRow kMenuRows[] = {
    {kOneComponentMenu, "Rename", CSchematicWnd::kCmdRenameSelected},
    {kOneComponentMenu, "Make Property", CSchematicWnd::kCmdMakeProperty},
    {kOneComponentMenu, "Make Module", CSchematicWnd::kCmdMakeModule},
    {kOneComponentMenu, nullptr, 0},
    {kOneComponentMenu, "Delete", CSchematicWnd::kCmdDeleteSelection},

    {kOneModuleMenu, "Enter Module", CSchematicWnd::kCmdEnterSelectedModule},
    {kOneModuleMenu, "Rename", CSchematicWnd::kCmdRenameSelected},
    {kOneModuleMenu, "Make Module", CSchematicWnd::kCmdMakeModule},
    {kOneModuleMenu, nullptr, 0},
    {kOneModuleMenu, "Toggle Automatic Panel", CSchematicWnd::kCmdToggleAutoPanelGui},
    {kOneModuleMenu, "Toggle Automatic Properties", CSchematicWnd::kCmdToggleAutoPropertiesGui},
    {kOneModuleMenu, "Minimize", CSchematicWnd::kCmdToggleMinimize},
    {kOneModuleMenu, "Show in Parent", CSchematicWnd::kCmdToggleShowInParent},
    {kOneModuleMenu, "Make Property", CSchematicWnd::kCmdMakeProperty},
    {kOneModuleMenu, nullptr, 0},
    {kOneModuleMenu, "Export...", CSchematicWnd::kCmdExportSelectedModule},
    {kOneModuleMenu, nullptr, 0},
    {kOneModuleMenu, "Delete", CSchematicWnd::kCmdDeleteSelection},

    {kSeveralMenu, "Make Module", CSchematicWnd::kCmdMakeModule},
    {kSeveralMenu, "Show in Parent", CSchematicWnd::kCmdToggleShowInParent},
    {kSeveralMenu, nullptr, 0},
    {kSeveralMenu, "Delete", CSchematicWnd::kCmdDeleteSelection},

    {kWirelessMenu, "Rename", CSchematicWnd::kCmdRenameSelected},
    {kWirelessMenu, nullptr, 0},
    {kWirelessMenu, "Delete", CSchematicWnd::kCmdDeleteSelection},
};

// The display switches that would do nothing for this selection are greyed.
std::unique_ptr<CMenu> SelectionMenu(int menuId, const CSchematicModifier& model)
{
    const std::vector<CModuleRef>& selection = model.GetSelection();
    const auto flags = [&](UINT command) -> UINT {
        switch (command) {
        case CSchematicWnd::kCmdToggleMinimize:
            return !selection.empty() && selection.front().HasFrontPanelGuis() && !model.IsSinglePropertiesShown()
                       ? MF_STRING
                       : MF_GRAYED;
        case CSchematicWnd::kCmdToggleShowInParent:
            return std::any_of(selection.begin(), selection.end(),
                               [](const CModuleRef& h) { return h.HasFrontPanelGuis(); })
                       ? MF_STRING
                       : MF_GRAYED;
        default: return MF_STRING;
        }
    };
    auto menu = std::make_unique<CMenu>();
    for (const MenuRow& row : kMenuRows) {
        if (row.menu != menuId)
            continue;
        if (row.command == 0)
            menu->AppendMenu(MF_SEPARATOR, 0, CString());
        else
            menu->AppendMenu(flags(row.command), row.command, row.text);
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

// The link menu's items in order; command 0 is a separator.
constexpr MenuRow kLinkMenuRows[] = {
    {kLinkMenu, "Add Bend Point", CSchematicWnd::kCmdAddBendPoint},
    {kLinkMenu, "Remove Bend Point", CSchematicWnd::kCmdRemoveBendPoint},
    {kLinkMenu, "Remove All Bend Points", CSchematicWnd::kCmdStraightenLink},
    {kLinkMenu, "Curved", CSchematicWnd::kCmdToggleCurved},
    {kLinkMenu, nullptr, 0},
    {kLinkMenu, "Delete Link", CSchematicWnd::kCmdDeleteLink},
};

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
        return OpenFrameMenu(point);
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
    ShowMenu(menuId, SelectionMenu(menuId, m_model), point, true);
    return true;
}

bool CSchematicWnd::OpenFrameMenu(CPoint point)
{
    if (!m_frameHost)
        return false;
    POINT screen{point.x, point.y};
    ClientToScreen(&screen);
    return m_frameHost->OpenPanelMenu(screen);
}

bool CSchematicWnd::OpenLinkMenu(const CLinkRef& link, CPoint point)
{
    if (!m_editing || m_mouseMode == kMouseSyncPainter || link.IsEmpty())
        return false;
    m_hoverLink = link;
    m_prevMousePoint = m_mousePoint;
    m_mousePoint = point;
    const bool onBendPoint = BendPointAtMouse() >= 0;
    const bool bent = link.HasBendPoints();
    const auto flags = [&](UINT command) -> UINT {
        switch (command) {
        case kCmdAddBendPoint: return onBendPoint ? MF_GRAYED : MF_STRING;
        case kCmdRemoveBendPoint: return onBendPoint ? MF_STRING : MF_GRAYED;
        case kCmdStraightenLink: return bent ? MF_STRING : MF_GRAYED;
        case kCmdToggleCurved: return (bent ? MF_STRING : MF_GRAYED) | (link.IsStraight() ? MF_UNCHECKED : MF_CHECKED);
        default: return MF_STRING;
        }
    };
    auto menu = std::make_unique<CMenu>();
    for (const MenuRow& row : kLinkMenuRows) {
        if (row.command == 0)
            menu->AppendMenu(MF_SEPARATOR, 0, CString());
        else
            menu->AppendMenu(flags(row.command), row.command, row.text);
    }
    ShowMenu(kLinkMenu, std::move(menu), point, false);
    return true;
}

int CSchematicWnd::BendPointAtMouse() const
{
    const float zoom = m_model.GetZoom();
    PointF at;
    return m_hoverLink.HitTestBendPoint(ToSchematic(m_mousePoint), zoom / 2, zoom, at);
}

bool CSchematicWnd::OnLinkCommand(UINT command)
{
    if (command < kCmdAddBendPoint || command > kCmdStraightenLink)
        return false;
    // The menu stays open while other things happen; a link that is no
    // longer in the shown module is not touched.
    CInstCustom* shown = m_model.GetShownModule();
    if (m_hoverLink.IsEmpty() || !shown || !shown->GetContents().ContainsLink(m_hoverLink.GetLink())) {
        m_hoverLink = CLinkRef();
        return true;
    }
    const float zoom = m_model.GetZoom();
    const std::vector<PointF> before = m_hoverLink.GetBendPoints(zoom);
    switch (command) {
    case kCmdAddBendPoint:
        if (m_hoverLink.AddBendPoint(ToSchematic(m_mousePoint), zoom) >= 0)
            DoAction(std::make_unique<CActionChangeLinkPoints>(&m_model, m_hoverLink, before,
                                                               m_hoverLink.GetBendPoints(zoom)));
        break;
    case kCmdToggleCurved:
        if (m_hoverLink.HasBendPoints()) {
            m_hoverLink.ToggleStraight();
            NoteUnrecordedChange();
        }
        break;
    case kCmdDeleteLink: DeleteHoveredLink(); break;
    case kCmdRemoveBendPoint:
        if (const int index = BendPointAtMouse(); index >= 0) {
            m_hoverLink.RemoveBendPoint(index);
            DoAction(std::make_unique<CActionChangeLinkPoints>(&m_model, m_hoverLink, before,
                                                               m_hoverLink.GetBendPoints(zoom)));
        }
        break;
    case kCmdStraightenLink:
        if (m_hoverLink.HasBendPoints())
            DoAction(std::make_unique<CActionChangeLinkPoints>(&m_model, m_hoverLink, before, std::vector<PointF>{}));
        break;
    default: break;
    }
    if (m_hWnd) {
        m_frameBuffer.Release();
        m_staticBuffer.Release();
        Invalidate(TRUE);
        UpdateWindow();
    }
    RefreshPanelHost(true);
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
    if (!ownedByFrame) {
        if (!OnViewOrderCommand(command))
            OnLinkCommand(command);
    } else if (m_frameHost) {
        m_frameHost->OnMenuCommand(command);
    }
}

void CSchematicWnd::OnLibraryCommand(UINT /*command*/)
{
    // No toolbox is attached to this window, so the lists hold no items to
    // insert: the command only ends the menu.
    if (!m_menuOpen)
        return;
    m_menuOpen = false;
}
