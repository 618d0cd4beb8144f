/*
 * Holds the table that pairs X11 key symbols with virtual keys, and the search through it. Keys
 * that share a virtual key, such as left and right Shift, have a row each.
 */
#include "platform/KeySymbols.h"

#include "platform/WindowMessages.h"

#include <X11/keysym.h>

#include <iterator>

// clang-format off
const KeySymbolRow kKeySymbolTable[] = {
//   first keysym      last keysym   first virtual key
    {XK_a,             XK_z,         'A'},     // lower case: the letter's key
    {XK_A,             XK_Z,         'A'},
    {XK_0,             XK_9,         '0'},
    {XK_F1,            XK_F24,       VK_F1},
    {XK_BackSpace,     XK_BackSpace, VK_BACK},
    {XK_Tab,           XK_Tab,       VK_TAB},
    {XK_ISO_Left_Tab,  XK_ISO_Left_Tab, VK_TAB}, // Shift+Tab
    {XK_Return,        XK_Return,    VK_RETURN},
    {XK_KP_Enter,      XK_KP_Enter,  VK_RETURN},
    {XK_Escape,        XK_Escape,    VK_ESCAPE},
    {XK_space,         XK_space,     VK_SPACE},
    {XK_Prior,         XK_Prior,     VK_PRIOR},
    {XK_Next,          XK_Next,      VK_NEXT},
    {XK_End,           XK_End,       VK_END},
    {XK_Home,          XK_Home,      VK_HOME},
    {XK_Left,          XK_Left,      VK_LEFT},
    {XK_Up,            XK_Up,        VK_UP},
    {XK_Right,         XK_Right,     VK_RIGHT},
    {XK_Down,          XK_Down,      VK_DOWN},
    {XK_Insert,        XK_Insert,    VK_INSERT},
    {XK_Delete,        XK_Delete,    VK_DELETE},
    {XK_Shift_L,       XK_Shift_L,   VK_SHIFT},
    {XK_Shift_R,       XK_Shift_R,   VK_SHIFT},
    {XK_Control_L,     XK_Control_L, VK_CONTROL},
    {XK_Control_R,     XK_Control_R, VK_CONTROL},
    {XK_Alt_L,         XK_Alt_L,     VK_MENU},
    {XK_Alt_R,         XK_Alt_R,     VK_MENU},
    {XK_plus,          XK_plus,      VK_OEM_PLUS},
    {XK_equal,         XK_equal,     VK_OEM_PLUS}, // the + key unshifted
    {XK_minus,         XK_minus,     VK_OEM_MINUS},
    {XK_KP_Add,        XK_KP_Add,    VK_ADD},
    {XK_KP_Subtract,   XK_KP_Subtract, VK_SUBTRACT},
};
// clang-format on

const std::size_t kKeySymbolRowCount = std::size(kKeySymbolTable);

// Looks for the row whose range, both ends included, holds the symbol, and adds the distance from
// the row's start to its first virtual key. XK_c lies 2 after XK_a, so it gives 'A' + 2, which is
// 'C'; XK_F5 gives VK_F1 + 4. A run therefore needs symbols and virtual keys that both rise in
// steps of one.
int VirtualKeyOfKeysym(unsigned long keysym)
{
    for (const KeySymbolRow& row : kKeySymbolTable)
        if (keysym >= row.firstKeysym && keysym <= row.lastKeysym)
            return row.firstVirtualKey + static_cast<int>(keysym - row.firstKeysym);
    return 0;
}
