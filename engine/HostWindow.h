#pragma once

// What the window-level components ask of the program that embeds the
// engine: an optional host-window object on the engine, and, without one,
// two notifications to the application's main window, sent as WM_NOTIFY
// with the request's code as the first parameter and the record as the
// second; the record lives only while the window handles it. This system
// only sends them; a host application decides what they do.
//
// Threads: the GUI thread.

#include "platform/Handles.h"
#include "platform/WinTypes.h"

class IHostWindow {
public:
    virtual void SetZoom(float factor) = 0;
    virtual void ResizeToModuleGui() = 0;
    virtual void ToggleFullScreen() = 0;

protected:
    ~IHostWindow() = default;
};

inline constexpr UINT_PTR kZoomNotification = 99004;
inline constexpr UINT_PTR kFullScreenNotification = 99005;

// The header every notification starts with: the engine's window, its
// control id and the code (0).
struct CHostNotificationHeader {
    HWND from = nullptr;
    UINT_PTR controlId = 0;
    UINT code = 0;
};

struct CZoomNotificationRecord {
    CHostNotificationHeader header;
    float factor = 1.0f;
    BYTE resize = 0;
};

// The process-wide host-window mode: the focus-mode component closes the
// main window only while it is set. Off unless an embedding program sets it.
bool GetHostWindowMode();
void SetHostWindowMode(bool on);
