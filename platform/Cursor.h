#pragma once

// The cursor's display count, shared by the whole process: each show adds
// one, each hide takes one away, and the cursor is visible while the count
// is 0 or more. The window layer reads it when it sets the cursor.

#include "platform/WinTypes.h"

// Adds one (show) or takes one away (hide); returns the new count.
int ShowCursor(BOOL show);

namespace qm {

// The count as it is now (starts at 0: visible).
int GetCursorDisplayCount();

} // namespace qm
