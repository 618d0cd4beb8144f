#pragma once

// The pieces of the preset chunk that its readers and writers share: the
// optional version header ("/C/" and the plug-in's 32-bit version), the two
// tags, the format version, the record type tags, the range of chunk
// versions a reader accepts and the change options of a program change.
//
// A chunk (all integers 32-bit little-endian, strings in the archive's
// string form):
//   ["/C/" version]  "QmCa" (bank) | "QmCc" (one program)  format version
//   name count  [current program, format 2]  names  record count  records
// Each record is a type tag (PresetRecordType) and the data of its
// component (the preset components' ReadChunkData / WriteChunkData).

#include "platform/Archive.h"

#include <climits>

class CInst;

enum PresetRecordType : int { prtFloat = 0, prtFloatArray = 1, prtString = 2 };

inline constexpr char kChunkVersionMarker[] = "/C/"; // 3 bytes on file
inline constexpr char kBankChunkTag[] = "QmCa";
inline constexpr char kProgramChunkTag[] = "QmCc";
inline constexpr int kChunkFormatVersion = 2; // written; 1 and 2 are read

// Shared by the manager and the preset components.
inline constexpr int kMaxProgramCount = 9999;
inline constexpr int kMaxProgramNameLength = 24;

// A chunk, file or text that a reader refuses. Readers throw it (and the
// archive its own exceptions); the one entry of each read turns both into
// the component's failure output.
class CPresetReadError : public std::exception {
public:
    const char* what() const noexcept override { return "preset data refused"; }
};

// Throws CPresetReadError when the condition does not hold.
inline void RequirePresetData(bool condition)
{
    if (!condition)
        throw CPresetReadError();
}

void WriteChunkVersionHeader(CArchive& ar, int version);
// With "/C/" at the archive's position: true, the version read after it.
// Otherwise false, and the archive reads from the same position again.
// The archive must be over a file that can seek.
bool ReadChunkVersionHeader(CArchive& ar, int& version);

// The chunk versions a reader takes: lowest (negative taken as 0) to
// highest (unlinked: every version; else at least the lowest), from an
// Int input pair of the reading component.
struct CChunkVersionRange {
    int lowest = 0;
    int highest = INT_MAX;
    bool Contains(int version) const { return version >= lowest && version <= highest; }
};
CChunkVersionRange ReadChunkVersionRange(CInst& component, int lowestInput, int highestInput, int id);

// The change options bits of an Int input, each inverting a default of the
// engine's change bracket.
struct CChangeOptions {
    static constexpr int kNoMute = 1;
    static constexpr int kKeepPolyCode = 2;
    static constexpr int kReevaluate = 4;

    explicit CChangeOptions(int bits)
        : mute(!(bits & kNoMute)), discardPolyCode(!(bits & kKeepPolyCode)), rebuild(!(bits & kReevaluate))
    {}
    bool mute;
    bool discardPolyCode;
    bool rebuild; // else re-evaluate
};
