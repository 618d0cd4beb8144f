#pragma once

// Where the media components look for the files their path inputs name, and
// how they report a file they could not use.

#include "platform/CString.h"

class CInst;

// A relative path or a bare file name is taken from the engine's default
// file folder; without an engine the text is used as it is. The result is
// the folder and file name, without arguments.
CString ResolveMediaPath(CInst& component, const CString& text);

// One line on the debug output: "<component>: <what>".
void ReportMediaError(const char* component, const CString& what);
