#pragma once

// CMenu: a pop-up menu of the window layer: items with texts and command
// ids, separators, check marks, greyed items, nested submenus and column
// breaks. A submenu belongs to the menu that holds it. Owner-drawn items
// (MF_OWNERDRAW) carry a value of their owner's instead of a text; the
// menu that holds one measures and draws it (MeasureItem, DrawItem), so a
// subclass gives them their look and their size.
//
// TrackPopupMenuAsync shows a menu as top-level windows of its own (on the
// display, override-redirect windows that no window manager moves) and
// returns at once; the choice reaches a callback on the window layer's
// thread once the menu has closed. While it is open the menu has the mouse
// and the keyboard: the pointer makes the item under it hot and opens
// submenus it rests on, a release on an item chooses it, a press outside
// every menu window closes the menu; Up and Down move between items
// (separators and greyed items are passed over), Right opens a submenu or
// goes to the next column, Left closes a submenu or goes back a column,
// Home and End go to the first and last item, Return chooses or opens,
// Escape closes one level. Each level draws only the rows and columns that
// fit on the screen, however many items it holds; the rest scroll into view
// as the keyboard or the wheel reaches them.
//
// Threads: the window layer's thread.

#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/Handles.h"

#include <functional>
#include <memory>
#include <vector>

namespace Gdiplus {
class Graphics;
}

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_MENUBARBREAK = 0x0020;
inline constexpr UINT MF_MENUBREAK = 0x0040;
inline constexpr UINT MF_OWNERDRAW = 0x0100;
inline constexpr UINT MF_SEPARATOR = 0x0800;

// What an owner-drawn item is measured and drawn with.
struct MEASUREITEMSTRUCT {
    UINT itemID = 0;
    UINT itemWidth = 0; // pixels, filled in by MeasureItem
    UINT itemHeight = 0;
    UINT_PTR itemData = 0;
};
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
struct DRAWITEMSTRUCT {
    UINT itemID = 0;
    UINT itemState = 0;
    Gdiplus::Graphics* graphics = nullptr; // the menu window's, pixels of its client area
    RECT rcItem{};
    UINT_PTR itemData = 0;
};

// The system's colours that owner-drawn items use.
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DLIGHT = 22;
// 0x00BBGGRR; black for an index it does not know.
DWORD GetSysColor(int index);

class CMenu {
public:
    struct Item {
        UINT flags = MF_STRING;
        UINT id = 0;
        CString text;
        std::unique_ptr<CMenu> submenu; // with MF_POPUP
        UINT_PTR data = 0;              // with MF_OWNERDRAW
    };

    CMenu() = default;
    virtual ~CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    CMenu(CMenu&&) = default;
    CMenu& operator=(CMenu&&) = default;

    void AppendMenu(UINT flags, UINT id, const CString& text);
    // An item with MF_OWNERDRAW that the menu measures and draws.
    void AppendOwnerDrawn(UINT flags, UINT id, UINT_PTR data);
    // The size and the picture of an owner-drawn item of this menu; by
    // default a row of the menu's height that draws nothing.
    virtual void MeasureItem(MEASUREITEMSTRUCT& measure) const;
    virtual void DrawItem(const DRAWITEMSTRUCT& /*draw*/) const {}
    // Appends an item that opens a new, empty submenu and answers it.
    CMenu* AppendPopup(UINT flags, const CString& text);
    // Sets or clears the check mark of the first item with the command id,
    // here or in a submenu; -1 when there is none, else the previous state.
    int CheckMenuItem(UINT id, UINT check);
    const std::vector<Item>& GetItems() const { return m_items; }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }

private:
    Item* FindCommand(UINT id);

    std::vector<Item> m_items;
};

namespace qm {

// The height of one menu row in pixels.
int MenuItemHeight();

// Shows the menu with its top-left corner at the screen point (moved to stay
// on the screen); owner is the window that opened it (may be null). The
// menu is borrowed until done is called with the chosen command id, or 0
// when the menu closed without a choice. Opening a menu while another is
// open closes the other first (its done gets 0).
bool TrackPopupMenuAsync(const CMenu& menu, POINT screen, HWND owner, std::function<void(UINT)> done);
// Closes the open menu without a choice.
void EndMenu();
// The window of an open menu level (0: the top menu), null when that level
// is not open.
HWND GetMenuWindow(int level);

} // namespace qm
