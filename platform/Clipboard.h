#pragma once

// The clipboard: one text that copy and cut put and paste takes, shared by
// every window of the process. GUI thread only.

#include "platform/CString.h"

void SetClipboardText(const CString& text);
CString GetClipboardText();
