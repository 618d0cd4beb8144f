#pragma once

// The plug-in header at the head of an exported plug-in's schematic stream
// (read back by CVst2Synth::ReadPluginHeader), and the writer of a whole
// plug-in stream: header, bitmap table, the schematic module's record and
// the two component paths.

#include "engine/CodeSizeLimit.h"
#include "platform/Archive.h"
#include "platform/CString.h"
#include "platform/File.h"
#include "platform/WinTypes.h"

#include <vector>

class CArchive;
class CBitmapTable;
class CInstCustom;

struct CPluginHeader {
    static constexpr float kReservedZoom = 8.0f;
    static constexpr short kWriterFileVersion = 160;

    short programCount = 0;
    short parameterCount = 0;
    CString uniqueId; // its first four bytes give the VST unique id
    bool synth = false;
    float panelZoom = 1.0f;
    CString name;
    CString vendor;
    int vendorVersion = 0;
    bool wavetablesWithoutCacheFiles = false;
    int codeSizeLimit = GetCodeSizeLimit(); // the limit the routines were built with
    int rubyTimeout = 8000;                 // milliseconds
    int triggerLimitMode = 0;
    // Index paths from the module to its preset manager and its delay
    // compensation, innermost first; empty: none.
    std::vector<int> presetManagerPath;
    std::vector<int> delayCompensationPath;
};

// Reads the header fields at the head of a plug-in stream (up to the bitmap
// table) into header; the export date and the writer's version are read
// and dropped.
void ReadPluginHeaderRecord(CArchive& ar, CPluginHeader& header);
// Header fields 1 to 16, up to the bitmap table; the export date is
// today's in UTC.
void WritePluginHeaderFields(CArchive& ar, const CPluginHeader& header);
// A component path: its length, then its indexes.
void WriteComponentPath(CArchive& ar, const std::vector<int>& path);

// Writes the plug-in stream of module into target, which then holds the zip
// form when that is smaller, else the plain archive. The bitmap table is
// written from bitmaps (empty without one).
void WritePluginStream(CFile& target, const CPluginHeader& header, CInstCustom& module,
                       const CBitmapTable* bitmaps = nullptr);
