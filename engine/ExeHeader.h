#pragma once

// The header at the head of an exported program's schematic stream, which
// the program's runtime reads back before the bitmap table and the module
// (little-endian; texts are archive strings):
//   exe name (text), window width and height (float32, pixels), options
//   (int32, the kExe* bits), panel zoom (float32), reserved zoom (float32,
//   8.0), module count (int32), no wavetable cache files (uint8), code size
//   limit (int32), Ruby timeout (int32, ms), reserved (uint8, 0),
//   trigger-limit mode (int32).
// After them come the bitmap table, the module's type id and record, the
// path to the preset manager (a count, then the indexes) and the window's
// background colour (red, green, blue bytes).

#include "engine/CodeSizeLimit.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <vector>

class CArchive;
class CExeExportSettings;

// The option bits.
inline constexpr int kExeDevicesMenu = 1 << 0;
inline constexpr int kExeRightClickMenu = 1 << 1;
inline constexpr int kExeStartDefaultAudio = 1 << 2;
inline constexpr int kExeEscQuits = 1 << 3;
inline constexpr int kExeFullScreen = 1 << 4;
inline constexpr int kExeLoadingScreen = 1 << 5;

struct CExeHeader {
    static constexpr float kReservedZoom = 8.0f;

    CString exeName;
    float windowWidth = 0.0f; // pixels: the panel's size at the panel zoom
    float windowHeight = 0.0f;
    int options = 0;
    float panelZoom = 1.0f;
    int moduleCount = 0;
    bool wavetablesWithoutCacheFiles = false;
    int codeSizeLimit = GetCodeSizeLimit();
    int rubyTimeout = 8000; // milliseconds
    int triggerLimitMode = 0;

    bool Has(int option) const { return (options & option) != 0; }
};

// The option bits of the settings' flags.
int ExeOptionsOf(const CExeExportSettings& settings);

// The fields up to the bitmap table.
void WriteExeHeaderFields(CArchive& ar, const CExeHeader& header);
void ReadExeHeaderFields(CArchive& ar, CExeHeader& header);

// The background colour's three bytes.
void WriteExeBackground(CArchive& ar, BYTE red, BYTE green, BYTE blue);
