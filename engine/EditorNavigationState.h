#pragma once

// CEditorNavigationState: what every editor window of one engine shares of
// the cycle through a module's synchronised copies (Tab with one module
// selected): the copy it started from, the copy shown now, the count of
// steps taken (the badge reads it plus one "OF" the count of copies) and
// whether the shown copy has drifted from the one it started from.
//
// Threads: the GUI thread.

#include "model/ModuleRef.h"

struct CEditorNavigationState {
    CModuleRef m_syncOrigin;
    CModuleRef m_syncShown;
    int m_syncIndex = 0;
    int m_syncCount = 0;
    bool m_syncOutOfSync = false;
};
