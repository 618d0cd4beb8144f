#pragma once

// The edit-change notification: an edit component tells the engine's
// schematic window that the user changed its text, so that the editor can
// record the change as a step to undo and move on to the next field. It is
// WM_NOTIFY with kEditChangeNotification as its first parameter and the
// record as its second; the record lives only while the window handles it.
//
// Threads: the GUI thread (the window's).

#include "platform/CString.h"
#include "platform/MessageLoop.h"

class CInst;
class CSynth;

inline constexpr UINT_PTR kEditChangeNotification = 99000;

struct CEditChangeRecord {
    HWND from = nullptr; // the in-place edit window; null for a change made without one
    UINT_PTR controlId = 0;
    UINT code = 0;
    CInst* component = nullptr;
    CString before;
    CString after;
    bool endedByTab = false;
    bool endedByClick = false;
};

// Sends the record to the engine's schematic window and answers the
// window's reply; 0, with nothing sent, when the engine shows no window.
LRESULT SendEditChange(CSynth* synth, CEditChangeRecord& record);
