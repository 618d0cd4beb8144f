#pragma once

// The keyboard's two codes of a key: the virtual-key code the window layer
// reports (the letters and digits are their upper-case characters) and the
// scan code of the key's place on the keyboard, as a common 104-key layout
// places it.

#include "platform/WinTypes.h"

constexpr UINT MAPVK_VK_TO_VSC = 0;
constexpr UINT MAPVK_VSC_TO_VK = 1;

// The code of the other kind for code; 0 for a code without a key.
UINT MapVirtualKeyA(UINT code, UINT mapType);
