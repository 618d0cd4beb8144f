#pragma once

// The steps that an exported plug-in and an exported program share when
// they read their schematic back: the libraries that came appended to the
// file, the module record after the header and bitmap table, the component
// paths that follow it, and the end of the load.
//
// Threads: the GUI thread, while the engine loads.

#include <vector>

class CArchive;
class CEmbeddedLibraries;
class CInst;
class CInstCustom;
class CSynth;

// The schematic module: type id 0, at 10, 10 in the engine's root module.
inline constexpr short kExportedModuleTypeId = 0;
inline constexpr int kExportedModulePosition = 10;
// The file version the exporters write the module record in.
inline constexpr unsigned short kExportedModuleFileVersion = 160;

// Makes the appended libraries the engine's first choice by name.
void AddEmbeddedLibraries(CSynth& engine, const CEmbeddedLibraries* libraries);

// Reads the module's type id and record into a new schematic module of the
// engine's root module, which owns it; the stream code keeps the code it
// stored and drops its sources as it loads.
CInstCustom* ReadExportedModule(CArchive& ar, CSynth& engine);

// A component path: its length, then its indexes.
std::vector<int> ReadComponentPath(CArchive& ar);
// The component path leads to from module; null for an empty path or one
// that leads nowhere.
CInst* FindByPath(CInstCustom* module, const std::vector<int>& path);

// Reads the path to the module's preset manager and makes the component it
// leads to the module's preset manager; a path that leads to a component of
// another type is reported, one that leads nowhere is not.
void ReadPresetManagerPath(CArchive& ar, CInstCustom* module);

// What follows the read: the transmitters find their receivers, the
// components queued while loading are initialised, the loading mark is
// lowered and the images no component took are let go.
void FinishExportedLoad(CSynth& engine);
