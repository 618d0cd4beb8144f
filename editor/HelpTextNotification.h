#pragma once

// The help and status texts that the editor's windows tell the application's
// frame: WM_NOTIFY with kHelpTextNotification as its first parameter and the
// record as its second; the record lives only while the frame handles it,
// and the senders expect no answer.
//
// Threads: the GUI thread.

#include "platform/CString.h"
#include "platform/Handles.h"
#include "platform/WinTypes.h"

inline constexpr UINT_PTR kHelpTextNotification = 99002;

struct CHelpTextRecord {
    HWND from = nullptr; // the sending window
    UINT_PTR controlId = 0;
    UINT code = 0;
    CString detail;
    CString help;
};

// Sends the record to the window, when it is one; nothing otherwise.
void SendHelpTextTo(HWND frame, HWND from, const CString& detail, const CString& help);
