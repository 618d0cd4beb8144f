#include "platform/Clipboard.h"

namespace {

CString& ClipboardText()
{
    static CString text;
    return text;
}

} // namespace

void SetClipboardText(const CString& text)
{
    ClipboardText() = text;
}

CString GetClipboardText()
{
    return ClipboardText();
}
