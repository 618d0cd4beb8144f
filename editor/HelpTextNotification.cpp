/*
 * Sends a help text synchronously: the record is a local that SendMessage's receiver reads through
 * the pointer, so a receiver must copy what it keeps.
 */
#include "editor/HelpTextNotification.h"

#include "platform/Window.h"
#include "platform/WindowMessages.h"

void SendHelpTextTo(HWND frame, HWND from, const CString& detail, const CString& help)
{
    if (!frame || !IsWindow(frame))
        return;
    CHelpTextRecord record;
    record.from = from;
    record.controlId = from ? from->id : 0;
    record.detail = detail;
    record.help = help;
    SendMessage(frame, WM_NOTIFY, kHelpTextNotification, reinterpret_cast<LPARAM>(&record));
}
