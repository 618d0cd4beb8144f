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

class CEmbeddedLibraries;

// Fills the waiting schematic stream and the DLL map from the appended-file
// table of GetModulePath(), unless a stream read earlier is still waiting.
// The DLL images of a file that live instances hold already are shared, not
// loaded again. Throws CTextException "File corrupted!" when the table has
// no schematic.
void LoadEmbeddedFiles();

// The schematic stream waiting for the next plug-in object; null when none.
CMemFile* GetEmbeddedSchematicStream();
// Hands the waiting stream to a plug-in object and clears the loaded flag,
// so that the next instance reads the library's file again; the waiting
// libraries are let go (the object shared them before).
std::unique_ptr<CMemFile> TakeEmbeddedSchematicStream();
bool AreEmbeddedFilesLoaded();

// Entry name -> image of the DLLs appended to the library, for the waiting
// stream; empty when none waits.
const std::map<CString, HMEMORYMODULE>& GetEmbeddedDllMap();
// The set behind GetEmbeddedDllMap, for the plug-in object that takes the
// waiting stream to hold: the images are loaded once per plug-in file and
// freed when the last object made from it is gone. Null when none waits.
std::shared_ptr<CEmbeddedLibraries> ShareEmbeddedLibraries();

// Entry calls that got past reading the appended files; never decremented.
int GetPluginInstanceCount();

// A new plug-in instance for the host, or null when none could be made. No
// exception leaves it: errors are shown as message boxes.
AEffect* CreatePluginInstance(audioMasterCallback host);

// After the host's effClose: once no plug-in object lives, stops the GUI
// thread (the next instance starts another), so that the host may unload
// the library. Not on the GUI thread.
void StopGuiThreadAfterClose();
