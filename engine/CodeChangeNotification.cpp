/*
 * Builds a record on the stack and sends it synchronously to the schematic window, so the record
 * lives until the window has answered.
 */
#include "engine/CodeChangeNotification.h"

#include "engine/SchematicView.h"
#include "engine/Synth.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"

LRESULT SendCodeChange(CSynth* synth, CInst* component, HWND from, bool editEnded, const CMultiLineStateData& before,
                       const CMultiLineStateData& after)
{
    ISchematicView* view = synth ? synth->GetSchematicView() : nullptr;
    HWND window = view ? view->GetSafeHwnd() : nullptr;
    if (!window)
        return 0;
    CCodeChangeRecord record;
    record.from = from ? from : window;
    record.controlId = window->id;
    record.component = component;
    record.editEnded = editEnded;
    // Fresh copies, because the window may take ownership of the record's states while the
    // caller's two stay untouched.
    record.before = std::make_unique<CMultiLineStateData>(before);
    record.after = std::make_unique<CMultiLineStateData>(after);
    return ::SendMessage(window, WM_NOTIFY, kCodeChangeNotification, reinterpret_cast<LPARAM>(&record));
}
