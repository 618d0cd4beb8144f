#pragma once

// The program and bank files of VST 2 hosts (fxp and fxb): a header whose
// integers and floats are big-endian, then either the values of the
// parameters or the plug-in's opaque chunk. Four kinds, told apart by the
// magic at byte 8:
//
//   "FxCk" a program of parameter values     "FPCh" a program as a chunk
//   "FxBk" a bank of "FxCk" programs         "FBCh" a bank as a chunk
//
// Every file starts with "CcnK" and the number of bytes after that field.
// A program header is 56 bytes up to its values (a chunk program adds the
// chunk's size: 60); a bank header 156 up to its programs (a chunk bank: 160).
// Bank format version 2 keeps the current program in the first 4 of the 128
// reserved bytes; version 1 leaves all of them zero.

#include "platform/vst/AEffect.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

using VstFileBytes = std::vector<std::uint8_t>;

constexpr VstInt32 kVstFileMagic = VstFourCC('C', 'c', 'n', 'K');
constexpr VstInt32 kVstProgramValuesMagic = VstFourCC('F', 'x', 'C', 'k');
constexpr VstInt32 kVstProgramChunkMagic = VstFourCC('F', 'P', 'C', 'h');
constexpr VstInt32 kVstBankValuesMagic = VstFourCC('F', 'x', 'B', 'k');
constexpr VstInt32 kVstBankChunkMagic = VstFourCC('F', 'B', 'C', 'h');

// A program name holds 27 characters and its zero.
constexpr std::size_t kVstFileProgramNameSize = 28;
constexpr std::size_t kVstFileBankReservedSize = 128;
constexpr std::size_t kVstProgramHeaderSize = 56;      // up to the values
constexpr std::size_t kVstProgramChunkHeaderSize = 60; // up to the chunk
constexpr std::size_t kVstBankHeaderSize = 156;        // up to the programs
constexpr std::size_t kVstBankChunkHeaderSize = 160;   // up to the chunk

// A file that is not what its reader expects: the text says what is wrong.
class CVstFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The fields every header has after "CcnK" and its byte count.
struct CVstFileHeader {
    VstInt32 magic = 0; // one of the four kinds
    VstInt32 formatVersion = 1;
    VstInt32 pluginId = 0;      // the plug-in's unique id
    VstInt32 pluginVersion = 0; // the plug-in's own version
    VstInt32 count = 0;         // parameters of a program, programs of a bank
};

struct CVstProgramFile {
    CVstFileHeader header;
    std::string name; // cut to 27 characters when written
    // "FxCk": count values; "FPCh": the chunk.
    std::vector<float> values;
    VstFileBytes chunk;
};

struct CVstBankFile {
    CVstFileHeader header;
    VstInt32 currentProgram = 0; // format version 2 only
    // "FxBk": count programs, each a whole "FxCk" file; "FBCh": the chunk.
    std::vector<CVstProgramFile> programs;
    VstFileBytes chunk;
};

// The whole file. A program's count and a bank's count follow its values
// or programs, except in chunk files, where the caller sets them.
VstFileBytes WriteVstProgramFile(const CVstProgramFile& program);
VstFileBytes WriteVstBankFile(const CVstBankFile& bank);

// Throw CVstFileError for a file that is short, has another magic, or
// whose counts or sizes do not fit its bytes. A chunk is as long as its
// size field says; bytes after the last program or the chunk are ignored.
CVstProgramFile ReadVstProgramFile(const std::uint8_t* bytes, std::size_t size);
CVstBankFile ReadVstBankFile(const std::uint8_t* bytes, std::size_t size);

// The fixed headers of the two chunk files, for writers and readers that
// stream the chunk themselves: "CcnK", the byte count, the magic and the
// fields, the name or the reserved bytes, and the chunk's size last.
std::array<std::uint8_t, kVstProgramChunkHeaderSize>
EncodeVstProgramChunkHeader(const CVstFileHeader& header, const std::string& name, std::uint32_t chunkSize);
std::array<std::uint8_t, kVstBankChunkHeaderSize> EncodeVstBankChunkHeader(const CVstFileHeader& header,
                                                                           std::uint32_t chunkSize);
// The fields of a header read whole; the magic is the file's own, which the
// caller checks. Throws CVstFileError when "CcnK" is missing.
CVstFileHeader DecodeVstChunkHeader(const std::uint8_t* bytes);
