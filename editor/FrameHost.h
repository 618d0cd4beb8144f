#pragma once

// IFrameHost: what the application frame that embeds the editor's schematic
// window does for it beside saving: it shows the two status texts the window
// sends as the pointer moves (a hint and a title), and it owns the context
// menus the window opens on the background and on the selection, so their
// commands arrive there. The frame decides what a command does; qmedit's
// hands the selection commands back to the window (RunMenuCommand). A frame
// that shows a panel without editing (an exported program's) may offer a
// menu of its own on a right click that no panel component takes.
//
// Threads: the window's (GUI) thread.

#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/WinTypes.h"

class IFrameHost {
public:
    virtual void OnHelpText(const CString& hint, const CString& title) = 0;
    virtual void OnMenuCommand(UINT command) = 0;
    // A right click outside editing at the screen point; true when the
    // frame opened a menu there.
    virtual bool OpenPanelMenu(POINT /*screen*/) { return false; }

protected:
    ~IFrameHost() = default;
};
