#pragma once

// CMenu: a pop-up menu of the window layer: items with texts and command
// ids, separators, check marks, greyed items, nested submenus and column
// breaks. A submenu belongs to the menu that holds it.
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

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_MENUBARBREAK = 0x0020;
inline constexpr UINT MF_MENUBREAK = 0x0040;
inline constexpr UINT MF_SEPARATOR = 0x0800;

class CMenu {
public:
    struct Item {
        UINT flags = MF_STRING;
        UINT id = 0;
        CString text;
        std::unique_ptr<CMenu> submenu; // with MF_POPUP
    };

    void AppendMenu(UINT flags, UINT id, const CString& text);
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
