#include "engine/presets/PresetChunk.h"

#include "model/ConnectorIn.h"
#include "model/Inst.h"

#include <algorithm>
#include <cstring>

void WriteChunkVersionHeader(CArchive& ar, int version)
{
    ar.Write(kChunkVersionMarker, 3);
    ar << version;
}

bool ReadChunkVersionHeader(CArchive& ar, int& version)
{
    // The archive reads ahead; after a flush the file stands at the first
    // byte not read, which is where a chunk without the header begins.
    ar.Flush();
    CFile* file = ar.GetFile();
    const ULONGLONG start = file->GetPosition();
    char marker[3] = {};
    if (ar.Read(marker, sizeof marker) == sizeof marker && std::memcmp(marker, kChunkVersionMarker, 3) == 0) {
        ar >> version;
        return true;
    }
    ar.Flush();
    file->Seek(static_cast<LONGLONG>(start), CFile::begin);
    return false;
}

CChunkVersionRange ReadChunkVersionRange(CInst& component, int lowestInput, int highestInput, int id)
{
    CChunkVersionRange range;
    CConnectorIn* lowest = component.GetInput(lowestInput);
    CConnectorIn* highest = component.GetInput(highestInput);
    range.lowest = std::max(lowest ? lowest->GetInt(id) : 0, 0);
    if (highest && highest->HasLinks())
        range.highest = std::max(highest->GetInt(id), range.lowest);
    return range;
}
