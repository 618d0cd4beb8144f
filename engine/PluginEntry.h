#pragma once

// Start-up of the plug-in library: the appended files read from the
// library's own file, and the entry that makes one plug-in instance for a
// host. plugin/ exports the entry under the names VST 2 hosts look for.
//
// The start-up state is process-wide and touched only on the library's GUI
// thread (every entry call runs there, one after the other), so hosts that
// create instances on several threads at once are served one at a time.

#include "platform/File.h"
#include "platform/MemoryModule.h"
#include "platform/vst/AEffect.h"

#include <map>
#include <memory>

// Fills the waiting schematic stream and the DLL map from the appended-file
// table of GetModulePath(), unless a stream read earlier is still waiting.
// Throws CTextException "File corrupted!" when the table has no schematic.
void LoadEmbeddedFiles();

// The schematic stream waiting for the next plug-in object; null when none.
CMemFile* GetEmbeddedSchematicStream();
// Hands the waiting stream to a plug-in object and clears the loaded flag,
// so that the next instance reads the library's file again.
std::unique_ptr<CMemFile> TakeEmbeddedSchematicStream();
bool AreEmbeddedFilesLoaded();

// Entry name -> image of the DLLs appended to the library by the last read.
const std::map<CString, HMEMORYMODULE>& GetEmbeddedDllMap();

// Entry calls that got past reading the appended files; never decremented.
int GetPluginInstanceCount();

// A new plug-in instance for the host, or null when none could be made. No
// exception leaves it: errors are shown as message boxes.
AEffect* CreatePluginInstance(audioMasterCallback host);
