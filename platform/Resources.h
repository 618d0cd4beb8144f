#pragma once

// The resources built into the library (module records, bitmaps, cursors),
// found by numeric id and type name ("MODULE", "BITMAP", "CURSOR", ...).
// Resource bytes are read-only and live as long as the library.

#include "platform/EmbeddedResources.h"
#include "platform/Handles.h"
#include "platform/WinTypes.h"

#include <span>

namespace qm {

// The row of table with this id and type (compared exactly), or null.
const EmbeddedResource* FindResourceIn(std::span<const EmbeddedResource> table, int id, const char* type);
// The same in the library's own table.
const EmbeddedResource* FindEmbeddedResource(int id, const char* type);

} // namespace qm

// The steps by which the system's code loads a resource: find, load, lock,
// size. The module handle is ignored: the library has one resource table.
using HRSRC = const qm::EmbeddedResource*;

HRSRC FindResource(HMODULE module, int id, const char* type);
// Null for a null resource.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The bytes of a loaded resource; they must not be written to.
const void* LockResource(HGLOBAL data);
// 0 for a null resource.
DWORD SizeofResource(HMODULE module, HRSRC resource);
