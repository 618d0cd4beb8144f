#pragma once

// CEditorNavigationState: what every editor window of one engine shares of
// the cycle through a module's synchronised copies (Tab with one module
// selected): the copy it started from, the copy shown now, the count of
// steps taken (the badge reads it plus one "OF" the count of copies) and
// whether the shown copy has drifted from the one it started from; and of
// the cycle through a wireless component's partners (Tab with one wireless
// component selected): the component it started from and the partner shown.
//
// Threads: the GUI thread.

#include "model/ModuleRef.h"

struct CEditorNavigationState {
    CModuleRef m_syncOrigin;
    CModuleRef m_syncShown;
    int m_syncIndex = 0;
    int m_syncCount = 0;
    bool m_syncOutOfSync = false;
    CModuleRef m_wirelessAnchor;
    CModuleRef m_wirelessPartner; // the anchor itself at the start
};
