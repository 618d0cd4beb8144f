#include "platform/Clipboard.h"

#include "platform/Cp1252.h"
#include "platform/NativeWindows.h"

#include <string>

namespace {

// The text of the process, used where no display is connected and when the
// display's selection has no owner that answers.
CString& LocalText(bool primary)
{
    static CString clipboard;
    static CString selection;
    return primary ? selection : clipboard;
}

void SetText(bool primary, const CString& text)
{
    LocalText(primary) = text;
    if (INativeWindows* display = qm::GetNativeWindows())
        display->OwnSelection(primary, Cp1252ToUtf8(text));
}

CString GetText(bool primary)
{
    std::string utf8;
    if (INativeWindows* display = qm::GetNativeWindows(); display && display->ReadSelection(primary, utf8))
        return Utf8ToCp1252(utf8);
    return LocalText(primary);
}

} // namespace

void SetClipboardText(const CString& text)
{
    SetText(false, text);
}

CString GetClipboardText()
{
    return GetText(false);
}

void SetPrimarySelectionText(const CString& text)
{
    SetText(true, text);
}

CString GetPrimarySelectionText()
{
    return GetText(true);
}
