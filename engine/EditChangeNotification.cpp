/*
 * Passes the caller's own record by pointer; SendMessage returns after the window has handled it,
 * so a record on the stack will do.
 */
#include "engine/EditChangeNotification.h"

#include "engine/SchematicView.h"
#include "engine/Synth.h"
#include "platform/WindowMessages.h"

LRESULT SendEditChange(CSynth* synth, CEditChangeRecord& record)
{
    ISchematicView* view = synth ? synth->GetSchematicView() : nullptr;
    HWND window = view ? view->GetSafeHwnd() : nullptr;
    if (!window)
        return 0;
    return ::SendMessage(window, WM_NOTIFY, kEditChangeNotification, reinterpret_cast<LPARAM>(&record));
}
