#pragma once

// The process-wide template cache: compiled code objects by key, so that a
// text is assembled once per process however many components use it. A key
// is a stream component's class name, whose source is supplied the first
// time, or an assembly text that is compiled from the key itself.
//
// The cache has no lock of its own: its callers hold EngineMutex. Cached
// objects are never attached to a process; components take clones.

#include "asm/AsmCode.h"
#include "platform/CString.h"

#include <memory>

// The cached object of the key, still owned by the cache; null when absent.
CAsmCode* FindCodeTemplate(const CString& key);
// A clone of the cached object, owned by the caller; null when absent.
std::unique_ptr<CAsmCode> CloneCodeTemplate(const CString& key);

// Compiles the source for 32-bit x86, stores the result under the key and
// returns it (owned by the cache). A text that does not assemble stores the
// empty object that the compiler gives, so every user of the key then runs
// no code; that is reported once, here, on the debug output with the key.
CAsmCode* CompileCodeTemplate(const CString& key, const CString& source);

// Copies stage buffer n of the key's object, compiled from the key itself
// when absent, and returns the number of bytes. The caller guarantees room.
DWORD CopyTemplateCode(const CString& key, BYTE* destination, int n);
