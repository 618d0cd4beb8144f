#pragma once

// The code-change notification: a component that edits its text in an
// embedded code editor tells the engine's schematic window that an edit
// ended (or that it changed its code itself, as a snippet insertion does),
// so that the editor can keep the change as a step to undo. It is
// WM_NOTIFY with kCodeChangeNotification as its first parameter and the
// record as its second. The window takes both states out of the record
// (the record itself stays the sender's and lives only while the window
// handles it); a record whose states are equal changes nothing.
//
// Threads: the GUI thread (the window's).

#include "model/StateData.h"
#include "platform/MessageLoop.h"

#include <memory>

class CInst;
class CSynth;

inline constexpr UINT_PTR kCodeChangeNotification = 99001;

struct CCodeChangeRecord {
    HWND from = nullptr; // the editor's window; the schematic window for a change made without one
    UINT_PTR controlId = 0;
    UINT code = 0;
    CInst* component = nullptr;
    bool editEnded = true; // false: the component changed its code itself
    std::unique_ptr<CMultiLineStateData> before;
    std::unique_ptr<CMultiLineStateData> after;
};

// Sends a record of the two states to the engine's schematic window, with
// from as the sender (null: the schematic window itself); answers the
// window's reply, 0 with nothing sent when the engine shows no window.
LRESULT SendCodeChange(CSynth* synth, CInst* component, HWND from, bool editEnded, const CMultiLineStateData& before,
                       const CMultiLineStateData& after);
