/*
 * Reads and writes the run of fields that opens a plug-in stream, and writes the whole stream
 * around it. Reader and writer each spell out the field order, so order and widths must change in
 * both together. WritePluginStream adds the bitmap table, the module and two index paths; the
 * reader stops before these.
 */
#include "engine/PluginHeader.h"

#include "engine/SchematicArchive.h"
#include "model/BitmapTable.h"
#include "model/InstCustom.h"

#include <ctime>

// Leaves the two path vectors in header untouched, as their data comes after the module in the
// stream.
void ReadPluginHeaderRecord(CArchive& ar, CPluginHeader& header)
{
    BYTE synthFlag = 0, reservedByte = 0, noCacheFiles = 0;
    float reservedZoom = 0.0f;
    short exportDate[3] = {};
    short writerVersion = 0;
    ar >> header.programCount >> header.parameterCount >> header.uniqueId >> synthFlag >> header.panelZoom
        >> reservedZoom;
    ar >> header.name >> header.vendor >> header.vendorVersion >> reservedByte;
    ar >> exportDate[0] >> exportDate[1] >> exportDate[2] >> writerVersion;
    ar >> noCacheFiles >> header.codeSizeLimit >> header.rubyTimeout >> header.triggerLimitMode;
    header.synth = synthFlag != 0;
    header.wavetablesWithoutCacheFiles = noCacheFiles != 0;
}

void WritePluginHeaderFields(CArchive& ar, const CPluginHeader& header)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const short day = static_cast<short>(utc.tm_mday);
    // tm_mon counts from 0 and tm_year from 1900, so 0 and 124 are stored as 1 and 2024.
    const short month = static_cast<short>(utc.tm_mon + 1);
    const short year = static_cast<short>(utc.tm_year + 1900);

    ar << header.programCount << header.parameterCount << header.uniqueId << static_cast<BYTE>(header.synth ? 1 : 0)
       << header.panelZoom << CPluginHeader::kReservedZoom;
    ar << header.name << header.vendor << header.vendorVersion << static_cast<BYTE>(0);
    ar << day << month << year << CPluginHeader::kWriterFileVersion;
    ar << static_cast<BYTE>(header.wavetablesWithoutCacheFiles ? 1 : 0) << header.codeSizeLimit << header.rubyTimeout
       << header.triggerLimitMode;
}

void WriteComponentPath(CArchive& ar, const std::vector<int>& path)
{
    // The length tells a reader where the path ends: {2, 0} is written as 2, 2, 0 and an empty
    // path as a single 0.
    ar << static_cast<int>(path.size());
    for (int index : path)
        ar << index;
}

void WritePluginStream(CFile& target, const CPluginHeader& header, CInstCustom& module, const CBitmapTable* bitmaps)
{
    SchematicArchive archive;
    archive.Open(&target, false);
    CArchive& ar = archive.Archive();
    WritePluginHeaderFields(ar, header);
    if (bitmaps != nullptr)
        bitmaps->Save(ar);
    else
        ar << 0;     // a bitmap table without entries
    module.Save(ar); // its type id, then its record
    WriteComponentPath(ar, header.presetManagerPath);
    WriteComponentPath(ar, header.delayCompensationPath);
    archive.Close();
}
