#pragma once

// The schematic files the tools read: module files (a 32-bit length of what
// follows the version, the 16-bit file version, the module's type id and
// its record, as qmexample writes them and the editor saves a module),
// plug-in schematic streams (plain or zipped), and the schematic that an
// exported plug-in carries appended to the library. Each failure is a
// CToolError that names the file and the reason.

#include <memory>
#include <string>
#include <vector>

class CBitmapTable;
class CInstCustom;
class CSynth;

// The file's first 32-bit number counts the bytes after its version.
bool IsModuleFile(const std::string& bytes);

// The module of a module file, loaded into a module of the engine's root
// module (LoadModuleFile) and owned by it.
CInstCustom* LoadToolModuleFile(CSynth& engine, const std::string& path);

// A new, empty module in the engine's root module, owned by it: what a new
// schematic is, so that it stands where a loaded module file's module
// stands (ports at its top are its pins, a save writes it as a module file
// and an export gives its ports to the plug-in).
CInstCustom* NewToolModule(CSynth& engine);

// The bytes of a module file holding module (in the current file version).
std::string ModuleFileBytes(CInstCustom& module);

// The schematic module of a plug-in schematic stream (the bytes of the
// file called name); its images go into bitmaps.
std::unique_ptr<CInstCustom> LoadSchematicStream(CSynth& engine, CBitmapTable& bitmaps, const std::string& bytes,
                                                 const std::string& name);

// The schematic bytes appended to a plug-in file, unscrambled; empty when
// the file carries none (a plug-in not made by the export, or the runtime
// library alone).
std::string AppendedSchematic(const std::string& path);
