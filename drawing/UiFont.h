#pragma once

// The system's UI fonts by id, as the symbols, the toolbox and the editor
// draw their texts.

#include "platform/Gdiplus.h"

// A new font of the id's face at the em size in pixels, owned by the caller;
// null when the object cannot be had. A face that is not installed falls
// back to Arial (Times New Roman for the code font, id 26).
Gdiplus::Font* CreateUiFont(int fontId, float emSize);
