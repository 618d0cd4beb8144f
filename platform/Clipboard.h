#pragma once

// The clipboard: one text that copy and cut put and paste takes, shared by
// every window of the process and, once the process shows a window on a
// display, with the display's other clients through its CLIPBOARD
// selection. The primary selection is the text last selected, which a
// middle click pastes; it reaches the display's PRIMARY selection.
// Texts are CP1252; the display gets and gives UTF-8. GUI thread only.

#include "platform/CString.h"

void SetClipboardText(const CString& text);
CString GetClipboardText();
void SetPrimarySelectionText(const CString& text);
CString GetPrimarySelectionText();
