/*
 * Packs the export flags into one option word and moves the exported program's header to and from
 * an archive. The stream holds bare values, so WriteExeHeaderFields and ReadExeHeaderFields must
 * keep the same fields in the same order and widths; a change to one needs the same change in the
 * other.
 */
#include "engine/ExeHeader.h"

#include "engine/ExportSettings.h"
#include "platform/Archive.h"

int ExeOptionsOf(const CExeExportSettings& settings)
{
    // With only m_escQuits and m_fullScreen set, the result is 8 | 16 = 24.
    int options = 0;
    const auto set = [&](bool flag, int bit) {
        if (flag)
            options |= bit;
    };
    set(settings.m_devicesMenu, kExeDevicesMenu);
    set(settings.m_rightClickMenu, kExeRightClickMenu);
    set(settings.m_startDefaultAudio, kExeStartDefaultAudio);
    set(settings.m_escQuits, kExeEscQuits);
    set(settings.m_fullScreen, kExeFullScreen);
    set(settings.m_loadingScreen, kExeLoadingScreen);
    return options;
}

void WriteExeHeaderFields(CArchive& ar, const CExeHeader& header)
{
    ar << header.exeName << header.windowWidth << header.windowHeight << header.options << header.panelZoom
       << CExeHeader::kReservedZoom << header.moduleCount
       << static_cast<BYTE>(header.wavetablesWithoutCacheFiles ? 1 : 0) << header.codeSizeLimit << header.rubyTimeout
       << static_cast<BYTE>(0) << header.triggerLimitMode;
}

void ReadExeHeaderFields(CArchive& ar, CExeHeader& header)
{
    // The reserved values are read only to move the archive past them; the header keeps neither.
    float reservedZoom = 0.0f;
    BYTE noCacheFiles = 0, reserved = 0;
    ar >> header.exeName >> header.windowWidth >> header.windowHeight >> header.options >> header.panelZoom
        >> reservedZoom >> header.moduleCount >> noCacheFiles >> header.codeSizeLimit >> header.rubyTimeout >> reserved
        >> header.triggerLimitMode;
    header.wavetablesWithoutCacheFiles = noCacheFiles != 0;
}

void WriteExeBackground(CArchive& ar, BYTE red, BYTE green, BYTE blue)
{
    ar << red << green << blue;
}
